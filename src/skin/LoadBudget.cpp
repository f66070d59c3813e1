/*
 * Charges a skin load's file bytes, image pixels and corner-search work against its limits. Each
 * charge is checked against what is left before it is added, so a charge that throws
 * ESkinBudgetError leaves the totals as they were.
 */
#include "skin/LoadBudget.h"

namespace skin {

constexpr std::int64_t MiB = std::int64_t{1} << 20;

void LoadBudget::ChargeBytes(std::string_view file, std::int64_t bytes) {
    // Comparing with what is left, rather than adding first, keeps the running sum from
    // overflowing; a negative count is refused.
    if (bytes < 0 || bytes > BytesLeft())
        throw ESkinBudgetError("Skin file \"" + std::string(file) +
                               "\" is too large: the skin would need more than " +
                               std::to_string(limits_.Bytes / MiB) + " MiB of data");
    bytes_ += bytes;
}

void LoadBudget::ChargePixels(std::string_view file, std::int64_t width, std::int64_t height) {
    // Sides come from file headers; keep the product inside 64 bits before comparing.
    constexpr std::int64_t Side = std::int64_t(1) << 31;
    // Both sides stay below 2^31, so their product is under 2^62 and fits in 64 bits.
    if (width < 0 || height < 0 || width >= Side || height >= Side || width * height > PixelsLeft())
        throw ESkinBudgetError("Skin image \"" + std::string(file) + "\" is too large (" +
                               std::to_string(width) + " x " + std::to_string(height) +
                               " pixels): the skin's images would need more than " +
                               std::to_string(limits_.Pixels * 4 / MiB) + " MiB");
    pixels_ += width * height;
}

void LoadBudget::ChargeSearch(std::string_view key, std::int64_t pixels) {
    // The search allowance is four times the pixel limit and is counted in its own total.
    if (pixels < 0 || pixels > limits_.Pixels * 4 - searched_)
        throw ESkinBudgetError("Skin image key \"" + std::string(key) +
                               "\" asks for too much work: its corners would take the skin past " +
                               std::to_string(limits_.Pixels * 4) + " pixels searched");
    searched_ += pixels;
}

}  // namespace skin
