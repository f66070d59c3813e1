/*
 * Spawns the program with posix_spawn and keeps its pid, then learns when it ends by polling
 * waitpid without blocking. Wait records the exit status once, and Running, Exited, ExitCode and
 * Killed read that record. The destructor sends SIGKILL to a child still running and waits up to
 * five seconds to reap it. WaitFor uses the same 5 ms polling loop for any condition.
 */
#pragma once

// Starting a copy of a program with extra environment, and waiting for it with a bound.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace servicetest {

class ChildProcess {
public:
    // Starts `program` with `args` (argv[0] is the program), the current environment plus
    // `extraEnv` ("NAME=value"), output sent to /dev/null.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnv) {
        std::vector<std::string> argStore{program};
        argStore.insert(argStore.end(), args.begin(), args.end());
        // The extra entries come ahead of the inherited ones, so a name set in both appears twice.
        std::vector<std::string> envStore(extraEnv);
        for (char** e = environ; *e != nullptr; ++e) envStore.emplace_back(*e);
        std::vector<char*> argv, envp;
        // These pointers point into argStore and envStore, which must stay alive until posix_spawn
        // returns; each array ends with the nullptr that exec expects.
        for (std::string& a : argStore) argv.push_back(a.data());
        for (std::string& e : envStore) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // Only descriptors 1 and 2 are reopened, and only in the child; stdin stays inherited.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The pid is unspecified when posix_spawn fails, so it is reset to -1, which makes Started
        // and Running false and the destructor do nothing.
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() {
        if (Running()) {
            ::kill(pid_, SIGKILL);
            Wait(5000);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    bool Running() const { return pid_ > 0 && !status_; }
    pid_t Pid() const { return pid_; }

    // Waits at most timeoutMs; true when the process has ended.
    bool Wait(int timeoutMs) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (Running()) {
            int status = 0;
            // With WNOHANG, waitpid returns 0 while the child runs, its pid once it has ended, and
            // -1 on error, which ends the wait at once with false.
            pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                status_ = true;
                rawStatus_ = status;
                break;
            }
            if (done < 0 || std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // This is also true when an earlier call already reaped the child.
        return status_;
    }
    bool Exited() const { return status_ && WIFEXITED(rawStatus_); }
    int ExitCode() const { return Exited() ? WEXITSTATUS(rawStatus_) : -1; }
    bool Killed() const { return status_ && WIFSIGNALED(rawStatus_); }

    void Kill(int signal) {
        if (Running()) ::kill(pid_, signal);
    }

private:
    pid_t pid_ = -1;
    // This is set once waitpid has reaped the child; from then on Kill sends nothing to that pid.
    bool status_ = false;
    // This is the raw waitpid status that the WIF macros decode.
    int rawStatus_ = 0;
};

// Waits at most timeoutMs for a condition; true when it held.
template <typename F>
bool WaitFor(F done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is checked before the first sleep, so one that already holds returns true even
    // with a timeout of 0.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace servicetest
