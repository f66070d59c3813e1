/*
 * Builds a TsBitBtn's face as a fresh bitmap in a fixed order. The section background goes over
 * what lies behind, then the border mask before or after the content depending on DrawOverBorder.
 * Caption and glyph are placed by CalcButtonLayout, the disabled dimming follows, and the button's
 * OnPaint hook gets the finished face last. visualState 2 (pressed) shifts caption and glyph and,
 * with the other states, picks the glyph frame; the skin state index derived from it picks what
 * the skin tables draw.
 */
#include "skinctl/ButtonFace.h"

#include "platform/Canvas.h"
#include "skin/FaceBitmap.h"
#include "skin/PaintBorder.h"
#include "skin/PaintSection.h"
#include "skin/PaintText.h"
#include "skin/SkinManager.h"
#include "skinctl/ButtonLayout.h"
#include "skinctl/GlyphPainter.h"
#include "skinctl/SkinnedFace.h"
#include "skinctl/TsBitBtn.h"

namespace skinctl {

using platform::Bitmap32;
using platform::Point;
using platform::Rect;

namespace {

unsigned AlignmentFlag(framework::TAlignment a) {
    switch (a) {
        case framework::TAlignment::taLeftJustify: return platform::DT_LEFT;
        case framework::TAlignment::taRightJustify: return platform::DT_RIGHT;
        default: return platform::DT_CENTER;
    }
}

// Caption flags: the text alignment, centred vertically, tabs expanded, an ellipsis at the
// end, and word breaks when the button wraps.
unsigned CaptionFlags(const TsBitBtn& button) {
    unsigned flags = AlignmentFlag(button.TextAlignment()) | platform::DT_VCENTER |
                     platform::DT_EXPANDTABS | platform::DT_END_ELLIPSIS;
    if (button.WordWrap()) flags |= platform::DT_WORDBREAK;
    return flags;
}

// One frame of the glyph strip.
platform::Size GlyphSize(const TsBitBtn& button) {
    const framework::TBitmap& glyph = button.Glyph();
    if (glyph.Empty()) return {};
    // A NumGlyphs below 1 counts as 1, so there is no division by zero: a 64-pixel strip of 4
    // glyphs gives 16-pixel frames.
    return {glyph.Width() / std::max(button.NumGlyphs(), 1), glyph.Height()};
}

platform::Size MeasureCaption(const TsBitBtn& button, platform::Canvas& canvas, int width) {
    if (!button.ShowCaption() || button.Caption().empty()) return {};
    unsigned flags =
        platform::DT_CALCRECT | platform::DT_EXPANDTABS | AlignmentFlag(button.TextAlignment());
    if (button.WordWrap()) flags |= platform::DT_WORDBREAK;
    // Starting from zero height, DT_CALCRECT grows the rectangle to the caption's height within
    // the given width; a negative width is clamped to 0.
    Rect r{0, 0, std::max(width, 0), 0};
    canvas.DrawText(button.Caption(), r, flags);
    return {r.Width(), r.Height()};
}

bool HorizontalLayout(framework::TButtonLayout layout) {
    return layout == framework::TButtonLayout::blGlyphLeft ||
           layout == framework::TButtonLayout::blGlyphRight;
}

// A faint upside-down copy of the glyph under it, fading out over a third of its height.
void PaintReflection(Bitmap32& face, Point at, const Bitmap32& strip, const Rect& frame,
                     GlyphLook look, platform::Pixel key) {
    // Rows are copied from the frame's bottom upward and drawn downward below the glyph, which
    // mirrors it. With Transparency 0 and 5 rows, the first row gets 60 and the last 92, so the
    // copy fades with distance.
    const int rows = frame.Height() / 3;
    for (int i = 0; i < rows; ++i) {
        GlyphLook row = look;
        row.Transparency = 100 - (100 - look.Transparency) * 40 * (rows - i) / (100 * rows);
        const Rect line = Rect::FromSize(frame.Left, frame.Bottom - 1 - i, frame.Width(), 1);
        DrawGlyph(face, Point{at.X, at.Y + frame.Height() + i}, strip, line, row, key);
    }
}

}  // namespace

Bitmap32 ButtonFace::Compose(TsBitBtn& button, int visualState,
                             const skin::BackgroundInfo& background) {
    skin::TsCtrlSkinData& data = button.SkinData();
    const int skinState = SectionStateIndex(data, visualState);
    Bitmap32 face = skin::NewFace(button.Width(), button.Height());
    skin::PaintControlBackground(ControlSkinOf(data), background, skinState, face, Point{0, 0},
                                 face.LogicalBounds());
    // With DrawOverBorder set, the border goes down first and the content is drawn over it;
    // otherwise the border is painted on top at the step below.
    if (button.DrawOverBorder()) PaintBorder(button, face, skinState, background);
    RecolorFace(data, face);
    PaintContent(button, face, visualState, skinState);
    if (!button.DrawOverBorder()) PaintBorder(button, face, skinState, background);
    // Dimming comes after everything but OnPaint, so the handler sees the finished, dimmed face.
    if (!button.Enabled())
        DimDisabledFace(face, button.DisabledKind(), background, ParentColorOf(button));
    button.OnPaint(&button, face);
    return face;
}

void ButtonFace::PaintBorder(TsBitBtn& button, Bitmap32& face, int skinState,
                             const skin::BackgroundInfo& background) {
    const skin::TsCtrlSkinData& data = button.SkinData();
    const skin::TsSkinManager* manager = data.SkinManager();
    // Returns early with no manager, with a mask index the tables reject, or in the normal state
    // when the mask's draw mode asks to skip it.
    if (!manager) return;
    const skin::SkinTables& tables = manager->Tables();
    if (!tables.ValidMask(data.BorderMask)) return;
    const skin::TsMaskData& mask = tables.Masks[std::size_t(data.BorderMask)];
    if (skinState == 0 && (mask.DrawMode & skin::DrawModeSkipNormal)) return;
    skin::PaintBorderMask(face, face.LogicalBounds(), skinState, tables, data.BorderMask,
                          background);
}

void ButtonFace::PaintContent(TsBitBtn& button, Bitmap32& face, int visualState, int skinState) {
    platform::Canvas canvas(face);
    canvas.SetFont(button.Font().PlatformFont());
    const platform::Size glyph = GlyphSize(button);
    const bool horizontal = HorizontalLayout(button.Layout());
    // The width left to the caption: width 100, margin 4, and a 16-pixel glyph with spacing 4
    // beside it give 100 - 8 - 20 = 72.
    int textWidth = button.Width() - 2 * button.Margin();
    if (horizontal && glyph.Width > 0) textWidth -= glyph.Width + button.Spacing();
    ButtonLayoutInput in;
    in.Client = {button.Width(), button.Height()};
    in.Glyph = glyph;
    in.Text = MeasureCaption(button, canvas, textWidth);
    in.Margin = button.Margin();
    in.Spacing = button.Spacing();
    in.Alignment = button.Alignment();
    in.Layout = button.Layout();
    ButtonLayoutResult placed = CalcButtonLayout(in);
    if (visualState == 2) {
        placed.Glyph = Point{placed.Glyph.X + 1, placed.Glyph.Y + 1};
        placed.Text = placed.Text.Offset(1, 1);
    }
    // A reflected glyph is raised by a sixth of its height, 4 pixels for a 24-pixel glyph, to make
    // room for its copy underneath.
    if (button.Reflected()) placed.Glyph.Y -= glyph.Height / 6;
    // Stored on the button after each compose as the latest caption and glyph rectangles.
    button.captionRect_ = placed.Text;
    button.glyphRect_ = Rect::FromSize(placed.Glyph.X, placed.Glyph.Y, glyph.Width, glyph.Height);
    if (in.Text.Width > 0) PaintCaption(button, face, placed.Text, skinState);
    if (glyph.Width > 0) PaintGlyph(button, face, placed.Glyph, visualState);
}

void ButtonFace::PaintCaption(TsBitBtn& button, Bitmap32& face, Rect rect, int skinState) {
    platform::Canvas canvas(face);
    canvas.SetFont(button.Font().PlatformFont());
    const skin::TsCtrlSkinData& data = button.SkinData();
    skin::DrawSkinText(canvas, button.Caption(), button.Enabled(), skinState > 0,
                       TextSkinOf(data, &face), CaptionFlags(button), rect);
    const skin::TsGeneralData* section = data.Section();
    // The focus rectangle surrounds the caption, grown by FocusMargin on each side, only when the
    // button has focus, wants it shown and the skin section allows it.
    if (button.Focused() && button.ShowFocus() && section && section->ShowFocus)
        canvas.DrawFocusRect(rect.Inflate(button.FocusMargin(), button.FocusMargin()));
}

void ButtonFace::PaintGlyph(TsBitBtn& button, Bitmap32& face, Point at, int visualState) {
    const framework::TBitmap& glyph = button.Glyph();
    const int frameWidth = glyph.Width() / std::max(button.NumGlyphs(), 1);
    const bool fourBit = glyph.PixelFormat() == framework::TPixelFormat::pf4bit;
    const int frame =
        GlyphFrame(button.NumGlyphs(), visualState, button.Down(), button.Enabled(), fourBit);
    GlyphState state;
    // A 32-bit glyph whose alpha bytes are all 0 has no alpha to speak of: it is keyed.
    state.HasAlpha = glyph.PixelFormat() == framework::TPixelFormat::pf32bit && glyph.HasAlpha();
    state.Enabled = button.Enabled();
    state.NormalState = visualState == 0;
    state.Blend = button.Blend();
    state.Grayed = button.Grayed();
    state.DisabledGlyphKind = button.DisabledGlyphKind();
    const GlyphLook look = ChooseGlyphLook(state);
    // The frame from GlyphFrame picks a column of the strip: frame 2 with 16-pixel frames starts
    // at x 32.
    const Rect source = Rect::FromSize(frame * frameWidth, 0, frameWidth, glyph.Height());
    const platform::Pixel key = glyph.TransparentPixel();
    DrawGlyph(face, at, glyph.Pixels(), source, look, key);
    if (button.Reflected()) PaintReflection(face, at, glyph.Pixels(), source, look, key);
}

}  // namespace skinctl
