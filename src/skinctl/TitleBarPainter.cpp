/*
 * Paints title bar items into a bitmap. Each visible item gets a skin section background: its own
 * named section, else a fallback chosen by its style. A menu-style item with neither gets the
 * embedded menu-button image stretched in nine parts. Then comes its caption, with a glow when the
 * colours ask for one, and a drop-down arrow. A disabled item is painted into a copy and blended
 * back at half strength. Text colours come from the item's section or, lacking one, from the
 * caption strip's section in its active or inactive state. MeasureTitleBarItem sizes an item from
 * its glyph, caption and arrow.
 */
#include "skinctl/TitleBarPainter.h"

#include <algorithm>
#include <optional>

#include "framework/BmpDecoder.h"
#include "platform/WindowSystem.h"
#include "skin/EmbeddedResources.h"
#include "skin/LogicalPixels.h"
#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"
#include "skin/PaintText.h"
#include "skinctl/GlyphPainter.h"
#include "skinctl/TsTitleBar.h"

namespace skinctl {

using platform::Bitmap32;
using platform::Point;
using platform::Rect;

namespace {

constexpr const char* ArrowGlyph = "u";  // the down arrow in the symbol font
constexpr unsigned CaptionFlags = platform::DT_END_ELLIPSIS | platform::DT_SINGLELINE |
                                  platform::DT_VCENTER | platform::DT_NOPREFIX;
// The built-in menu button: its fixed edges and the look of its text.
constexpr int EdgeLeft = 8, EdgeTop = 2, EdgeRight = 8, EdgeBottom = 4;
constexpr platform::ColorRef BuiltInTextColour = 0xFFFFFF;
constexpr int BuiltInGlowSize = 2;
constexpr platform::ColorRef BuiltInGlowColour = 0x0E5A8D;

// Only the face and height are set, so the arrow scales with the caption font and takes defaults
// for everything else.
platform::FontSpec ArrowFont(const platform::FontSpec& like) {
    platform::FontSpec f;
    f.Face = "Marlett";
    f.Height = like.Height;
    return f;
}

// Only button and menu styles with a drop-down menu get an arrow; other styles ignore the
// drop-down.
bool HasArrow(const TvlTitleBarItem& item) {
    return item.DropdownMenu() &&
           (item.Style() == TvlBtnStyle::bsButton || item.Style() == TvlBtnStyle::bsMenu);
}

// The section an item paints with, -1 for the built-in look or none.
int ItemSection(const skin::SkinTables& tables, const TvlTitleBarItem& item) {
    // A named section that the skin does not have falls through to the style's defaults.
    if (!item.SkinSection().empty()) {
        const int own = tables.FindSection(item.SkinSection());
        if (own >= 0) return own;
    }
    auto find = [&](const char* first, const char* second) {
        const int i = tables.FindSection(first);
        // The second name is tried only when the first is missing and a second is given. Example:
        // a skin with "TOOLBUTTON" but no "TB_BTN" paints buttons with TOOLBUTTON. A menu button
        // has no second name, so it gets -1 and the built-in look.
        return i >= 0 || !second ? i : tables.FindSection(second);
    };
    switch (item.Style()) {
        case TvlBtnStyle::bsButton: return find("TB_BTN", "TOOLBUTTON");
        case TvlBtnStyle::bsMenu: return find("TB_MENUBTN", nullptr);
        case TvlBtnStyle::bsTab: return find("TB_TAB", "TABTOP");
        default: return -1;
    }
}

// Lays a nine-part picture with fixed edges over dest, blending by its alpha.
void DrawNinePart(Bitmap32& target, const Rect& dest, const Bitmap32& image, const Rect& frame) {
    Bitmap32 stretched(dest.Width(), dest.Height(), 0);
    // The corners keep fixed sizes of 8, 2, 8 and 4 pixels, and the middles stretch. Example: a
    // 60-wide destination splits into columns 0–8, 8–52 and 52–60, and a 24-wide source frame
    // splits into 0–8, 8–16 and 16–24 from its left.
    const int xs[4] = {0, EdgeLeft, dest.Width() - EdgeRight, dest.Width()};
    const int ys[4] = {0, EdgeTop, dest.Height() - EdgeBottom, dest.Height()};
    const int sx[4] = {frame.Left, frame.Left + EdgeLeft, frame.Right - EdgeRight, frame.Right};
    const int sy[4] = {frame.Top, frame.Top + EdgeTop, frame.Bottom - EdgeBottom, frame.Bottom};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const Rect to{xs[col], ys[row], xs[col + 1], ys[row + 1]};
            const Rect from{sx[col], sy[row], sx[col + 1], sy[row + 1]};
            if (!to.IsEmpty() && !from.IsEmpty()) skin::StretchPixels(stretched, to, image, from);
        }
    GlyphLook look;
    look.PerPixelAlpha = true;
    // Drawn by per-pixel alpha, so the image's transparent pixels leave the strip behind it
    // showing.
    DrawGlyph(target, dest.TopLeft(), stretched, stretched.Bounds(), look, skin::KeyPixel);
}

struct ItemText {
    platform::ColorRef Colour = 0;
    int GlowSize = 0;
    platform::ColorRef GlowColour = 0;
};

// The colours of an item's text in its state: the section's, the caption strip's for a plain
// item without its own section, or the built-in menu look's.
ItemText TextLook(const TitleBarScene& scene, const TvlTitleBarItem& item, int section, int state) {
    const skin::SkinTables& tables = *scene.Tables;
    ItemText t;
    int colours = section;
    int look = state;
    // Without a section, a menu-style item takes the built-in colours. Any other item takes the
    // caption strip's section: state 0 when the window is active, 1 when inactive.
    if (!tables.ValidSection(colours)) {
        if (item.Style() == TvlBtnStyle::bsMenu)
            return {BuiltInTextColour, BuiltInGlowSize, BuiltInGlowColour};
        colours = scene.TitleSection;
        look = scene.Active ? 0 : 1;
    }
    if (!tables.ValidSection(colours)) return t;
    const skin::TsGeneralData& s = tables.Sections[std::size_t(colours)];
    // The state is limited to 0 or 1 and to the section's states. Example: state 2 gives index 1
    // in a three-state section and 0 in a one-state one.
    const skin::TsGenState& st =
        s.Props[std::size_t(std::clamp(look, 0, std::min(s.States - 1, 1)))];
    t.Colour = st.FontColor[0];
    t.GlowSize = st.GlowSize;
    t.GlowColour = st.GlowColor;
    return t;
}

void PaintContent(const TvlTitleBarItem& item, const ItemText& look, const Rect& bounds, int margin,
                  Bitmap32& target) {
    platform::Canvas canvas(target);
    const platform::FontSpec font = TitleBarItemFont();
    canvas.SetFont(font);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // Menu-style text starts 4 pixels further in.
    int x = bounds.Left + margin + (item.Style() == TvlBtnStyle::bsMenu ? 4 : 0);
    if (!item.Caption().empty()) {
        const int width = canvas.TextExtent(item.Caption()).Width;
        // The text box is cut at the item's right edge, where the ellipsis flag shortens a caption
        // that does not fit.
        const Rect text{x, bounds.Top, std::min(bounds.Right, x + width), bounds.Bottom};
        // The glow goes down first so the text is drawn over it.
        if (look.GlowSize > 0)
            skin::LayTextGlow(target, canvas, item.Caption(), CaptionFlags, text, look.GlowSize,
                              look.GlowColour);
        canvas.SetTextColor(look.Colour);
        Rect r = text;
        canvas.DrawText(item.Caption(), r, CaptionFlags);
        // The arrow follows the caption; without a caption it starts at the margin.
        x = text.Right;
    }
    if (HasArrow(item)) {
        // The gap before the arrow is 4 pixels for menu style and 1 otherwise.
        x += (item.Style() == TvlBtnStyle::bsMenu ? 3 : 0) + 1;
        canvas.SetFont(ArrowFont(font));
        canvas.SetTextColor(look.Colour);
        Rect r{x, bounds.Top, bounds.Right, bounds.Bottom};
        canvas.DrawText(ArrowGlyph, r, platform::DT_SINGLELINE | platform::DT_VCENTER);
    }
}

void PaintItem(const TsTitleBar& bar, const TitleBarScene& scene, const TvlTitleBarItem& item,
               int state, Bitmap32& target) {
    const skin::SkinTables& tables = *scene.Tables;
    const int section = ItemSection(tables, item);
    Rect bounds = item.Bounds;
    // Spacing items paint nothing at all, text included.
    if (item.Style() == TvlBtnStyle::bsSpacing) return;
    if (tables.ValidSection(section)) {
        const int states = tables.Sections[std::size_t(section)].States;
        // Example: state 3 in a two-state section paints state 1.
        skin::PaintSection(tables, section, skin::BackgroundOf(target), -1, -1, target,
                           bounds.TopLeft(), bounds, std::clamp(state, 0, std::max(0, states - 1)));
    } else if (item.Style() == TvlBtnStyle::bsMenu) {
        // The built-in button is kept 2 pixels shorter than the caption area.
        bounds.Bottom = std::min(bounds.Bottom, bounds.Top + scene.Area.Height() - 2);
        const Bitmap32& image = BuiltInMenuButton();
        // The image holds three frames side by side, and the state picks one of them, limited to
        // 0–2. Example: a 72-pixel-wide image has 24-pixel frames, and state 1 takes x 24–48.
        const int frameWidth = image.Width() / 3;
        DrawNinePart(
            target, bounds, image,
            Rect::FromSize(frameWidth * std::clamp(state, 0, 2), 0, frameWidth, image.Height()));
    }
    // The text is painted even when no background was.
    PaintContent(item, TextLook(scene, item, section, state), bounds, bar.ItemsMargin(), target);
}

}  // namespace

platform::FontSpec TitleBarItemFont() {
    // Without a current window system the default metrics' caption font is used.
    return platform::WindowSystem::HasCurrent()
               ? platform::WindowSystem::Current().Metrics().CaptionFont
               : platform::SystemMetrics{}.CaptionFont;
}

platform::Size MeasureTitleBarItem(const TvlTitleBarItem& item, platform::Canvas& canvas,
                                   const platform::FontSpec& font) {
    int width = 0, height = 0;
    if (!item.Glyph().Empty()) {
        // The glyph strip holds NumGlyphs pictures side by side, and one picture's width counts. A
        // count below 1 is taken as 1.
        width = item.Glyph().Width() / std::max(1, item.NumGlyphs());
        height = item.Glyph().Height();
    }
    if (!item.Caption().empty()) {
        canvas.SetFont(font);
        const platform::Size text = canvas.TextExtent(item.Caption());
        // The spacing goes only between a glyph and the caption. Example: glyph 16, spacing 4 and
        // caption 50 give 70, or 74 as a tab.
        if (width > 0) width += item.Spacing();
        if (item.Style() == TvlBtnStyle::bsTab) width += 4;
        width += text.Width;
        height = std::max(height, text.Height);
    }
    if (HasArrow(item)) {
        canvas.SetFont(ArrowFont(font));
        width +=
            (item.Style() == TvlBtnStyle::bsMenu ? 4 : 1) + canvas.TextExtent(ArrowGlyph).Width;
    }
    // Menu and tab items are one pixel taller than their content.
    if (item.Style() == TvlBtnStyle::bsMenu || item.Style() == TvlBtnStyle::bsTab) height += 1;
    return {width, height};
}

const Bitmap32& BuiltInMenuButton() {
    // Built once, on the first call; later calls return the same bitmap.
    static const Bitmap32 image = [] {
        const std::span<const std::uint8_t> data = skin::FindEmbeddedResource("MENUBTN");
        // Without the resource, a plain 72×20 opaque grey image stands in.
        if (data.empty()) return Bitmap32(72, 20, 0xFF404040);
        Bitmap32 pixels = framework::DecodeBmp(data).Pixels;
        // The stored alpha is inverted; the key colour is nothing at all.
        for (int y = 0; y < pixels.Height(); ++y)
            for (int x = 0; x < pixels.Width(); ++x) {
                const platform::Pixel p = pixels.GetPixel(x, y);
                if ((p & 0xFFFFFF) == skin::KeyPixel) {
                    pixels.SetPixel(x, y, 0);
                    continue;
                }
                // The stored alpha is flipped, and each colour channel is multiplied by it and
                // divided by 256. Example: stored alpha 0 gives alpha 255, and channel 200 becomes
                // 200 × 255 / 256 = 199.
                const unsigned alpha = 255 - (p >> 24);
                auto channel = [&](int shift) {
                    return (((p >> shift) & 0xFF) * alpha / 256) << shift;
                };
                pixels.SetPixel(x, y, (alpha << 24) | channel(16) | channel(8) | channel(0));
            }
        return pixels;
    }();
    return image;
}

void PaintTitleBarItem(const TsTitleBar& bar, const TitleBarScene& scene,
                       const TvlTitleBarItem& item, int state, Bitmap32& target) {
    if (!item.Visible() || item.Bounds.IsEmpty()) return;
    if (item.Enabled()) {
        PaintItem(bar, scene, item, state, target);
        return;
    }
    // A disabled item is laid over at half strength.
    Bitmap32 copy = target;
    PaintItem(bar, scene, item, state, copy);
    skin::BlendBitmap(target, copy, 128, item.Bounds.TopLeft(), item.Bounds);
}

void PaintTitleBarItems(const TsTitleBar& bar, const TitleBarScene& scene, Bitmap32& cache) {
    for (int i = 0; i < bar.Items().Count(); ++i)
        PaintTitleBarItem(bar, scene, bar.Item(i), bar.Item(i).FrameState(), cache);
}

Bitmap32 TitleBarItemPicture(const TsTitleBar& bar, const TitleBarScene& scene,
                             const TvlTitleBarItem& item, int state, const Bitmap32& cleanCaption) {
    // The item is cut to the strip; an item wholly outside it gives an empty bitmap.
    const Rect bounds = item.Bounds.Intersect(cleanCaption.LogicalBounds());
    if (bounds.IsEmpty()) return {};
    // Painted on a copy of the clean caption, so the picture shows this state over an unmarked
    // strip while the caller's bitmap stays untouched.
    Bitmap32 strip = cleanCaption;
    PaintTitleBarItem(bar, scene, item, state, strip);
    // The picture has the strip's scale and the logical size of the cut bounds, and CopyPixels
    // fills it from that region of the strip.
    Bitmap32 picture = Bitmap32::ForLogicalSize(bounds.Width(), bounds.Height(), strip.Scale());
    skin::CopyPixels(picture, 0, 0, strip, bounds);
    return picture;
}

}  // namespace skinctl
