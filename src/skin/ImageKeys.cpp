#include "skin/ImageKeys.h"

#include <algorithm>
#include <vector>

#include "skin/PackedSkin.h"
#include "skin/SkinDescription.h"

namespace skin {

namespace {

// A number at 1-based character positions [from, to] of a fixed-width value; the fields keep
// their leading zeros, and a field cut short or not a number reads as 0.
int Field(std::string_view value, std::size_t from, std::size_t to) {
    if (value.size() < from) return 0;
    return ParseInteger(value.substr(from - 1, to - from + 1)).value_or(0);
}

int NumberOrZero(std::string_view word) { return ParseInteger(word).value_or(0); }

// The masks keep counts, mask types, border widths and draw modes in 16 bits; a value out of
// that range behaves like the nearest one inside it, and later arithmetic on it (n x 3,
// width / n) cannot overflow.
int Small(int value) { return std::clamp(value, -32768, 32767); }

// Rectangle coordinates: far beyond any image's side, yet sums of a few of them still fit
// in an int.
int Coordinate(int value) { return std::clamp(value, -(1 << 28), 1 << 28); }

platform::Rect ClampedRect(int left, int top, int right, int bottom) {
    return platform::Rect{Coordinate(left), Coordinate(top), Coordinate(right), Coordinate(bottom)};
}

std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> words;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || separators.find(text[i]) != std::string_view::npos) {
            if (i > start) words.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return words;
}

ImageKey ParseFileForm(std::string_view value) {
    // Words are counted from the file name; empty words between "!!" still count, as the
    // positions of the numbers depend on them.
    std::vector<std::string_view> words;
    std::size_t start = 1;
    for (std::size_t i = 1; i <= value.size(); ++i) {
        if (i == value.size() || value[i] == '!') {
            words.push_back(value.substr(start, i - start));
            start = i + 1;
        }
    }
    ImageKey key;
    std::string name(words[0]);
    // The file name must be written in upper case: only then does it match the items.
    if (name.find(".BMP") == std::string::npos && name.find(".PNG") == std::string::npos)
        return key;
    auto word = [&](std::size_t n) {
        return n <= words.size() ? Small(NumberOrZero(words[n - 1])) : 0;
    };
    key.Form = ImageKeyForm::File;
    key.FileName = name;
    key.ImageCount = word(2);
    key.MaskType = word(3);
    key.ImageType = std::min(word(4), 4);
    if (words.size() >= 5) {
        key.HasBorderWidths = true;
        key.BorderLeft = word(5);
        key.BorderTop = word(6);
        key.BorderRight = word(7);
        key.BorderBottom = word(8);
    }
    key.DrawMode = words.size() >= 9 ? word(9) : 1;
    return key;
}

platform::Rect FixedRect(std::string_view value) {
    return platform::Rect{Field(value, 2, 5), Field(value, 7, 10), Field(value, 12, 15),
                          Field(value, 17, 20)};
}

ImageKey ParseBorderForm(std::string_view value) {
    ImageKey key;
    key.Form = ImageKeyForm::Border;
    key.Source = FixedRect(value);
    key.BorderLeft = Field(value, 22, 25);
    key.BorderTop = Field(value, 27, 30);
    key.BorderRight = Field(value, 32, 35);
    key.BorderBottom = Field(value, 37, 40);
    key.ImageCount = Field(value, 42, 42);
    key.MaskType = Field(value, 44, 44);
    key.DrawMode = Field(value, 46, 46);
    key.CommonBorder = Field(value, 48, 48);
    return key;
}

ImageKey ParseGlyphForm(std::string_view value) {
    ImageKey key;
    key.Form = ImageKeyForm::Glyph;
    key.ImageType = 2;
    key.Source = FixedRect(value);
    key.ImageCount = Field(value, 22, 22);
    key.MaskType = Field(value, 24, 24);
    return key;
}

ImageKey ParseTextureForm(std::string_view value) {
    ImageKey key;
    key.Form = ImageKeyForm::Texture;
    key.ImageType = 1;
    key.Source = FixedRect(value);
    key.DrawMode = Field(value, 22, 23);
    key.MaskType = value.size() >= 25 ? Field(value, 25, 25) : 0;
    key.ImageCount = 1;
    return key;
}

ImageKey ParseOlderForm(std::string_view value) {
    ImageKey key;
    std::vector<std::string_view> words = Split(value, "()");
    // Blanks between the groups make words of their own; drop them.
    std::erase_if(words, [](std::string_view w) {
        return w.find_first_not_of(" \t") == std::string_view::npos;
    });
    if (words.size() < 2) return key;
    key.Form = ImageKeyForm::Older;
    std::vector<std::string_view> rect = Split(words[1], ", \t");
    auto at = [](const std::vector<std::string_view>& w, std::size_t i) {
        return i < w.size() ? NumberOrZero(w[i]) : 0;
    };
    key.Source = ClampedRect(at(rect, 0), at(rect, 1), at(rect, 2), at(rect, 3));
    std::vector<std::string_view> numbers =
        words.size() > 2 ? Split(words[2], ", \t") : std::vector<std::string_view>{};
    key.ImageCount = std::max(1, Small(at(numbers, 0)));
    key.MaskType = std::max(0, Small(at(numbers, 1)));
    key.CommonBorder = std::max(0, Small(at(numbers, 2)));
    key.DrawMode = numbers.size() > 3 ? Small(at(numbers, 3)) : 1;
    return key;
}

}  // namespace

bool NamesJpeg(std::string_view value) {
    std::string upper = UpperCase(value);
    return upper.find(".JPG") != std::string::npos || upper.find(".JPEG") != std::string::npos;
}

ImageKeyForm ClassifyImageKey(std::string_view value) {
    if (value.empty()) return ImageKeyForm::None;
    switch (value.front()) {
        case '!': return ImageKeyForm::File;
        case '^': return ImageKeyForm::Border;
        case '@': return ImageKeyForm::Glyph;
        case '~': return ImageKeyForm::Texture;
        default: break;
    }
    bool hasHash = value.find('#') != std::string_view::npos;
    if (!hasHash && UpperCase(value).find(".BMP") != std::string::npos) return ImageKeyForm::Bitmap;
    if (NamesJpeg(value)) return ImageKeyForm::Jpeg;
    if (hasHash && value != "#") return ImageKeyForm::Older;
    return ImageKeyForm::None;
}

ImageKey ParseImageKey(std::string_view value) {
    switch (ClassifyImageKey(value)) {
        case ImageKeyForm::File: return ParseFileForm(value);
        case ImageKeyForm::Border: return ParseBorderForm(value);
        case ImageKeyForm::Glyph: return ParseGlyphForm(value);
        case ImageKeyForm::Texture: return ParseTextureForm(value);
        case ImageKeyForm::Older: return ParseOlderForm(value);
        case ImageKeyForm::Bitmap: {
            ImageKey key;
            key.Form = ImageKeyForm::Bitmap;
            key.FileName = UpperCase(value);
            key.ImageCount = 3;
            key.MaskType = 1;
            return key;
        }
        case ImageKeyForm::Jpeg: {
            ImageKey key;
            key.Form = ImageKeyForm::Jpeg;
            key.FileName = std::string(value);
            key.ImageType = 1;
            return key;
        }
        case ImageKeyForm::None: break;
    }
    return ImageKey{};
}

}  // namespace skin
