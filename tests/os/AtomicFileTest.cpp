// Replacing a file's content in one step: the mode it keeps or gets, and what a failure at
// each step leaves behind (nothing but the old file).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <algorithm>
#include <ctime>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "os/AtomicFile.h"
#include "support/FileSizeLimit.h"

namespace {

namespace fs = std::filesystem;

// Sets the process's umask for as long as it lives.
class Umask {
public:
    explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
    ~Umask() { ::umask(saved_); }

private:
    mode_t saved_;
};

class AtomicFileTest : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "telvaro-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    std::string Target() const { return (dir / "mems.txt").string(); }
    static void Write(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    static mode_t ModeOf(const fs::path& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
        return info.st_mode & 07777;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

TEST_F(AtomicFileTest, ARewriteKeepsTheModeOfTheFileItReplaces) {
    // Modes the umask would narrow, too: a rewrite must neither widen nor narrow them.
    Umask mask(077);
    for (mode_t mode : {0600, 0640, 0604, 0666, 0444}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        Write(Target(), "an old content longer than the new one");
        ASSERT_EQ(::chmod(Target().c_str(), mode), 0);

        os::WriteFileAtomically(Target(), "new\r\n");

        EXPECT_EQ(Read(Target()), "new\r\n");
        EXPECT_EQ(ModeOf(Target()), mode);
        EXPECT_EQ(Names(), std::vector<std::string>{"mems.txt"});
    }
}

TEST_F(AtomicFileTest, ANewFileGetsTheUsualModeLessTheUmask) {
    struct Case {
        mode_t Mask, Mode;
    } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}, {0, 0666}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << c.Mask);
        fs::remove(Target());
        Umask mask(c.Mask);
        os::WriteFileAtomically(Target(), "");
        EXPECT_EQ(ModeOf(Target()), c.Mode);
        EXPECT_EQ(Read(Target()), "");
    }
}

// The bytes wait beside the target, where the caller may read them back; an object given up
// before its commit takes them away again.
TEST_F(AtomicFileTest, TheNewContentWaitsBesideTheTargetUntilCommitted) {
    Write(Target(), "old");
    std::string temporary;
    {
        os::AtomicFile file(Target());
        file.Write("new ");
        file.Write("content");
        temporary = file.TemporaryPath();
        EXPECT_EQ(fs::path(temporary).parent_path(), dir);
        EXPECT_EQ(Read(temporary), "new content");
        EXPECT_EQ(Read(Target()), "old");
    }
    EXPECT_FALSE(fs::exists(temporary));
    EXPECT_EQ(Names(), std::vector<std::string>{"mems.txt"});
    EXPECT_EQ(Read(Target()), "old");

    os::AtomicFile file(Target());
    file.Write("committed");
    file.Commit();
    EXPECT_EQ(Read(Target()), "committed");
    EXPECT_EQ(Names(), std::vector<std::string>{"mems.txt"});
    EXPECT_THROW(file.Commit(), std::logic_error);
    EXPECT_THROW(file.Write("more"), std::logic_error);
}

// Failing to make the temporary file, to write it (a full disk) or to rename it: each is
// reported with the file's name and the system's reason, and leaves only the old file.
TEST_F(AtomicFileTest, EveryFailureLeavesTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* Name;
        std::function<std::string()> Prepare;  // the target to write
        int Error;
    } cases[] = {
        {"no such directory", [&] { return (dir / "gone" / "mems.txt").string(); }, ENOENT},
        {"disk full", [&] { return Target(); }, EFBIG},
        {"target is a directory",
         [&] {
             fs::create_directory(dir / "taken");
             Write(dir / "taken" / "inside", "kept");
             return (dir / "taken").string();
         },
         EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove_all(dir);
        fs::create_directory(dir);
        Write(Target(), "the old presets\r\n");
        const std::string target = c.Prepare();
        const std::vector<std::string> before = Names();

        std::string what;
        int error = 0;
        {
            std::optional<testsupport::FileSizeLimit> full;
            if (c.Error == EFBIG) full.emplace(8);
            try {
                os::WriteFileAtomically(target, std::string(64 * 1024, 'x'));
            } catch (const std::system_error& e) {
                what = e.what();
                error = e.code().value();
            }
        }

        EXPECT_EQ(error, c.Error) << what;
        EXPECT_NE(what.find(target), std::string::npos) << what;
        EXPECT_NE(what.find(std::strerror(c.Error)), std::string::npos) << what;
        EXPECT_EQ(Read(Target()), "the old presets\r\n");
        EXPECT_EQ(Names(), before);
    }
    EXPECT_EQ(Read(dir / "taken" / "inside"), "kept");
}

// A kill during a write leaves the temporary beside the file: the next start removes it, and
// only it (not a file being written right now, not the user's own files of similar names).
TEST_F(AtomicFileTest, TemporariesAKillLeftAreRemovedAndNothingElse) {
    const auto old = [this](const std::string& name) {
        Write(dir / name, "x");
        const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
        EXPECT_EQ(::utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0);
    };
    Write(Target(), "the presets");
    old("mems.txt.tmpAb3xY9");                           // left by a kill an hour ago
    old("mems.txt.tmpQQQQQQ");                           // another one
    Write(dir / "mems.txt.tmpNow123", "being written");  // this very moment
    old("mems.txt.tmpShort");                            // not a name we make
    old("mems.txt.tmp-b3xY9");
    old("mems.txt.bak");
    old("tvstations.txt.tmpAb3xY9");  // another file's: not asked for
    fs::create_directory(dir / "mems.txt.tmpFolder");
    const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, (dir / "mems.txt.tmpFolder").c_str(), times, 0);

    EXPECT_EQ(os::RemoveLeftTemporaries(Target()), 2);
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"mems.txt", "mems.txt.bak", "mems.txt.tmp-b3xY9",
                                               "mems.txt.tmpFolder", "mems.txt.tmpNow123",
                                               "mems.txt.tmpShort", "tvstations.txt.tmpAb3xY9"}));
    EXPECT_EQ(Read(Target()), "the presets");
    EXPECT_EQ(os::RemoveLeftTemporaries((dir / "missing" / "x.txt").string()), 0);
}

}  // namespace
