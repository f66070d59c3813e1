#include "app/environment/UserDataDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "os/AtomicFile.h"
#include "os/Translation.h"

namespace app {

namespace fs = std::filesystem;

namespace {

bool KeepsFilesBesideItself(const std::string& programDir) {
    std::error_code error;
    if (fs::exists(fs::path(programDir) / InstalledMarker, error)) return false;
    return ::access(programDir.c_str(), W_OK) == 0;
}

// An XDG base folder: the variable's folder, else `inHome` under HOME; empty when neither names
// one. A relative path names no fixed place: it is not used.
fs::path XdgBase(const char* variable, const fs::path& inHome) {
    const char* xdg = std::getenv(variable);
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return fs::path(home) / inHome;
}

fs::path DataHome() {
    fs::path base = XdgBase("XDG_DATA_HOME", fs::path(".local") / "share");
    if (base.empty())
        throw std::runtime_error(
            os::Tr("Neither XDG_DATA_HOME nor HOME names a folder for the user's files"));
    return base;
}

// A shipped file the user has no copy of yet is copied over whole or not at all.
void Seed(const fs::path& shipped, const fs::path& own) {
    std::error_code error;
    if (fs::exists(own, error) || !fs::is_regular_file(shipped, error)) return;
    std::ifstream in(shipped, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof())
        throw std::runtime_error(os::Fill(os::Tr("Cannot read %1"), {shipped.string()}));
    os::WriteFileAtomically(own.string(), bytes);
}

}  // namespace

std::string UserDataDirectory(const std::string& programDir) {
    if (KeepsFilesBesideItself(programDir)) return programDir;
    const fs::path own = DataHome() / "telvaro";
    std::error_code error;
    fs::create_directories(own, error);
    if (error)
        throw std::runtime_error(
            os::Fill(os::Tr("Cannot make the folder %1: %2"), {own.string(), error.message()}));
    fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace, error);
    for (const char* name : UserDataFiles) Seed(fs::path(programDir) / name, own / name);
    return own.string() + "/";
}

std::string UserCacheDirectory() {
    const fs::path base = XdgBase("XDG_CACHE_HOME", ".cache");
    return base.empty() ? "" : (base / "telvaro").string() + "/";
}

}  // namespace app
