// Linked into every test program: a test that stops making progress (a libvlc call that never
// returns, a join that waits for a thread stuck in one) is ended with the stack of every thread
// printed, long before the test runner's own timeout kills the program without a word.
//
// Progress is a test, or a suite's set-up or tear-down, starting or ending. When nothing of
// that happened for TELVARO_TEST_HANG_SECONDS (default 240: far above the slowest test under
// the thread sanitizer), gdb prints every thread's stack to the error output, the programs
// the test started are ended, and the program aborts.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int HangSeconds() {
    const char* text = std::getenv("TELVARO_TEST_HANG_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 240;
}

// Every thread's stack, printed by gdb attached to this process (bounded: a gdb that cannot
// attach or hangs itself must not keep the program from ending).
void PrintEveryStack() {
    // Where the kernel lets a process be traced only by its ancestors, allow the gdb started
    // here.
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string pid = std::to_string(getpid());
    const char* argv[] = {"timeout",
                          "120",
                          "gdb",
                          "-p",
                          pid.c_str(),
                          "-batch",
                          "-nx",
                          "-ex",
                          "set pagination off",
                          "-ex",
                          "thread apply all bt 40",
                          nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // gdb's findings go where the test's failures go.
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child = -1;
    const int failed =
        posix_spawnp(&child, "timeout", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        std::fprintf(stderr, "(no stacks: gdb could not be started)\n");
        return;
    }
    int status = 0;
    waitpid(child, &status, 0);
}

// The programs the test started (an X server, a copy of the player) would outlive the abort:
// each child of this process is asked to end.
void EndChildren() {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (command) state ppid ...: the command may hold spaces and parentheses.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2) continue;
        if (parent == getpid()) kill(static_cast<pid_t>(std::stol(name)), SIGTERM);
    }
}

class HangWatch : public testing::EmptyTestEventListener {
public:
    HangWatch() : limit_(std::chrono::seconds(HangSeconds())) {}
    // A program that ends without the end of its tests (exit() in a death test's child) still
    // ends the watcher before it goes.
    ~HangWatch() override { EndWatching(); }
    HangWatch(const HangWatch&) = delete;
    HangWatch& operator=(const HangWatch&) = delete;

    void OnTestProgramStart(const testing::UnitTest&) override {
        Progress("the program's start");
        watcher_ = std::thread([this] { Watch(); });
    }
    void OnTestSuiteStart(const testing::TestSuite& suite) override {
        Progress(std::string("the set-up of ") + suite.name());
    }
    void OnTestStart(const testing::TestInfo& test) override {
        Progress(std::string(test.test_suite_name()) + "." + test.name());
    }
    void OnTestEnd(const testing::TestInfo& test) override {
        Progress(std::string("what follows ") + test.test_suite_name() + "." + test.name());
    }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override {
        Progress(std::string("the tear-down of ") + suite.name());
    }
    void OnTestProgramEnd(const testing::UnitTest&) override { EndWatching(); }

private:
    void EndWatching() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        wake_.notify_all();
        if (watcher_.joinable()) watcher_.join();
    }

    void Progress(std::string what) {
        std::lock_guard lock(mutex_);
        since_ = Clock::now();
        what_ = std::move(what);
    }

    void Watch() {
        std::unique_lock lock(mutex_);
        while (!ended_) {
            wake_.wait_for(lock, std::chrono::seconds(1));
            if (ended_ || Clock::now() - since_ < limit_) continue;
            // What the test printed may still be in the buffer, and abort() would drop it. A
            // thread stuck while it holds the output is left as it is.
            if (ftrylockfile(stdout) == 0) {
                std::fflush(stdout);
                funlockfile(stdout);
            }
            std::fprintf(stderr,
                         "\n*** No progress for %lld s in %s: the stacks of every thread, then "
                         "abort.\n",
                         static_cast<long long>(limit_.count()), what_.c_str());
            std::fflush(stderr);
            lock.unlock();
            PrintEveryStack();
            EndChildren();
            std::abort();
        }
    }

    const std::chrono::seconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Clock::time_point since_ = Clock::now();
    std::string what_;
    bool ended_ = false;
    std::thread watcher_;
};

// Registered before main: gtest hands every listener the program's start.
const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new HangWatch);
    return true;
}();

}  // namespace
