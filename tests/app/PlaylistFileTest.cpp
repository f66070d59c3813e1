// Reading a playlist file: only a regular file of sensible size is read; FIFOs, devices and
// files too large are refused at once, before a byte is read.

#include "app/stations/PlaylistFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "app/stations/M3uPlaylist.h"
#include "services/support/TempDir.h"

namespace {

using servicetest::TempDir;
using servicetest::WriteFile;

// The reason ReadPlaylistFile gives for refusing a file; empty when it read it.
std::string Refusal(const std::string& path) {
    try {
        app::ReadPlaylistFile(path);
    } catch (const app::EPlaylistError& e) {
        return e.what();
    }
    return {};
}

// Bytes this process has read through read() and the like so far.
long long BytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

TEST(PlaylistFile, ReadsARegularFile) {
    TempDir dir;
    const std::string text = "#EXTM3U\n#EXTINF:-1,ČT1\nhttp://tv.example/1\n";
    WriteFile(dir / "tv.m3u", text);
    EXPECT_EQ(app::ReadPlaylistFile(dir / "tv.m3u"), text);
}

// A FIFO with no writer once made the import wait for ever. Should the reading block all the
// same, a writer comes after two seconds, so the test ends and fails instead of hanging.
TEST(PlaylistFile, RefusesAFifoAtOnce) {
    TempDir dir;
    const std::string fifo = dir / "tv.m3u";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::promise<void> done;
    std::thread rescue([&fifo, finished = done.get_future()] {
        if (finished.wait_for(std::chrono::seconds(2)) == std::future_status::ready) return;
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    });

    const auto start = std::chrono::steady_clock::now();
    const std::string why = Refusal(fifo);
    const auto took = std::chrono::steady_clock::now() - start;
    done.set_value();
    rescue.join();

    EXPECT_EQ(why, "it is not a regular file");
    EXPECT_LT(took, std::chrono::seconds(1));
}

TEST(PlaylistFile, RefusesDevicesAndFilesTooLargeWithoutReadingThem) {
    TempDir dir;
    // A sparse file one byte over the limit: its size alone refuses it.
    const std::string large = dir / "large.m3u";
    WriteFile(large, "");
    ASSERT_EQ(::truncate(large.c_str(), app::MaxPlaylistBytes + 1), 0);
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {"/dev/zero", "it is not a regular file"},
        {large, "it is larger than 64 MB"},
    };
    for (const Case& c : cases) {
        const long long before = BytesReadSoFar();
        EXPECT_EQ(Refusal(c.path), c.why);
        // Not even the first buffer was read.
        EXPECT_LT(BytesReadSoFar() - before, 4096) << c.path;
    }
}

}  // namespace
