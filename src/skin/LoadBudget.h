#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/Exceptions.h"

namespace skin {

// A skin that would take more memory than one load may spend. The text names the file that
// crossed the line, so the user knows which one to blame.
class ESkinBudgetError : public framework::Exception {
public:
    using framework::Exception::Exception;
};

// What loading one skin may spend. Skins are a few hundred kilobytes; these leave room for
// generous ones and stop a file of a few hundred bytes from taking gigabytes.
struct LoadLimits {
    // Bytes inflated from a packed skin (kept or not) plus image files read from a folder.
    std::int64_t Bytes = 256ll * 1024 * 1024;
    // Pixels of every decoded image together: 256 MiB of 32-bit pixels.
    std::int64_t Pixels = 64ll * 1024 * 1024;
};

// The largest packed skin or description file we read at all.
constexpr std::int64_t MaxSkinFileSize = 64ll * 1024 * 1024;
constexpr std::int64_t MaxDescriptionSize = 4ll * 1024 * 1024;

// Counts what one load spends and fails the load, naming the file, when a limit is crossed.
// Costs are charged before the memory is taken.
class LoadBudget {
public:
    explicit LoadBudget(LoadLimits limits = {}) : limits_(limits) {}

    void ChargeBytes(std::string_view file, std::int64_t bytes);
    void ChargePixels(std::string_view file, std::int64_t width, std::int64_t height);
    // Pixels looked at while reading an image key (its corners searched for the key
    // colour): up to four times the pixel budget.
    void ChargeSearch(std::string_view key, std::int64_t pixels);

    std::int64_t BytesLeft() const { return limits_.Bytes - bytes_; }
    std::int64_t PixelsLeft() const { return limits_.Pixels - pixels_; }

private:
    LoadLimits limits_;
    std::int64_t bytes_ = 0;
    std::int64_t pixels_ = 0;
    std::int64_t searched_ = 0;
};

}  // namespace skin
