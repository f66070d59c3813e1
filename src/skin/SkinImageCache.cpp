/*
 * Finds, reads and decodes a skin's pictures and caches each result. A name goes through
 * SkinImageSource::Locate to a packed item or a file on disk, then through the file's identity, so
 * two names for one file share one decode. DecodeFile charges the load's budget and decodes by
 * kind. With the denser flag, AddTwin reads an "@2X" twin and hands it to the twin decoder.
 */
#include "skin/SkinImageCache.h"

#include <cstdio>
#include <filesystem>

#include "framework/BmpDecoder.h"
#include "framework/Exceptions.h"
#include "skin/SkinFiles.h"

namespace skin {

namespace {

using platform::Bitmap32;
using platform::Pixel;

// Bitmaps below 32 bits are opaque, except magenta, the skins' transparent key.
void KeyMagenta(Bitmap32& bitmap) {
    // Alpha is the top byte. A magenta pixel ends with alpha 0, so 0x12FF00FF becomes 0x00FF00FF,
    // while 0x00123456 becomes 0xFF123456.
    for (int y = 0; y < bitmap.Height(); ++y) {
        Pixel* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            row[x] = (row[x] & 0x00FFFFFF) == 0x00FF00FF ? 0x00FF00FF : (row[x] | 0xFF000000);
    }
}

// White pixels without alpha carry nothing; newer skins want the rest premultiplied.
void PreparePng(Bitmap32& image, double version) {
    // The test is strictly above 7.45, so a skin of version 7.45 keeps straight alpha.
    bool premultiply = version > 7.45;
    for (int y = 0; y < image.Height(); ++y) {
        Pixel* row = image.ScanLine(y);
        for (int x = 0; x < image.Width(); ++x) {
            Pixel p = row[x];
            // Only an exact 0x00FFFFFF is cleared; white with any alpha is kept, and premultiplied
            // when asked.
            if (p == 0x00FFFFFF) {
                row[x] = 0;
            } else if (premultiply) {
                Pixel a = p >> 24;
                // Dividing by 256 darkens even opaque pixels slightly: channel 255 at alpha 255
                // gives 65025 / 256 = 254.
                row[x] = (a << 24) | ((((p >> 16) & 0xFF) * a / 256) << 16) |
                         ((((p >> 8) & 0xFF) * a / 256) << 8) | ((p & 0xFF) * a / 256);
            }
        }
    }
}

bool NoPixels(std::int64_t width, std::int64_t height) { return width == 0 || height == 0; }

}  // namespace

// A picture's bytes decoded as its kind; `check` sees its size before the pixels are made.
std::shared_ptr<Bitmap32> SkinImageCache::DecodeSkinPicture(std::span<const std::uint8_t> bytes,
                                                            Kind kind, double version,
                                                            const ImageSizeCheck& check) {
    switch (kind) {
        case Kind::Bmp: {
            auto size = framework::PeekBmpSize(bytes);
            // A header that declares no width or no height gives null before any charge or decode.
            if (size && NoPixels(size->Width, size->Height)) return nullptr;
            if (size) check(size->Width, size->Height);
            framework::BmpImage image = framework::DecodeBmp(bytes);
            if (image.Pixels.Empty()) return nullptr;
            // The file's own bit depth decides the keying, so 32-bit BMPs keep their alpha as
            // stored.
            if (image.BitsPerPixel != 32) KeyMagenta(image.Pixels);
            return std::make_shared<Bitmap32>(std::move(image.Pixels));
        }
        case Kind::Png: {
            auto size = PeekPngSize(bytes);
            if (size && NoPixels(size->Width, size->Height)) return nullptr;
            // The check goes to the decoder, which calls it after reading the header and before
            // allocating rows.
            Bitmap32 image = DecodePng(bytes, check);
            if (image.Empty()) return nullptr;
            PreparePng(image, version);
            return std::make_shared<Bitmap32>(std::move(image));
        }
        case Kind::Jpeg: {
            // Empty bytes give null here because DecodeJpegUnlessEmpty raises on empty input; a
            // JPEG with no image also gives null.
            if (bytes.empty()) return nullptr;
            auto picture = DecodeJpegUnlessEmpty(bytes, check);
            if (!picture) return nullptr;
            return std::make_shared<Bitmap32>(std::move(*picture));
        }
    }
    return nullptr;
}

SkinImageSource SkinImageSource::Packed(const TvlImageItems* items) {
    SkinImageSource source;
    source.items_ = items;
    return source;
}

SkinImageSource SkinImageSource::Folder(std::string folder) {
    SkinImageSource source;
    source.folder_ = std::move(folder);
    return source;
}

std::string SkinImageSource::File::Identity() const {
    // Items are identified by address, so two names that resolve to one packed item share an
    // identity.
    if (Item) return "item:" + std::to_string(reinterpret_cast<std::uintptr_t>(Item));
    return "file:" + Path;
}

std::optional<SkinImageSource::File> SkinImageSource::Locate(std::string_view name) const {
    if (items_) {
        const TvlImageItem* item = FindImageItem(*items_, name);
        if (!item) return std::nullopt;
        return File{item, {}};
    }
    std::string relative(name);
    for (char& c : relative)
        if (c == '\\') c = '/';
    // Absolute names (a leading "/" here, a drive letter where the skins were made) are
    // taken as they are; the rest live in the skin's folder.
    bool absolute =
        relative.find(':') != std::string::npos || (!relative.empty() && relative.front() == '/');
    // folder_ is joined by plain concatenation, so it must end in a separator.
    std::filesystem::path path = absolute ? relative : folder_ + relative;
    // An absolute name that exists as a regular file is taken at once; otherwise it falls through
    // to the listing of its own directory, like a relative name.
    if (absolute && RegularFileSize(path.string())) return File{nullptr, path.string()};
    // The name as given, else the one that differs only in case.
    const FolderListing& listing = Listing(path.parent_path().string());
    const std::string fileName = path.filename().string();
    // The exact spelling wins over a case-blind match when a folder holds both "a.bmp" and
    // "A.BMP".
    if (listing.Names.count(fileName)) return File{nullptr, path.string()};
    // emplace keeps the first path stored for each upper-cased name, so among several case
    // variants the one found depends on directory order.
    const auto found = listing.ByUpperName.find(UpperCase(fileName));
    if (found == listing.ByUpperName.end()) return std::nullopt;
    return File{nullptr, found->second};
}

const SkinImageSource::FolderListing& SkinImageSource::Listing(const std::string& directory) const {
    // Listings are cached per directory for the source's lifetime, so files added later are not
    // seen.
    auto known = listings_.find(directory);
    if (known != listings_.end()) return known->second;
    FolderListing& listing = listings_[directory];
    std::error_code ec;
    // A directory that cannot be read leaves an empty listing, cached like any other, so every
    // lookup in it finds nothing.
    for (const auto& entry : std::filesystem::directory_iterator(directory, ec)) {
        std::error_code typeError;
        // An entry whose type cannot be read is skipped.
        if (!entry.is_regular_file(typeError)) continue;
        const std::string name = entry.path().filename().string();
        listing.Names.insert(name);
        listing.ByUpperName.emplace(UpperCase(name), entry.path().string());
    }
    return listing;
}

std::span<const std::uint8_t> SkinImageSource::Bytes(const File& file, std::int64_t maxSize,
                                                     std::vector<std::uint8_t>& storage) const {
    // An item's bytes are viewed in place and storage stays untouched.
    if (file.Item) return file.Item->Data;
    storage = ReadSkinFile(file.Path, maxSize);
    return storage;
}

std::optional<std::vector<std::uint8_t>> SkinImageSource::Read(std::string_view name,
                                                               std::int64_t maxSize) const {
    auto file = Locate(name);
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> storage;
    std::span<const std::uint8_t> bytes = Bytes(*file, maxSize, storage);
    // An item is copied out because the caller owns the result; a disk read is returned from
    // storage.
    if (file->Item) return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    return storage;
}

std::string DenserTwinName(std::string_view name) {
    const std::size_t fileStart =
        name.find_last_of("/\\") == std::string_view::npos ? 0 : name.find_last_of("/\\") + 1;
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < fileStart) dot = name.size();
    return std::string(name.substr(0, dot)) + "@2X" + std::string(name.substr(dot));
}

SkinImageCache::SkinImageCache(const SkinImageSource& source, LoadBudget& budget, double version,
                               bool denser)
    : source_(source), budget_(budget), version_(version), denser_(denser) {}

std::shared_ptr<Bitmap32> SkinImageCache::Bitmap(std::string_view name) {
    return Get(name, Kind::Bmp);
}

std::shared_ptr<Bitmap32> SkinImageCache::Image(std::string_view name) {
    // The test is case-sensitive and looks anywhere in the name: only text containing ".PNG" is
    // decoded as PNG.
    return Get(name, name.find(".PNG") == std::string_view::npos ? Kind::Bmp : Kind::Png);
}

std::shared_ptr<Bitmap32> SkinImageCache::Jpeg(std::string_view name) {
    return Get(name, Kind::Jpeg);
}

std::shared_ptr<Bitmap32> SkinImageCache::Get(std::string_view name, Kind kind) {
    // Misses are cached too: a name that is not found, or whose picture has no pixels, is
    // remembered as null. A decode that throws stores nothing.
    auto nameKey = std::make_pair(std::string(name), kind);
    if (auto known = byName_.find(nameKey); known != byName_.end()) return known->second;
    std::shared_ptr<Bitmap32> image;
    if (auto file = source_.Locate(name)) {
        // The kind is part of both keys, so one file asked for as a bitmap and as a JPEG is
        // decoded twice.
        auto fileKey = std::make_pair(file->Identity(), kind);
        if (auto decoded = byFile_.find(fileKey); decoded != byFile_.end()) {
            image = decoded->second;
        } else {
            image = DecodeFile(name, *file, kind);
            // Twins are sought only on a fresh decode, so a file reached by a second name adds no
            // second twin.
            if (image && denser_) AddTwin(name, kind, image);
            byFile_.emplace(fileKey, image);
        }
    }
    byName_.emplace(nameKey, image);
    return image;
}

std::shared_ptr<Bitmap32> SkinImageCache::DecodeFile(std::string_view name,
                                                     const SkinImageSource::File& file, Kind kind) {
    std::vector<std::uint8_t> storage;
    // Files on disk cost what they hold; items were paid for when inflated.
    if (!file.Item) {
        // A file gone since Locate is charged 0; reading it below then raises EFOpenError.
        auto size = RegularFileSize(file.Path);
        budget_.ChargeBytes(name, size.value_or(0));
    }
    // Pixels are charged through the size check, after the header is read and before the pixels
    // are allocated.
    auto charge = [&](std::int64_t width, std::int64_t height) {
        budget_.ChargePixels(name, width, height);
    };
    try {
        return DecodeSkinPicture(source_.Bytes(file, MaxSkinFileSize, storage), kind, version_,
                                 charge);
    } catch (const framework::EInvalidGraphic& e) {
        // Only decode errors get the picture's name; other exceptions, such as EFOpenError from
        // reading, pass through unchanged.
        throw framework::EInvalidGraphic("Skin image \"" + std::string(name) + "\": " + e.what());
    }
}

// The twin's file is read and paid for here; it is decoded beside the load (TwinDecoder), and
// refused there unless it is exactly twice the picture's size.
void SkinImageCache::AddTwin(std::string_view name, Kind kind,
                             const std::shared_ptr<Bitmap32>& picture) {
    std::string twinName = DenserTwinName(name);
    const auto file = source_.Locate(twinName);
    if (!file) return;
    // A 16 x 12 picture wants a 32 x 24 twin.
    const int width = 2 * picture->Width(), height = 2 * picture->Height();
    std::vector<std::uint8_t> storage;
    // Bytes and pixels are charged before decoding, so a twin refused later still counts against
    // the budget.
    if (!file->Item) budget_.ChargeBytes(twinName, RegularFileSize(file->Path).value_or(0));
    const std::span<const std::uint8_t> bytes = source_.Bytes(*file, MaxSkinFileSize, storage);
    budget_.ChargePixels(twinName, width, height);
    const double version = version_;
    // The lambda captures only values because the decode runs beside the load after AddTwin
    // returns.
    auto decode = [kind, version, width, height](std::span<const std::uint8_t> twin) {
        // This one check rejects a twin of the wrong size from its header, before its pixels
        // exist.
        auto exactly = [&](std::int64_t w, std::int64_t h) {
            if (w != width || h != height)
                throw framework::EInvalidGraphic(std::to_string(w) + " x " + std::to_string(h) +
                                                 " pixels, not twice " + std::to_string(width / 2) +
                                                 " x " + std::to_string(height / 2));
        };
        std::shared_ptr<Bitmap32> decoded = DecodeSkinPicture(twin, kind, version, exactly);
        if (!decoded) throw framework::EInvalidGraphic("no pixels");
        // The check is repeated on the result, since BMP decodes skip it when no header size can
        // be peeked.
        exactly(decoded->Width(), decoded->Height());
        return std::move(*decoded);
    };
    // For a disk file, bytes points into storage's buffer, and moving the vector keeps that buffer
    // in place.
    twins_.Add(std::move(twinName), picture, std::move(storage), bytes, decode);
}

}  // namespace skin
