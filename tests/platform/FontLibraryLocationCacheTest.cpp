// The font library with a location cache. The library is one per process, and the cache must
// be named before its first use: these tests have a program of their own.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text/FaceLocationCache.h"
#include "platform/text/FontLibrary.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

FontSpec Font(std::string face, bool bold = false) {
    FontSpec font;
    font.Face = std::move(face);
    font.Height = -11;
    font.Bold = bold;
    return font;
}

// A start with a cache answers from it, without asking fontconfig; the update afterwards
// replaces what fontconfig now answers otherwise, writes down what the cache did not know, and
// keeps the faces already loaded.
TEST(FontLibraryLocationCacheTest, AStartAnswersFromTheCacheAndTheUpdateCorrectsIt) {
    std::string pattern = (fs::temp_directory_path() / "telvaro-fontcache-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path cacheFile = fs::path(pattern) / "face-locations";

    // What fontconfig says today, from a library of its own (this test's library is not made
    // yet): the cache claims another installed face for the same request.
    const FaceLocator fontconfig;
    const FaceLocation sans = fontconfig.Locate("MS Sans Serif", false, false);
    const FaceLocation mono = fontconfig.Locate("Courier New", false, false);
    ASSERT_NE(sans.File, mono.File);
    // And a kept location whose file no longer holds a face (same size and time as noted).
    const fs::path notAFace = fs::path(pattern) / "Tahoma-Bold.ttf";
    std::ofstream(notAFace) << "not a face";
    {
        FaceLocationCache earlier(cacheFile.string());
        ASSERT_TRUE(earlier.Remember({"ms sans serif", false, false}, mono));
        ASSERT_TRUE(earlier.Remember({"tahoma", true, false},
                                     FaceLocation{notAFace.string(), 0, "Tahoma", true, false}));
        ASSERT_TRUE(earlier.Save());
    }

    FontLibrary::UseLocationCache(cacheFile.string());
    FontLibrary& library = FontLibrary::Instance();
    EXPECT_EQ(library.Locate(Font("MS Sans Serif")).File, mono.File) << "taken from the cache";
    const auto loaded = library.Face(Font("MS Sans Serif"));
    const FaceLocation bold = library.Locate(Font("MS Sans Serif", true));
    ASSERT_NO_THROW(library.Face(Font("Tahoma", true))) << "fontconfig finds the face instead";
    EXPECT_EQ(library.Locate(Font("Tahoma", true)).File,
              fontconfig.Locate("Tahoma", true, false).File);

    library.UpdateLocationCache();
    EXPECT_EQ(library.Face(Font("MS Sans Serif")), loaded) << "a loaded face stays for this run";
    EXPECT_EQ(library.Locate(Font("MS Sans Serif")).File, sans.File);
    FaceLocationCache written(cacheFile.string());
    ASSERT_TRUE(written.Find({"ms sans serif", false, false}));
    EXPECT_EQ(written.Find({"ms sans serif", false, false})->File, sans.File);
    ASSERT_TRUE(written.Find({"ms sans serif", true, false})) << "what fontconfig found is kept";
    EXPECT_EQ(written.Find({"ms sans serif", true, false})->File, bold.File);
    fs::remove_all(pattern);
}

}  // namespace
}  // namespace platform
