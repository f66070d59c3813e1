#include "skin/SkinFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "framework/Exceptions.h"
#include "os/ErrorText.h"

namespace skin {

namespace {

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void CannotOpen(const std::string& path, const std::string& reason) {
    throw framework::EFOpenError("Cannot open file \"" + path + "\". " + reason);
}

}  // namespace

std::vector<std::uint8_t> ReadSkinFile(const std::string& path, std::int64_t maxSize) {
    // Non-blocking, so that opening a FIFO returns at once; fstat then refuses it.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) CannotOpen(path, os::ErrorText(errno));
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) CannotOpen(path, os::ErrorText(errno));
    if (!S_ISREG(info.st_mode)) CannotOpen(path, "Not a regular file");
    if (info.st_size > maxSize)
        CannotOpen(path, "The file is larger than " + std::to_string(maxSize / 1024) + " KiB");
    std::vector<std::uint8_t> bytes(std::size_t(info.st_size));
    std::size_t done = 0;
    // The file may shrink while we read; what is there is what we take. It cannot grow
    // past the size we allocated for.
    while (done < bytes.size()) {
        ssize_t got = ::read(file.Get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) CannotOpen(path, os::ErrorText(errno));
        if (got == 0) break;
        done += std::size_t(got);
    }
    bytes.resize(done);
    return bytes;
}

std::optional<std::int64_t> RegularFileSize(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return std::int64_t(info.st_size);
}

}  // namespace skin
