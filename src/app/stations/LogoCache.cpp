/*
 * Stores station logos and fetch-failure notes as files in one folder, each named from a 64-bit
 * hash of the logo's address. Pictures are named by key and side, so one address keeps a file per
 * size. Failure notes are dated by their modification time, which FailedRecently compares with the
 * current time. Errors never escape: reads give nothing, and writes give false or are ignored.
 */
#include "app/stations/LogoCache.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <set>
#include <system_error>

#include "os/AtomicFile.h"
#include "skin/SkinFiles.h"
#include "skin/SkinImages.h"

namespace app {

namespace {

// A kept picture is a few hundred pixels; anything much larger under our name is not ours.
constexpr std::int64_t MaxKeptPictureBytes = std::int64_t{256} * 1024;

}  // namespace

std::string LogoCache::KeyOf(std::string_view address) {
    // FNV-1a, 64 bits: stable across runs and builds, and plenty for a few thousand logos.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : address) {
        // Each byte is mixed in as unsigned, so bytes above 127 hash alike whatever the signedness
        // of char.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char key[17];
    // Always 16 lowercase hexadecimal digits, zero-padded; the 17th byte holds the terminator.
    std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
    return key;
}

std::string LogoCache::PicturePath(std::string_view address, int side) const {
    return folder_ + KeyOf(address) + "-" + std::to_string(side) + ".png";
}

std::string LogoCache::FailurePath(std::string_view address) const {
    return folder_ + KeyOf(address) + ".failed";
}

std::optional<platform::Bitmap32> LogoCache::Load(std::string_view address, int side) const {
    const std::string path = PicturePath(address, side);
    try {
        // The read is capped at MaxKeptPictureBytes. The size check throws as soon as the decoder
        // reports anything other than side x side, and that failure becomes nothing.
        const std::vector<std::uint8_t> bytes = skin::ReadSkinFile(path, MaxKeptPictureBytes);
        platform::Bitmap32 picture =
            skin::DecodePng(bytes, [side](std::int64_t width, std::int64_t height) {
                if (width != side || height != side) throw std::runtime_error("not ours");
            });
        return picture;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool LogoCache::Has(std::string_view address, int side) const {
    struct stat status {};
    // Only existence as a regular file is checked; Load is what checks the content.
    return ::stat(PicturePath(address, side).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool LogoCache::Save(std::string_view address, const platform::Bitmap32& picture) const {
    try {
        std::filesystem::create_directories(folder_);
        // The side in the name is the picture's width, so a picture 48 pixels wide is found by
        // Load(address, 48).
        os::AtomicFile file(PicturePath(address, picture.Width()));
        // The encoder writes the temporary file by its name; the commit flushes and renames it.
        platform::SavePng(picture, file.TemporaryPath());
        file.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void LogoCache::NoteFailure(std::string_view address, const std::string& reason) const {
    // Rewriting the note renews its modification time, which is what FailedRecently measures.
    os::WriteCacheFile(FailurePath(address), std::string(address) + "\n" + reason + "\n");
}

bool LogoCache::FailedRecently(std::string_view address, std::chrono::seconds retryAfter) const {
    struct stat status {};
    if (::stat(FailurePath(address).c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // With retryAfter of one day, a note written two hours ago gives age 7200, under 86400, so it
    // still counts as failed.
    const std::time_t age = std::time(nullptr) - status.st_mtime;
    // A note from the future (a clock set back) counts as old.
    return age >= 0 && age < retryAfter.count();
}

void LogoCache::ClearFailure(std::string_view address) const {
    std::error_code ignored;
    std::filesystem::remove(FailurePath(address), ignored);
}

void LogoCache::RemoveLeftovers() const {
    std::set<std::string> targets;
    std::error_code error;
    // With an error code, a missing folder gives an empty iteration instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
        const std::string name = entry.path().filename().string();
        // Any name with ".tmp" after its first character names a target, the part before the last
        // ".tmp": "abc-48.png.tmp1" gives "abc-48.png". The set drops duplicates.
        if (const std::size_t tmp = name.rfind(".tmp"); tmp != std::string::npos && tmp > 0)
            targets.insert(name.substr(0, tmp));
    }
    for (const std::string& target : targets) os::RemoveLeftTemporaries(folder_ + target);
}

}  // namespace app
