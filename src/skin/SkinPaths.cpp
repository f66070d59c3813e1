/*
 * Turns skin directory settings into usable paths: relative forms resolved against the program
 * folder, a prefix for joining file names, a packed-skin name without its extension, and the
 * running executable's folder. The functions share no state; ResolveSkinDirectory expects the
 * program directory to end in a separator, as ExecutableDirectory returns it.
 */
#include "skin/SkinPaths.h"

#include <filesystem>
#include <system_error>

#include "skin/PackedSkin.h"

namespace skin {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string ResolveSkinDirectory(std::string_view directory, std::string_view programDirectory) {
    std::string program(programDirectory);
    if (StartsWith(directory, "..")) {
        // Up one level: drop the program directory's own trailing separator, then its last
        // name, keeping the separator before it.
        std::string parent = program;
        // Drops the program directory's trailing separator so that the loop below removes its last
        // name, not nothing.
        if (!parent.empty()) parent.pop_back();
        while (!parent.empty() && !IsSeparator(parent.back())) parent.pop_back();
        // Example: program "/opt/app/" and "../skins" give parent "/opt/" plus "skins", so
        // "/opt/skins"; a bare ".." gives just "/opt/".
        return parent + std::string(directory.size() > 3 ? directory.substr(3) : "");
    }
    if (StartsWith(directory, ".\\") || StartsWith(directory, "./"))
        return program + std::string(directory.substr(2));
    // Windows absolute forms carry ":" or "\\"; ours start with "/".
    const bool absolute = directory.find(':') != std::string_view::npos ||
                          directory.find("\\\\") != std::string_view::npos ||
                          StartsWith(directory, "/");
    if (!absolute) return program + std::string(directory);
    return std::string(directory);
}

std::string SkinDirectoryPrefix(std::string_view directory) {
    std::string prefix(directory);
    // A single character is treated as a drive letter, so "C" becomes "C:\".
    if (prefix.size() == 1) return prefix + ":\\";
    if (prefix.empty() || !IsSeparator(prefix.back())) prefix += '/';
    return prefix;
}

std::string StripPackedExtension(std::string_view name) {
    // The size check above 4 keeps a name that is only ".tsr" unchanged.
    if (name.size() > 4 && UpperCase(name.substr(name.size() - 4)) == ".TSR")
        return std::string(name.substr(0, name.size() - 4));
    return std::string(name);
}

std::string ExecutableDirectory() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    // Where /proc/self/exe cannot be read, the empty result makes relative skin directories
    // resolve against nothing.
    if (error) return {};
    std::string folder = exe.parent_path().string();
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

}  // namespace skin
