/*
 * Tests TOneInstance, the guard that lets only one copy of a program file run per user. A guard
 * placed on a form publishes a 6-byte shared-memory block, named from the program file's size,
 * inside a namespace set through SetNamespace. Cross-process cases start this same test binary, or
 * copies of it, as a child that runs only the ProgramCopy.Run test. A child that gets past its
 * guard writes "running" to a marker file, so a missing marker means the guard stopped it. Each
 * test uses its own namespace, and TearDown unlinks its block.
 */
#include "services/InstCtrl.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "framework/support/HeadlessApp.h"
#include "services/ProgramFile.h"
#include "services/support/ChildProcess.h"
#include "services/support/TempDir.h"

namespace {

using services::TOneInstance;
namespace fs = std::filesystem;

// --- the program copy ----------------------------------------------------------------------------
// Started by the tests below as a second process of this very file (or of a copy of it): it
// builds a main window with the guard, as the program does, and writes "running" to the file
// named by TELVARO_INSTANCE_PROBE once the guard let it through.

class ProgramCopy : public testsupport::HeadlessApp {
protected:
    // Runs in the child process: the guard is built in the namespace passed by the parent, and the
    // marker is written only if construction returns; a refused copy is expected to exit with code
    // 0 before that line.
    void TestBody() override {
        TOneInstance::SetNamespace(std::getenv("TELVARO_PROBE_NAMESPACE"));
        auto* form = new framework::TForm(app.get());
        auto* guard = new TOneInstance(form);
        guard->SetMaxNewInstances(0);
        servicetest::WriteFile(std::getenv("TELVARO_INSTANCE_PROBE"), "running");
        // A first copy that is to stay up until the test ends it.
        if (std::getenv("TELVARO_PROBE_HOLD") != nullptr)
            for (int i = 0; i < 3000; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
};

// ProgramCopy.Run is registered during static initialization and only when the probe variable is
// set, so ordinary test runs never see it.
const bool probeRegistered = [] {
    if (std::getenv("TELVARO_INSTANCE_PROBE") == nullptr) return false;
    ::testing::RegisterTest("ProgramCopy", "Run", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new ProgramCopy; });
    return true;
}();

// --- the tests ------------------------------------------------------------------------------------

class OneInstanceTest : public testsupport::HeadlessApp {
protected:
    // The namespace combines the process id with a per-process counter, for example
    // "/telvaro-test-4321-2.", so neither parallel runs nor successive tests share a block; the
    // block name uses the program file's size, or 0 if it is unknown.
    void SetUp() override {
        HeadlessApp::SetUp();
        static int run = 0;
        ns = "/telvaro-test-" + std::to_string(::getpid()) + "-" + std::to_string(++run) + ".";
        TOneInstance::SetNamespace(ns);
        blockName = TOneInstance::BlockNameFor(services::ProgramFileSize().value_or(0));
    }
    // The block is unlinked even when a test failed or a killed child left it behind, and the
    // namespace is reset so later tests start clean.
    void TearDown() override {
        HeadlessApp::TearDown();
        ::shm_unlink((ns + blockName).c_str());
        TOneInstance::SetNamespace("");
    }

    // Starts a copy of `program` in namespace `space`; "running" in its marker file once
    // the guard has let it through.
    std::unique_ptr<servicetest::ChildProcess> StartCopy(const std::string& program,
                                                         const std::string& space, bool hold) {
        std::vector<std::string> env{"TELVARO_INSTANCE_PROBE=" + marker,
                                     "TELVARO_PROBE_NAMESPACE=" + space};
        // With hold set, the child sleeps about 30 seconds (3000 × 10 ms) after writing its marker
        // so the parent can kill it while it runs.
        if (hold) env.push_back("TELVARO_PROBE_HOLD=1");
        return std::make_unique<servicetest::ChildProcess>(
            program, std::vector<std::string>{"--gtest_filter=ProgramCopy.Run"}, env);
    }
    bool CopyRan() const { return servicetest::ReadFile(marker) == "running"; }
    // POSIX shared memory objects show up under /dev/shm on Linux, for example
    // "/dev/shm/telvaro-test-4321-2.TOneInstance::1234567".
    std::string ShmPath() const { return "/dev/shm" + ns + blockName; }

    std::string ns;
    std::string blockName;
    servicetest::TempDir dir;
    // dir is declared before marker, so it is built first and marker can take its path from it.
    std::string marker = dir / "marker";
};

// A guard needs a TForm owner, and only one guard may live in a process; ComponentCount counts the
// live guards, a failed construction leaves it unchanged, and deleting the form deletes its guard.
TEST_F(OneInstanceTest, ConstructionErrors) {
    framework::TComponent notAForm(nullptr);
    try {
        TOneInstance guard(&notAForm);
        FAIL() << "a guard without a form";
    } catch (const framework::Exception& e) {
        EXPECT_STREQ(e.what(), "AOwner must be TForm or descendant");
    }
    EXPECT_EQ(TOneInstance::ComponentCount(), 0);

    auto* form = new framework::TForm(app.get());
    new TOneInstance(form);
    try {
        new TOneInstance(form);
        FAIL() << "a second guard in one process";
    } catch (const framework::Exception& e) {
        EXPECT_STREQ(e.what(), "Only one copy of TOneInstance can be used on one application");
    }
    EXPECT_EQ(TOneInstance::ComponentCount(), 1);
    EXPECT_EQ(form->ComponentCount(), 1);
    delete form;
    EXPECT_EQ(TOneInstance::ComponentCount(), 0);
}

TEST_F(OneInstanceTest, BlockNameIsBuiltFromTheProgramFilesSize) {
    // Only the low 32 bits of the size count, printed as a signed int: 0x100000005 gives 5, and
    // 0xFFFFFFFF gives -1.
    EXPECT_EQ(TOneInstance::BlockNameFor(1234567), "TOneInstance::1234567");
    EXPECT_EQ(TOneInstance::BlockNameFor(0x100000005ull), "TOneInstance::5");  // low 32 bits
    EXPECT_EQ(TOneInstance::BlockNameFor(0xFFFFFFFFull), "TOneInstance::-1");  // as "%d" prints it
    auto* guard = new TOneInstance(new framework::TForm(app.get()));
    EXPECT_EQ(guard->BlockName(),
              "TOneInstance::" + std::to_string(fs::file_size(services::ProgramFilePath())));
}

TEST_F(OneInstanceTest, TheFirstCopyPublishesAPrivateBlockAndRemovesItAtTheEnd) {
    auto* form = new framework::TForm(app.get());
    auto* guard = new TOneInstance(form);
    ASSERT_TRUE(guard->FirstCopy());
    ASSERT_NE(guard->Block(), nullptr);

    // The first copy's block is 6 bytes, mode 0600, and owned by the effective user.
    struct stat info {};
    ASSERT_EQ(::stat(ShmPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 6);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());

    // Bytes 0 to 3 hold the hidden listener window's handle, byte 4 holds MaxNewInstances, and
    // byte 5 starts at 0.
    std::uint32_t listener = 0;
    std::memcpy(&listener, guard->Block(), 4);
    EXPECT_EQ(listener, static_cast<std::uint32_t>(guard->ListenerWindow()));
    EXPECT_TRUE(ws->IsWindow(guard->ListenerWindow()));
    EXPECT_FALSE(ws->IsVisible(guard->ListenerWindow()));
    EXPECT_EQ(guard->Block()[4], 0);
    EXPECT_EQ(guard->Block()[5], 0);
    // Byte 4 is signed, so -3 is stored as 0xFD and reads back as -3.
    guard->SetMaxNewInstances(-3);  // what the description stores reaches the block
    EXPECT_EQ(static_cast<std::int8_t>(guard->Block()[4]), -3);
    EXPECT_EQ(guard->MaxNewInstances(), -3);

    platform::WindowHandle listenerWindow = guard->ListenerWindow();
    // Deleting the form destroys the listener window and unlinks the block.
    delete form;
    EXPECT_FALSE(ws->IsWindow(listenerWindow));
    EXPECT_FALSE(fs::exists(ShmPath()));
}

// The block name depends only on the file's size, so a same-size copy in another directory is
// refused like the file itself, while a copy one byte larger gets another name and runs.
TEST_F(OneInstanceTest, LaterCopiesOfTheSameFileEndQuietlyOthersRun) {
    auto* guard = new TOneInstance(new framework::TForm(app.get()));
    ASSERT_TRUE(guard->FirstCopy());

    std::string self = services::ProgramFilePath();
    std::string sameSize = dir / "elsewhere";
    std::string otherSize = dir / "rebuilt";
    fs::copy_file(self, sameSize);
    fs::copy_file(self, otherSize);
    { std::ofstream(otherSize, std::ios::app) << '\n'; }  // one byte more
    // The copies are made executable so they can be started as children.
    fs::permissions(sameSize, fs::perms::owner_all);
    fs::permissions(otherSize, fs::perms::owner_all);

    struct Case {
        const char* Name;
        std::string Program;
        bool Runs;
    };
    const Case cases[] = {
        {"the same file", self, false},
        {"a copy in another directory", sameSize, false},
        {"a file of another size", otherSize, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        fs::remove(marker);
        auto copy = StartCopy(c.Program, ns, false);
        ASSERT_TRUE(copy->Started());
        ASSERT_TRUE(copy->Wait(20000)) << "the copy did not end";
        EXPECT_TRUE(copy->Exited());
        EXPECT_EQ(copy->ExitCode(), 0);
        EXPECT_EQ(CopyRan(), c.Runs);
        // The refused copy took its count back; the first copy knows nothing of it.
        EXPECT_EQ(guard->Block()[5], 0);
        EXPECT_TRUE(guard->FirstCopy());
    }
    fs::remove(marker);
    ::shm_unlink((ns + TOneInstance::BlockNameFor(fs::file_size(otherSize))).c_str());
}

// A killed first copy leaves its block file behind, but a later copy and an in-process guard must
// still both become the first copy.
TEST_F(OneInstanceTest, ACrashedFirstCopyDoesNotLockTheProgramOut) {
    auto first = StartCopy(services::ProgramFilePath(), ns, true);
    ASSERT_TRUE(servicetest::WaitFor([&] { return CopyRan(); }, 20000));
    first->Kill(SIGKILL);
    ASSERT_TRUE(first->Wait(10000));
    EXPECT_TRUE(first->Killed());
    EXPECT_TRUE(fs::exists(ShmPath())) << "the dead copy's block is still there";

    fs::remove(marker);
    auto next = StartCopy(services::ProgramFilePath(), ns, false);
    ASSERT_TRUE(next->Wait(20000));
    EXPECT_EQ(next->ExitCode(), 0);
    EXPECT_TRUE(CopyRan());

    // And here, too, the block left behind is taken over.
    auto* guard = new TOneInstance(new framework::TForm(app.get()));
    EXPECT_TRUE(guard->FirstCopy());
}

// The guard in the "otheruser." namespace must not stop a copy in ours, and our copy must not
// touch that guard's block.
TEST_F(OneInstanceTest, AnotherUsersBlockNeitherStopsUsNorIsStopped) {
    // Another user's running copy: its block lives in its own namespace.
    TOneInstance::SetNamespace(ns + "otheruser.");
    auto* theirs = new TOneInstance(new framework::TForm(app.get()));
    ASSERT_TRUE(theirs->FirstCopy());
    auto ours = StartCopy(services::ProgramFilePath(), ns, false);
    ASSERT_TRUE(ours->Wait(20000));
    EXPECT_EQ(ours->ExitCode(), 0);
    EXPECT_TRUE(CopyRan());
    EXPECT_TRUE(theirs->FirstCopy());
    EXPECT_EQ(theirs->Block()[5], 0);
    TOneInstance::SetNamespace(ns);
}

TEST_F(OneInstanceTest, ABlockSomeoneElsePutUnderOurNameIsNotTrusted) {
    // fchown to another user id needs root, so the test is skipped otherwise.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a block to another user needs root";
    // Readable and writable by all, owned by someone else, and held as if its copy ran.
    int fd = ::shm_open((ns + blockName).c_str(), O_RDWR | O_CREAT, 0666);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 6), 0);
    ASSERT_EQ(::fchmod(fd, 0666), 0);
    ASSERT_EQ(::fchown(fd, 65534, 65534), 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);

    auto ours = StartCopy(services::ProgramFilePath(), ns, false);
    ASSERT_TRUE(ours->Wait(20000));
    EXPECT_EQ(ours->ExitCode(), 0);
    EXPECT_TRUE(CopyRan());

    // With the planted block in place, the child still runs, but the in-process guard reports no
    // first copy and maps no block; the planted block keeps its owner.
    auto* guard = new TOneInstance(new framework::TForm(app.get()));
    EXPECT_FALSE(guard->FirstCopy());
    EXPECT_EQ(guard->Block(), nullptr);
    struct stat info {};
    ASSERT_EQ(::fstat(fd, &info), 0);
    EXPECT_EQ(info.st_uid, 65534u) << "the planted block was left alone";
    ::close(fd);
}

}  // namespace
