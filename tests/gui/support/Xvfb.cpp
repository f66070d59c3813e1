/*
 * Starts a private, headless X server for GUI tests and points DISPLAY at it. The constructor
 * checks that Xvfb is on PATH, then tries a run of display numbers derived from the process id.
 * Each try spawns Xvfb with its standard streams sent to /dev/null and polls until a connection
 * opens. That first connection is kept open while the server lives. The destructor stops the
 * server, first with SIGTERM and then with SIGKILL, and puts DISPLAY back. XvfbTest keeps one
 * static server, created by the first of SetUpTestSuite or StartServer; each test's SetUp fails at
 * once when that server is not running.
 */
#include "gui/support/Xvfb.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

// Given to posix_spawnp so the child inherits this process's environment, including PATH.
extern char** environ;

namespace guitest {

namespace {

constexpr auto START_TIMEOUT = std::chrono::seconds(10);
constexpr auto STOP_TIMEOUT = std::chrono::seconds(5);
constexpr auto POLL_STEP = std::chrono::milliseconds(20);
// How many consecutive display numbers the constructor tries before giving up.
constexpr int DISPLAY_ATTEMPTS = 20;

// An empty PATH entry stands for the current directory, and an unset PATH falls back to two system
// directories. Returns the first executable candidate, or an empty string when there is none.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

// Waits for the child to end; true when it did within the time.
bool Reap(pid_t pid, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        // A waitpid error, such as a child already reaped, also counts as ended, so the loop
        // cannot spin until the deadline for a process it cannot wait on.
        if (done == pid || done < 0) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(POLL_STEP);
    }
}

}  // namespace

Xvfb::Xvfb(XvfbOptions options) : options_(std::move(options)) {
    // Xlib must know about threads before its first call; the backend under test relies on it.
    XInitThreads();
    if (FindProgram("Xvfb").empty()) {
        error_ = "Xvfb is not installed (package xvfb); the GUI tests need it";
        return;
    }
    if (const char* display = std::getenv("DISPLAY")) {
        hadDisplay_ = true;
        previousDisplay_ = display;
    }
    // Spread the numbers by process, so test programs run side by side do not race for one.
    int first = 100 + int(getpid() % 400) * 2;
    // A spawn failure sets error_ but does not stop the loop; the next number is still tried.
    for (int attempt = 0; attempt < DISPLAY_ATTEMPTS && !Running(); ++attempt)
        if (TryDisplay(first + attempt)) break;
    // Keeps any more specific error an earlier try left.
    if (!Running() && error_.empty()) error_ = "Xvfb did not start on any free display";
}

Xvfb::~Xvfb() {
    Stop();
    if (hadDisplay_)
        setenv("DISPLAY", previousDisplay_.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

bool Xvfb::TryDisplay(int number) {
    std::string id = std::to_string(number);
    // A lock file or socket for this number means another server holds it, so the number is
    // skipped without spawning.
    if (Exists("/tmp/.X" + id + "-lock") || Exists("/tmp/.X11-unix/X" + id)) return false;
    std::string display = ":" + id;
    std::vector<std::string> args = {"Xvfb",          display,     "-screen", "0",
                                     options_.Screen, "-nolisten", "tcp"};
    if (options_.Dpi > 0) {
        args.emplace_back("-dpi");
        args.push_back(std::to_string(options_.Dpi));
    }
    std::vector<char*> argv;
    // The pointers point into args, which must stay alive until the spawn returns.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int spawned = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        error_ = "Cannot start Xvfb";
        return false;
    }

    auto deadline = std::chrono::steady_clock::now() + START_TIMEOUT;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // The child exited on its own, so this returns false without setting error_ and the
        // constructor moves on to the next number.
        if (waitpid(pid, &status, WNOHANG) == pid) return false;  // the number was taken
        if (Display* probe = XOpenDisplay(display.c_str())) {
            keepAlive_.reset(probe);
            pid_ = pid;
            displayName_ = display;
            setenv("DISPLAY", display.c_str(), 1);
            return true;
        }
        std::this_thread::sleep_for(POLL_STEP);
    }
    // On timeout the child is killed and reaped so that no zombie stays behind.
    kill(pid, SIGKILL);
    Reap(pid, STOP_TIMEOUT);
    error_ = "Xvfb " + display + " did not accept connections within 10 s";
    return false;
}

void Xvfb::DisplayCloser::operator()(_XDisplay* display) const { XCloseDisplay(display); }

void Xvfb::Stop() {
    // The kept connection is closed before the server is signalled.
    keepAlive_.reset();
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    if (!Reap(pid_, STOP_TIMEOUT)) {
        kill(pid_, SIGKILL);
        Reap(pid_, STOP_TIMEOUT);
    }
    // Makes Running() false and turns a second Stop into a no-op.
    pid_ = -1;
}

std::unique_ptr<Xvfb> XvfbTest::server_;

void XvfbTest::SetUpTestSuite() { StartServer({}); }

void XvfbTest::StartServer(const XvfbOptions& options) {
    // Only the first call creates a server; options given while one exists are ignored.
    if (!server_) server_ = std::make_unique<Xvfb>(options);
}

void XvfbTest::TearDownTestSuite() { server_.reset(); }

void XvfbTest::SetUp() {
    // Fails each test with the recorded reason instead of running it without a display.
    if (!server_ || !server_->Running())
        GTEST_FAIL() << "No X server for the test: " << (server_ ? server_->Error() : "not set up");
}

}  // namespace guitest
