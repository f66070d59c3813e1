#include "platform/text/FontLibrary.h"

#include <exception>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/text/SymbolGlyphs.h"

namespace platform {

namespace {

constexpr int kDefaultPixelSize = 11;
constexpr int kLargestPixelSize = 1024;

// Glyphs a face lacks come from here (it covers far more scripts than the metric clones).
constexpr std::string_view kFallbackFamily = "DejaVu Sans";

std::string Lower(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return result;
}

}  // namespace

FontLibrary& FontLibrary::Instance() {
    static FontLibrary library;
    return library;
}

void FontLibrary::WarmUp() {
    try {
        Instance().Face(FontSpec{});
    } catch (const std::exception&) {
        // Not here: whoever draws text first hears of it.
    }
}

FontLibrary::FontLibrary() : freeType_(std::make_shared<FreeTypeLibrary>()) {}

int FontLibrary::PixelSize(int height) {
    if (height == 0) return kDefaultPixelSize;
    const long magnitude = std::labs(long(height));
    return int(std::min<long>(magnitude, kLargestPixelSize));
}

FaceLocation FontLibrary::Locate(const FontSpec& font) const {
    std::lock_guard lock(lock_);
    return locator_.Locate(font.Face, font.Bold, font.Italic);
}

std::shared_ptr<FontFace> FontLibrary::Face(const FontSpec& font) {
    const int pixelSize = PixelSize(font.Height);
    const Key key{Lower(font.Face), pixelSize, font.Bold, font.Italic};
    FaceLocation location;
    {
        std::lock_guard lock(lock_);
        if (auto it = faces_.find(key); it != faces_.end()) return it->second;
        if (SymbolFaceOf(font.Face) != SymbolFace::None) {
            auto face = std::make_shared<FontFace>(freeType_, SymbolFaceOf(font.Face), pixelSize);
            return faces_.emplace(key, std::move(face)).first->second;
        }
        location = locator_.Locate(font.Face, font.Bold, font.Italic);
    }

    // Loaded without our lock held: the fallback is looked up through this same function.
    std::shared_ptr<FontFace> fallback;
    const std::string fallbackKey = Lower(kFallbackFamily);
    if (Lower(location.Family) != fallbackKey && Lower(font.Face) != fallbackKey) {
        FontSpec fallbackSpec = font;
        fallbackSpec.Face = std::string(kFallbackFamily);
        fallback = Face(fallbackSpec);
    }
    auto face = std::make_shared<FontFace>(freeType_, location, pixelSize, font.Bold, font.Italic,
                                           std::move(fallback));
    std::lock_guard lock(lock_);
    return faces_.try_emplace(key, std::move(face)).first->second;
}

}  // namespace platform
