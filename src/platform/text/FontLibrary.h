#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <tuple>

#include "platform/Font.h"
#include "platform/text/FaceLocationCache.h"
#include "platform/text/FaceLocator.h"
#include "platform/text/FontFace.h"

namespace platform {

// The process-wide cache of loaded faces: one FontFace per face name, pixel size and style,
// each with its own glyph cache, so painting the same label again renders nothing anew.
// Underline and strike-out are drawn as lines and do not make a face of their own.
class FontLibrary {
public:
    static FontLibrary& Instance();

    // Keeps where faces were found in the file `path` between starts, so that a start needs no
    // fontconfig (see FaceLocationCache). To be called before the library is first used;
    // without it every start asks fontconfig.
    static void UseLocationCache(std::string path);

    // Makes the library and loads the default face, swallowing any failure (the first real
    // use reports it). Fontconfig reads its whole configuration the first time, several
    // milliseconds, so a program calls this on a helper thread while it starts up otherwise.
    // With a location cache it then waits ten seconds (the program's window is up by then),
    // unless `stop` is asked for first, and brings the cache up to date: it writes down where
    // this start's faces were found, and checks the ones it took from the cache against
    // fontconfig, so that a font installed since counts from the next start.
    static void WarmUp(std::stop_token stop = {});

    // Brings the location cache up to date now, as WarmUp does a while after the start.
    void UpdateLocationCache();

    // The face for `font`, loaded on first use. Throws std::runtime_error when no face can
    // be found or loaded at all.
    std::shared_ptr<FontFace> Face(const FontSpec& font);

    // Where the file for `font` is (the face lookup on its own, for diagnostics and tests).
    FaceLocation Locate(const FontSpec& font);

    // The pixel size used for a FontSpec height: the height itself; a negative height (the
    // way form descriptions write it) counts as its magnitude, 0 as the default 11, and very
    // large heights are capped so a bad value cannot ask for huge glyph images.
    static int PixelSize(int height);

    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

private:
    FontLibrary();

    // Both with lock_ held. Without `useCache` fontconfig answers, and its answer is kept.
    FaceLocation LocateLocked(std::string_view face, bool bold, bool italic, bool useCache = true);
    FaceLocator& Locator();

    using Key = std::tuple<std::string, int, bool, bool>;

    std::shared_ptr<FreeTypeLibrary> freeType_;
    // Made on the first face the location cache cannot answer.
    std::unique_ptr<FaceLocator> locator_;
    FaceLocationCache locations_;
    // Whether an answer came from locations_, and whether it holds answers not written yet.
    bool answeredFromCache_ = false;
    bool locationsChanged_ = false;
    std::mutex lock_;  // guards faces_ and everything above but freeType_
    std::map<Key, std::shared_ptr<FontFace>> faces_;
};

}  // namespace platform
