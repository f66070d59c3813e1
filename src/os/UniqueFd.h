#pragma once

#include <unistd.h>

#include <cerrno>

namespace os {

// Owns one file descriptor and closes it when it goes, on every way out. Moving hands the
// descriptor on; -1 means "none".
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() { Reset(); }

    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    bool Valid() const { return fd_ >= 0; }

    // Gives the descriptor up without closing it.
    int Release() noexcept {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

    // Closes the descriptor held (if any) and takes `fd` instead. A failed close is not
    // reported: use Close() where it matters. errno is kept, so a caller may reset on its
    // way to report an earlier error.
    void Reset(int fd = -1) noexcept {
        if (fd_ >= 0 && fd_ != fd) {
            int saved = errno;
            ::close(fd_);
            errno = saved;
        }
        fd_ = fd;
    }

    // Closes now; false with errno set when the system reported an error. For a file we
    // wrote, that may be the first word of a write that never reached the disk. The
    // descriptor is gone either way (Linux never leaves it open after close).
    bool Close() noexcept {
        int fd = Release();
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

}  // namespace os
