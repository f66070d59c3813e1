/*
 * Composes a skinned window frame into one cache bitmap, always in the same order: the form
 * section over the whole window, the title strip over the caption band, then the icon, the title
 * bar image and the caption text. The caption band is then copied into a separate clean bitmap
 * before the buttons are drawn. Because of that copy, a single button can later be repainted by
 * restoring its rectangle from the copy and drawing the button again. The caption items callback
 * paints last, over everything, and FrameStateIndex chooses each section's state from the window's
 * activation.
 */
#include "skinctl/FramePainter.h"

#include <algorithm>

#include "platform/Canvas.h"
#include "skin/FaceBitmap.h"
#include "skin/PaintBorder.h"
#include "skin/PaintPixels.h"
#include "skin/PaintText.h"
#include "skinctl/GlyphPainter.h"

namespace skinctl {

using platform::Bitmap32;
using platform::Point;
using platform::Rect;

// An invalid section gives 0. Otherwise active asks for state 0 and inactive for 1, clamped to the
// section's last state, so a section with one state gives 0 both ways.
int FrameStateIndex(const skin::SkinTables& tables, int sectionIndex, bool active) {
    if (!tables.ValidSection(sectionIndex)) return 0;
    const int states = tables.Sections[std::size_t(sectionIndex)].States;
    // std::max(0, ...) keeps the upper bound at least 0 for a section with no states, as
    // std::clamp needs lo <= hi.
    return std::clamp(active ? 0 : 1, 0, std::max(0, states - 1));
}

namespace {

const skin::SkinTables& TablesOf(const FrameScene& s) { return *s.Form.Tables; }

void PaintFormSection(const FrameScene& s, Bitmap32& cache) {
    const Rect whole{0, 0, cache.LogicalWidth(), cache.LogicalHeight()};
    skin::BackgroundInfo behind;
    behind.FillColor = s.Form.OwnColor;
    const int state = FrameStateIndex(TablesOf(s), s.Form.SectionIndex, s.Active);
    // The form's colour goes down first, so parts the section leaves clear show that colour.
    skin::FillRect32(cache, whole, s.Form.OwnColor);
    skin::PaintSection(TablesOf(s), s.Form.SectionIndex, behind, s.Form.HotTextureMask,
                       s.Form.NormalTexture, cache, Point{}, whole, state);
}

void PaintTitleStrip(const FrameScene& s, Bitmap32& cache) {
    const skin::SkinTables& tables = TablesOf(s);
    // Without a title section the caption band keeps the form section's picture.
    if (!tables.ValidSection(s.TitleSection)) return;
    const std::string& name = tables.Sections[std::size_t(s.TitleSection)].Name;
    const int texture = tables.FindTexture(s.TitleSection, name, "TEXTURE");
    const int hotTexture = tables.FindTexture(s.TitleSection, name, "HOTTEXTURE");
    // The strip is the layout's Bottom capped at the cache height: a cache 300 high with Bottom 30
    // gives rows 0..30.
    const Rect strip{0, 0, cache.LogicalWidth(), std::min(cache.LogicalHeight(), s.Layout.Bottom)};
    skin::PaintSection(tables, s.TitleSection, skin::BackgroundOf(cache), hotTexture, texture,
                       cache, Point{}, strip, FrameStateIndex(tables, s.TitleSection, s.Active));
}

void PaintIcon(const FrameScene& s, Bitmap32& cache) {
    // No icon or an empty icon place draws nothing.
    if (!s.Icon || s.Layout.Icon.IsEmpty()) return;
    GlyphLook look;
    look.PerPixelAlpha = true;
    // The icon is cut, not scaled: a 32x32 icon in a 16x16 place draws only its top-left 16x16.
    const Rect frame{0, 0, std::min(s.Icon->Width(), s.Layout.Icon.Width()),
                     std::min(s.Icon->Height(), s.Layout.Icon.Height())};
    DrawGlyph(cache, s.Layout.Icon.TopLeft(), *s.Icon, frame, look, skin::KeyPixel);
}

int ButtonBlockWidth(const FrameScene& s) { return s.Layout.ButtonsRight - s.Layout.ButtonsLeft; }

bool AnyButtonVisible(const CaptionButtons& buttons) {
    return std::any_of(buttons.begin(), buttons.end(),
                       [](const CaptionButton& b) { return b.Visible; });
}

// The form section's strip behind the button block.
void PaintTitleBarImage(const FrameScene& s, Bitmap32& cache) {
    const skin::SkinTables& tables = TablesOf(s);
    if (!tables.ValidMask(s.TitleBarMask) || !AnyButtonVisible(*s.Buttons)) return;
    const int frameWidth = tables.MaskStateWidth(s.TitleBarMask);
    // The strip hangs from the cache's right edge, wider than the buttons by twice the mask's
    // state width: width 500, buttons 80 wide, state width 5 gives 410..500.
    const Rect strip{cache.LogicalWidth() - (ButtonBlockWidth(s) + 2 * frameWidth), 0,
                     cache.LogicalWidth(), s.Facts.CaptionHeight};
    skin::PaintBorderMask(cache, strip, FrameStateIndex(tables, s.Form.SectionIndex, s.Active),
                          tables, s.TitleBarMask, skin::BackgroundOf(cache));
}

// Moves only the left edge. Centred text of width 100 in a rectangle from 10 to 210 starts at 10 +
// (200 - 100 - 4) / 2 = 58. Text wider than the rectangle keeps Left, through the std::max.
Rect AlignedTextRect(const FrameScene& s, platform::Canvas& canvas) {
    Rect r = s.Layout.Text;
    const int textWidth = canvas.TextExtent(s.Caption).Width;
    switch (s.CaptionAlignment) {
        case framework::TAlignment::taRightJustify:
            r.Left = std::max(r.Left, r.Right - textWidth);
            break;
        case framework::TAlignment::taCenter:
            r.Left = std::max(r.Left, r.Left + (r.Width() - textWidth - 4) / 2);
            break;
        default: break;
    }
    return r;
}

void PaintCaptionText(const FrameScene& s, Bitmap32& cache) {
    if (s.Caption.empty() || s.Layout.Text.IsEmpty()) return;
    const skin::SkinTables& tables = TablesOf(s);
    platform::Canvas canvas(cache);
    canvas.SetFont(s.CaptionFont);
    const Rect rect = AlignedTextRect(s, canvas);
    if (tables.ValidSection(s.CaptionSection)) {
        // The caption section is painted on the text rectangle inflated by (4, 2), with no
        // textures (-1, -1).
        const Rect behind = rect.Inflate(4, 2);
        skin::PaintSection(tables, s.CaptionSection, skin::BackgroundOf(cache), -1, -1, cache,
                           behind.TopLeft(), behind,
                           FrameStateIndex(tables, s.CaptionSection, s.Active));
    }
    skin::TextSkin text;
    text.Tables = &tables;
    // The text's look comes from the title section when it exists, otherwise from the form
    // section.
    text.SectionIndex = tables.ValidSection(s.TitleSection) ? s.TitleSection : s.Form.SectionIndex;
    text.Cache = &cache;
    // One line, vertically centred, cut with an ellipsis, with ampersands drawn as they are.
    constexpr unsigned flags = platform::DT_END_ELLIPSIS | platform::DT_NOPREFIX |
                               platform::DT_SINGLELINE | platform::DT_VCENTER;
    // The second look of a frame section is the one of a window in the background.
    skin::DrawSkinText(canvas, s.Caption, true, !s.Active, text, flags, rect);
}

// Hidden or empty buttons draw nothing; with a valid mask the image for the button's State is
// drawn and the plain fill is skipped.
void PaintButton(const FrameScene& s, const CaptionButton& b, Bitmap32& cache) {
    if (!b.Visible || b.Rect.IsEmpty()) return;
    const skin::SkinTables& tables = TablesOf(s);
    if (tables.ValidMask(b.Mask)) {
        skin::DrawStateImage(cache, b.Rect.TopLeft(), b.State, skin::BackgroundOf(cache), tables,
                             b.Mask, 1);
        return;
    }
    // A skin without button images: a plain face that still shows hot and pressed.
    const platform::ColorRef face = b.State == 2 ? 0x404040 : b.State == 1 ? 0x808080 : 0x606060;
    skin::FillRect32(cache, b.Rect, face);
}

}  // namespace

// The cache is made anew only when its logical size or scale differs from the window and the face
// scale. Otherwise it is reused, since the form section covers all of it.
void ComposeFrame(const FrameScene& s, Bitmap32& cache, Bitmap32& cleanCaption) {
    const platform::Size size = s.Facts.Window;
    if (cache.LogicalWidth() != size.Width || cache.LogicalHeight() != size.Height ||
        cache.Scale() != skin::FaceScale())
        cache = skin::NewFace(size.Width, size.Height);
    PaintFormSection(s, cache);
    PaintTitleStrip(s, cache);
    PaintIcon(s, cache);
    PaintTitleBarImage(s, cache);
    PaintCaptionText(s, cache);
    // The clean copy is taken after the text and before the buttons and items, and std::max(0,
    // ...) guards a negative Bottom. s.Buttons is dereferenced here and in PaintTitleBarImage, so
    // it must be set.
    const int stripHeight = std::min(cache.LogicalHeight(), s.Layout.Bottom);
    cleanCaption =
        Bitmap32::ForLogicalSize(cache.LogicalWidth(), std::max(0, stripHeight), cache.Scale());
    skin::CopyPixels(cleanCaption, 0, 0, cache, Rect{0, 0, cache.LogicalWidth(), stripHeight});
    for (const CaptionButton& b : *s.Buttons) PaintButton(s, b, cache);
    if (s.PaintItems) s.PaintItems(cache);
}

void RepaintCaptionButton(const FrameScene& s, const CaptionButton& b, Bitmap32& cache,
                          const Bitmap32& cleanCaption) {
    // A hidden button with a rectangle is erased: its place is restored from the clean copy and
    // PaintButton then draws nothing.
    if (b.Rect.IsEmpty()) return;
    skin::CopyPixels(cache, b.Rect.Left, b.Rect.Top, cleanCaption, b.Rect);
    PaintButton(s, b, cache);
}

}  // namespace skinctl
