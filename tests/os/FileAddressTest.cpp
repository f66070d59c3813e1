// File names as file:// addresses: what could be read as part of an address is escaped.

#include "os/FileAddress.h"

#include <gtest/gtest.h>

TEST(FileAddress, EscapesEverythingButThePlainCharacters) {
    struct Case {
        const char* Name;
        const char* Address;
    };
    const Case cases[] = {
        {"/srv/tv/testcard.avi", "file:///srv/tv/testcard.avi"},
        {"/a b/c#d?e%f", "file:///a%20b/c%23d%3Fe%25f"},
        {"/loga/Česká_televize~1.bmp", "file:///loga/%C4%8Cesk%C3%A1_televize~1.bmp"},
        {"", "file://"},
    };
    for (const Case& c : cases) EXPECT_EQ(os::FileAddress(c.Name), c.Address) << c.Name;
}
