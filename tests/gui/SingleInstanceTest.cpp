/*
 * Checks that only one copy of the program runs at a time, by starting this test binary itself as
 * child processes that run ProgramCopy.Run. Each child gets a marker file, a shared-memory
 * namespace and a settings store through its environment. Its single-instance block name comes
 * from the program file's size. A second start from the same file must end at once with code 0 and
 * never write "running" to its marker, while a copy of another size runs beside the first.
 * TearDown unlinks every block name that Start recorded, under this process's namespace.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "services/InstCtrl.h"
#include "services/ProgramFile.h"
#include "services/support/ChildProcess.h"
#include "services/support/TempDir.h"
#include "support/ProgramCopy.h"
#include "support/Xvfb.h"

namespace {

namespace fs = std::filesystem;
using servicetest::ChildProcess;

const bool copyRegistered = guitest::RegisterProgramCopy();

// Windows of the program copy that are mapped on the test's display.
int MappedCopies() {
    // Counts the visible windows whose name matches the copy's title; the timeout keeps a hung
    // xdotool from stalling the test.
    std::string command = std::string("timeout 10 xdotool search --onlyvisible --name '") +
                          guitest::ProgramCopyTitle + "' 2>/dev/null | wc -l";
    std::FILE* out = ::popen(command.c_str(), "r");
    if (out == nullptr) return -1;
    int count = -1;
    // A failed read gives -1, which never equals a count the test waits for.
    if (std::fscanf(out, "%d", &count) != 1) count = -1;
    ::pclose(out);
    return count;
}

class SingleInstanceTest : public guitest::XvfbTest {
protected:
    void SetUp() override {
        XvfbTest::SetUp();
        // The pid in the prefix keeps the blocks of test runs happening at the same time apart.
        ns = "/telvaro-guitest-" + std::to_string(::getpid()) + ".";
    }
    void TearDown() override {
        for (const std::string& name : names) ::shm_unlink((ns + name).c_str());
    }
    std::unique_ptr<ChildProcess> Start(const std::string& program, const std::string& marker) {
        // The name is recorded before the child starts, so TearDown unlinks it even when an
        // assertion ends the test early.
        names.push_back(services::TOneInstance::BlockNameFor(fs::file_size(program)));
        return std::make_unique<ChildProcess>(
            program, std::vector<std::string>{"--gtest_filter=ProgramCopy.Run"},
            std::vector<std::string>{"TELVARO_GUI_PROBE=" + marker, "TELVARO_PROBE_NAMESPACE=" + ns,
                                     "TELVARO_PROBE_STORE=" + dir / "telvaro.INI"});
    }
    bool Ran(const std::string& marker) { return servicetest::ReadFile(marker) == "running"; }

    std::string ns;
    std::vector<std::string> names;
    servicetest::TempDir dir;
};

TEST_F(SingleInstanceTest, ASecondStartEndsAtOnceWhileTheFirstRuns) {
    std::string self = services::ProgramFilePath();
    auto first = Start(self, dir / "first");
    ASSERT_TRUE(servicetest::WaitFor([&] { return MappedCopies() == 1; }, 20000))
        << "the first copy never showed its window";
    ASSERT_TRUE(Ran(dir / "first"));

    auto started = std::chrono::steady_clock::now();
    auto second = Start(self, dir / "second");
    ASSERT_TRUE(second->Wait(20000)) << "the second copy did not end";
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - started)
                  .count();
    std::printf("second copy ended after %lld ms\n", static_cast<long long>(ms));
    EXPECT_TRUE(second->Exited());
    EXPECT_EQ(second->ExitCode(), 0);
    EXPECT_FALSE(Ran(dir / "second")) << "the second copy got past its start-up check";
    EXPECT_EQ(MappedCopies(), 1) << "only the first copy's window is on the screen";
    EXPECT_TRUE(first->Running());

    // A rebuilt program (another file size) is another program: it runs beside the first.
    std::string rebuilt = dir / "rebuilt";
    fs::copy_file(self, rebuilt);
    { std::ofstream(rebuilt, std::ios::app) << '\n'; }
    fs::permissions(rebuilt, fs::perms::owner_all);
    auto other = Start(rebuilt, dir / "other");
    ASSERT_TRUE(servicetest::WaitFor([&] { return MappedCopies() == 2; }, 20000));
    EXPECT_TRUE(Ran(dir / "other"));
    EXPECT_TRUE(first->Running());
}

}  // namespace
