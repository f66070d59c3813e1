#include "services/ProgramFile.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

namespace services {

std::string ProgramFilePath() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::optional<std::uint64_t> ProgramFileSize() {
    // stat through the link itself: it still reaches the file when the program was started
    // from a directory that has since been renamed.
    struct stat info {};
    if (::stat("/proc/self/exe", &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(info.st_size);
}

std::string ProgramFileName() {
    return std::filesystem::path(ProgramFilePath()).filename().string();
}

std::string ProgramStoreName() {
    std::string name = ProgramFileName();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name.empty() ? std::string() : name + ".INI";
}

}  // namespace services
