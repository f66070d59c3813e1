#include "os/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <exception>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace os {

namespace {

[[noreturn]] void Fail(int error, const std::string& file) {
    throw std::system_error(error, std::generic_category(), file);
}

// Six letters or digits, different in every process and every call.
std::string UniqueSuffix() {
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 engine(
        std::random_device{}() ^ (std::uint64_t(::getpid()) << 32) ^
        std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_int_distribution<std::size_t> pick(0, sizeof Letters - 2);
    std::string suffix(6, ' ');
    for (char& c : suffix) c = Letters[pick(engine)];
    return suffix;
}

// Makes a file of our own next to the target. It is created with 0666, so the kernel applies
// the umask (and a default ACL) as it does for any new file; when it is to keep an existing
// file's mode, it starts as 0600 and gets that mode before the first byte is written.
UniqueFd CreateTemporary(const std::string& target, std::string& path, const mode_t* keepMode) {
    constexpr int Attempts = 100;
    for (int i = 0; i < Attempts; ++i) {
        path = target + ".tmp" + UniqueSuffix();
        UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                           keepMode ? 0600 : 0666));
        if (fd.Valid()) return fd;
        if (errno != EEXIST) Fail(errno, target);
    }
    Fail(EEXIST, target);
}

std::string DirectoryOf(const std::string& file) {
    std::filesystem::path parent = std::filesystem::path(file).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The rename is an entry of the directory: until the directory reaches the disk, a power cut
// may bring the old file back, or no file at all.
void SyncDirectory(const std::string& directory) {
    UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A directory we may write in but not read cannot be opened; the system then writes the
    // entry in its own time, which is all it would do for anyone.
    if (!fd.Valid()) return;
    // Some file systems cannot sync a directory at all, and say so with EINVAL.
    if (::fsync(fd.Get()) != 0 && errno != EINVAL) Fail(errno, directory);
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {
    struct stat existing {};
    bool replaces = ::stat(target_.c_str(), &existing) == 0;
    mode_t mode = existing.st_mode & 07777;
    fd_ = CreateTemporary(target_, temporary_, replaces ? &mode : nullptr);
    if (replaces && ::fchmod(fd_.Get(), mode) != 0) {
        int error = errno;
        Discard();
        Fail(error, target_);
    }
}

AtomicFile::~AtomicFile() {
    if (!renamed_) Discard();
}

void AtomicFile::Discard() noexcept {
    fd_.Reset();
    ::unlink(temporary_.c_str());
}

void AtomicFile::Write(std::string_view bytes) {
    if (!fd_.Valid()) throw std::logic_error("write to a committed file: " + target_);
    while (!bytes.empty()) {
        ssize_t n = ::write(fd_.Get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fail(n < 0 ? errno : EIO, target_);
        bytes.remove_prefix(std::size_t(n));
    }
}

void AtomicFile::Commit() {
    if (!fd_.Valid()) throw std::logic_error("file committed twice: " + target_);
    if (::fsync(fd_.Get()) != 0) Fail(errno, target_);
    // close reports a write the file system could not complete (NFS, quotas).
    if (!fd_.Close()) Fail(errno, target_);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno, target_);
    renamed_ = true;
    SyncDirectory(DirectoryOf(target_));
}

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

bool WriteCacheFile(const std::string& path, std::string_view bytes) {
    try {
        std::error_code error;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        WriteFileAtomically(path, bytes);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int RemoveLeftTemporaries(const std::string& target, std::chrono::seconds age) {
    const std::filesystem::path path(target);
    const std::string prefix = path.filename().string() + ".tmp";
    const auto isSuffix = [](std::string_view rest) {
        if (rest.size() != 6) return false;
        for (char c : rest)
            if (!std::isalnum(static_cast<unsigned char>(c))) return false;
        return true;
    };
    const std::time_t before = std::time(nullptr) - std::time_t(age.count());
    int removed = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(DirectoryOf(target), error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !isSuffix(std::string_view(name).substr(prefix.size())))
            continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid() || st.st_mtime > before)
            continue;
        if (::unlink(entry.path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace os
