// The program installed into a prefix of its own and started from there under a private X
// server: an installed program directory keeps no user's files, so the station list is seeded
// into the user's data folder and the presets are written there when the window closes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/RunningProgram.h"

namespace {

namespace fs = std::filesystem;

class InstalledProgramGuiTest : public guitest::RunningProgramTest {
protected:
    servicetest::TempDir root;
    fs::path Prefix() const { return fs::path(root.Path()) / "usr"; }
    // The program (and its link to libvlc) and, apart from it, what ships with it.
    fs::path Program() const { return Prefix() / "lib" / "telvaro"; }
    fs::path Installed() const { return Prefix() / "share" / "telvaro"; }
    fs::path Data() const { return fs::path(root.Path()) / "data" / "telvaro"; }

    void Install() {
        const std::string command = "cmake --install '" + std::string(TELVARO_BINARY_DIR) +
                                    "' --prefix '" + Prefix().string() + "' >/dev/null";
        ASSERT_TRUE(guitest::RunCommand(command)) << command;
    }
    void StartInstalled() {
        program = std::make_unique<servicetest::ChildProcess>(
            (Prefix() / "bin" / "telvaro").string(), std::vector<std::string>{},
            std::vector<std::string>{"XDG_CONFIG_HOME=" + config.Path(),
                                     "XDG_DATA_HOME=" + (fs::path(root.Path()) / "data").string()});
        screen = platform::CreateX11Backend();
    }
};

TEST_F(InstalledProgramGuiTest, TheUsersFilesLiveInTheDataFolderAndThePresetsAreWrittenThere) {
    Install();
    ASSERT_TRUE(fs::is_symlink(Prefix() / "bin" / "telvaro"));
    ASSERT_TRUE(fs::exists(Installed() / "installed"));
    // Architecture-independent data lies under share/, only the program and the link under lib/.
    std::vector<std::string> inProgram;
    for (const auto& entry : fs::directory_iterator(Program()))
        inProgram.push_back(entry.path().filename().string());
    std::sort(inProgram.begin(), inProgram.end());
    EXPECT_EQ(inProgram, (std::vector<std::string>{"libvlc.so.5", "telvaro"}));
    ASSERT_TRUE(fs::is_directory(Installed() / "Skins"));
    ASSERT_TRUE(fs::is_directory(Installed() / "TvIcons"));
    const std::string shippedPresets = servicetest::ReadFile(Installed() / "mems.txt");
    const auto installedAt = fs::last_write_time(Installed() / "mems.txt");

    StartInstalled();
    ASSERT_TRUE(WaitForMainWindow());
    // The desktop entry finds the window by its class.
    EXPECT_TRUE(guitest::RunCommand("xdotool search --onlyvisible --class '^Telvaro$' >/dev/null"));
    for (const char* name : {"tvstations.txt", "mems.txt", "info.txt", "update.txt"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(Data() / name)) << "not seeded";
        EXPECT_EQ(servicetest::ReadFile(Data() / name), servicetest::ReadFile(Installed() / name));
    }
    EXPECT_EQ(fs::status(Data()).permissions() & fs::perms::all, fs::perms::owner_all);

    // The skinned close box: the window closes and writes the presets.
    const auto beforeClose = fs::last_write_time(Data() / "mems.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    PointerAt({419 + 467 - 25 + 9, 123 + 3 + 9}, "click 1", 200);
    ASSERT_TRUE(program->Wait(10000)) << "the program is still running";
    EXPECT_EQ(program->ExitCode(), 0);
    EXPECT_GT(fs::last_write_time(Data() / "mems.txt"), beforeClose);
    EXPECT_EQ(servicetest::ReadFile(Installed() / "mems.txt"), shippedPresets);
    EXPECT_EQ(fs::last_write_time(Installed() / "mems.txt"), installedAt);
}

}  // namespace
