#include "os/ShellOpen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

#include "os/Translation.h"

namespace os {

bool ShellOpen(const std::string& target) {
    if (target.empty()) return false;
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(target.c_str()), nullptr};
    // The user's own languages, not the one this program speaks.
    std::vector<std::string> environment = EnvironmentForChildren();
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return false;
    // Nobody waits for the browser; a thread of its own collects the opener when it ends.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace os
