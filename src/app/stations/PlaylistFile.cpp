#include "app/stations/PlaylistFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "app/stations/M3uPlaylist.h"
#include "os/ErrorText.h"
#include "os/UniqueFd.h"

namespace app {

namespace {

[[noreturn]] void CannotRead(int error) {
    throw EPlaylistError("cannot read it: " + os::ErrorText(error));
}

[[noreturn]] void TooLarge() {
    constexpr std::int64_t Megabyte = std::int64_t(1024) * 1024;
    throw EPlaylistError("it is larger than " + std::to_string(MaxPlaylistBytes / Megabyte) +
                         " MB");
}

// Opening a FIFO for reading waits for a writer, and a terminal may become ours: the file is
// opened without waiting and without taking a terminal, and only then looked at.
os::UniqueFd OpenWithoutWaiting(const std::string& path) {
    os::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.Valid()) CannotRead(errno);
    return fd;
}

// The size of the opened file, asked of the descriptor itself: a path looked at before opening
// may name another file by the time it is opened.
std::size_t PlaylistSize(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) CannotRead(errno);
    // A folder picked by mistake is told in the system's own words, as reading it would.
    if (S_ISDIR(status.st_mode)) CannotRead(EISDIR);
    if (!S_ISREG(status.st_mode)) throw EPlaylistError("it is not a regular file");
    if (status.st_size > MaxPlaylistBytes) TooLarge();
    return std::size_t(status.st_size);
}

// Reads to the end, and no further than the limit: a file that grows while it is read is
// refused as one that was too large from the start.
std::string ReadBounded(int fd, std::size_t expected) {
    std::string bytes;
    bytes.reserve(expected);
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return bytes;
        if (n < 0) {
            if (errno == EINTR) continue;
            CannotRead(errno);
        }
        if (std::int64_t(bytes.size()) + n > MaxPlaylistBytes) TooLarge();
        bytes.append(buffer, std::size_t(n));
    }
}

}  // namespace

std::string ReadPlaylistFile(const std::string& path) {
    const os::UniqueFd fd = OpenWithoutWaiting(path);
    return ReadBounded(fd.Get(), PlaylistSize(fd.Get()));
}

}  // namespace app
