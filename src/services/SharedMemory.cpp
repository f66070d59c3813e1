/*
 * Wraps a POSIX shared memory object, opened by name and held through its descriptor, with at most
 * one read-write mapping. OpenOrCreate checks the name and opens or creates the object; callers
 * can then check ownership, take the owner's flock, size the object and map it. The Unmapper
 * releases the view with the size it was mapped at. Failures throw ESharedMemoryError with a text
 * built from errno.
 */
#include "services/SharedMemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "os/ErrorText.h"

namespace services {

void SharedMemory::Unmapper::operator()(std::uint8_t* view) const {
    // Size is the length that was passed to mmap, which munmap must be given again.
    if (view != nullptr) ::munmap(view, Size);
}

SharedMemory::SharedMemory(std::string name, int fd)
    : name_(std::move(name)), fd_(fd), view_(nullptr, Unmapper{}) {}

std::string SharedMemory::Failure(const std::string& what) const {
    return "Cannot " + what + " shared memory \"" + name_ + "\". " + os::ErrorText(errno);
}

SharedMemory SharedMemory::OpenOrCreate(const std::string& name) {
    // The name must be a slash and at least one more character with no further slash: "/a" passes,
    // while "/" and "/a/b" are refused.
    if (name.size() < 2 || name.front() != '/' || name.find('/', 1) != std::string::npos)
        throw ESharedMemoryError("Invalid shared memory name \"" + name + "\"");
    // O_CLOEXEC (shm_open's default on Linux, spelled out): a program we start must not
    // inherit the descriptor and with it our owner's lock.
    int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw ESharedMemoryError("Cannot open shared memory \"" + name + "\". " +
                                 os::ErrorText(errno));
    return SharedMemory(name, fd);
}

bool SharedMemory::OwnedByCurrentUser() const {
    struct stat info {};
    if (::fstat(Fd(), &info) != 0) return false;
    // False also when fstat fails; any group or other permission bit makes the object fail the
    // check.
    return info.st_uid == ::geteuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::uint64_t SharedMemory::FileSize() const {
    struct stat info {};
    if (::fstat(Fd(), &info) != 0) throw ESharedMemoryError(Failure("examine"));
    return static_cast<std::uint64_t>(info.st_size);
}

void SharedMemory::Resize(std::size_t size) {
    if (::ftruncate(Fd(), static_cast<off_t>(size)) != 0) throw ESharedMemoryError(Failure("size"));
}

bool SharedMemory::TryLockOwner() {
    // An interrupted flock is retried; EWOULDBLOCK means another open descriptor holds the lock.
    while (::flock(Fd(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) return false;
        throw ESharedMemoryError(Failure("lock"));
    }
    return true;
}

std::uint8_t* SharedMemory::Map(std::size_t size) {
    // The old view goes first, so a failed map leaves no view rather than a stale one.
    view_.reset();
    // Touching a page past the end of the object would kill us with SIGBUS.
    if (FileSize() < size) {
        // Set so Failure has a reason to report, as no system call failed here.
        errno = EINVAL;
        throw ESharedMemoryError(Failure("map"));
    }
    void* view = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, Fd(), 0);
    if (view == MAP_FAILED) throw ESharedMemoryError(Failure("map"));
    view_ =
        std::unique_ptr<std::uint8_t, Unmapper>(static_cast<std::uint8_t*>(view), Unmapper{size});
    return view_.get();
}

// The result is ignored, so a name that is already gone causes no error.
void SharedMemory::Unlink() { ::shm_unlink(name_.c_str()); }

}  // namespace services
