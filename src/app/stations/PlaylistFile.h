#pragma once

#include <cstdint>
#include <string>

namespace app {

// The largest playlist the import reads. A real list of 20 000 stations with all their
// attributes takes a few MB, so this leaves room for lists ten times that; what is larger is a
// file picked by mistake, which must not be read into memory before the reader refuses it.
inline constexpr std::int64_t MaxPlaylistBytes = std::int64_t(64) * 1024 * 1024;

// The bytes of a playlist file. Only a regular file of at most MaxPlaylistBytes is read; a
// FIFO, a device, a socket or a folder is refused at once, before a byte is read, and so is a
// file that is too large. Throws EPlaylistError with the reason, in words for the user.
std::string ReadPlaylistFile(const std::string& path);

}  // namespace app
