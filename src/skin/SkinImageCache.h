#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Bitmap32.h"
#include "skin/LoadBudget.h"
#include "skin/PackedSkin.h"
#include "skin/SkinImages.h"
#include "skin/TwinDecoder.h"

namespace skin {

// Where a skin's image files come from: the items of a packed skin, or the skin's folder.
class SkinImageSource {
public:
    static SkinImageSource Packed(const TvlImageItems* items);
    static SkinImageSource Folder(std::string folder);

    // A file found by name: an item of a packed skin or a regular file on disk.
    struct File {
        const TvlImageItem* Item = nullptr;
        std::string Path;
        // Two names that find the same file give the same identity.
        std::string Identity() const;
    };

    // Packed skins match the item's upper-cased name against the name as given; folder skins
    // prefix relative names with the folder and, as the skins were made on a case-blind file
    // system, fall back to a case-blind match inside the folder. Only regular files count.
    std::optional<File> Locate(std::string_view name) const;

    // The bytes of a located file: a view of the item, or the file read from disk, no larger
    // than maxSize. `storage` keeps what was read.
    std::span<const std::uint8_t> Bytes(const File& file, std::int64_t maxSize,
                                        std::vector<std::uint8_t>& storage) const;

    // The bytes of the named file (at most maxSize), or nothing when it does not exist.
    std::optional<std::vector<std::uint8_t>> Read(std::string_view name,
                                                  std::int64_t maxSize) const;
    bool IsPacked() const { return items_ != nullptr; }

private:
    // A folder's regular files, read once per source: every picture a skin names, and its twin
    // for twice the density, is looked for there.
    struct FolderListing {
        std::set<std::string> Names;
        std::map<std::string, std::string> ByUpperName;  // the paths
    };
    const FolderListing& Listing(const std::string& directory) const;

    const TvlImageItems* items_ = nullptr;
    std::string folder_;
    mutable std::map<std::string, FolderListing> listings_;
};

// The pictures of one skin load. Each file is decoded once and shared by every key that
// names it; every decoded pixel and every byte read from disk is charged to the load's
// budget before it is allocated. A missing file, or one whose picture has no width or no
// height, gives null; a file that does not decode fails the load with its name in the text.
//
// With `denser` set (the windows are drawn at twice the density), a picture whose file has a
// twin named with "@2x" before the extension ("BUTTON@2x.BMP") gets the twin, decoded and
// prepared the same way, as its denser rendition. A twin that is not exactly twice the size, or
// does not decode, is passed over with a line on stderr: the picture itself still serves.
class SkinImageCache {
public:
    SkinImageCache(const SkinImageSource& source, LoadBudget& budget, double version,
                   bool denser = false);

    // A bitmap file: the picture in 32 bits; pictures below 32 bits get alpha 255 except for
    // magenta pixels (0x00FF00FF), which stay transparent.
    std::shared_ptr<platform::Bitmap32> Bitmap(std::string_view name);
    // An image of its own ("!" form): BMP as above, PNG decoded and then prepared for the
    // skin's version: white pixels with no alpha (0x00FFFFFF) become 0, and after 7.45 every
    // other pixel is premultiplied (channel x alpha / 256).
    std::shared_ptr<platform::Bitmap32> Image(std::string_view name);
    // A JPEG pattern picture.
    std::shared_ptr<platform::Bitmap32> Jpeg(std::string_view name);

    // Waits for the twins being decoded and gives each to its picture. Pictures handed out
    // before have their twins from then on.
    void FinishTwins() { twins_.Finish(); }

    LoadBudget& Budget() { return budget_; }

private:
    enum class Kind { Bmp, Png, Jpeg };
    std::shared_ptr<platform::Bitmap32> Get(std::string_view name, Kind kind);
    static std::shared_ptr<platform::Bitmap32> DecodeSkinPicture(
        std::span<const std::uint8_t> bytes, Kind kind, double version,
        const ImageSizeCheck& check);
    std::shared_ptr<platform::Bitmap32> DecodeFile(std::string_view name,
                                                   const SkinImageSource::File& file, Kind kind);
    void AddTwin(std::string_view name, Kind kind,
                 const std::shared_ptr<platform::Bitmap32>& picture);

    const SkinImageSource& source_;
    LoadBudget& budget_;
    double version_;
    bool denser_;
    std::map<std::pair<std::string, Kind>, std::shared_ptr<platform::Bitmap32>> byName_;
    std::map<std::pair<std::string, Kind>, std::shared_ptr<platform::Bitmap32>> byFile_;
    TwinDecoder twins_;
};

// The name of a picture's twin for twice the density: "@2X" before the file name's extension
// (folder skins find it whatever its case, packed ones hold upper-cased names).
std::string DenserTwinName(std::string_view name);

}  // namespace skin
