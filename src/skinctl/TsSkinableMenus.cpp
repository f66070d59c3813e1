/*
 * Paints the entries of skinned pop-up menus through one process-wide painter that follows the
 * default skin manager. FollowSkin compares the manager and its load count with the ones it
 * remembers, and drops the cached border width and the per-window pop-up backgrounds when either
 * differs. MeasureItem sizes an entry from its caption text. DrawItem copies the entry's slice of
 * the pop-up's background into an off-screen face, lets PaintEntry lay the separator, title or
 * normal look over it, fades disabled entries and blits the face to the canvas. The entry painters
 * below share one EntryPaint, which holds the face, the skin tables and the layout.
 */
#include "skinctl/TsSkinableMenus.h"

#include <algorithm>

#include "framework/CurrentWindowSystem.h"
#include "framework/PopupMenuWindow.h"
#include "platform/WindowSystem.h"
#include "skin/FaceBitmap.h"
#include "skin/PaintBorder.h"
#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"
#include "skin/PaintText.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/DisabledFace.h"

namespace skinctl {

using framework::Ws;

using framework::TMenuItem;
using platform::Rect;

namespace {

// Callers add single-line or word-break and the horizontal alignment to this base format.
constexpr unsigned EntryTextFormat =
    platform::DT_VCENTER | platform::DT_EXPANDTABS | platform::DT_NOCLIP;
// The shortcut text stands this far from the entry's right edge.
constexpr int ShortcutRightGap = 8;

// What the entry painters share.
struct EntryPaint {
    // The entry's own face, sized to the entry and already holding its slice of the pop-up
    // background; every painter draws into it. These are references, so an EntryPaint must not
    // outlive the face, tables or layout it is built from.
    platform::Bitmap32& Entry;
    const skin::SkinTables& Tables;
    const MenuLayout& Layout;
    // The face has its own coordinates, so the whole entry always starts at 0,0.
    Rect Whole() const { return Rect{0, 0, Entry.LogicalWidth(), Entry.LogicalHeight()}; }
};

// The face's current pixels go in as the background, so see-through parts of the section show the
// pop-up behind. An unknown section, such as a failed FindSection, leaves the face untouched.
void PaintSectionOver(const EntryPaint& p, int section, const Rect& rect, int state) {
    if (!p.Tables.ValidSection(section)) return;
    const skin::TsGeneralData& s = p.Tables.Sections[std::size_t(section)];
    skin::PaintSection(p.Tables, section, skin::BackgroundOf(p.Entry), s.Props[1].TextureIndex,
                       s.Texture, p.Entry, rect.TopLeft(), rect, state);
}

// The colour text of the section is written in for the state; the menu text colour without it.
platform::ColorRef SectionTextColour(const skin::SkinTables& tables, int section, bool hot) {
    // With no valid section, the system menu-text colour is used.
    if (!tables.ValidSection(section)) return platform::SystemColor(platform::COLOR_MENUTEXT);
    const skin::TsGeneralData& s = tables.Sections[std::size_t(section)];
    // The hot colour is used only when the section has more than one state; with States == 1 a hot
    // entry keeps Props[0]'s colour.
    return s.Props[hot && s.States > 1 ? 1 : 0].FontColor[0];
}

// Draws text in the entry font and the section's colour for the state, through skin::DrawSkinText,
// with a TextSkin naming the tables, the section and the face.
void WriteText(const EntryPaint& p, int section, bool hot, std::string_view text, unsigned format,
               const Rect& rect) {
    platform::Canvas canvas(p.Entry);
    canvas.SetFont(TsSkinableMenus::EntryFont());
    canvas.SetTextColor(SectionTextColour(p.Tables, section, hot));
    skin::TextSkin skin{&p.Tables, section, false, 0, 0, &p.Entry};
    skin::DrawSkinText(canvas, text, true, hot, skin, format, rect);
}

// Runs from past the icon column (or margin plus spacing, if wider) to inside the right margin.
// For example, with Margin 2, Spacing 8 and a face 100 wide, right = 100 - 12 = 88.
void PaintSeparator(const EntryPaint& p) {
    const MenuLayout& l = p.Layout;
    const int left = std::max(l.Margin + l.Spacing, l.IconColumnWidth() + 2);
    const int right = p.Entry.LogicalWidth() - (2 * l.Margin + l.Spacing);
    // An entry too narrow for the line gets no divider.
    if (right <= left) return;
    // The skin's vertical divider mask is preferred, painted across the entry's full height. A
    // missing section gives mask -1, which fails ValidMask and falls through to a one-pixel system
    // shadow line at the top.
    const int divider = p.Tables.FindSection("DIVIDERV");
    const int mask = p.Tables.ValidSection(divider)
                         ? p.Tables.Sections[std::size_t(divider)].BorderMasks[0]
                         : -1;
    if (p.Tables.ValidMask(mask)) {
        skin::PaintBorderMask(p.Entry, Rect{left, 0, right, p.Entry.LogicalHeight()}, 0, p.Tables,
                              mask, skin::BackgroundOf(p.Entry));
        return;
    }
    skin::FillRect32(p.Entry, Rect{left, 0, right, 1},
                     platform::SystemColor(platform::COLOR_BTNSHADOW));
}

void PaintTitle(const EntryPaint& p, const std::string& caption) {
    const int section = p.Tables.FindSection("MENUCAPTION");
    PaintSectionOver(p, section, p.Whole(), 0);
    // Strips the enclosing dashes, so "-Files-" shows "Files". A caption shorter than two
    // characters gives empty text.
    const std::string text = caption.size() >= 2 ? caption.substr(1, caption.size() - 2) : "";
    // The title is always painted in state 0, with single-line text centred across the whole
    // entry.
    WriteText(p, section, false, text,
              EntryTextFormat | platform::DT_SINGLELINE | platform::DT_CENTER, p.Whole());
}

void PaintCheckMark(const EntryPaint& p, int state) {
    const int global = p.Tables.Indexes.GlobalInfo;
    // "CHECK" is tried first and "BOXCHECKED" second; if the skin has neither, no mark is drawn.
    int mask = p.Tables.FindMask(global, "GLOBALINFO", "CHECK");
    if (!p.Tables.ValidMask(mask)) mask = p.Tables.FindMask(global, "GLOBALINFO", "BOXCHECKED");
    if (!p.Tables.ValidMask(mask)) return;
    const int height = p.Tables.MaskStateHeight(mask);
    // Centred vertically: an entry 22 high with a mask state 16 high puts the mark at y = 3, and
    // margin + 2 from the left.
    skin::DrawStateImage(
        p.Entry, platform::Point{2 + p.Layout.Margin, (p.Entry.LogicalHeight() - height) / 2},
        state, skin::BackgroundOf(p.Entry), p.Tables, mask, 1);
}

void PaintSymbol(const EntryPaint& p, char symbol, platform::ColorRef colour) {
    platform::Canvas canvas(p.Entry);
    platform::FontSpec font;
    font.Face = "Webdings";
    font.Height = 13;  // 10 points
    canvas.SetFont(font);
    canvas.SetTextColor(colour);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // The symbol takes the glyph-wide cell at x = 4 over the icon column. The transparent
    // background keeps the section's face visible.
    Rect cell{4, 0, 4 + p.Layout.Glyph.Width, p.Entry.LogicalHeight()};
    canvas.DrawText(std::string(1, symbol), cell,
                    platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_NOPREFIX);
}

// The pointer to an entry's sub-menu, at its right end.
void PaintSubMenuArrow(const EntryPaint& p, platform::ColorRef colour) {
    platform::Canvas canvas(p.Entry);
    // For a face 150 by 20 the triangle is (140,7), (143,10), (140,13), pointing right.
    const int x = p.Entry.LogicalWidth() - 10, y = p.Entry.LogicalHeight() / 2;
    canvas.Polygon(
        {platform::Point{x, y - 3}, platform::Point{x + 3, y}, platform::Point{x, y + 3}}, colour,
        colour);
}

void PaintNormal(const EntryPaint& p, const TMenuItem& item, bool selected, char symbol,
                 unsigned alignment) {
    // A selected but disabled entry is painted in the normal state.
    const bool hot = selected && item.Enabled();
    const int section = p.Tables.FindSection("MENUITEM");
    // Every entry wears the section's look for its state over the pop-up's background; a skin
    // whose normal entries show the menu behind them says so in the section itself.
    PaintSectionOver(p, section, p.Whole(), hot ? 1 : 0);
    if (item.Checked()) PaintCheckMark(p, hot ? 1 : 0);
    const platform::ColorRef textColour = SectionTextColour(p.Tables, section, hot);
    if (symbol != 0) PaintSymbol(p, symbol, textColour);

    std::string caption = item.Caption();
    std::string shortcut;
    // "Open\tCtrl+O" splits into caption "Open" and shortcut "Ctrl+O".
    if (auto tab = caption.find('\t'); tab != std::string::npos) {
        shortcut = caption.substr(tab + 1);
        caption.erase(tab);
    }
    unsigned format = EntryTextFormat | alignment;
    // A caption that starts with a backspace keeps to the right edge.
    if (!caption.empty() && caption.front() == '\b') {
        caption.erase(0, 1);
        // DT_CENTER is cleared first so a centred Alignment does not combine with DT_RIGHT.
        format = (format & ~platform::DT_CENTER) | platform::DT_RIGHT;
    }
    // A carriage return lets the caption wrap over several lines; otherwise it stays on one line.
    format |=
        caption.find('\r') != std::string::npos ? platform::DT_WORDBREAK : platform::DT_SINGLELINE;
    const int h = p.Entry.LogicalHeight();
    const Rect text{p.Layout.TextLeft(), 0, p.Entry.LogicalWidth(), h};
    WriteText(p, section, hot, caption, format, text);
    // The shortcut shares the caption's row, right-aligned and ending ShortcutRightGap pixels
    // short of the edge.
    if (!shortcut.empty())
        WriteText(p, section, hot, shortcut,
                  EntryTextFormat | platform::DT_SINGLELINE | platform::DT_RIGHT,
                  Rect{text.Left, 0, p.Entry.LogicalWidth() - ShortcutRightGap, h});
    // Entries with children get the arrow, in the same colour as their text.
    if (item.Count() > 0) PaintSubMenuArrow(p, textColour);
}

// The section of the icon column: the manager's choice, "ICOLINE" when it names none.
std::string IconLineSection(const skin::TsSkinManager& manager) {
    const std::string& name = manager.MenuSupport().IcoLineSkin;
    return name.empty() ? "ICOLINE" : name;
}

}  // namespace

TMenuEntryKind MenuEntryKindOf(const TMenuItem& item) {
    const std::string& c = item.Caption();
    // Only the exact caption "-" is a separator; "--" counts as a title with empty text.
    if (c == "-") return TMenuEntryKind::Separator;
    if (c.size() >= 2 && c.front() == '-' && c.back() == '-') return TMenuEntryKind::Title;
    return TMenuEntryKind::Normal;
}

// Any other Tag gives 0, which PaintNormal reads as no symbol.
char SystemMenuSymbol(const TMenuItem& item) {
    switch (item.Tag()) {
        case platform::SC_MINIMIZE: return '0';
        case platform::SC_MAXIMIZE: return '1';
        case platform::SC_RESTORE: return '2';
        case platform::SC_CLOSE: return 'r';
        default: return 0;
    }
}

TsSkinableMenus& TsSkinableMenus::Instance() {
    // Built on the first call and kept until the process ends.
    static TsSkinableMenus painter;
    return painter;
}

skin::TsSkinManager* TsSkinableMenus::Manager() {
    skin::TsSkinManager* manager = skin::SkinGlobals::DefaultManager;
    // With no active default manager, or one without sections, the result is null and DrawItem
    // draws nothing.
    return manager && manager->Active() && manager->HasSections() ? manager : nullptr;
}

// The pair (manager, load count) identifies the skin, so reloading the same manager also resets
// the caches; -1 stands for no manager.
void TsSkinableMenus::FollowSkin() {
    const skin::TsSkinManager* manager = Manager();
    const int load = manager ? manager->LoadCount() : -1;
    if (manager == skinOwner_ && load == skinLoad_) return;
    skinOwner_ = manager;
    skinLoad_ = load;
    // -1 marks the width as not yet worked out for the new skin.
    skinBorderWidth_ = -1;
    backgrounds_.Clear();
}

int TsSkinableMenus::SkinBorderWidth() {
    FollowSkin();
    if (skinBorderWidth_ < 0)
        skinBorderWidth_ = skinOwner_ ? MenuSkinBorderWidth(skinOwner_->Tables()) : 0;
    return skinBorderWidth_;
}

// Only the margin, spacing and skin border are set here; every other MenuLayout field keeps its
// default.
MenuLayout TsSkinableMenus::Layout() {
    MenuLayout layout;
    layout.Margin = Margin;
    layout.Spacing = Spacing;
    layout.SkinBorder = SkinBorderWidth();
    return layout;
}

platform::FontSpec TsSkinableMenus::EntryFont() {
    // With no current window system, the menu font of default-constructed metrics is used.
    return platform::WindowSystem::HasCurrent() ? Ws().Metrics().MenuFont
                                                : platform::SystemMetrics{}.MenuFont;
}

platform::Size TsSkinableMenus::MeasureItem(const TMenuItem& item, platform::Canvas& canvas) {
    const MenuLayout layout = Layout();
    const TMenuEntryKind kind = MenuEntryKindOf(item);
    canvas.SetFont(EntryFont());
    // DT_CALCRECT makes DrawText only size the text, wrapping at 800 pixels; text then holds the
    // caption's extent.
    Rect text{0, 0, 800, 0};
    canvas.DrawText(item.Caption(), text,
                    platform::DT_CALCRECT | platform::DT_EXPANDTABS | platform::DT_WORDBREAK |
                        platform::DT_NOCLIP);
    // For example, with a glyph width of 16, text 60 wide, Margin 2 and Spacing 8: 32 + 60 + 6 + 8
    // = 106.
    const int width = 2 * layout.Glyph.Width + text.Width() + 3 * Margin + Spacing;
    const int padding = 2 * Margin + 2;
    switch (kind) {
        // Separators are 2 pixels high whatever their text.
        case TMenuEntryKind::Separator: return platform::Size{width, 2};
        case TMenuEntryKind::Title: return platform::Size{width, text.Height() + padding};
        case TMenuEntryKind::Normal: break;
    }
    // A normal entry is at least a glyph high: text 13, glyph 16 and padding 6 give 22.
    return platform::Size{width, std::max(text.Height(), layout.Glyph.Height) + padding};
}

platform::Bitmap32& TsSkinableMenus::PopupBackground(platform::WindowHandle popup,
                                                     platform::Size size) {
    // Called first so a background built for an earlier skin is never returned.
    FollowSkin();
    // A cache hit needs both the window and the size to match.
    if (platform::Bitmap32* cached = backgrounds_.Find(popup, size)) return *cached;
    platform::Bitmap32 built;
    // With no manager, an empty bitmap is stored and returned.
    if (skin::TsSkinManager* manager = Manager())
        built = BuildPopupBackground(manager->Tables(), IconLineSection(*manager), Layout(), size);
    // The returned reference is the cache's own bitmap, not a copy.
    return backgrounds_.Store(popup, std::move(built));
}

void TsSkinableMenus::DrawItem(TMenuItem& item, platform::Canvas& canvas, Rect rect,
                               bool selected) {
    skin::TsSkinManager* manager = Manager();
    if (!manager || rect.IsEmpty()) return;
    // The open pop-up window that shows the parent's entries, if there is one.
    framework::TPopupMenuWindow* window =
        item.Parent() ? framework::TPopupMenuWindow::ShowingItemsOf(*item.Parent()) : nullptr;
    // The entry lies inside the pop-up's frame; drawn anywhere else (a preview) it gets a
    // background of its own.
    platform::Point frame{PopupFrameWidth, PopupFrameWidth};
    platform::Bitmap32 own;
    platform::Bitmap32* background = &own;
    char symbol = 0;
    if (window && window->HandleAllocated()) {
        // The background covers the whole window, and frame becomes the client area's offset
        // within it, so rect plus frame maps client coordinates onto the background.
        const Rect bounds = Ws().GetWindowRect(window->Handle());
        frame = Ws().GetClientArea(window->Handle()).TopLeft();
        background = &PopupBackground(window->Handle(), {bounds.Width(), bounds.Height()});
        // Only menus whose name carries the system-menu prefix get command symbols.
        if (window->Menu().Name().starts_with(SystemMenuNamePrefix))
            symbol = SystemMenuSymbol(item);
    } else {
        // The preview background is just big enough for the entry plus a frame on each side: rect
        // right 120 and bottom 40 with frame width F give (120 + 2F) by (40 + 2F).
        own = BuildPopupBackground(manager->Tables(), IconLineSection(*manager), Layout(),
                                   {rect.Right + 2 * frame.X, rect.Bottom + 2 * frame.Y});
    }
    platform::Bitmap32 entry = skin::NewFace(rect.Width(), rect.Height());
    // Seeds the face with exactly the part of the background the entry covers.
    skin::CopyPixels(entry, 0, 0, *background, rect.Offset(frame.X, frame.Y));
    PaintEntry(entry, item, selected, symbol);
    if (!item.Enabled()) {
        // Disabled entries fade into the pop-up's face instead of being embossed.
        const skin::BackgroundInfo behind{background, rect.Left + frame.X, rect.Top + frame.Y,
                                          skin::KeyColor, true};
        DimDisabledFace(entry, dkBlended, behind, platform::SystemColor(platform::COLOR_MENU));
    }
    // The finished face, including any OnDrawItem drawing, reaches the canvas in one blit.
    canvas.BitBlt(rect, entry, platform::Point{0, 0});
}

void TsSkinableMenus::PaintEntry(platform::Bitmap32& entry, TMenuItem& item, bool selected,
                                 char symbol) {
    const MenuLayout layout = Layout();
    // Manager() must be non-null here; DrawItem returns before this call when it is null.
    const EntryPaint p{entry, Manager()->Tables(), layout};
    const TMenuEntryKind kind = MenuEntryKindOf(item);
    switch (kind) {
        case TMenuEntryKind::Separator: PaintSeparator(p); break;
        case TMenuEntryKind::Title: PaintTitle(p, item.Caption()); break;
        case TMenuEntryKind::Normal: PaintNormal(p, item, selected, symbol, Alignment); break;
    }
    // The handler draws on the finished face with the entry font set, and gets the face's
    // rectangle starting at 0,0.
    if (OnDrawItem) {
        platform::Canvas canvas(entry);
        canvas.SetFont(EntryFont());
        OnDrawItem(&item, canvas, kind, selected, p.Whole());
    }
}

}  // namespace skinctl
