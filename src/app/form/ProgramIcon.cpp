#include "app/form/ProgramIcon.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "skin/SkinImages.h"

namespace app {

// The icons are built into the program with the form description.
std::span<const std::uint8_t> FindEmbedded(std::string_view name);

namespace {

std::vector<platform::Bitmap32> DecodePictures() {
    std::vector<platform::Bitmap32> pictures;
    for (int size : {16, 32, 48})
        pictures.push_back(
            skin::DecodePng(FindEmbedded("telvaro-" + std::to_string(size) + ".png")));
    return pictures;
}

}  // namespace

const std::vector<platform::Bitmap32>& ProgramIconPictures() {
    static const std::vector<platform::Bitmap32> pictures = DecodePictures();
    return pictures;
}

}  // namespace app
