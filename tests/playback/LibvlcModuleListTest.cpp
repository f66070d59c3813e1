// The list of libvlc modules to load ahead: what is read from the file (an outside input, so a
// line is loaded only when it names a module file of the running libvlc's plugin folder), how it
// is written, and the loading itself, with the system's real libvlc and its real modules.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "playback/LibvlcModuleList.h"
#include "playback/support/SystemLibvlc.h"

namespace {

namespace fs = std::filesystem;
using playback::LoadedModules;
using playback::LoadedPluginFolder;
using playback::PreloadModules;
using playback::ReadModuleList;
using playback::WriteModuleList;

class LibvlcModuleListTest : public ::testing::Test {
protected:
    fs::path root;
    fs::path plugins;
    fs::path list;

    void SetUp() override {
        root = fs::temp_directory_path() / ("telvaro-modules-" + std::to_string(getpid()));
        fs::remove_all(root);
        plugins = root / "vlc" / "plugins";
        list = root / "cache" / "libvlc-modules";
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path MakeFile(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    void WriteList(const std::vector<std::string>& lines) {
        fs::create_directories(list.parent_path());
        std::ofstream out(list);
        for (const std::string& line : lines) out << line << '\n';
    }
};

// Each line is checked on its own: only the good ones are kept, once each, in the listed order.
TEST_F(LibvlcModuleListTest, OnlyModuleFilesOfThePluginFolderAreRead) {
    const std::string good = MakeFile(plugins / "codec" / "libgood_plugin.so");
    const std::string second = MakeFile(plugins / "demux" / "libsecond_plugin.so");
    const fs::path outside = MakeFile(root / "elsewhere" / "codec" / "libevil_plugin.so");
    fs::create_symlink(outside, plugins / "codec" / "liblink_plugin.so");
    fs::create_directories(plugins / "codec" / "libfolder_plugin.so");
    MakeFile(plugins / "libtop_plugin.so");
    MakeFile(plugins / "codec" / "deeper" / "libdeep_plugin.so");
    MakeFile(plugins / "codec" / "notamodule.so");

    WriteList({
        "libvlc modules 1", second,
        "codec/libgood_plugin.so",                                            // relative
        (plugins / "codec" / ".." / "codec" / "libgood_plugin.so").string(),  // not plain
        (plugins / "libtop_plugin.so").string(),                        // not in a kind's folder
        (plugins / "codec" / "deeper" / "libdeep_plugin.so").string(),  // too deep
        (plugins / "codec" / "notamodule.so").string(),                 // not a module's name
        outside.string(),                                               // another folder
        (plugins / "codec" / "liblink_plugin.so").string(),             // leads to another folder
        (plugins / "codec" / "libfolder_plugin.so").string(),           // not a file
        (plugins / "codec" / "libmissing_plugin.so").string(),          // not there
        "", good,
        second,  // twice
    });
    EXPECT_EQ(ReadModuleList(list, plugins), (std::vector<std::string>{second, good}));
}

// A file that is not a recent list of ours is no list at all; writing one makes its folder, and
// one that cannot be written leaves the old list as it was.
TEST_F(LibvlcModuleListTest, OnlyARecentListOfOursIsReadAndAFailedWriteKeepsTheOld) {
    const std::string module = MakeFile(plugins / "codec" / "libgood_plugin.so");
    EXPECT_TRUE(ReadModuleList(list, plugins).empty()) << "no file";

    ASSERT_TRUE(WriteModuleList(list, {module}));
    EXPECT_EQ(ReadModuleList(list, plugins), std::vector<std::string>{module});
    EXPECT_TRUE(ReadModuleList(list, "").empty()) << "no libvlc loaded, nothing may be loaded";

    fs::last_write_time(list, fs::file_time_type::clock::now() -
                                  std::chrono::days(playback::ModuleListLifetimeDays + 1));
    EXPECT_TRUE(ReadModuleList(list, plugins).empty()) << "too old";

    WriteList({"libvlc modules 2", module});
    EXPECT_TRUE(ReadModuleList(list, plugins).empty()) << "another layout";
    WriteList({"libvlc modules 1", module, std::string(70 * 1024, 'x')});
    EXPECT_TRUE(ReadModuleList(list, plugins).empty()) << "too large to be a list";

    ASSERT_TRUE(WriteModuleList(list, {module}));
    fs::permissions(list.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    const bool written = WriteModuleList(list, {module, module});
    fs::permissions(list.parent_path(), fs::perms::owner_all);
    if (::geteuid() != 0) {
        EXPECT_FALSE(written) << "a folder that cannot be written";
        EXPECT_EQ(ReadModuleList(list, plugins), std::vector<std::string>{module});
    }
    EXPECT_FALSE(WriteModuleList((root / "cache" / "libvlc-modules" / "below").string(), {module}))
        << "a path below a file";
}

// With the real libvlc: making an instance loads a few modules, which tell the plugin folder;
// a module loaded ahead is then among the loaded ones, after those, and a file in the list that
// is not a module is skipped.
TEST_F(LibvlcModuleListTest, ModulesLoadedAheadStayLoadedAfterThoseLibvlcLoaded) {
    const std::string libvlcPath = playbacktest::SystemLibvlcPath();
    ASSERT_FALSE(libvlcPath.empty()) << "libvlc is not installed";
    void* libvlc = dlopen(libvlcPath.c_str(), RTLD_NOW);
    ASSERT_NE(libvlc, nullptr);
    using New = void* (*)(int, const char* const*);
    using Release = void (*)(void*);
    auto libvlcNew = reinterpret_cast<New>(dlsym(libvlc, "libvlc_new"));
    auto libvlcRelease = reinterpret_cast<Release>(dlsym(libvlc, "libvlc_release"));
    ASSERT_TRUE(libvlcNew != nullptr && libvlcRelease != nullptr);
    const char* options[] = {"-I", "dummy", "--no-audio"};
    void* instance = libvlcNew(3, options);
    ASSERT_NE(instance, nullptr);

    const std::string folder = LoadedPluginFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(fs::path(folder).filename(), "plugins");
    const std::vector<std::string> before = LoadedModules(folder);
    ASSERT_FALSE(before.empty()) << "libvlc_new loads its logging modules";

    // A module no stream of this test opens.
    const std::string ahead = (fs::path(folder) / "demux" / "libvobsub_plugin.so").string();
    ASSERT_TRUE(fs::is_regular_file(ahead)) << ahead;
    ASSERT_EQ(std::count(before.begin(), before.end(), ahead), 0);
    const std::string notAModule = MakeFile(plugins / "codec" / "libbroken_plugin.so");
    EXPECT_EQ(PreloadModules({notAModule, ahead}), 1);
    std::vector<std::string> after = LoadedModules(folder);
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), ahead);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));

    libvlcRelease(instance);
    after = LoadedModules(folder);
    EXPECT_NE(std::find(after.begin(), after.end(), ahead), after.end())
        << "a module loaded ahead stays to the end of the process";

    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(PreloadModules({ahead}, stopped.get_token()), 0) << "a stop asked loads nothing";
}

}  // namespace
