/*
 * Converts between a preview request and its fixed-size binary block. Parsing checks the length
 * and the little-endian marker, then reads three zero-terminated fields at consecutive offsets.
 * Building writes the marker and the same three fields into a zero-filled block of the same
 * layout. Both sides take offsets and sizes from the header constants, so the two stay in step
 * only while those constants are shared.
 */
#include "skin/SkinPreview.h"

#include <algorithm>
#include <cstring>

namespace skin {

namespace {

// A zero-terminated text inside a fixed field; a field without a terminator ends at its size.
std::string FieldText(std::span<const std::uint8_t> field) {
    // With no zero byte in the field, find returns the end, so all bytes of the field become the
    // text.
    auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return std::string(field.begin(), end);
}

void PutField(std::string& block, std::size_t offset, std::size_t size, const std::string& text) {
    // At most size-1 bytes are copied, so the zero-filled block keeps a terminator in every field;
    // a 200-character name in the 128-byte field keeps 127 characters.
    std::size_t count = std::min(text.size(), size - 1);
    std::memcpy(block.data() + offset, text.data(), count);
}

}  // namespace

std::optional<PreviewRequest> ParsePreviewBlock(std::span<const std::uint8_t> block) {
    // Longer blocks are accepted and their extra bytes are ignored; this size check keeps every
    // subspan below in range.
    if (block.size() < PreviewBlockSize) return std::nullopt;
    // The marker is read low byte first, the same order BuildPreviewBlock writes it.
    const std::uint16_t marker = static_cast<std::uint16_t>(block[0] | (block[1] << 8));
    if (marker != PreviewMarker) return std::nullopt;
    std::size_t offset = 2;
    PreviewRequest request;
    request.SkinName = FieldText(block.subspan(offset, PreviewNameSize));
    offset += PreviewNameSize;
    request.SkinDirectory = FieldText(block.subspan(offset, PreviewDirectorySize));
    offset += PreviewDirectorySize;
    request.Description = FieldText(block.subspan(offset, PreviewTextSize));
    return request;
}

std::string BuildPreviewBlock(const PreviewRequest& request) {
    // Zero-filling supplies each field's terminator and leaves the trailing spare word zero.
    std::string block(PreviewBlockSize, '\0');
    block[0] = static_cast<char>(PreviewMarker & 0xFF);
    block[1] = static_cast<char>(PreviewMarker >> 8);
    PutField(block, 2, PreviewNameSize, request.SkinName);
    PutField(block, 2 + PreviewNameSize, PreviewDirectorySize, request.SkinDirectory);
    PutField(block, 2 + PreviewNameSize + PreviewDirectorySize, PreviewTextSize,
             request.Description);
    return block;
}

}  // namespace skin
