#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/Exceptions.h"
#include "os/UniqueFd.h"

namespace services {

// A named shared memory object could not be opened, sized or mapped; the text names the
// object and the system's reason.
class ESharedMemoryError : public framework::Exception {
public:
    using framework::Exception::Exception;
};

// A POSIX shared memory object ("/name" under /dev/shm): the descriptor and at most one
// mapped view, both released by the destructor. Objects are created readable and writable by
// their owner only.
class SharedMemory {
public:
    // Opens the object, creating it (empty, mode 0600) when there is none.
    static SharedMemory OpenOrCreate(const std::string& name);

    SharedMemory(SharedMemory&&) noexcept = default;
    SharedMemory& operator=(SharedMemory&&) noexcept = default;
    ~SharedMemory() = default;

    const std::string& Name() const { return name_; }

    // True when the object belongs to the user running this process and nobody else may
    // read or write it. An object someone else put under our name is not to be trusted.
    bool OwnedByCurrentUser() const;
    std::uint64_t FileSize() const;
    void Resize(std::size_t size);

    // Takes the owner's lock without waiting; false when a live process holds it. The kernel
    // drops the lock when its holder dies, however it dies.
    bool TryLockOwner();

    // Maps the first `size` bytes read-write (replacing an earlier view); the object must be
    // at least that long.
    std::uint8_t* Map(std::size_t size);
    std::uint8_t* View() const { return view_.get(); }
    void Unmap() { view_.reset(); }

    // Removes the name; those who have the object open keep it until they close it.
    void Unlink();

private:
    struct Unmapper {
        std::size_t Size = 0;
        void operator()(std::uint8_t* view) const;
    };

    SharedMemory(std::string name, int fd);
    int Fd() const { return fd_.Get(); }
    std::string Failure(const std::string& what) const;

    std::string name_;
    os::UniqueFd fd_;
    std::unique_ptr<std::uint8_t, Unmapper> view_;
};

}  // namespace services
