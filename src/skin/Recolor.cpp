/*
 * Recolours skins by hue rotation and by a saturation change. Single colours are ColorRef values
 * with red in the low byte, pixels have blue there, and both keep their top byte. HueShift works
 * through HSV, while Saturate pushes channels away from their average. RecolorSkin first shifts
 * the hue of the master image, each mask's own image and every section colour, putting back the
 * title-button pieces the skin keeps, then applies saturation to all of them.
 */
#include "skin/Recolor.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "skin/SkinTables.h"

namespace skin {

namespace {

struct Rgb {
    int R, G, B;
};

std::uint8_t ClampChannel(double v) { return std::uint8_t(std::clamp(std::lround(v), 0L, 255L)); }

// Black and grey have no hue and come back unchanged.
Rgb HueShift(Rgb c, int degrees) {
    int maxC = std::max({c.R, c.G, c.B});
    int minC = std::min({c.R, c.G, c.B});
    if (maxC == 0 || maxC == minC) return c;
    double v = maxC;
    double s = double(maxC - minC) / maxC;
    double delta = maxC - minC;
    double hue;
    if (c.R == maxC)
        hue = 60.0 * (c.G - c.B) / delta;
    else if (c.G == maxC)
        hue = 120.0 + 60.0 * (c.B - c.R) / delta;
    else
        hue = 240.0 + 60.0 * (c.R - c.G) / delta;
    if (hue < 0) hue += 360;
    // The shifted hue is rounded to whole degrees and wrapped into 0..359, negative offsets
    // included. Pure red (255,0,0) shifted by 120 gives hue 120, sector 2 and f 0, hence
    // (0,255,0).
    long h = (std::lround(hue + degrees) % 360 + 360) % 360;
    int sector = int(h / 60);
    double f = double(h - 60L * sector) / 60.0;
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = v, b = v;
    switch (sector) {
        case 0: r = v, g = t, b = p; break;
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        default: r = v, g = p, b = q; break;
    }
    return Rgb{ClampChannel(r), ClampChannel(g), ClampChannel(b)};
}

// Each channel moves away from the average by percent of its distance: (200,100,0) at 50 becomes
// (250,100,-50), clamped to (250,100,0). Negative percents pull toward grey, and -100 gives the
// average itself.
Rgb Saturate(Rgb c, int percent) {
    double a = (c.R + c.G + c.B) / 3.0;
    auto one = [&](int ch) { return ClampChannel(ch - (a - ch) * percent / 100.0); };
    return Rgb{one(c.R), one(c.G), one(c.B)};
}

Rgb FromColor(platform::ColorRef c) {
    return Rgb{int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)};
}
platform::ColorRef ToColor(Rgb c, platform::ColorRef keep) {
    return (keep & 0xFF000000u) | platform::ColorRef(c.R) | (platform::ColorRef(c.G) << 8) |
           (platform::ColorRef(c.B) << 16);
}
Rgb FromPixel(platform::Pixel p) {
    return Rgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}
platform::Pixel ToPixel(Rgb c, platform::Pixel keep) {
    return (keep & 0xFF000000u) | (platform::Pixel(c.R) << 16) | (platform::Pixel(c.G) << 8) |
           platform::Pixel(c.B);
}

template <typename Change>
void ChangeBitmap(platform::Bitmap32& bitmap, Change change) {
    for (int y = 0; y < bitmap.Height(); ++y) {
        platform::Pixel* row = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            platform::Pixel p = row[x];
            Rgb c = FromPixel(p);
            // Pixels exactly equal to 0xFF00FF are left alone, as are grey pixels, which neither
            // change would alter.
            if (p == 0xFF00FF || (c.R == c.G && c.G == c.B)) continue;
            row[x] = change(p);
        }
    }
}

template <typename Change>
void ChangeSectionColors(TsGeneralData& s, Change change) {
    // Every colour the section holds, including each state's font, glow and gradient colours, goes
    // through change.
    for (platform::ColorRef* c : {&s.Color, &s.HotColor, &s.GlowColor, &s.HotGlowColor})
        *c = change(*c);
    for (std::size_t i = 0; i < 5; ++i) {
        s.FontColor[i] = change(s.FontColor[i]);
        s.HotFontColor[i] = change(s.HotFontColor[i]);
    }
    for (TsGenState& state : s.Props) {
        state.Color = change(state.Color);
        state.GlowColor = change(state.GlowColor);
        for (platform::ColorRef& c : state.FontColor) c = change(c);
        for (TsGradPie& pie : state.GradientArray)
            pie.Color1 = change(pie.Color1), pie.Color2 = change(pie.Color2);
    }
    for (TsGradArray* gradient : {&s.GradientArray, &s.HotGradientArray})
        for (TsGradPie& pie : *gradient)
            pie.Color1 = change(pie.Color1), pie.Color2 = change(pie.Color2);
}

// The masks of the title buttons that keep their hue.
std::vector<int> SparedMasks(const SkinTables& tables) {
    std::vector<int> spared;
    // A zero BIKeepHUE spares nothing. Any other value spares the two CLOSE icons, and 1 also
    // spares the other listed icons.
    int keep = tables.SkinData.BIKeepHUE;
    if (keep == 0) return spared;
    std::vector<std::string> names = {"BICONCLOSE", "SICONCLOSE"};
    if (keep == 1)
        names.insert(names.end(), {"BICONMAX", "BICONMIN", "BICONNORM", "BICONHELP", "SICONMAX",
                                   "SICONMIN", "SICONNORM"});
    for (const std::string& name : names)
        for (const std::string& key : {name, name + "GLOW", name + "0"})
            if (int i = tables.FindMaskExact("GLOBALINFO", key); i >= 0) spared.push_back(i);
    return spared;
}

// The rect is clamped to the bitmap, and a rect wholly outside it gives an empty bitmap.
platform::Bitmap32 CopyOut(const platform::Bitmap32& from, platform::Rect r) {
    r.Left = std::max(r.Left, 0), r.Top = std::max(r.Top, 0);
    r.Right = std::min(r.Right, from.Width()), r.Bottom = std::min(r.Bottom, from.Height());
    if (r.IsEmpty()) return {};
    platform::Bitmap32 part(r.Width(), r.Height());
    for (int y = 0; y < r.Height(); ++y)
        std::copy_n(from.ScanLine(r.Top + y) + r.Left, r.Width(), part.ScanLine(y));
    return part;
}

// Only left and top are clamped, as CopyOut does, so a part cut out with the same rect returns to
// its place; the part's own size bounds the copy.
void CopyBack(platform::Bitmap32& to, const platform::Bitmap32& part, platform::Rect r) {
    r.Left = std::max(r.Left, 0), r.Top = std::max(r.Top, 0);
    for (int y = 0; y < part.Height(); ++y)
        std::copy_n(part.ScanLine(y), part.Width(), to.ScanLine(r.Top + y) + r.Left);
}

}  // namespace

platform::ColorRef HueShiftColor(platform::ColorRef color, int degrees) {
    // A zero amount returns the input untouched, here and in the three helpers below.
    return degrees == 0 ? color : ToColor(HueShift(FromColor(color), degrees), color);
}
platform::Pixel HueShiftPixel(platform::Pixel pixel, int degrees) {
    return degrees == 0 ? pixel : ToPixel(HueShift(FromPixel(pixel), degrees), pixel);
}
platform::ColorRef SaturateColor(platform::ColorRef color, int percent) {
    return percent == 0 ? color : ToColor(Saturate(FromColor(color), percent), color);
}
platform::Pixel SaturatePixel(platform::Pixel pixel, int percent) {
    return percent == 0 ? pixel : ToPixel(Saturate(FromPixel(pixel), percent), pixel);
}

// A picture's denser rendition changes with it.
void HueShiftBitmap(platform::Bitmap32& bitmap, int degrees) {
    if (degrees == 0) return;
    auto shift = [&](platform::Pixel p) { return HueShiftPixel(p, degrees); };
    ChangeBitmap(bitmap, shift);
    if (platform::Bitmap32* denser = bitmap.MutableDenser()) ChangeBitmap(*denser, shift);
}
void SaturateBitmap(platform::Bitmap32& bitmap, int percent) {
    if (percent == 0) return;
    auto change = [&](platform::Pixel p) { return SaturatePixel(p, percent); };
    ChangeBitmap(bitmap, change);
    if (platform::Bitmap32* denser = bitmap.MutableDenser()) ChangeBitmap(*denser, change);
}

namespace {

// Every image of its own once, however many masks share it.
template <typename Change>
void ForEachOwnImage(SkinTables& tables, const std::vector<int>& spared, Change change) {
    // The set of image pointers makes each shared image change once. Masks without an image of
    // their own are cut from the master, which RecolorSkin changes separately, and spared masks
    // are skipped.
    std::set<const platform::Bitmap32*> done;
    for (std::size_t i = 0; i < tables.Masks.size(); ++i) {
        TsMaskData& m = tables.Masks[i];
        if (!m.Bmp || std::find(spared.begin(), spared.end(), int(i)) != spared.end()) continue;
        if (done.insert(m.Bmp.get()).second) change(*m.Bmp);
    }
}

// A spared title-button image shared with a mask that is not spared: that mask takes a copy
// of its own, so that the shift reaches it and leaves the button alone.
void UnshareSparedImages(SkinTables& tables, const std::vector<int>& spared) {
    std::set<const platform::Bitmap32*> keep;
    for (int i : spared)
        if (tables.Masks[std::size_t(i)].Bmp) keep.insert(tables.Masks[std::size_t(i)].Bmp.get());
    std::map<const platform::Bitmap32*, std::shared_ptr<platform::Bitmap32>> copies;
    for (std::size_t i = 0; i < tables.Masks.size(); ++i) {
        TsMaskData& m = tables.Masks[i];
        if (!m.Bmp || !keep.count(m.Bmp.get()) ||
            std::find(spared.begin(), spared.end(), int(i)) != spared.end())
            continue;
        // Masks sharing one spared image share one copy, which ForEachOwnImage then changes just
        // once.
        auto& copy = copies[m.Bmp.get()];
        if (!copy) copy = std::make_shared<platform::Bitmap32>(*m.Bmp);
        m.Bmp = copy;
    }
}

}  // namespace

void RecolorSkin(SkinTables& tables, int hueOffset, int saturation) {
    // The remainder keeps its sign, so saturation stays within -100..100; 150 becomes 49.
    saturation %= 101;
    if (hueOffset != 0) {
        std::vector<int> spared = SparedMasks(tables);
        // Unsharing must come before ForEachOwnImage, so that the shift reaches the copies and not
        // the button images.
        UnshareSparedImages(tables, spared);
        // The spared pieces of the master, and of its denser rendition, are put back unshifted.
        std::vector<platform::Bitmap32> kept, keptDenser;
        // The master's denser rendition is addressed at twice the master's coordinates.
        auto denserRect = [](const platform::Rect& r) {
            return platform::Rect{2 * r.Left, 2 * r.Top, 2 * r.Right, 2 * r.Bottom};
        };
        for (int i : spared) {
            const TsMaskData& m = tables.Masks[std::size_t(i)];
            const platform::Bitmap32* denser = tables.MasterBitmap.Denser();
            // Spared masks with their own image push empty placeholders, which keeps kept indexed
            // like spared; ForEachOwnImage skips those images instead.
            kept.push_back(m.Bmp ? platform::Bitmap32{} : CopyOut(tables.MasterBitmap, m.R));
            keptDenser.push_back(m.Bmp || !denser ? platform::Bitmap32{}
                                                  : CopyOut(*denser, denserRect(m.R)));
        }
        HueShiftBitmap(tables.MasterBitmap, hueOffset);
        for (std::size_t i = 0; i < spared.size(); ++i) {
            const platform::Rect& r = tables.Masks[std::size_t(spared[i])].R;
            // An empty piece means nothing was cut out for that mask. The denser piece is
            // non-empty only when the master had a denser rendition.
            if (!kept[i].Empty()) CopyBack(tables.MasterBitmap, kept[i], r);
            if (!keptDenser[i].Empty())
                CopyBack(*tables.MasterBitmap.MutableDenser(), keptDenser[i], denserRect(r));
        }
        ForEachOwnImage(tables, spared,
                        [&](platform::Bitmap32& image) { HueShiftBitmap(image, hueOffset); });
        auto shift = [&](platform::ColorRef c) { return HueShiftColor(c, hueOffset); };
        for (TsGeneralData& s : tables.Sections) ChangeSectionColors(s, shift);
        tables.SkinData.Shadow1Color = shift(tables.SkinData.Shadow1Color);
        tables.SkinData.BorderColor = shift(tables.SkinData.BorderColor);
    }
    // Saturation follows the hue shift and reaches everything, including spared button images and
    // the restored master pieces.
    if (saturation != 0) {
        SaturateBitmap(tables.MasterBitmap, saturation);
        ForEachOwnImage(tables, {},
                        [&](platform::Bitmap32& image) { SaturateBitmap(image, saturation); });
        auto change = [&](platform::ColorRef c) { return SaturateColor(c, saturation); };
        for (TsGeneralData& s : tables.Sections) ChangeSectionColors(s, change);
        tables.SkinData.Shadow1Color = change(tables.SkinData.Shadow1Color);
        tables.SkinData.BorderColor = change(tables.SkinData.BorderColor);
    }
}

}  // namespace skin
