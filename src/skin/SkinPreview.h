#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/MessagePayload.h"

namespace skin {

// The data of a WM_COPYDATA message (lParam points to it).
using platform::CopyDataStruct;

// A skin editor asks for a live preview with wParam 7 and a block that starts with this word.
constexpr std::uintptr_t PreviewWParam = 7;
constexpr std::uint16_t PreviewMarker = 0xA400;

// The block: the marker, then three zero-terminated texts in fixed fields, then a spare word.
constexpr std::size_t PreviewNameSize = 128;
constexpr std::size_t PreviewDirectorySize = 513;
constexpr std::size_t PreviewTextSize = 30001;
constexpr std::size_t PreviewBlockSize =
    2 + PreviewNameSize + PreviewDirectorySize + PreviewTextSize + 2;

struct PreviewRequest {
    std::string SkinName;
    std::string SkinDirectory;
    std::string Description;
};

// Reads a preview block; nothing when it is too short or does not start with the marker.
std::optional<PreviewRequest> ParsePreviewBlock(std::span<const std::uint8_t> block);

// Builds a block (what a skin editor sends); texts longer than their field are cut.
std::string BuildPreviewBlock(const PreviewRequest& request);

}  // namespace skin
