/*
 * Paints the combo box from the skin while one is active and defers to the plain combo box
 * otherwise. Paint asks BackgroundBehind for what lies behind the control. ComposeFace then builds
 * a bitmap from four layers: the skin background, the border mask, the chosen entry in EditRect
 * and the drop-down button with its glyph. The drop-down list calls PaintListItem back for its
 * entries, so that the open list and the closed face share one item painter. WndProc and Dispatch
 * add the read-only rules, hover tracking and wheel stepping.
 */
#include "skinctl/TsComboBox.h"

#include <cstdlib>

#include "framework/IdentMap.h"
#include "framework/Panel.h"
#include "framework/PropertyTable.h"
#include "platform/TextMeasure.h"
#include "skin/CommonData.h"
#include "skin/FaceBitmap.h"
#include "skin/PaintBorder.h"
#include "skin/PaintSection.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/ComboItemPainter.h"
#include "skinctl/SkinnedFace.h"
#include "skinctl/TsComboDropDown.h"

namespace skinctl {

using platform::Bitmap32;
using platform::Rect;

namespace {

// The drop-down button is as wide as the system's vertical scroll bar and one pixel more.
constexpr int DropButtonWidth = framework::TComboDropDown::ScrollBarWidth + 1;

// True for every style except csDropDown and csSimple. ComposeFace uses it so that only list-style
// combos show the chosen entry as selected while focused.
bool IsListStyle(framework::TComboBoxStyle style) {
    return style != framework::TComboBoxStyle::csDropDown &&
           style != framework::TComboBoxStyle::csSimple;
}

}  // namespace

TsComboBox::TsComboBox(framework::TComponent* owner)
    : TComboBox(owner),
      skinData_(std::make_unique<skin::TsCtrlSkinData>(this, skin::KindComboBox)) {
    // Matches the default of 16 in the property table, so a description that does not store
    // DropDownCount keeps this value.
    SetDropDownCount(16);
    // Our kind would default to the edit section: a combo box wants its own.
    skinData_->SetSkinSection("COMBOBOX");
}

TsComboBox::~TsComboBox() = default;

const framework::PropertyTable& TsComboBox::ClassProperties() {
    // Built once, on first use. It copies the base combo's table and adds this class's properties.
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TComboBox::ClassProperties());
        using C = TsComboBox;
        t.Object("SkinData", &C::SkinData);
        t.Enum("Alignment", &C::Alignment, &C::SetAlignment, framework::TAlignment::taLeftJustify,
               framework::TAlignmentIdents());
        t.Set("DisabledKind", &C::DisabledKind, &C::SetDisabledKind, std::uint8_t(dkBlended),
              DisabledKindIdents());
        t.Int("DropDownCount", &C::DropDownCount, &C::SetDropDownCount, 16);
        t.Bool("ReadOnly", &C::ReadOnly, &C::SetReadOnly, false);
        return t;
    }();
    return table;
}
const framework::PropertyTable& TsComboBox::Properties() const { return ClassProperties(); }

void TsComboBox::Loaded() {
    TComboBox::Loaded();
    // The skin section is settled only after the description is read. The item height is fitted
    // then too, because font changes made while loading are ignored in WndProc.
    skinData_->DefaultSection();
    FitItemHeight();
}

void TsComboBox::FitItemHeight() {
    // An owner-drawn combo keeps the item height its owner sets.
    if (IsOwnerDraw()) return;
    // An entry is as tall as a capital letter of the control's font, and a pixel above and below.
    platform::TextMeasure measuring;
    platform::Canvas& canvas = measuring.Canvas();
    canvas.SetFont(Font().PlatformFont());
    // For example, an "A" 13 pixels tall gives entries 15 pixels tall.
    SetItemHeight(canvas.TextExtent("A").Height + 2);
}

void TsComboBox::SetAlignment(framework::TAlignment a) {
    alignment_ = a;
    Invalidate();
}

void TsComboBox::SetDisabledKind(std::uint8_t v) {
    disabledKind_ = v;
    Invalidate();
}

bool TsComboBox::IsSkinned() const { return skinData_->IsSkinned(); }

bool TsComboBox::Hot() const { return Focused() || mouseAbove_; }

int TsComboBox::ButtonState() const {
    // The open state wins over hot: a focused combo with its list open shows state 2.
    if (DroppedDown()) return 2;
    return Hot() ? 1 : 0;
}

Rect TsComboBox::ButtonRect() const {
    if (!IsSkinned()) return TComboBox::ButtonRect();
    // The button keeps a two-pixel inset from the right, top and bottom edges. For example, with
    // Width 120 and a 20-pixel button, left = 98 and the rectangle spans x 98–118.
    const int left = Width() - DropButtonWidth - 2;
    return Rect{left, 2, left + DropButtonWidth, Height() - 2};
}

Rect TsComboBox::EditRect() const {
    if (!IsSkinned()) return TComboBox::EditRect();
    // The entry area leaves a three-pixel margin on every side. It ends one pixel before the
    // button, so with the example above it spans x 3–97.
    return Rect{3, 3, ButtonRect().Left - 1, Height() - 3};
}

// --- the face ---------------------------------------------------------------------------------

void TsComboBox::Paint(platform::Canvas& canvas) {
    if (!IsSkinned()) {
        TComboBox::Paint(canvas);
        return;
    }
    // Without a background to compose over, nothing is painted, and the control waits for a later
    // paint request.
    const std::optional<skin::BackgroundInfo> background = BackgroundBehind(*this, *skinData_);
    if (!background) return;
    ShowFace(canvas, ComposeFace(*background));
}

Bitmap32 TsComboBox::ComposeFace(const skin::BackgroundInfo& background) {
    const skin::SkinTables& tables = skinData_->SkinManager()->Tables();
    const int state = Hot() ? 1 : 0;
    Bitmap32 face = skin::NewFace(Width(), Height());
    skin::PaintControlBackground(ControlSkinOf(*skinData_), background, state, face,
                                 platform::Point{0, 0}, face.LogicalBounds());
    if (tables.ValidMask(skinData_->BorderMask))
        skin::PaintBorderMask(face, face.LogicalBounds(), state, tables, skinData_->BorderMask,
                              background);
    const Rect edit = EditRect();
    // No entry is drawn when nothing is chosen (ItemIndex -1) or when the control is too small to
    // leave an edit area.
    if (ItemIndex() >= 0 && !edit.IsEmpty()) {
        Bitmap32 item = skin::NewFace(edit.Width(), edit.Height());
        // The item bitmap starts as a copy of the face under the edit area. The painter then draws
        // over the real background, and the result is copied back in place.
        skin::CopyPixels(item, 0, 0, face, edit);
        ComboItem entry;
        entry.Text = Items()[ItemIndex()];
        // The chosen entry is highlighted only while the combo has focus, its list is closed and
        // it is a list style. An editable combo never shows the highlight on its face.
        entry.Selected = entry.Focused = Focused() && !DroppedDown() && IsListStyle(Style());
        entry.InList = false;
        entry.Font = Font().PlatformFont();
        entry.EditTextColor = Font().Color();
        PaintComboItem(item, entry, tables);
        skin::CopyPixels(face, edit.Left, edit.Top, item, item.LogicalBounds());
    }
    PaintDropButton(face);
    // The disabled look is applied last, so it covers the entry and the button as well.
    if (!Enabled()) DimDisabledFace(face, disabledKind_, background, ParentColorOf(*this));
    return face;
}

void TsComboBox::PaintDropButton(Bitmap32& face) {
    const skin::SkinTables& tables = skinData_->SkinManager()->Tables();
    const Rect button = ButtonRect();
    const int state = ButtonState();
    const skin::ResolvedIndexes& ix = tables.Indexes;
    // A skin without a button section gets no button background; only the glyph is drawn, if there
    // is one.
    if (ix.ComboBtn >= 0) {
        // Painted on its own, over the face behind it, then put in place.
        Bitmap32 own = skin::NewFace(button.Width(), button.Height());
        skin::CopyPixels(own, 0, 0, face, button);
        skin::PaintSection(tables, ix.ComboBtn, skin::BackgroundOf(own), ix.ComboBtnHotTexture,
                           ix.ComboBtnTexture, own, platform::Point{0, 0}, own.LogicalBounds(),
                           state);
        skin::CopyPixels(face, button.Left, button.Top, own, own.LogicalBounds());
    }
    if (!tables.ValidMask(ix.ComboGlyph)) return;
    const int w = tables.MaskStateWidth(ix.ComboGlyph), h = tables.MaskStateHeight(ix.ComboGlyph);
    // The glyph is centred horizontally within the button but vertically within the whole control.
    // For example, a button 20 wide and a glyph 8 wide give an offset of 6.
    const platform::Point at{button.Left + (button.Width() - w) / 2, (Height() - h) / 2};
    skin::DrawStateImage(face, at, state, skin::BackgroundOf(face), tables, ix.ComboGlyph, 1);
}

void TsComboBox::PaintListItem(platform::Canvas& canvas, int index, const Rect& rect, bool hot) {
    Bitmap32 item = skin::NewFace(rect.Width(), rect.Height());
    ComboItem entry;
    // An index outside the items draws an empty entry rather than failing.
    entry.Text = index >= 0 && index < Items().Count() ? Items()[index] : std::string();
    entry.Selected = entry.Focused = hot;
    entry.InList = true;
    entry.Font = Font().PlatformFont();
    PaintComboItem(item, entry, skinData_->SkinManager()->Tables());
    canvas.BitBlt(rect, item, platform::Point{0, 0});
}

std::unique_ptr<framework::TComboDropDown> TsComboBox::CreateDropDown() {
    return std::make_unique<TsComboDropDown>(*this);
}

void TsComboBox::DropDown() {
    TComboBox::DropDown();
    // The face shows different button states and highlights when open and closed, so both
    // transitions repaint.
    Invalidate();
}

void TsComboBox::CloseUp() {
    TComboBox::CloseUp();
    Invalidate();
}

// --- messages -----------------------------------------------------------------------------------

bool TsComboBox::SwallowedWhileReadOnly(const framework::TMessage& m) const {
    if (!readOnly_) return false;
    // Every typed character is dropped, so the edit text cannot change.
    if (m.Msg == platform::WM_CHAR) return true;
    if (m.Msg != platform::WM_KEYDOWN) return false;
    const auto key = m.WParam;
    // Only these key-downs are swallowed. Other keys, such as Tab, still reach the base control.
    return key == platform::VK_SPACE || (key >= 0x21 && key <= 0x28) ||  // pages, ends, arrows
           (key >= 'A' && key <= 'Z') || key == 0x73;                    // letters, F4
}

void TsComboBox::SetMouseAbove(bool above) {
    // Hover changes are ignored while the list is open, so the face does not flicker as the
    // pointer moves into the list.
    if (DroppedDown() || mouseAbove_ == above) return;
    mouseAbove_ = above;
    Invalidate();
}

bool TsComboBox::PointerStillOver() {
    if (!HandleAllocated() || !platform::WindowSystem::HasCurrent()) return false;
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    // Compares the cursor with the window's screen rectangle, which includes the drop-down button
    // area.
    return ws.GetWindowRect(Handle()).Contains(ws.GetCursorPos());
}

void TsComboBox::WndProc(framework::TMessage& m) {
    if (SwallowedWhileReadOnly(m)) return;
    switch (m.Msg) {
        case skin::SkinCommand: {
            const int command = skin::SkinCommandOf(m.WParam);
            // Skin commands go to the skin data and never reach the base window procedure.
            skinData_->CommonMessage(m);
            if (command == skin::cmdNewSkin || command == skin::cmdRefresh ||
                command == skin::cmdRemoveSkin)
                Invalidate();
            return;
        }
        case platform::WM_ERASEBKGND:
            if (IsSkinned()) {
                // While skinned, Paint covers the whole face, so erasing is reported as done to
                // avoid a flash of the plain background.
                m.Result = 1;
                return;
            }
            break;
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONDBLCLK:
            if (readOnly_) {
                // Read-only: a press only takes the focus.
                if (CanFocus()) SetFocus();
                if (m.Msg == platform::WM_LBUTTONDBLCLK) OnDblClick(this);
                return;
            }
            break;
        case framework::CM_MOUSEENTER: SetMouseAbove(true); break;
        case framework::CM_MOUSELEAVE:
            // Moving onto the drop-down button is no leave: the pointer is still over us.
            if (PointerStillOver()) return;
            SetMouseAbove(false);
            break;
        case platform::WM_SETFOCUS:
        case platform::WM_KILLFOCUS: Invalidate(); break;
        case framework::CM_FONTCHANGED:
            // Skipped while loading, because Loaded fits the height once the description is
            // complete.
            if (!Loading()) FitItemHeight();
            break;
        default: break;
    }
    // Every message not returned above passes through the skin data before the base handler.
    skinData_->CommonMessage(m);
    TComboBox::WndProc(m);
}

void TsComboBox::Dispatch(framework::TMessage& m) {
    // The wheel over the closed list picks the entry before or after the chosen one, a notch
    // at a time, as the arrow keys do (and is reported as theirs is); the list stays closed. A
    // read-only list takes no pick.
    if (m.Msg == platform::WM_MOUSEWHEEL && !DroppedDown()) {
        if (readOnly_) return;
        const int delta = int(std::int16_t(platform::HiWord(m.WParam)));
        // Each 120 units of delta is one notch, and a non-zero remainder smaller than a notch
        // still counts as one. For example, 240 gives two notches, 60 gives one and -360 gives
        // three downward.
        int notches = delta / 120;
        if (notches == 0 && delta != 0) notches = delta > 0 ? 1 : -1;
        const std::uint16_t key = notches > 0 ? platform::VK_UP : platform::VK_DOWN;
        const platform::LifeWatch alive = Life();
        // The alive check stops the loop if a KeyDown (through its handlers) destroys the control.
        for (int i = 0; i < std::abs(notches) && alive.Alive(); ++i) KeyDown(key, false);
        m.Result = 0;
        return;
    }
    TComboBox::Dispatch(m);
}

}  // namespace skinctl
