#include "app/stations/StationListBackups.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "os/AtomicFile.h"
#include "os/Translation.h"

namespace app {

namespace {

namespace fs = std::filesystem;

constexpr const char* StationListName = "tvstations.txt";
constexpr const char* BackupPrefix = "tvstations-";
constexpr const char* BackupSuffix = ".txt";
constexpr const char* BackupFolder = "backups";
constexpr const char* ImportedMarkName = "tvstations.imported";

// A file's bytes; none when it does not exist. Throws when it is there but cannot be read.
std::optional<std::string> ReadIfThere(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::error_code error;
        if (!fs::exists(path, error) && !error) return std::nullopt;
        throw std::system_error(errno, std::system_category(),
                                os::Fill(os::Tr("Cannot read \"%1\""), {path.string()}));
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad())
        throw std::system_error(EIO, std::system_category(),
                                os::Fill(os::Tr("Cannot read \"%1\""), {path.string()}));
    return bytes.str();
}

// The kept lists, oldest first (their names sort by date).
std::vector<fs::path> Backups(const fs::path& dir) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(BackupPrefix) && name.ends_with(BackupSuffix) &&
            entry.is_regular_file(error))
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

// tvstations-<date>-<time>-<n>.txt: the names sort by when they were made, the count telling
// apart two lists kept within one second.
std::string BackupName(std::chrono::system_clock::time_point now, int n) {
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string count = (n < 10 ? "-0" : "-") + std::to_string(n);
    return std::string(BackupPrefix) + stamp + count + BackupSuffix;
}

// A name no kept list has yet.
fs::path FreeBackupPath(const fs::path& dir, std::chrono::system_clock::time_point now) {
    fs::path path;
    for (int n = 1; path.empty() || fs::exists(path); ++n) path = dir / BackupName(now, n);
    return path;
}

void Prune(const fs::path& dir) {
    std::vector<fs::path> kept = Backups(dir);
    std::error_code ignored;  // one we cannot remove is merely one more kept
    for (std::size_t i = 0; i + KeptBackups < kept.size(); ++i) fs::remove(kept[i], ignored);
}

}  // namespace

std::string BackUpStationList(const std::string& dataDir,
                              std::chrono::system_clock::time_point now) {
    const std::optional<std::string> list = ReadIfThere(fs::path(dataDir) / StationListName);
    if (!list) return {};
    const fs::path dir = fs::path(dataDir) / BackupFolder;
    fs::create_directories(dir);
    const fs::path target = FreeBackupPath(dir, now);
    // The same list kept before: it becomes the newest rather than taking a second place.
    for (const fs::path& old : Backups(dir)) {
        if (ReadIfThere(old) != list) continue;
        fs::rename(old, target);
        return (fs::path(BackupFolder) / target.filename()).string();
    }
    os::WriteFileAtomically(target.string(), *list);
    Prune(dir);
    return (fs::path(BackupFolder) / target.filename()).string();
}

bool StationListHolds(const std::string& dataDir, const std::string& text) {
    return ReadIfThere(fs::path(dataDir) / StationListName) == text;
}

bool IsImportedStationList(const std::string& dataDir) {
    std::error_code error;
    return fs::is_regular_file(fs::path(dataDir) / ImportedMarkName, error);
}

void MarkStationListImported(const std::string& dataDir, const std::string& playlistPath) {
    os::WriteFileAtomically(dataDir + ImportedMarkName, playlistPath + "\n");
}

}  // namespace app
