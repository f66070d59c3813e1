#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "os/UniqueFd.h"

namespace os {

// A file's new content on its way in, so that a crash, a full disk or a failed download never
// leaves the file half-written. The bytes go to a temporary file in the target's directory
// (the rename must not cross file systems); Commit() flushes it to disk, renames it over the
// target and flushes the directory, so the rename itself survives a power cut. The new file
// keeps the mode of the file it replaces; a file made anew gets the usual 0666 less the umask.
// Until Commit() succeeds the target is untouched, and an object destroyed without a
// successful Commit() removes its temporary file.
//
// Every failure throws std::system_error whose text names the file and the system's reason.
class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const std::string& Target() const { return target_; }
    // Where the bytes wait; a caller may read them back to check them before committing.
    const std::string& TemporaryPath() const { return temporary_; }

    void Write(std::string_view bytes);

    // Puts the new content in the target's place. Once the rename is done, the temporary
    // file is the target: an error flushing the directory after it is still reported (the
    // content is in place but may not survive a power cut).
    void Commit();

private:
    void Discard() noexcept;

    std::string target_;
    std::string temporary_;
    UniqueFd fd_;
    bool renamed_ = false;
};

// Replaces a file's content with `bytes` in one step, through an AtomicFile.
void WriteFileAtomically(const std::string& path, std::string_view bytes);

// The same for a cache file, which may simply fail to be kept: makes the file's folder when it
// is missing, and says false instead of throwing.
bool WriteCacheFile(const std::string& path, std::string_view bytes);

// Removes what writes cut short by a kill left beside `target`: its temporaries ("<target>.tmp"
// and six letters or digits), regular files of ours last changed more than `age` ago, so that
// one being written at this moment stays. Returns how many went; never throws.
int RemoveLeftTemporaries(const std::string& target,
                          std::chrono::seconds age = std::chrono::seconds(60));

}  // namespace os
