#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Bitmap32.h"

namespace app {

// The station logos fetched for a playlist, kept in the user's cache folder so that the next
// start shows them without the network: each address's picture, already scaled, once for every
// size the window shows it at ("<key>-<side>.png"), and a note of a fetch that failed
// ("<key>.failed", its reason inside), so a dead server is not asked again at every start. The
// key is a hash of the address. Everything here may fail without harm: a cache that cannot be
// read or written only costs a fetch.
class LogoCache {
public:
    // `folder` ends with "/"; it is made when the first file goes in.
    explicit LogoCache(std::string folder) : folder_(std::move(folder)) {}

    const std::string& Folder() const { return folder_; }

    // The key an address's files are named by: 16 hexadecimal digits.
    static std::string KeyOf(std::string_view address);
    std::string PicturePath(std::string_view address, int side) const;
    std::string FailurePath(std::string_view address) const;

    // The kept picture of `side` pixels; nothing when there is none, or the file is not one of
    // ours (not a PNG of exactly side x side pixels, or too large to be one).
    std::optional<platform::Bitmap32> Load(std::string_view address, int side) const;
    bool Has(std::string_view address, int side) const;
    // Writes the picture in one step (a temporary file renamed); false when it could not.
    bool Save(std::string_view address, const platform::Bitmap32& picture) const;

    // Notes that fetching the address failed now, and why.
    void NoteFailure(std::string_view address, const std::string& reason) const;
    // Whether a fetch of the address failed less than `retryAfter` ago.
    bool FailedRecently(std::string_view address, std::chrono::seconds retryAfter) const;
    // Forgets the failure once the address was fetched after all.
    void ClearFailure(std::string_view address) const;

    // Removes what a run ended by a kill left half-written (temporary files of ours older than
    // a minute). Never throws.
    void RemoveLeftovers() const;

private:
    std::string folder_;
};

}  // namespace app
