#include "platform/text/FaceLocationCache.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace platform {
namespace {

namespace fs = std::filesystem;

class FaceLocationCacheTest : public ::testing::Test {
protected:
    fs::path root;
    fs::path cacheFile;
    fs::path face;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "telvaro-faces-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX inside the string's own buffer and returns null on
        // failure, so a failed ASSERT here ends the test before any path is used.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The "cache" folder is deliberately not created, so the first test shows that Save makes
        // it.
        cacheFile = root / "cache" / "face-locations";
        face = root / "Face-Regular.ttf";
        // The content is not a real font. The cache only looks at the file itself, and the later
        // rewrite to a longer text is what makes the file count as changed.
        Write(face, "not really a face, but a file of its own size");
    }
    void TearDown() override { fs::remove_all(root); }

    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Varying the second field gives a location that differs from the default one, which the first
    // test uses to make Remember see a new answer.
    FaceLocation Location(int index = 0) const {
        return FaceLocation{face.string(), index, "Face", true, false};
    }
};

// Keys are written in lower case: "tahoma" with bold set and italic clear.
const FaceLocationCache::Key kTahomaBold{"tahoma", true, false};

TEST_F(FaceLocationCacheTest, KeepsALocationBetweenStartsWhileItsFileStaysTheSame) {
    FaceLocationCache first(cacheFile.string());
    EXPECT_FALSE(first.Find(kTahomaBold));
    EXPECT_TRUE(first.Remember(kTahomaBold, Location()));
    // Remember returns true only when the stored answer changes, and storing an equal location
    // again returns false.
    EXPECT_FALSE(first.Remember(kTahomaBold, Location())) << "nothing new to write";
    ASSERT_TRUE(first.Save()) << "the folder is made on the way";

    FaceLocationCache next(cacheFile.string());
    ASSERT_TRUE(next.Find(kTahomaBold));
    EXPECT_EQ(*next.Find(kTahomaBold), Location());
    EXPECT_FALSE(next.Find({"tahoma", false, false})) << "another style is another entry";
    EXPECT_TRUE(next.Remember(kTahomaBold, Location(1))) << "a different answer is news";

    // The file changed (a font package updated it) or went: the entry no longer counts.
    Write(face, "a longer file: the face was replaced by another version");
    // The longer text changes the file, so a fresh cache read from the same saved file drops the
    // entry. Removing the file afterwards drops it as well.
    EXPECT_FALSE(FaceLocationCache(cacheFile.string()).Find(kTahomaBold));
    fs::remove(face);
    EXPECT_FALSE(FaceLocationCache(cacheFile.string()).Find(kTahomaBold));
    // Remember refuses a location whose file no longer exists and reports false.
    EXPECT_FALSE(next.Remember({"arial", false, false}, Location())) << "no file to stamp";
}

// Damaged lines are left out one by one; the good ones still count.
TEST_F(FaceLocationCacheTest, ADamagedFileLosesOnlyWhatDoesNotRead) {
    FaceLocationCache made(cacheFile.string());
    made.Remember(kTahomaBold, Location());
    ASSERT_TRUE(made.Save());
    const std::string saved = Read(cacheFile);
    // Skips the header line and keeps only the entry lines that were saved, which are appended
    // after the damaged lines below.
    const std::string good = saved.substr(saved.find('\n') + 1);
    const std::string f = face.string();
    // A readable entry has exactly ten tab-separated fields. Each line here breaks one rule, and
    // the blank line must be skipped as well, so only the appended good tahoma entry may survive.
    const std::vector<std::string> damaged = {
        "arial\t0\t0\t" + f + "\t0\tFace\t0\t0\t1",            // a field short
        "arial\t0\t0\t" + f + "\t0\tFace\t0\t0\t1\t2\t3",      // a field over
        "arial\t2\t0\t" + f + "\t0\tFace\t0\t0\t1\t2",         // not a flag
        "arial\t0\t0\tFace-Regular.ttf\t0\tFace\t0\t0\t1\t2",  // not an absolute path
        "arial\t0\t0\t" + f + "\t-1\tFace\t0\t0\t1\t2",        // no such face index
        "arial\t0\t0\t" + f + "\t0\tFace\t0\t0\tbig\t2",       // not a number
        "\t0\t0\t" + f + "\t0\tFace\t0\t0\t1\t2",              // no face name
        "",
    };
    std::string text = "face locations 1\n";
    for (const std::string& line : damaged) text += line + "\n";
    Write(cacheFile, text + good);
    FaceLocationCache read(cacheFile.string());
    EXPECT_EQ(read.Keys(), std::vector<FaceLocationCache::Key>{kTahomaBold});

    // Not this file at all: nothing is read from it.
    Write(cacheFile, "face locations 2\n" + good);
    EXPECT_TRUE(FaceLocationCache(cacheFile.string()).Keys().empty());
    // A single 300 KiB line also makes the whole file unreadable, so the valid entry after it is
    // lost too.
    Write(cacheFile,
          "face locations 1\n" + std::string(std::size_t{300} * 1024, 'x') + "\n" + good);
    EXPECT_TRUE(FaceLocationCache(cacheFile.string()).Keys().empty());
}

TEST_F(FaceLocationCacheTest, WhatCannotBeWrittenIsNotKeptAndNothingThrows) {
    FaceLocationCache cache(cacheFile.string());
    // A tab in the key name or a line break in the family could not be written as one
    // tab-separated line, so Remember refuses both and nothing is stored.
    EXPECT_FALSE(cache.Remember({"bad\tname", false, false}, Location()));
    FaceLocation tabbed = Location();
    tabbed.Family = "Two\nLines";
    EXPECT_FALSE(cache.Remember(kTahomaBold, tabbed));
    EXPECT_TRUE(cache.Keys().empty());

    // The cache's folder cannot be made (a file stands where it would go).
    Write(root / "blocked", "");
    FaceLocationCache blocked((root / "blocked" / "face-locations").string());
    blocked.Remember(kTahomaBold, Location());
    EXPECT_FALSE(blocked.Save());
    EXPECT_FALSE(FaceLocationCache("").Save()) << "an empty path keeps nothing";
}

}  // namespace
}  // namespace platform
