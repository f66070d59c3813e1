#include "app/environment/ProgramDir.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "os/ErrorText.h"

namespace app {

std::string ExecutableDirectory() {
    std::vector<char> buffer(4096);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0 || std::size_t(n) >= buffer.size())
        throw std::runtime_error(std::string("Cannot find the program file: ") +
                                 os::ErrorText(errno));
    std::string path(buffer.data(), std::size_t(n));
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace app
