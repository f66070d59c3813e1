/*
 * Turns a parsed skin description and a source of its pictures into the SkinTables that painting
 * uses. LoadSkinTables reads the global values first, because the version among them steers how
 * pictures and image keys are read. It then reads the master bitmap, masks, patterns and section
 * records, and reads the normalised common-section lines the same way before merging them over the
 * sections. Only after the "@2x" twins are finished does it index names, resolve section masks
 * along PARENTCLASS chains, recolour, resolve indexes and set IsLoaded. One LoadBudget, reached
 * through SkinImageCache, pays for every decode, corner search and section record, and a packed
 * skin's unpacking draws on that same budget.
 */
#include "skin/SkinLoader.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "framework/Exceptions.h"
#include "skin/ImageKeys.h"
#include "skin/Recolor.h"
#include "skin/SectionChains.h"
#include "skin/SectionReader.h"
#include "skin/SkinImageCache.h"

namespace skin {

namespace {

using platform::Bitmap32;
using platform::Rect;

// The width of the system sizing frame, the content offset a skin gets when it names none.
constexpr int SystemSizingFrame = 4;

// The picture a mask's corners are searched in: the mask's own image when it has one, otherwise
// the master bitmap.
const Bitmap32& SearchImage(const SkinTables& tables, const TsMaskData& mask) {
    return mask.Bmp ? *mask.Bmp : tables.MasterBitmap;
}

// 2 for the huge button's border, else whether a corner of the first state image holds the
// transparent key colour.
// The search is paid for from the budget: corner widths come from the description, and
// thousands of keys with wide corners over a large master image would otherwise keep the
// start busy for hours.
std::uint8_t CornerType(const SkinTables& tables, const TsMaskData& m, LoadBudget& budget) {
    // Returning here skips the search entirely, so the huge button's border is never charged to
    // the budget.
    if (m.ClassName == "BUTTON_HUGE" && m.PropertyName == "BORDERSMASK") return 2;
    if (m.R.Height() <= 0) return 0;
    const Bitmap32& image = SearchImage(tables, m);
    // One state image's size: a source 90 wide with ImageCount 3 gives w = 30, and MaskType 1
    // halves the height. With R.Left 0, WL 5 and WR 5, the left corner columns are 0..5 and the
    // right ones 25..30.
    int w = m.R.Width() / std::max<int>(m.ImageCount, 1);
    int h = m.R.Height() / std::max(m.MaskType + 1, 1);
    int columns[2][2] = {{m.R.Left, m.R.Left + m.WL}, {m.R.Left + w - m.WR, m.R.Left + w}};
    int rows[2][2] = {{m.R.Top, m.R.Top + m.WT}, {m.R.Top + h - m.WB, m.R.Top + h}};
    // Top-left, top-right, bottom-left, bottom-right.
    Rect areas[4];
    std::int64_t searched = 0;
    for (int corner = 0; corner < 4; ++corner) {
        const int* cols = columns[corner % 2];
        const int* rws = rows[corner / 2];
        // Each corner area is clipped to the image, so GetPixel below is only asked for points
        // inside it.
        areas[corner] =
            Rect{std::max(cols[0], 0), std::max(rws[0], 0), std::min(cols[1], image.Width() - 1),
                 std::min(rws[1], image.Height() - 1)};
        // An empty area, such as a corner whose border width is 0, adds nothing to the charge.
        if (!areas[corner].IsEmpty())
            searched += std::int64_t(areas[corner].Width()) * areas[corner].Height();
    }
    // All four areas are charged together and before any pixel is read.
    budget.ChargeSearch(m.ClassName + "/" + m.PropertyName, searched);
    for (const Rect& area : areas) {
        int x0 = area.Left, x1 = area.Right, y0 = area.Top, y1 = area.Bottom;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.GetPixel(x, y) == 0x00FF00FF) return 1;
    }
    return 0;
}

// Each border becomes a third of one state image: width 90 with ImageCount 3 gives 90 / 9 = 10,
// and height 60 with MaskType 1 gives 60 / 6 = 10. The std::max guards keep a zero count from
// dividing by zero.
void DefaultBorders(ImageKey& key, int width, int height) {
    key.BorderLeft = key.BorderRight = width / std::max(key.ImageCount * 3, 1);
    key.BorderTop = key.BorderBottom = height / std::max((key.MaskType + 1) * 3, 1);
}

// Copies the key into a mask, narrowing every number to the mask's 16-bit or 8-bit fields.
// CornerType is left as the mask's default, so each caller that needs it sets it afterwards.
TsMaskData MakeMask(const ImageKey& key, std::string section, std::string property,
                    std::shared_ptr<Bitmap32> image) {
    TsMaskData m;
    m.Bmp = std::move(image);
    m.ClassName = std::move(section);
    m.PropertyName = std::move(property);
    m.R = key.Source;
    m.ImageCount = std::int16_t(key.ImageCount);
    m.MaskType = std::int16_t(key.MaskType);
    m.BorderWidth = std::int16_t(key.CommonBorder);
    m.DrawMode = std::int16_t(key.DrawMode);
    m.ImgType = std::uint8_t(key.ImageType);
    m.WL = std::int16_t(key.BorderLeft);
    m.WT = std::int16_t(key.BorderTop);
    m.WR = std::int16_t(key.BorderRight);
    m.WB = std::int16_t(key.BorderBottom);
    return m;
}

// True when exactly one pixel remains each way once the borders are taken off one state image. For
// example, a source 60 wide with ImageCount 2 and borders 14 and 15 gives 30 - 29 = 1.
bool CentreIsOnePixel(const ImageKey& k) {
    return k.Source.Width() / std::max(k.ImageCount, 1) - k.BorderLeft - k.BorderRight == 1 &&
           k.Source.Height() / (k.MaskType + 1) - k.BorderTop - k.BorderBottom == 1;
}

// A mask whose image is a file of the skin.
std::optional<TsMaskData> MaskFromFile(const SkinTables& tables, SkinImageCache& images,
                                       const std::string& section, const std::string& property,
                                       ImageKey key) {
    // A file the cache cannot give yields no mask at all.
    auto image = images.Image(key.FileName);
    if (!image) return std::nullopt;
    // The whole file is the source, so the borders are derived from the file's size rather than
    // from any rectangle in the key.
    key.Source = image->Bounds();
    if (!key.HasBorderWidths) DefaultBorders(key, image->Width(), image->Height());
    TsMaskData m = MakeMask(key, section, property, std::move(image));
    // Only masks with ImgType 0 get a corner search, and it runs on the file's own image.
    if (m.ImgType == 0) m.CornerType = CornerType(tables, m, images.Budget());
    return m;
}

// A mask cut from the skin's master bitmap by its borders.
TsMaskData MaskFromBorder(const SkinTables& tables, SkinImageCache& images,
                          const std::string& section, const std::string& property, ImageKey key) {
    // In skins older than 7.4, bit 0 of DrawMode for masked keys comes from the geometry rather
    // than from the description: it is set when the centre is one pixel and cleared otherwise.
    if (tables.SkinData.Version < 7.4 && key.MaskType > 0)
        key.DrawMode = CentreIsOnePixel(key) ? (key.DrawMode | 1) : (key.DrawMode & ~1);
    // Only when all four borders are 0 are they filled in: from CommonBorder when that is set,
    // otherwise with a third of the state image.
    if (key.BorderLeft + key.BorderTop + key.BorderRight + key.BorderBottom == 0) {
        if (key.CommonBorder != 0)
            key.BorderLeft = key.BorderTop = key.BorderRight = key.BorderBottom = key.CommonBorder;
        else
            DefaultBorders(key, key.Source.Width(), key.Source.Height());
    }
    // With no image of its own, the corner search below falls back to the master bitmap.
    TsMaskData m = MakeMask(key, section, property, nullptr);
    m.CornerType = CornerType(tables, m, images.Budget());
    return m;
}

// Makes the mask one image key asks for, or nothing. `commonOnly` limits it to the forms the
// common sections may use.
std::optional<TsMaskData> MaskFromKey(const SkinTables& tables, SkinImageCache& images,
                                      const std::string& section, const std::string& property,
                                      const std::string& value, bool commonOnly) {
    double version = tables.SkinData.Version;
    ImageKey key = ParseImageKey(value);
    // Common sections accept only the Bitmap and Older forms; any other key there gives nothing.
    if (commonOnly && key.Form != ImageKeyForm::Bitmap && key.Form != ImageKeyForm::Older)
        return std::nullopt;
    switch (key.Form) {
        case ImageKeyForm::File: return MaskFromFile(tables, images, section, property, key);
        case ImageKeyForm::Border: return MaskFromBorder(tables, images, section, property, key);
        // Glyph and texture masks get no corner search and keep the default CornerType.
        case ImageKeyForm::Glyph: return MakeMask(key, section, property, nullptr);
        case ImageKeyForm::Texture:
            // In skins older than 7.4, masked textures always lose bit 0 of DrawMode.
            if (version < 7.4 && key.MaskType > 0) key.DrawMode &= ~1;
            return MakeMask(key, section, property, nullptr);
        case ImageKeyForm::Bitmap: {
            auto image = images.Bitmap(key.FileName);
            if (!image) return std::nullopt;
            key.Source = image->Bounds();
            // Bitmap keys always get the default thirds, whatever border widths the key carries.
            DefaultBorders(key, image->Width(), image->Height());
            // Only the Bitmap and Older forms store upper-cased section and property names; the
            // other forms keep them as they stand.
            TsMaskData m = MakeMask(key, UpperCase(section), UpperCase(property), std::move(image));
            m.CornerType = CornerType(tables, m, images.Budget());
            return m;
        }
        case ImageKeyForm::Older: {
            if (key.CommonBorder != 0)
                key.BorderLeft = key.BorderTop = key.BorderRight = key.BorderBottom =
                    key.CommonBorder;
            else
                DefaultBorders(key, key.Source.Width(), key.Source.Height());
            TsMaskData m = MakeMask(key, UpperCase(section), UpperCase(property), nullptr);
            m.CornerType = CornerType(tables, m, images.Budget());
            return m;
        }
        // JPEG keys are handled by ReadPatterns, and keys of no image form make no mask.
        case ImageKeyForm::Jpeg:
        case ImageKeyForm::None: break;
    }
    return std::nullopt;
}

// Masks are appended in section and key order, never replaced, so duplicate names appear more than
// once. The common run skips GLOBALINFO entirely, while the main run skips only MASTERBITMAP,
// which ReadMasterBitmap handles.
void ReadMasks(SkinTables& tables, const SkinDescription& d, SkinImageCache& images, bool common) {
    for (const auto& section : d.Sections()) {
        if (common && section.Name == "GLOBALINFO") continue;
        for (const auto& [key, value] : section.Keys) {
            if (section.Name == "GLOBALINFO" && key == "MASTERBITMAP") continue;
            if (auto mask = MaskFromKey(tables, images, section.Name, key, value, common))
                tables.Masks.push_back(std::move(*mask));
        }
    }
}

// Large pictures stay patterns; smaller ones are cheaper to paint as textures.
void ReadPatterns(SkinTables& tables, const SkinDescription& d, SkinImageCache& images) {
    for (const auto& section : d.Sections()) {
        for (const auto& [key, value] : section.Keys) {
            if (!NamesJpeg(value)) continue;
            auto picture = images.Jpeg(value);
            if (!picture) continue;
            // Counting by area: 1200 x 800 = 960000 stays a pattern, while 800 x 600 = 480000
            // becomes a texture mask that shares the same decoded picture.
            if (std::int64_t(picture->Width()) * picture->Height() >= PatternMinPixels) {
                tables.Patterns.push_back(
                    TsPatternData{picture, UpperCase(section.Name), UpperCase(key)});
                continue;
            }
            // A texture key left at its defaults except for ImageType 1 and the picture's bounds
            // as its source.
            ImageKey texture;
            texture.ImageType = 1;
            texture.Source = picture->Bounds();
            tables.Masks.push_back(
                MakeMask(texture, UpperCase(section.Name), UpperCase(key), picture));
        }
    }
}

void ReadMasterBitmap(SkinTables& tables, const SkinDescription& d, SkinImageCache& images) {
    // Reset first, so a skin with no master, or one whose master cannot be read, ends with an
    // empty bitmap and AttachMasterTwin skips it.
    tables.MasterBitmap = Bitmap32();
    auto name = d.Read("GLOBALINFO", "MASTERBITMAP");
    if (!name || name->empty()) return;
    if (auto bitmap = images.Bitmap(*name)) {
        // The master is recoloured on its own, so it takes a copy of its own, paid for too.
        images.Budget().ChargePixels(*name, bitmap->Width(), bitmap->Height());
        tables.MasterBitmap = *bitmap;
    }
}

// The master's twin, once the twins are decoded: a copy of its own too.
void AttachMasterTwin(SkinTables& tables, const SkinDescription& d, SkinImageCache& images) {
    auto name = d.Read("GLOBALINFO", "MASTERBITMAP");
    // Runs only after FinishTwins and only when the master itself was loaded; a master without a
    // twin is left as it is.
    if (!name || name->empty() || tables.MasterBitmap.Empty()) return;
    const auto bitmap = images.Bitmap(*name);
    if (!bitmap || !bitmap->Denser()) return;
    images.Budget().ChargePixels(*name, bitmap->Denser()->Width(), bitmap->Denser()->Height());
    tables.MasterBitmap.SetDenser(*bitmap->Denser());
}

// Reads each global with its default. A TITLEHEIGHT of 0 counts as 30, and a missing or zero
// MAXHEIGHT takes the title height, so with neither key present both are 30. Every value is
// narrowed to 16 bits.
void ReadGlobals(TsSkinData& g, const SkinDescription& d) {
    constexpr std::string_view S = "GLOBALINFO";
    auto i16 = [](int v) { return std::int16_t(v); };
    auto color = [&](const char* key, platform::ColorRef def) {
        return platform::ColorRef(d.ReadInteger(S, key, int(def)));
    };
    g.Version = d.ReadReal(S, "VERSION", 0);
    g.Author = d.ReadString(S, "AUTHOR", "");
    g.Description = d.ReadString(S, "DESCRIPTION", "");
    g.ExBorderWidth = i16(d.ReadInteger(S, "BORDERWIDTH", 4));
    int title = d.ReadInteger(S, "TITLEHEIGHT", 30);
    g.ExTitleHeight = i16(title == 0 ? 30 : title);
    int maxHeight = d.ReadInteger(S, "MAXHEIGHT", g.ExTitleHeight);
    g.ExMaxHeight = i16(maxHeight == 0 ? g.ExTitleHeight : maxHeight);
    g.ExContentOffs = i16(d.ReadInteger(S, "FORMOFFSET", SystemSizingFrame));
    g.ExShadowOffs = i16(d.ReadInteger(S, "ALIGNOFFSET", 0));
    g.ExCenterOffs = i16(d.ReadInteger(S, "CENTEROFFSET", 0));
    g.ExDrawMode = i16(d.ReadInteger(S, "BORDERMODE", 0));
    g.Shadow1Color = color("SHADOW1COLOR", 0);
    g.Shadow1Offset = i16(d.ReadStrictInteger(S, "SHADOW1OFFSET", "0"));
    // The strict reads take their default as text; SHADOW1BLUR defaults to -1.
    g.Shadow1Blur = i16(d.ReadStrictInteger(S, "SHADOW1BLUR", "-1"));
    g.Shadow1Transparency = i16(d.ReadStrictInteger(S, "SHADOW1TRANSPARENCY", "0"));
    g.BISpacing = i16(d.ReadInteger(S, "BISPACE", 0));
    g.BIVAlign = i16(d.ReadInteger(S, "BIVALIGN", 0));
    g.BIRightMargin = i16(d.ReadInteger(S, "BIRIGHT", 0));
    g.BILeftMargin = i16(d.ReadInteger(S, "BILEFT", 0));
    g.BITopMargin = i16(d.ReadInteger(S, "BITOP", 0));
    g.BorderColor = color("BORDERCOLOR", 0);
    g.BIKeepHUE = d.ReadInteger(S, "BIKEEPHUE", 0);
    g.BICloseGlow = i16(d.ReadStrictInteger(S, "BICONCLOSEGLOW", "0"));
    g.BICloseGlowMargin = i16(d.ReadStrictInteger(S, "BICONCLOSEGLOWMARGIN", "0"));
    g.BIMaxGlow = i16(d.ReadStrictInteger(S, "BICONMAXGLOW", "0"));
    g.BIMaxGlowMargin = i16(d.ReadStrictInteger(S, "BICONMAXGLOWMARGIN", "0"));
    g.BIMinGlow = i16(d.ReadStrictInteger(S, "BICONMINGLOW", "0"));
    g.BIMinGlowMargin = i16(d.ReadStrictInteger(S, "BICONMINGLOWMARGIN", "0"));
    g.UseAeroBluring = d.ReadInteger(S, "AEROBLUR", 0) != 0;
    g.ExShadowColor = color("EXTSHADOW", 0);
}

// The mask indexes of every section, each key resolved along all PARENTCLASS chains at
// once rather than walking the chain again for every section.
void ResolveSectionMasks(SkinTables& tables) {
    // FirstAlongChains gives one entry per section: the first index its test finds along that
    // section's parent chain.
    const std::vector<int> parents = tables.ParentIndexes();
    auto along = [&](const char* key, bool texture) {
        return FirstAlongChains(parents, [&](std::size_t i) {
            const std::string& name = tables.Sections[i].Name;
            return texture ? tables.FindTextureExact(name, key) : tables.FindMaskExact(name, key);
        });
    };
    const char* keys[] = {"BORDERSMASK", "IMGTOPLEFT", "IMGTOPRIGHT", "IMGBTMLEFT", "IMGBTMRIGHT"};
    // k follows the order of keys, so BorderMasks[0] is BORDERSMASK and BorderMasks[4] is
    // IMGBTMRIGHT.
    for (std::size_t k = 0; k < 5; ++k) {
        std::vector<int> masks = along(keys[k], false);
        for (std::size_t i = 0; i < tables.Sections.size(); ++i)
            tables.Sections[i].BorderMasks[k] = masks[i];
    }
    std::vector<int> normal = along("PATTERN", true);
    std::vector<int> hot = along("HOTPATTERN", true);
    for (std::size_t i = 0; i < tables.Sections.size(); ++i) {
        TsGeneralData& s = tables.Sections[i];
        s.Texture = normal[i];
        s.Props[0].TextureIndex = s.Texture;
        // The hot texture is stored only for sections with at least two states; Props[0] always
        // takes the normal texture.
        if (s.States >= 2) s.Props[1].TextureIndex = hot[i];
    }
}

// Each section is built from its own chain with an empty base. The record is charged before it is
// added, so the budget can stop the load before the vector grows.
void ReadSections(SkinTables& tables, const SkinDescription& d, LoadBudget& budget) {
    SectionChains chains(d);
    tables.Sections.reserve(d.Sections().size());
    for (std::size_t i = 0; i < d.Sections().size(); ++i) {
        // A record is far larger than the line that makes it; count it like inflated data.
        budget.ChargeBytes("Options.dat", sizeof(TsGeneralData));
        tables.Sections.push_back(BuildSection(d.Sections()[i].Name, chains.Lookup(i), {}));
    }
}

// A common section that already exists is rebuilt over its own record and replaces it. A new one
// starts from the record of its PARENTCLASS when that section is already present, otherwise from a
// default record, and is appended. Only the section's own keys are read.
void MergeCommonSections(SkinTables& tables, const SkinDescription& common) {
    for (const auto& section : common.Sections()) {
        int existing = tables.FindSection(section.Name);
        TsGeneralData base;
        if (existing >= 0) {
            base = tables.Sections[std::size_t(existing)];
        } else if (const std::string* parent = section.Find("PARENTCLASS")) {
            if (int p = tables.FindSection(*parent); p >= 0) base = tables.Sections[std::size_t(p)];
        }
        TsGeneralData merged = BuildSection(section.Name, OwnLookup(section), base);
        if (existing >= 0)
            tables.Sections[std::size_t(existing)] = std::move(merged);
        else
            tables.Sections.push_back(std::move(merged));
    }
}

}  // namespace

// Comment lines, starting with ';', are kept verbatim. Other lines lose every space and tab, so
// "Bordercolor = 255" becomes "Bordercolor=255", and an empty line stays empty.
std::vector<std::string> NormalizeCommonSections(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (!line.empty() && line.front() == ';') {
            out.push_back(line);
            continue;
        }
        std::string packed;
        for (char c : line)
            if (c != ' ' && c != '\t') packed += c;
        out.push_back(std::move(packed));
    }
    return out;
}

SkinTables LoadSkinTables(const SkinDescription& description, const SkinImageSource& images,
                          const SkinLoadOptions& options) {
    // A budget of its own for loads that had no unpacking step before them.
    LoadBudget budget(options.Limits);
    return LoadSkinTables(description, images, options, budget);
}

SkinTables LoadSkinTables(const SkinDescription& description, const SkinImageSource& source,
                          const SkinLoadOptions& options, LoadBudget& budget) {
    SkinTables tables;
    // The globals come first because the image cache and the mask forms depend on the version.
    ReadGlobals(tables.SkinData, description);
    SkinImageCache images(source, budget, tables.SkinData.Version, options.DenserPictures);
    ReadMasterBitmap(tables, description, images);
    ReadMasks(tables, description, images, false);
    ReadPatterns(tables, description, images);
    ReadSections(tables, description, budget);
    // Common sections are read after the skin's own, so their masks follow the skin's and their
    // sections merge over the ones already read.
    if (!options.CommonSections.empty()) {
        SkinDescription common =
            SkinDescription::FromLines(NormalizeCommonSections(options.CommonSections));
        ReadMasks(tables, common, images, true);
        ReadPatterns(tables, common, images);
        MergeCommonSections(tables, common);
    }
    // Twins must be finished before the master's twin is attached.
    images.FinishTwins();
    AttachMasterTwin(tables, description, images);
    // Names must be indexed before the section masks are looked up by name, and recolouring comes
    // before the final index resolution; IsLoaded is set only once every step has succeeded.
    tables.IndexNames();
    ResolveSectionMasks(tables);
    RecolorSkin(tables, options.HueOffset, options.Saturation);
    tables.ResolveIndexes();
    tables.SkinData.IsLoaded = true;
    return tables;
}

SkinDescription ParseDescription(std::string_view text) {
    // The size is checked before any parsing, and the error names the size in bytes.
    if (std::int64_t(text.size()) > MaxDescriptionSize)
        throw ESkinBudgetError("Skin description \"Options.dat\" is too large (" +
                               std::to_string(text.size()) + " bytes)");
    return SkinDescription::Parse(text);
}

SkinTables LoadPackedSkin(std::span<const std::uint8_t> bytes, const std::string& imageFolder,
                          const SkinLoadOptions& options) {
    LoadBudget budget(options.Limits);
    // Unpacking and loading spend from one budget.
    PackedSkin packed = UnpackSkin(bytes, budget);
    if (!packed.Description) throw EPackedSkinError("Packed skin has no description (Options.dat)");
    SkinTables tables = LoadSkinTables(ParseDescription(*packed.Description),
                                       SkinImageSource::Packed(&packed.Items), options, budget);
    tables.SkinData.ImageFolder = imageFolder;
    return tables;
}

SkinTables LoadFolderSkin(const std::string& folder, const SkinLoadOptions& options) {
    SkinImageSource images = SkinImageSource::Folder(folder);
    // The read is capped at MaxDescriptionSize. The folder is joined to the name as it stands,
    // which is why callers pass it with a trailing slash.
    auto text = images.Read("Options.dat", MaxDescriptionSize);
    if (!text)
        throw framework::EFOpenError("Cannot open file \"" + folder +
                                     "Options.dat\". No such file or directory");
    SkinTables tables =
        LoadSkinTables(ParseDescription(std::string_view(
                           reinterpret_cast<const char*>(text->data()), text->size())),
                       images, options);
    tables.SkinData.ImageFolder = folder;
    return tables;
}

}  // namespace skin
