#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/Font.h"
#include "platform/text/FaceLocator.h"
#include "platform/text/FontFace.h"

namespace platform {

// The process-wide cache of loaded faces: one FontFace per face name, pixel size and style,
// each with its own glyph cache, so painting the same label again renders nothing anew.
// Underline and strike-out are drawn as lines and do not make a face of their own.
class FontLibrary {
public:
    static FontLibrary& Instance();

    // Makes the library and loads the default face, swallowing any failure (the first real
    // use reports it). Fontconfig reads its whole configuration the first time, several
    // milliseconds, so a program calls this on a helper thread while it starts up otherwise.
    static void WarmUp();

    // The face for `font`, loaded on first use. Throws std::runtime_error when no face can
    // be found or loaded at all.
    std::shared_ptr<FontFace> Face(const FontSpec& font);

    // Where the file for `font` is (the face lookup on its own, for diagnostics and tests).
    FaceLocation Locate(const FontSpec& font) const;

    // The pixel size used for a FontSpec height: the height itself; a negative height (the
    // way form descriptions write it) counts as its magnitude, 0 as the default 11, and very
    // large heights are capped so a bad value cannot ask for huge glyph images.
    static int PixelSize(int height);

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

private:
    FontLibrary();

    using Key = std::tuple<std::string, int, bool, bool>;

    std::shared_ptr<FreeTypeLibrary> freeType_;
    FaceLocator locator_;
    mutable std::mutex lock_;  // guards faces_ and the locator
    std::map<Key, std::shared_ptr<FontFace>> faces_;
};

}  // namespace platform
