// The one owner of file descriptors: each descriptor is closed once, by whoever holds it last.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "os/UniqueFd.h"

namespace {

using os::UniqueFd;

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// Both ends of a fresh pipe, each in an owner of its own.
std::pair<UniqueFd, UniqueFd> Pipe() {
    int fds[2];
    EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

TEST(UniqueFd, ClosesOnceWhereverTheDescriptorEndsUp) {
    auto [a, b] = Pipe();
    const int first = a.Get(), second = b.Get();
    {
        UniqueFd moved(std::move(a));
        EXPECT_EQ(a.Get(), -1);
        EXPECT_EQ(moved.Get(), first);
        moved = std::move(b);  // the descriptor it held goes now
        EXPECT_FALSE(IsOpen(first));
        EXPECT_TRUE(IsOpen(second));
    }
    EXPECT_FALSE(IsOpen(second));
}

TEST(UniqueFd, ReleaseGivesUpAndCloseReports) {
    auto [a, b] = Pipe();
    const int released = a.Release();
    EXPECT_FALSE(a.Valid());
    EXPECT_TRUE(IsOpen(released));
    ::close(released);

    EXPECT_TRUE(b.Close());
    EXPECT_FALSE(b.Valid());
    EXPECT_TRUE(b.Close()) << "nothing left to close is no error";

    // A reset on the way to report an earlier error keeps that error's errno.
    auto [c, d] = Pipe();
    errno = ENOSPC;
    c.Reset();
    EXPECT_EQ(errno, ENOSPC);
}

}  // namespace
