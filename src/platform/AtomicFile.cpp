/*
 * Writes `bytes` into a TempFile made by mkstemp beside the target, then CommitAs flushes, closes
 * and renames it over the target. Until CommitAs succeeds, the TempFile destructor unlinks the
 * temporary file, so any exception thrown on the way removes it.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace platform {

namespace {
[[noreturn]] void Fail(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

class TempFile {
public:
    explicit TempFile(const std::string& target) : path_(target + ".XXXXXX") {
        fd_ = mkstemp(path_.data());
        if (fd_ < 0) Fail(errno, path_);
    }
    ~TempFile() {
        if (fd_ >= 0) close(fd_);
        // committed_ turns true only after rename succeeds, so a failure at any earlier step
        // deletes the temporary file.
        if (!committed_) unlink(path_.c_str());
    }
    int Fd() const { return fd_; }
    void CommitAs(const std::string& target) {
        if (fsync(fd_) != 0) Fail(errno, path_);
        if (close(fd_) != 0) {
            // fd_ is cleared before throwing so that the destructor does not close the descriptor
            // a second time.
            fd_ = -1;
            Fail(errno, path_);
        }
        fd_ = -1;
        if (rename(path_.c_str(), target.c_str()) != 0) Fail(errno, target);
        committed_ = true;
    }

private:
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};
}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes) {
    TempFile temp(path);
    // Keep the permissions of the file we replace, so a rewrite does not widen them.
    if (struct stat st; stat(path.c_str(), &st) == 0) fchmod(temp.Fd(), st.st_mode & 07777);
    else fchmod(temp.Fd(), 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(temp.Fd(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail(errno, path);
        }
        // A short write only advances the offset: 4096 written of 10000 leaves 5904 to write from
        // offset 4096.
        done += std::size_t(n);
    }
    temp.CommitAs(path);
}

}  // namespace platform
