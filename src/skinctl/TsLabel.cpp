/*
 * Implements the skinned labels. TsLabel can paint a named section's background under its text. It
 * takes its text colour from its own section, then the parent's section (asked through a skin
 * command), then the skin's global font colour, and falls back to the font's colour when the skin
 * answers with a key colour. Measuring passes and unskinned drawing use the base label's drawing.
 * TsWebLabel adds a hover state switched by enter and leave messages and a hover font that follows
 * the parent's face and height, and it opens its URL on a left press.
 */
#include "skinctl/TsLabel.h"

#include "framework/PropertyTable.h"
#include "os/ShellOpen.h"
#include "skin/CommonData.h"
#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinCommandPayload.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"

namespace skinctl {

using framework::ColorRef;
using framework::PropertyTable;

namespace {

// Both the skin's key colour (compared on the low 24 bits) and the all-ones value count as no
// colour given.
bool IsKey(ColorRef c) { return (c & 0xFFFFFF) == skin::KeyColor || c == 0xFFFFFFFF; }

// Per channel round(0.4 × text + 0.6 × behind): disabled text fades into what lies behind.
ColorRef FadedText(ColorRef text, ColorRef behind) {
    // Both colours are resolved and masked to their low 24 bits before they are mixed.
    return skin::MixColors(platform::ResolveColor(text) & 0xFFFFFF,
                           platform::ResolveColor(behind) & 0xFFFFFF, 0.4);
}

}  // namespace

// Transparent from the start so the parent's face shows through; the property table's default of
// true matches this.
TsLabel::TsLabel(framework::TComponent* owner) : TLabel(owner) { SetTransparent(true); }

const PropertyTable& TsLabel::ClassProperties() {
    // Built once on first use: the base label's properties plus the skin ones.
    static const PropertyTable table = [] {
        PropertyTable t(framework::TLabel::ClassProperties());
        t.Bool("Transparent", &TsLabel::Transparent, &TsLabel::SetTransparent, true);
        t.String("SkinSection", &TsLabel::SkinSection, &TsLabel::SetSkinSection);
        t.Bool("UseSkinColor", &TsLabel::UseSkinColor, &TsLabel::SetUseSkinColor, true);
        t.Event("OnMouseEnter", &TsLabel::OnMouseEnter);
        t.Event("OnMouseLeave", &TsLabel::OnMouseLeave);
        return t;
    }();
    return table;
}
const PropertyTable& TsLabel::Properties() const { return ClassProperties(); }

void TsLabel::SetUseSkinColor(bool v) {
    // The setters repaint only on a real change.
    if (useSkinColor_ == v) return;
    useSkinColor_ = v;
    Invalidate();
}

void TsLabel::SetSkinSection(const std::string& section) {
    if (skinSection_ == section) return;
    skinSection_ = section;
    Invalidate();
}

const skin::TsSkinManager* TsLabel::ActiveSkin() {
    const skin::TsSkinManager* m = skin::SkinGlobals::DefaultManager;
    // Null unless a default manager exists, is active and has sections; every skin path in this
    // file checks this first.
    return m && m->Active() && m->HasSections() ? m : nullptr;
}

int TsLabel::OwnSectionIndex() const {
    const skin::TsSkinManager* m = ActiveSkin();
    // -1 when there is no active skin, no SkinSection, or the normalised name is not found.
    return m && !skinSection_.empty()
               ? m->Tables().FindSection(skin::NormalizeSectionName(skinSection_))
               : -1;
}

ColorRef TsLabel::SectionTextColor() const {
    const skin::TsSkinManager* m = ActiveSkin();
    if (!m) return skin::KeyColor;
    int index = OwnSectionIndex();
    // Without its own section the label asks its parent for the parent's section index; a parent
    // that does not fill it in leaves -1.
    if (index < 0 && Parent()) {
        int parentSection = -1;
        skin::SendSkinCommand(*Parent(), skin::SkinCommandWParam(skin::cmdGetSectionIndex),
                              skin::SkinCommandLParam<skin::cmdGetSectionIndex>(&parentSection));
        index = parentSection;
    }
    // Uses the section's first state and first font colour; an invalid index, such as -1 from both
    // lookups, falls back to the global font colour.
    if (m->Tables().ValidSection(index))
        return m->Tables().Sections[std::size_t(index)].Props[0].FontColor[0];
    return m->Tables().GlobalFontColor();
}

ColorRef TsLabel::TextColor() const {
    // The skin colour wins only when UseSkinColor is on, a skin is active and the section gives a
    // real colour; otherwise the designed font colour is used.
    if (useSkinColor_ && ActiveSkin()) {
        const ColorRef skinColour = SectionTextColor();
        if (!IsKey(skinColour)) return skinColour;
    }
    return Font().Color();
}

ColorRef TsLabel::ColorBehind() const {
    if (!Parent()) return Color();
    // The parent is asked for its background colour; an answer of 0 or a key colour falls back to
    // the parent's own Color.
    const auto answer = static_cast<ColorRef>(
        skin::SendSkinCommand(*Parent(), skin::SkinCommandWParam(skin::cmdGetBgColor), 0));
    return answer != 0 && !IsKey(answer) ? answer : Parent()->Color();
}

void TsLabel::Paint(platform::Canvas& canvas) {
    const int own = OwnSectionIndex();
    // Only a label whose own section was found paints a background; otherwise the label stays
    // transparent.
    if (own >= 0) {
        // The named section's background under the text, laid over the parent's colour.
        platform::Bitmap32 back = skin::NewBitmap32(Width(), Height());
        // ColorBehind is the fill for any transparent parts of the section.
        skin::BackgroundInfo behind;
        behind.FillColor = ColorBehind();
        skin::PaintSectionBackground(ActiveSkin()->Tables(), own, behind, skin::KeyColor, -1, -1,
                                     back, platform::Point{0, 0}, back.Bounds(), 0);
        canvas.BitBlt(back.Bounds(), back, platform::Point{0, 0});
    }
    TLabel::Paint(canvas);
}

void TsLabel::DoDrawText(platform::Canvas& canvas, platform::Rect& r, unsigned flags) {
    const bool measuring = (flags & platform::DT_CALCRECT) != 0;
    // Measuring (DT_CALCRECT) and unskinned drawing keep the base behaviour, so sizes come from
    // the base label's measuring.
    if (measuring || !ActiveSkin()) {
        TLabel::DoDrawText(canvas, r, flags);
        return;
    }
    std::string text = Caption();
    // When accelerators are not shown, '&' is drawn literally.
    if (!ShowAccelChar()) flags |= platform::DT_NOPREFIX;
    canvas.SetFont(Font().PlatformFont());
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // Disabled text under a skin mixes 40/60 toward the colour behind: black text on white gives
    // 0.4 × 0 + 0.6 × 255 = 153 per channel.
    canvas.SetTextColor(Enabled() ? TextColor() : FadedText(TextColor(), ColorBehind()));
    canvas.DrawText(text, r, flags);
}

void TsLabel::WndProc(framework::TMessage& m) {
    if (m.Msg == skin::SkinCommand) {
        const int command = skin::SkinCommandOf(m.WParam);
        // Answering cmdIsHandled returns before the base label sees the message.
        if (command == skin::cmdIsHandled) {
            m.Result = 1;  // the label keeps its text colour by its own rule
            return;
        }
        // Leaving a skin resets the font colour to window text, but only when the label was taking
        // the skin's colour.
        if (command == skin::cmdRemoveSkin && useSkinColor_)
            Font().SetColor(framework::clWindowText);
        // Skin changes only invalidate; colours are worked out again at paint time, and the
        // message still reaches the base label.
        if (command == skin::cmdNewSkin || command == skin::cmdRefresh ||
            command == skin::cmdRemoveSkin)
            Invalidate();
    }
    TLabel::WndProc(m);
}

// --- TsWebLabel -------------------------------------------------------------------------------

TsWebLabel::TsWebLabel(framework::TComponent* owner) : TsLabel(owner) { SetCursor(-21); }

// Adds the web properties on top of TsLabel's; the ShowMode and Cursor defaults match the field
// initialiser and the constructor.
const PropertyTable& TsWebLabel::ClassProperties() {
    static const PropertyTable table = [] {
        PropertyTable t(TsLabel::ClassProperties());
        t.String("URL", &TsWebLabel::URL, &TsWebLabel::SetURL);
        t.Object("HoverFont", &TsWebLabel::HoverFont);
        t.Int("ShowMode", &TsWebLabel::ShowMode, &TsWebLabel::SetShowMode, 10);
        t.Int("Cursor", &TsWebLabel::Cursor, &TsWebLabel::SetCursor, -21);
        return t;
    }();
    return table;
}
const PropertyTable& TsWebLabel::Properties() const { return ClassProperties(); }

void TsWebLabel::MouseDown(framework::TMouseButton button, framework::TShiftState shift, int x,
                           int y) {
    // The base press handling runs first; only a left press with a non-empty URL opens anything.
    TsLabel::MouseDown(button, shift, x, y);
    if (button != framework::TMouseButton::mbLeft || url_.empty()) return;
    // A set Opener replaces the shell open, and its result is ignored.
    if (Opener)
        Opener(url_);
    else
        os::ShellOpen(url_);
}

void TsWebLabel::SetMouseAbove(bool above) {
    if (mouseAbove_ == above) return;
    mouseAbove_ = above;
    // The label is measured again because the hover font may differ in size from the normal one,
    // and then it is repainted.
    AdjustBounds();
    Invalidate();
}

void TsWebLabel::WndProc(framework::TMessage& m) {
    // Enter and leave change the hover state only while the label is enabled.
    if (m.Msg == framework::CM_MOUSEENTER && Enabled()) SetMouseAbove(true);
    if (m.Msg == framework::CM_MOUSELEAVE && Enabled()) SetMouseAbove(false);
    if (m.Msg == framework::CM_PARENTFONTCHANGED && Parent()) {
        // The hover font follows the parent's face and size; the normal font all of it.
        hoverFont_->SetName(Parent()->Font().Name());
        hoverFont_->SetHeight(Parent()->Font().Height());
    }
    TsLabel::WndProc(m);
}

void TsWebLabel::DoDrawText(platform::Canvas& canvas, platform::Rect& r, unsigned flags) {
    const skin::TsSkinManager* skin = ActiveSkin();
    const skin::TsGeneralData* global = nullptr;
    // The global info section, when valid, supplies fallback colours for both states.
    if (skin && skin->Tables().ValidSection(skin->Tables().Indexes.GlobalInfo))
        global = &skin->Tables().Sections[std::size_t(skin->Tables().Indexes.GlobalInfo)];
    framework::ColorRef colour;
    const framework::TFont& font = mouseAbove_ ? *hoverFont_ : Font();
    // While hovering, the global section's font colour at index 2 is used under a skin with
    // UseSkinColor; otherwise the hover font's colour is used.
    if (mouseAbove_) {
        colour = UseSkinColor() && global ? global->FontColor[2] : hoverFont_->Color();
    } else {
        colour = Font().Color();
        if (UseSkinColor() && skin) {
            // When not hovering, the colour is the section colour from SectionTextColor, or the
            // global entry at index 4 when that is a key colour, or the font colour when there is
            // no global section.
            const framework::ColorRef behind = SectionTextColor();
            colour = !IsKey(behind) ? behind : global ? global->FontColor[4] : colour;
        }
    }
    if (colour == 0xFFFFFFFF) colour = 0x0000FF;  // "none" reads as pure red
    // A paint of an empty caption draws nothing; a measure of one measures a space, so the
    // measured rect gets one line's height.
    if ((flags & platform::DT_CALCRECT) == 0 && Caption().empty()) return;
    std::string text = Caption();
    if ((flags & platform::DT_CALCRECT) != 0 && text.empty()) text = " ";
    if (!ShowAccelChar()) flags |= platform::DT_NOPREFIX;
    // While hovering the hover font is selected, so size and face switch together with the colour.
    canvas.SetFont(font.PlatformFont());
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    canvas.SetTextColor(colour);
    canvas.DrawText(text, r, flags);
}

}  // namespace skinctl
