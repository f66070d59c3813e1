/*
 * Finds the plugin folder and plugin modules of the running libvlc by walking the objects the
 * dynamic loader has mapped. WriteModuleList saves them as a header line followed by one path per
 * line. ReadModuleList reads that layout back and keeps only lines that pass the path checks, both
 * as written and after links are resolved, against the folder LoadedPluginFolder reports.
 * PreloadModules then dlopens what was read.
 */
#include "playback/LibvlcModuleList.h"

#include <dlfcn.h>
#include <link.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "os/AtomicFile.h"

namespace playback {

namespace fs = std::filesystem;

namespace {

// The first line; a file that starts otherwise (another layout, or not ours) is not read.
constexpr std::string_view kHeader = "libvlc modules 1";
// libvlc 3 ships some 300 modules and a stream needs a few dozen of them.
constexpr std::size_t kMostModules = 512;
// 64 KiB: the 512 lines kept at most fill it when they average 128 bytes.
constexpr std::uintmax_t kLargestFile = std::uintmax_t{64} * 1024;

bool IsModuleFileName(const std::string& name) {
    // "lib" plus "_plugin.so" is 13 characters, so the name between them must be non-empty:
    // "libx_plugin.so" passes, "lib_plugin.so" does not.
    return name.size() > 13 && name.starts_with("lib") && name.ends_with("_plugin.so");
}

// "<folder>/<kind>/lib<name>_plugin.so", said of a path as it is written.
bool IsModulePathIn(const fs::path& path, const fs::path& folder) {
    // Comparing with the normal form rejects "..", "." and doubled separators, so
    // "<folder>/a/../../x/liby_plugin.so" cannot pass the one-folder-deep test.
    return path.is_absolute() && path == path.lexically_normal() &&
           IsModuleFileName(path.filename().string()) && path.parent_path().parent_path() == folder;
}

std::vector<std::string> LoadedObjects() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            // The main program is reported with an empty name and some objects without an absolute
            // path; only absolute paths are kept, and returning 0 keeps the walk going.
            if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
                static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
            return 0;
        },
        &names);
    return names;
}

bool IsRecent(const fs::path& file) {
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(file, error);
    // A file whose time cannot be read counts as stale.
    if (error) return false;
    return fs::file_time_type::clock::now() - written < std::chrono::days(ModuleListLifetimeDays);
}

// The checks of a listed line, the last one on the file the path really names.
bool MayLoad(const std::string& line, const fs::path& folder, const fs::path& realFolder) {
    const fs::path path(line);
    if (!IsModulePathIn(path, folder)) return false;
    std::error_code error;
    // Resolving links and checking again against the resolved folder rejects a listed path that
    // links outside it; a missing file fails here.
    const fs::path real = fs::canonical(path, error);
    if (error || !IsModuleFileName(real.filename().string()) ||
        real.parent_path().parent_path() != realFolder)
        return false;
    return fs::is_regular_file(real, error);
}

}  // namespace

std::string LoadedPluginFolder() {
    for (const std::string& object : LoadedObjects()) {
        const fs::path path(object);
        const fs::path folder = path.parent_path().parent_path();
        // For example, /usr/lib/vlc/plugins/codec/libavcodec_plugin.so yields
        // /usr/lib/vlc/plugins; the first loaded object that fits decides.
        if (folder.filename() == "plugins" && IsModulePathIn(path, folder)) return folder.string();
    }
    return {};
}

std::vector<std::string> LoadedModules(const std::string& pluginFolder) {
    std::vector<std::string> modules;
    if (pluginFolder.empty()) return modules;
    std::set<std::string> seen;
    for (std::string& object : LoadedObjects()) {
        if (IsModulePathIn(object, pluginFolder) && seen.insert(object).second)
            modules.push_back(std::move(object));
    }
    return modules;
}

std::vector<std::string> ReadModuleList(const std::string& path, const std::string& pluginFolder) {
    std::vector<std::string> modules;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    // Without a plugin folder, no line could be checked.
    if (pluginFolder.empty() || error || size > kLargestFile || !IsRecent(path)) return modules;
    // Resolved once, for every line to be compared against.
    const fs::path realFolder = fs::canonical(pluginFolder, error);
    if (error) return modules;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    // Read in binary mode, so a header ending in "\r" does not match and the file is ignored.
    if (!std::getline(in, line) || line != kHeader) return modules;
    std::set<std::string> seen;
    while (std::getline(in, line) && modules.size() < kMostModules) {
        if (MayLoad(line, pluginFolder, realFolder) && seen.insert(line).second)
            modules.push_back(line);
    }
    return modules;
}

bool WriteModuleList(const std::string& path, const std::vector<std::string>& modules) {
    std::ostringstream out;
    out << kHeader << '\n';
    for (const std::string& module : modules) {
        // A path holding a line break would read back as two lines, so it is left out.
        if (module.find_first_of("\n\r") == std::string::npos) out << module << '\n';
    }
    return os::WriteCacheFile(path, out.str());
}

int PreloadModules(const std::vector<std::string>& modules, const std::stop_token& stop) {
    int loaded = 0;
    for (const std::string& module : modules) {
        // Checked before each module, so a dlopen already under way always finishes first.
        if (stop.stop_requested()) break;
        // Never closed: unloading a module libvlc may still be about to use would undo the
        // point, and the process ends soon enough.
        if (dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr) ++loaded;
    }
    return loaded;
}

}  // namespace playback
