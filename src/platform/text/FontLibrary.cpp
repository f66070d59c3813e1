#include "platform/text/FontLibrary.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "platform/text/SymbolGlyphs.h"

namespace platform {

namespace {

constexpr int kDefaultPixelSize = 11;
constexpr int kLargestPixelSize = 1024;

// Glyphs a face lacks come from here (it covers far more scripts than the metric clones).
constexpr std::string_view kFallbackFamily = "DejaVu Sans";

// How long after the start the location cache is brought up to date: fontconfig's first use
// (several milliseconds of work) then competes neither with the start nor with the first
// seconds of a stream.
constexpr std::chrono::seconds kLocationCheckDelay{10};

std::string& LocationCachePath() {
    static std::string path;
    return path;
}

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

void FontLibrary::UseLocationCache(std::string path) { LocationCachePath() = std::move(path); }

void FontLibrary::WarmUp(std::stop_token stop) {
    try {
        Instance().Face(FontSpec{});
    } catch (const std::exception&) {
        // Not here: whoever draws text first hears of it.
    }
    if (LocationCachePath().empty()) return;
    std::mutex waitMutex;
    std::condition_variable_any wake;
    std::unique_lock waitLock(waitMutex);
    wake.wait_for(waitLock, stop, kLocationCheckDelay, [] { return false; });
    if (!stop.stop_requested()) Instance().UpdateLocationCache();
}

FontLibrary::FontLibrary()
    : freeType_(std::make_shared<FreeTypeLibrary>()), locations_(LocationCachePath()) {}

FaceLocator& FontLibrary::Locator() {
    if (!locator_) locator_ = std::make_unique<FaceLocator>();
    return *locator_;
}

FaceLocation FontLibrary::LocateLocked(std::string_view face, bool bold, bool italic,
                                       bool useCache) {
    const FaceLocationCache::Key key{Lower(face), bold, italic};
    if (useCache) {
        if (std::optional<FaceLocation> kept = locations_.Find(key)) {
            answeredFromCache_ = true;
            return *kept;
        }
    }
    FaceLocation location = Locator().Locate(face, bold, italic);
    if (locations_.Remember(key, location)) locationsChanged_ = true;
    return location;
}

// fontconfig runs and the file is written without the lock: the window thread may need a face
// meanwhile.
void FontLibrary::UpdateLocationCache() {
    std::vector<FaceLocationCache::Key> keys;
    {
        std::lock_guard lock(lock_);
        if (answeredFromCache_) keys = locations_.Keys();
    }
    // fontconfig, on this thread, for the answers the cache gave.
    std::unique_ptr<FaceLocator> fresh;
    std::vector<std::pair<FaceLocationCache::Key, FaceLocation>> found;
    if (!keys.empty()) {
        try {
            fresh = std::make_unique<FaceLocator>();
            for (const FaceLocationCache::Key& key : keys)
                found.emplace_back(key, fresh->Locate(key.Face, key.Bold, key.Italic));
        } catch (const std::exception&) {
            return;  // the cache stays as it is; the faces in use are unaffected
        }
    }
    std::optional<FaceLocationCache> changed;
    {
        std::lock_guard lock(lock_);
        for (const auto& [key, location] : found)
            if (locations_.Remember(key, location)) locationsChanged_ = true;
        if (!locator_ && fresh) locator_ = std::move(fresh);
        if (locationsChanged_) changed = locations_;
        locationsChanged_ = false;
    }
    if (changed) changed->Save();
}

FaceLocation FontLibrary::Locate(const FontSpec& font) {
    std::lock_guard lock(lock_);
    return LocateLocked(font.Face, font.Bold, font.Italic);
}

int FontLibrary::PixelSize(int height) {
    if (height == 0) return kDefaultPixelSize;
    const long magnitude = std::labs(long(height));
    return int(std::min<long>(magnitude, kLargestPixelSize));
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
        location = LocateLocked(font.Face, font.Bold, font.Italic);
    }

    // Loaded without our lock held: the fallback is looked up through this same function.
    std::shared_ptr<FontFace> fallback;
    const std::string fallbackKey = Lower(kFallbackFamily);
    if (Lower(location.Family) != fallbackKey && Lower(font.Face) != fallbackKey) {
        FontSpec fallbackSpec = font;
        fallbackSpec.Face = std::string(kFallbackFamily);
        fallback = Face(fallbackSpec);
    }
    auto load = [&](const FaceLocation& at) {
        return std::make_shared<FontFace>(freeType_, at, pixelSize, font.Bold, font.Italic,
                                          fallback);
    };
    std::shared_ptr<FontFace> face;
    try {
        face = load(location);
    } catch (const std::exception&) {
        // A kept location whose file no longer holds a face that loads: fontconfig decides.
        FaceLocation found;
        {
            std::lock_guard lock(lock_);
            found = LocateLocked(font.Face, font.Bold, font.Italic, false);
        }
        if (found == location) throw;
        face = load(found);
    }
    std::lock_guard lock(lock_);
    return faces_.try_emplace(key, std::move(face)).first->second;
}

}  // namespace platform
