#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skin {

// Reads a whole skin file: a packed skin, a description or an image. Only regular files are
// read (a FIFO or device in a skin's place would block or never end), and only up to
// maxSize bytes. Failures raise EFOpenError "Cannot open file "<path>". <reason>".
std::vector<std::uint8_t> ReadSkinFile(const std::string& path, std::int64_t maxSize);

// The size of a regular file, or nothing when the path is missing or not a regular file.
std::optional<std::int64_t> RegularFileSize(const std::string& path);

}  // namespace skin
