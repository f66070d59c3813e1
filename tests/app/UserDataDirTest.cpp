// Where the user's files live: beside a program that was not installed, in the user's data
// folder for an installed one, seeded there without ever overwriting what the user has.

#include "app/environment/UserDataDir.h"

#include "app/environment/ProgramDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "services/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class UserDataDirTest : public ::testing::Test {
protected:
    servicetest::TempDir program, home;
    std::string ProgramDir() const { return program.Path() + "/"; }
    void SetUp() override {
        for (const char* name : app::UserDataFiles) Write(fs::path(program.Path()) / name, name);
    }
    void MarkInstalled() { Write(fs::path(program.Path()) / app::InstalledMarker, ""); }
};

TEST_F(UserDataDirTest, AProgramThatWasNotInstalledKeepsTheFilesBesideItself) {
    ScopedEnv data("XDG_DATA_HOME", home.Path());
    EXPECT_EQ(app::UserDataDirectory(ProgramDir()), ProgramDir());
    EXPECT_FALSE(fs::exists(fs::path(home.Path()) / "telvaro"));
}

TEST_F(UserDataDirTest, AnInstalledProgramSeedsTheDataFolderAndNeverOverwritesTheUsersFiles) {
    MarkInstalled();
    ScopedEnv data("XDG_DATA_HOME", home.Path());
    const fs::path own = fs::path(home.Path()) / "telvaro";
    fs::create_directories(own);
    Write(own / "mems.txt", "the user's presets");

    EXPECT_EQ(app::UserDataDirectory(ProgramDir()), own.string() + "/");
    EXPECT_EQ(Read(own / "mems.txt"), "the user's presets");
    for (const char* name : {"tvstations.txt", "info.txt", "update.txt"})
        EXPECT_EQ(Read(own / name), name);
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::all, fs::perms::owner_all);
    // A second start finds everything in place and changes nothing.
    Write(own / "tvstations.txt", "the user's list");
    app::UserDataDirectory(ProgramDir());
    EXPECT_EQ(Read(own / "tvstations.txt"), "the user's list");
}

TEST_F(UserDataDirTest, WithoutAnAbsoluteDataHomeTheHomeFolderIsUsedAndNoFolderIsAnError) {
    MarkInstalled();
    {
        ScopedEnv data("XDG_DATA_HOME", std::string("relative/data"));
        ScopedEnv homeVar("HOME", home.Path());
        EXPECT_EQ(app::UserDataDirectory(ProgramDir()), home.Path() + "/.local/share/telvaro/");
    }
    {
        // A file where the folder should be made: a clear error, nothing half done.
        Write(fs::path(home.Path()) / "blocked", "");
        ScopedEnv data("XDG_DATA_HOME", home.Path() + "/blocked");
        EXPECT_THROW(app::UserDataDirectory(ProgramDir()), std::runtime_error);
    }
    {
        ScopedEnv data("XDG_DATA_HOME", std::nullopt);
        ScopedEnv homeVar("HOME", std::nullopt);
        EXPECT_THROW(app::UserDataDirectory(ProgramDir()), std::runtime_error);
    }
}

// What ships with the program lies beside it in the build tree and in a copy, and under
// share/telvaro once it is installed under a prefix's lib/telvaro.
TEST(ShippedDataDirectoryTest, BesideTheProgramOrInTheSharedDataFolder) {
    namespace fs = std::filesystem;
    servicetest::TempDir root;
    const fs::path prefix = fs::path(root.Path()) / "usr";
    fs::create_directories(prefix / "lib" / "telvaro");
    fs::create_directories(prefix / "share" / "telvaro" / "Skins");
    fs::create_directories(fs::path(root.Path()) / "build" / "Skins");
    fs::create_directories(fs::path(root.Path()) / "bare");
    const std::string installed = (prefix / "lib" / "telvaro").string() + "/";
    EXPECT_EQ(app::ShippedDataDirectory(installed), (prefix / "share" / "telvaro").string() + "/");
    const std::string build = (fs::path(root.Path()) / "build").string() + "/";
    EXPECT_EQ(app::ShippedDataDirectory(build), build);
    const std::string bare = (fs::path(root.Path()) / "bare").string() + "/";
    EXPECT_EQ(app::ShippedDataDirectory(bare), bare);
}

}  // namespace
