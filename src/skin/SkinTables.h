#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "skin/Gradient.h"

namespace skin {

// Global facts of the loaded skin, from [GLOBALINFO].
struct TsSkinData {
    std::string ImageFolder;
    bool IsLoaded = false;
    double Version = 0;
    std::string Author;
    std::string Description;
    platform::ColorRef Shadow1Color = 0;
    std::int16_t Shadow1Offset = 0;
    std::int16_t Shadow1Blur = -1;
    std::int16_t Shadow1Transparency = 0;
    std::int16_t ExBorderWidth = 4;
    std::int16_t ExTitleHeight = 30;
    std::int16_t ExMaxHeight = 30;
    std::int16_t ExContentOffs = 0;
    std::int16_t ExShadowOffs = 0;
    std::int16_t ExCenterOffs = 0;
    std::int16_t ExDrawMode = 0;
    platform::ColorRef BorderColor = 0;
    std::int16_t BISpacing = 0;
    std::int16_t BIVAlign = 0;
    std::int16_t BIRightMargin = 0;
    std::int16_t BILeftMargin = 0;
    std::int16_t BITopMargin = 0;
    int BIKeepHUE = 0;
    std::int16_t BICloseGlow = 0, BICloseGlowMargin = 0;
    std::int16_t BIMaxGlow = 0, BIMaxGlowMargin = 0;
    std::int16_t BIMinGlow = 0, BIMinGlowMargin = 0;
    bool UseAeroBluring = false;
    platform::ColorRef ExShadowColor = 0;
};

// The text colour followed by the four outline colours (left, top, right, bottom).
using FontColors = std::array<platform::ColorRef, 5>;
constexpr FontColors DefaultFontColors{0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};

// One visual state of a section.
struct TsGenState {
    platform::ColorRef Color = 0xFFFFFF;
    FontColors FontColor = DefaultFontColors;
    int GradientPercent = 0;
    std::string GradientData;
    TsGradArray GradientArray;
    int ImagePercent = 0;
    int TextureIndex = -1;
    platform::ColorRef GlowColor = 0xFFFFFF;
    std::uint8_t GlowSize = 0;
    int Transparency = 0;

    friend bool operator==(const TsGenState&, const TsGenState&) = default;
};
using TsProps = std::array<TsGenState, 2>;

// The look of one kind of control.
struct TsGeneralData {
    std::string ParentClass;
    std::string Name;
    int States = 3;
    TsProps Props{};
    bool GiveOwnFont = false;
    bool ReservedBoolean = false;
    bool ShowFocus = false;
    int Glow = 0;
    int GlowMargin = 0;
    std::array<int, 5> BorderMasks{-1, -1, -1, -1, -1};  // BORDERSMASK and the four corners
    int Texture = -1;
    platform::ColorRef Color = 0xFFFFFF;
    int Transparency = 0;
    int GradientPercent = 0;
    std::string GradientData = " ";
    TsGradArray GradientArray;
    int ImagePercent = 0;
    FontColors FontColor = DefaultFontColors;
    platform::ColorRef HotColor = 0xFFFFFF;
    int HotTransparency = 0;
    int HotGradientPercent = 0;
    std::string HotGradientData;
    TsGradArray HotGradientArray;
    int HotImagePercent = 0;
    FontColors HotFontColor = DefaultFontColors;
    bool FadingEnabled = false;
    int FadingIterations = 5;
    platform::ColorRef HotGlowColor = 0xFFFFFF;
    platform::ColorRef GlowColor = 0xFFFFFF;
    std::uint8_t HotGlowSize = 0;
    std::uint8_t GlowSize = 0;

    friend bool operator==(const TsGeneralData&, const TsGeneralData&) = default;
};
using TsGeneralDataArray = std::vector<TsGeneralData>;

// Two image references show the same pixels: the same image, or equal ones.
template <typename Image>
bool SameImage(const std::shared_ptr<Image>& a, const std::shared_ptr<Image>& b) {
    return a == b || (a && b && *a == *b);
}

// An image mask: cut from the master image (Bmp empty) or an image of its own. Keys that
// name the same file share one decoded image.
struct TsMaskData {
    std::shared_ptr<platform::Bitmap32> Bmp;
    std::string ClassName;     // the section
    std::string PropertyName;  // the key
    platform::Rect R{};
    std::int16_t ImageCount = 1;
    std::int16_t MaskType = 0;
    std::int16_t BorderWidth = 0;
    std::int16_t DrawMode = 1;
    std::uint8_t ImgType = 0;  // 0 border, 1 texture, 2 glyph, 3, 4
    std::int16_t WL = 0, WT = 0, WR = 0, WB = 0;
    std::uint8_t CornerType = 0;  // 0 none, 1 magenta corners, 2 forced

    // Equal masks show equal pixels, whether or not they share the image.
    friend bool operator==(const TsMaskData& a, const TsMaskData& b) {
        return SameImage(a.Bmp, b.Bmp) && a.ClassName == b.ClassName &&
               a.PropertyName == b.PropertyName && a.R == b.R && a.ImageCount == b.ImageCount &&
               a.MaskType == b.MaskType && a.BorderWidth == b.BorderWidth &&
               a.DrawMode == b.DrawMode && a.ImgType == b.ImgType && a.WL == b.WL && a.WT == b.WT &&
               a.WR == b.WR && a.WB == b.WB && a.CornerType == b.CornerType;
    }
};
using TsMaskArray = std::vector<TsMaskData>;

// A large picture tiled as it is.
struct TsPatternData {
    std::shared_ptr<const platform::Bitmap32> Img;  // shared like mask images
    std::string ClassName;
    std::string PropertyName;

    friend bool operator==(const TsPatternData& a, const TsPatternData& b) {
        return SameImage(a.Img, b.Img) && a.ClassName == b.ClassName &&
               a.PropertyName == b.PropertyName;
    }
};
using TsPatternArray = std::vector<TsPatternData>;

// Indexes every painter needs, looked up once per load.
struct ResolvedIndexes {
    int GlobalInfo = -1;
    std::array<int, 9> CheckBoxes{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int ExBorder = -1;
    std::array<int, 3> Grips{-1, -1, -1};
    int ComboBtn = -1, ComboBtnBorder = -1, ComboBtnTexture = -1, ComboBtnHotTexture = -1;
    int ComboGlyph = -1;
    struct Tab {
        int Section = -1, BorderMask = -1;
        friend bool operator==(const Tab&, const Tab&) = default;
    };
    std::array<Tab, 4> Tabs{};  // top, bottom, left, right
    struct ScrollButton {
        int Section = -1, BorderMask = -1, Glyph = -1, Texture = -1, HotTexture = -1;
        friend bool operator==(const ScrollButton&, const ScrollButton&) = default;
    };
    std::array<ScrollButton, 6> ScrollButtons{};  // top, bottom, left, right, slider v, h
    std::array<int, 11> TitleButtons{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    struct ScrollBar {
        int Section = -1, BorderMask = -1, Texture = -1, HotTexture = -1;
        friend bool operator==(const ScrollBar&, const ScrollBar&) = default;
    };
    std::array<ScrollBar, 4> ScrollBars{};  // 1H, 1V, 2H, 2V
    int WebButton = -1;

    friend bool operator==(const ResolvedIndexes&, const ResolvedIndexes&) = default;
};

// A loaded skin: its tables and the lookups every painter uses.
class SkinTables {
public:
    TsSkinData SkinData;
    platform::Bitmap32 MasterBitmap;
    TsGeneralDataArray Sections;
    TsMaskArray Masks;
    TsPatternArray Patterns;
    ResolvedIndexes Indexes;

    int FindSection(std::string_view name) const;
    int FindMaskExact(std::string_view section, std::string_view key) const;
    // The first mask of image type 1 (a texture) with exactly this section and key.
    int FindTextureExact(std::string_view section, std::string_view key) const;
    int FindMask(int sectionIndex, std::string_view section, std::string_view key) const;
    int FindTexture(int sectionIndex, std::string_view section, std::string_view key) const;
    int FindPattern(int sectionIndex, std::string_view section, std::string_view key) const;

    platform::ColorRef GlobalColor() const;
    platform::ColorRef GlobalFontColor() const;
    platform::ColorRef GlobalHotColor() const;
    platform::ColorRef EditFontColor() const;
    platform::ColorRef HighlightColor(bool hot) const;
    platform::ColorRef HighlightFontColor(bool hot) const;

    int MaskStateWidth(int index) const;
    int MaskStateHeight(int index) const;
    int MaskBorderLeft(int index) const;
    int MaskBorderTop(int index) const;
    int MaskBorderRight(int index) const;
    int MaskBorderBottom(int index) const;

    // Fills Indexes from the tables.
    void ResolveIndexes();

    // Indexes sections, masks and patterns by name, so that the lookups above stop
    // searching the tables from the top. The loader calls it; code that changes the tables
    // afterwards calls it again (until then the lookups search as before).
    void IndexNames();

    // For every section, the index of its PARENTCLASS section, or -1 where the chain ends (no
    // parent, a parent naming the section itself, or one that does not exist).
    std::vector<int> ParentIndexes() const;

    bool ValidSection(int index) const { return index >= 0 && index < int(Sections.size()); }
    bool ValidMask(int index) const { return index >= 0 && index < int(Masks.size()); }

private:
    // First index per name; valid while the table has the size it had when indexed.
    struct NameIndex {
        std::unordered_map<std::string, int> First;
        std::size_t Size = std::size_t(-1);
    };
    NameIndex sectionIndex_, maskIndex_, textureIndex_, patternIndex_;
};

}  // namespace skin
