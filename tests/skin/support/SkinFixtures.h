#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/Bitmap32.h"

namespace skintest {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text);

// One zlib stream of the data, as the packer writes it.
Bytes Compress(const Bytes& data);

// A packed skin of these entries; `claimedSizes` overrides the size field per entry when set.
struct Entry {
    std::string Name;
    Bytes Data;
    std::int64_t ClaimedSize = -1;
};
Bytes Pack(const std::vector<Entry>& entries);

// Small image files written in memory.
Bytes EncodePng(const platform::Bitmap32& bitmap);
Bytes EncodeBmp24(const platform::Bitmap32& bitmap);
Bytes EncodeJpeg(int width, int height, std::uint8_t grey);

// Hand-made pictures that claim more (or less) than they hold.
// A run-length 8-bit bitmap of the given size whose whole pixel data is "end of bitmap":
// a few dozen bytes, however large the picture it declares.
Bytes RleBmp(std::int32_t width, std::int32_t height);
// A PNG whose header says width x height; only the header chunk is sound.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height);

// A fresh folder under the system temp directory, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The folder with a trailing separator, as the loader gets it.
    std::string Prefix() const { return path_.string() + "/"; }
    void Write(const std::string& name, const Bytes& data) const;

private:
    std::filesystem::path path_;
};

}  // namespace skintest
