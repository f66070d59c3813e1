/*
 * Shows a station browser window over the main window's video area, with one view control that
 * draws a search field, a group bar and a scrolling list of stations, or the programme guide of
 * the selected one. The view keeps the typed text, the chosen group, the filtered station numbers,
 * the selected row and the top row. Each key, character, click or wheel turn changes that state
 * through a refilter or a new selection and invalidates the view, and Paint redraws from the
 * state. Painting uses the active skin's sections when there is one, and system colours otherwise.
 * The window connects the view to the main form through callbacks for hints, guide lines, logos
 * and closing, and Open sets the skin manager and font before it resets the view.
 */
#include "app/form/StationBrowser.h"

#include <algorithm>

#include "app/form/Main.h"
#include "app/form/StationLogos.h"
#include "app/stations/StationPlayer.h"
#include "framework/CurrentWindowSystem.h"
#include "os/Translation.h"
#include "platform/TextMeasure.h"
#include "platform/text/Utf8.h"
#include "playback/VlcPlayerPanel.h"
#include "skin/FaceBitmap.h"
#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"
#include "skin/SkinManager.h"
#include "skinctl/ComboItemPainter.h"
#include "skinctl/GlyphPainter.h"
#include "skinctl/PopupBackground.h"
#include "skinctl/SkinnedScrollBar.h"
#include "skinctl/TsComboBox.h"

namespace app {

using platform::Point;
using platform::Rect;

namespace {

// Appended after a name that has been cut to fit.
constexpr const char* Ellipsis = "\xE2\x80\xA6";
// As wide as a digit, so the station numbers line up in a column.
constexpr const char* FigureSpace = "\xE2\x80\x87";
// These texts are translated where they are painted, through os::Tr.
constexpr const char* AllGroups = os::TrNoop("Všechny skupiny");
constexpr const char* SearchPrompt = os::TrNoop("Hledat stanici: název, skupina nebo číslo");
constexpr const char* NothingFound = os::TrNoop("Žádná stanice neodpovídá hledání.");
// Pixels between the frame, the search field, the group bar and the list, and between a logo and
// the row's text.
constexpr int Gap = 4;
static_assert(StationLogos::RowSide == TStationBrowserView::LogoSide,
              "the logos are made for the rows they are shown in");

// One centred line with no prefix handling and an ellipsis where the text runs out; the search
// field drops the ellipsis.
constexpr unsigned LineFlags = platform::DT_SINGLELINE | platform::DT_VCENTER |
                               platform::DT_NOPREFIX | platform::DT_END_ELLIPSIS;

// Counts decimal digits, at least one: 0 and 9 give 1, 10 gives 2, 1234 gives 4.
int Digits(std::size_t n) {
    int digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

// The start of the UTF-8 sequence that holds byte `pos`.
std::size_t SequenceStart(const std::string& text, std::size_t pos) {
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
    // Continuation bytes carry the bits 10 on top, so pos ends on a lead or single byte, or on 0:
    // for a two-byte character at bytes 3..4, pos 4 gives 3.
    return pos;
}

// A section's face over a bitmap of `size`, on the list's colour; the EDIT section stands in for
// one the skin does not have.
platform::Bitmap32 SectionFace(const skin::SkinTables& tables, const char* name,
                               platform::Size size, int state) {
    // The fill is all there is when neither the named section nor EDIT exists.
    platform::Bitmap32 face = skin::NewBitmap32(size.Width, size.Height);
    skin::FillRect32(face, face.Bounds(), platform::ResolveColor(tables.GlobalHotColor()));
    int section = tables.FindSection(name);
    if (!tables.ValidSection(section)) section = tables.FindSection("EDIT");
    if (!tables.ValidSection(section)) return face;
    const skin::TsGeneralData& s = tables.Sections[std::size_t(section)];
    // The state is clamped to the section's last one, so asking for state 1 of a one-state section
    // paints state 0.
    skin::PaintSection(tables, section, skin::BackgroundOf(face), s.Props[1].TextureIndex,
                       s.Texture, face, Point{0, 0}, face.Bounds(),
                       std::min(state, std::max(0, s.States - 1)));
    return face;
}

}  // namespace

// --- the view ------------------------------------------------------------------------------------

TStationBrowserView::TStationBrowserView(framework::TComponent* owner, StationPlayer& model)
    : TCustomControl(owner), model_(model) {
    // A tab stop lets the view take the keyboard; double clicks let WM_LBUTTONDBLCLK reach
    // Dispatch, where it tunes.
    SetTabStop(true);
    SetShowHint(true);
    SetControlStyle(ControlStyle() | framework::csDoubleClicks);
}

void TStationBrowserView::CreateParams(platform::CreateParams& params) {
    TCustomControl::CreateParams(params);
    // The window colour shows before the first paint covers it.
    params.Background = platform::SystemColor(platform::COLOR_WINDOW);
}

const skin::SkinTables* TStationBrowserView::Tables() const {
    // Null when there is no skin manager or its skin is off; every painting path branches on this.
    return SkinManager != nullptr && SkinManager->Active() ? &SkinManager->Tables() : nullptr;
}

int TStationBrowserView::Border() const {
    const skin::SkinTables* tables = Tables();
    // At least one pixel of frame, even when the skin's menu border is zero.
    return tables != nullptr ? std::max(1, skinctl::MenuSkinBorderWidth(*tables)) : 1;
}

void TStationBrowserView::Reset() {
    guideShown_ = false;
    // A fresh search over the model's stations; the number column follows the total count, so 120
    // stations pad every number to three digits.
    search_ = StationSearch(model_);
    numberWidth_ = Digits(search_.Size());
    typed_.clear();
    // -1 is all groups.
    group_ = -1;
    // No station is kept here: the selection starts at row 0 and is replaced below by the current
    // station.
    Refilter(false);
    const auto current = std::find(shown_.begin(), shown_.end(), model_.Current());
    // The top goes back to 0 before SetSelected, so MakeVisible scrolls from the start of the
    // list.
    topRow_ = 0;
    SetSelected(current == shown_.end() ? (shown_.empty() ? -1 : 0)
                                        : int(current - shown_.begin()));
    // The current station in the middle of the list, with the stations around it.
    if (selected_ >= 0) {
        // With 11 visible rows and the current station at row 40 the top becomes 35; ScrollBy(0)
        // then pulls the top back when it would leave empty rows below the last station.
        topRow_ = std::max(0, selected_ - VisibleRows() / 2);
        ScrollBy(0);
    }
    Invalidate();
}

void TStationBrowserView::SetTyped(std::string typed) {
    // The same text does nothing, so an unchanged search never moves the selection back to row 0.
    if (typed == typed_) return;
    typed_ = std::move(typed);
    Refilter(false);
}

void TStationBrowserView::SetGroup(int group) {
    // Clamped to -1 (all) up to the last group index; with no groups only -1 is left.
    group = std::clamp(group, -1, int(Groups().size()) - 1);
    if (group == group_) return;
    group_ = group;
    // The selected station stays selected when the new group still shows it.
    Refilter(true);
}

void TStationBrowserView::Refilter(bool keepStation) {
    // Read before the list is replaced, since selected_ indexes the old list.
    const std::int32_t station = selected_ >= 0 && std::size_t(selected_) < shown_.size()
                                     ? shown_[std::size_t(selected_)]
                                     : 0;
    shown_ = search_.Filter(typed_, group_);
    int row = shown_.empty() ? -1 : 0;
    if (keepStation) {
        const auto it = std::find(shown_.begin(), shown_.end(), station);
        if (it != shown_.end()) row = int(it - shown_.begin());
    }
    // Set directly rather than through SetSelected, so the guide's position and visibility are
    // left as they are.
    selected_ = row;
    // With the top at 0, MakeVisible either leaves it there or shows the kept station on the last
    // visible row.
    topRow_ = 0;
    MakeVisible(row);
    Invalidate();
}

void TStationBrowserView::SetSelected(int row) {
    // Clamped into the list: Up at row 0 stays at 0, Page Down near the end stops at the last row,
    // and an empty list gives -1.
    row = shown_.empty() ? -1 : std::clamp(row, 0, int(shown_.size()) - 1);
    // Scrolled into view even when the row does not change.
    MakeVisible(row);
    if (row == selected_) return;
    selected_ = row;
    // A new row's guide opens at its default position, around the line on now.
    guideTop_ = -1;
    if (selected_ < 0) guideShown_ = false;
    Invalidate();
}

int TStationBrowserView::VisibleRows() const {
    // At least one row, even when the list area is shorter than a row.
    return std::max(1, ListRect().Height() / RowHeight);
}

void TStationBrowserView::MakeVisible(int row) {
    if (row < 0) return;
    // A row above the top becomes the top, and a row below the last visible one becomes the last:
    // with 10 visible rows and top 0, row 14 sets the top to 5.
    if (row < topRow_)
        topRow_ = row;
    else if (row >= topRow_ + VisibleRows())
        topRow_ = row - VisibleRows() + 1;
    Invalidate();
}

void TStationBrowserView::ScrollBy(int rows) {
    // The last page stays full: 50 stations and 10 visible rows allow tops 0..40.
    const int maxTop = std::max(0, int(shown_.size()) - VisibleRows());
    const int top = std::clamp(topRow_ + rows, 0, maxTop);
    if (top == topRow_) return;
    topRow_ = top;
    Invalidate();
}

void TStationBrowserView::TuneSelected() {
    // Selects the station in the model, starts it only when nothing plays, then closes through
    // OnDone.
    if (selected_ < 0) return;
    const std::int32_t station = shown_[std::size_t(selected_)];
    model_.Select(station);
    if (!model_.Playing()) model_.Play();
    if (OnDone) OnDone();
}

bool TStationBrowserView::HandleKey(std::uint16_t key) {
    // The guide's keys come first: F2 always, and the scroll keys while the guide is shown.
    if (HandleGuideKey(key)) return true;
    // A page moves one row less than is visible, so one row stays in sight.
    const int page = std::max(1, VisibleRows() - 1);
    switch (key) {
        case platform::VK_UP: SetSelected(selected_ - 1); return true;
        case platform::VK_DOWN: SetSelected(selected_ + 1); return true;
        case platform::VK_PRIOR: SetSelected(selected_ - page); return true;
        case platform::VK_NEXT: SetSelected(selected_ + page); return true;
        case platform::VK_HOME: SetSelected(0); return true;
        case platform::VK_END: SetSelected(int(shown_.size()) - 1); return true;
        // "All" sits before the first group, and the choice goes round.
        case platform::VK_LEFT:
            // With three groups, Left from -1 goes to 2 and Right from 2 goes back to -1.
            SetGroup(group_ < 0 ? int(Groups().size()) - 1 : group_ - 1);
            return true;
        case platform::VK_RIGHT:
            SetGroup(group_ + 1 >= int(Groups().size()) ? -1 : group_ + 1);
            return true;
        case platform::VK_RETURN: TuneSelected(); return true;
        case platform::VK_ESCAPE:
            if (OnDone) OnDone();
            return true;
        case platform::VK_BACK:
            if (!typed_.empty()) {
                std::string typed = typed_;
                // Removes the whole last UTF-8 character, not just its last byte.
                typed.erase(SequenceStart(typed, typed.size() - 1));
                SetTyped(std::move(typed));
            }
            return true;
        default: return false;
    }
}

void TStationBrowserView::TypeChar(char32_t ch) {
    // Return, escape and backspace arrive as keys; other controls are no part of a name.
    if (ch < 0x20 || ch == 0x7F) return;
    // Typing searches again: the stations come back.
    ShowGuide(false);
    std::string typed = typed_;
    platform::AppendUtf8(typed, ch);
    SetTyped(std::move(typed));
}

// --- geometry ------------------------------------------------------------------------------------

Rect TStationBrowserView::FieldRect() const {
    // The field sits a gap inside the border, the group bar a gap below it, and the list fills the
    // rest down to the border.
    const int b = Border() + Gap;
    return Rect{b, b, ClientWidth() - b, b + FieldHeight};
}

Rect TStationBrowserView::GroupRect() const {
    const Rect field = FieldRect();
    return Rect{field.Left, field.Bottom + Gap, field.Right, field.Bottom + Gap + FieldHeight};
}

Rect TStationBrowserView::ListRect() const {
    const int b = Border();
    return Rect{b, GroupRect().Bottom + Gap, ClientWidth() - b, ClientHeight() - b};
}

Rect TStationBrowserView::RowRect(int row) const {
    const Rect list = ListRect();
    // Rows give up room for the scroll bar only when there are more stations than visible rows.
    const bool bar = int(shown_.size()) > VisibleRows();
    return Rect::FromSize(list.Left, list.Top + (row - topRow_) * RowHeight,
                          list.Width() - (bar ? ScrollBarWidth : 0), RowHeight);
}

int TStationBrowserView::RowAt(Point p) const {
    const Rect list = ListRect();
    // Points on the scroll bar or outside the list give -1.
    if (!list.Contains(p) || p.X >= RowRect(topRow_).Right) return -1;
    const int offset = (p.Y - list.Top) / RowHeight;
    // This catches the part-row at the bottom of the list area and anything below the last
    // station.
    if (offset >= VisibleRows()) return -1;
    const int row = topRow_ + offset;
    return row < int(shown_.size()) ? row : -1;
}

Rect TStationBrowserView::ThumbRect() const {
    const Rect list = ListRect();
    // The track leaves a square of the bar's width at each end.
    const Rect track{list.Right - ScrollBarWidth, list.Top + ScrollBarWidth, list.Right,
                     list.Bottom - ScrollBarWidth};
    const int count = int(shown_.size());
    // An empty rectangle when there is nothing to scroll or no room for a track.
    if (track.Height() <= 0 || count <= VisibleRows()) return Rect{};
    // The thumb takes the visible share of the track, at least 8 pixels or the whole track if
    // shorter: a 200-pixel track with 10 of 100 rows visible gives 20.
    const int thumb = std::clamp(track.Height() * VisibleRows() / count,
                                 std::min(8, track.Height()), track.Height());
    const int maxTop = count - VisibleRows();
    // maxTop is above 0 here because count exceeds the visible rows; a 20-pixel thumb at top 45 of
    // 90 sits 90 pixels down.
    const int offset = (track.Height() - thumb) * topRow_ / maxTop;
    return Rect{track.Left, track.Top + offset, track.Right, track.Top + offset + thumb};
}

std::string TStationBrowserView::Fitted(const std::string& text, int width) {
    platform::TextMeasure measuring;
    platform::Canvas& canvas = measuring.Canvas();
    canvas.SetFont(RowFont);
    // Text that fits comes back whole, without an ellipsis.
    if (canvas.TextExtent(text).Width <= width) return text;
    // The longest start of the text that fits with the ellipsis after it.
    std::size_t low = 0;
    std::size_t high = text.size();
    while (low < high) {
        // The midpoint rounds up and snaps back to a character start, so a cut never splits a
        // UTF-8 sequence; a midpoint that snaps back to low ends the search.
        const std::size_t middle = SequenceStart(text, (low + high + 1) / 2);
        if (middle <= low) break;
        // low holds the longest fitting prefix found so far; high shrinks to the character start
        // before a prefix that does not fit.
        if (canvas.TextExtent(text.substr(0, middle) + Ellipsis).Width <= width)
            low = middle;
        else
            high = middle - 1 < low ? low : SequenceStart(text, middle - 1);
    }
    std::string cut = text.substr(0, low);
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    // Trailing spaces are gone, so the ellipsis follows the last word; when nothing fits the
    // result is the ellipsis alone.
    return cut + Ellipsis;
}

std::string TStationBrowserView::NumberColumn(std::int32_t station) const {
    const std::string number = std::to_string(station);
    std::string column;
    // Figure spaces pad up to the widest number: with a width of 3, station 7 gets two.
    for (int pad = numberWidth_ - int(number.size()); pad > 0; --pad) column += FigureSpace;
    // Two spaces part the number from the name.
    return column + number + "  ";
}

// The column takes room whenever a logo callback is set, even for a station that has no logo.
int TStationBrowserView::LogoColumn() const { return LogoOf ? LogoSide + Gap : 0; }

int TStationBrowserView::NameWidth(const Rect& row, const std::string& numberColumn) const {
    platform::TextMeasure measuring;
    platform::Canvas& measure = measuring.Canvas();
    measure.SetFont(RowFont);
    // The item painter insets its text by two pixels on each side.
    return row.Width() - 6 - LogoColumn() - measure.TextExtent(numberColumn).Width;
}

// --- painting ------------------------------------------------------------------------------------

void TStationBrowserView::Paint(platform::Canvas& canvas) {
    const skin::SkinTables* tables = Tables();
    const Rect all = ClientRect();
    if (tables != nullptr) {
        // The frame and face of the skin's menus and drop-down lists.
        skinctl::MenuLayout layout;
        layout.SkinBorder = skinctl::MenuSkinBorderWidth(*tables);
        // The skin's popup frame and face cover the window; the list area is then filled with the
        // skin's hot colour.
        const platform::Bitmap32 face = skinctl::BuildPopupBackground(
            *tables, std::string(), layout, platform::Size{all.Width(), all.Height()});
        canvas.BitBlt(all, face, Point{0, 0});
        canvas.FillRect(ListRect(), tables->GlobalHotColor());
    } else {
        canvas.FillRect(all, platform::SystemColor(platform::COLOR_WINDOW));
        canvas.FrameRect(all, platform::SystemColor(platform::COLOR_WINDOWFRAME));
    }
    PaintField(canvas, tables);
    PaintGroup(canvas, tables);
    // The guide takes the place of the rows only while a station is selected.
    if (guideShown_ && selected_ >= 0)
        PaintGuide(canvas, tables);
    else
        PaintRows(canvas, tables);
}

void TStationBrowserView::PaintField(platform::Canvas& canvas, const skin::SkinTables* tables) {
    const Rect field = FieldRect();
    platform::ColorRef ink = platform::SystemColor(platform::COLOR_WINDOWTEXT);
    if (tables != nullptr) {
        canvas.BitBlt(
            field, SectionFace(*tables, "EDIT", platform::Size{field.Width(), field.Height()}, 1),
            Point{0, 0});
        ink = tables->EditFontColor();
    } else {
        canvas.FillRect(field, platform::SystemColor(platform::COLOR_WINDOW));
        canvas.FrameRect(field, platform::SystemColor(platform::COLOR_WINDOWFRAME));
    }
    canvas.SetFont(RowFont);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // The text keeps 6 pixels from each side of the field.
    Rect text = field.Inflate(-6, 0);
    // An empty field shows the prompt in grey with the caret at its left edge.
    if (typed_.empty()) {
        canvas.SetTextColor(platform::SystemColor(platform::COLOR_GRAYTEXT));
        canvas.DrawText(os::Tr(SearchPrompt), text, LineFlags);
        canvas.FillRect(Rect{text.Left, field.Top + 4, text.Left + 1, field.Bottom - 4}, ink);
        return;
    }
    canvas.SetTextColor(ink);
    // The end of a long search stays in sight, where the caret is.
    std::string shown = typed_;
    // Whole characters go from the front until the text fits, with 2 pixels left for the caret.
    while (!shown.empty() && canvas.TextExtent(shown).Width > text.Width() - 2)
        shown.erase(0, platform::ReadUtf8(shown, 0).Length);
    // No ellipsis: the cut is at the front, so the end stays readable.
    canvas.DrawText(shown, text, LineFlags & ~platform::DT_END_ELLIPSIS);
    // The caret stands one pixel after the last character shown.
    const int caret = text.Left + canvas.TextExtent(shown).Width + 1;
    canvas.FillRect(Rect{caret, field.Top + 4, caret + 1, field.Bottom - 4}, ink);
}

void TStationBrowserView::PaintGroup(platform::Canvas& canvas, const skin::SkinTables* tables) {
    const Rect bar = GroupRect();
    platform::ColorRef ink = platform::SystemColor(platform::COLOR_BTNTEXT);
    if (tables != nullptr) {
        canvas.BitBlt(
            bar, SectionFace(*tables, "COMBOBOX", platform::Size{bar.Width(), bar.Height()}, 0),
            Point{0, 0});
        ink = tables->EditFontColor();
    } else {
        canvas.FillRect(bar, platform::SystemColor(platform::COLOR_BTNFACE));
    }
    canvas.SetFont(RowFont);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    canvas.SetTextColor(ink);
    // -1 shows the all-groups text; any other index names its group.
    const std::string group = group_ < 0 ? os::Tr(AllGroups) : Groups()[std::size_t(group_)];
    // The arrows sit at both ends of the bar, over the halves that MouseDownAt turns into Left and
    // Right.
    Rect left = bar.Inflate(-6, 0);
    canvas.DrawText("\xE2\x97\x80", left, LineFlags);  // ◀
    Rect right = left;
    canvas.DrawText("\xE2\x96\xB6", right, LineFlags | platform::DT_RIGHT);  // ▶
    // Stations shown over all stations, such as 12 / 120.
    const std::string count =
        std::to_string(shown_.size()) + " / " + std::to_string(search_.Size());
    // The count keeps 18 pixels clear of each arrow, and the group's name gets what is left before
    // it, less two gaps.
    Rect counted = left.Inflate(-18, 0);
    canvas.DrawText(count, counted, LineFlags | platform::DT_RIGHT);
    Rect name = counted;
    name.Right -= canvas.TextExtent(count).Width + 2 * Gap;
    canvas.DrawText(os::Fill(os::Tr("Skupina: %1"), {group}), name, LineFlags);
}

void TStationBrowserView::PaintRows(platform::Canvas& canvas, const skin::SkinTables* tables) {
    const Rect list = ListRect();
    canvas.SetFont(RowFont);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    // An empty result shows a message in a two-row box instead of rows.
    if (shown_.empty()) {
        Rect text = list.Inflate(-6, 0);
        text.Bottom = text.Top + 2 * RowHeight;
        canvas.SetTextColor(tables != nullptr ? tables->EditFontColor()
                                              : platform::SystemColor(platform::COLOR_GRAYTEXT));
        canvas.DrawText(os::Tr(NothingFound), text, LineFlags);
        return;
    }
    // Only rows inside the area being repainted are built.
    const Rect clip = canvas.ClipBox();
    // Stops at the last station or the last visible row, whichever comes first.
    const int last = std::min(int(shown_.size()), topRow_ + VisibleRows());
    for (int row = topRow_; row < last; ++row) {
        const Rect rect = RowRect(row);
        if (!rect.Intersects(clip)) continue;
        const platform::Bitmap32 item =
            PaintRow(tables, rect, shown_[std::size_t(row)], row == selected_);
        canvas.BitBlt(rect, item, Point{0, 0});
    }
    // The bar appears under the same condition that narrows the rows in RowRect.
    if (int(shown_.size()) <= VisibleRows()) return;
    const Rect bar{list.Right - ScrollBarWidth, list.Top, list.Right, list.Bottom};
    // The bar is painted as the EDIT section's scroll bar when the skin has that section,
    // otherwise in system colours.
    const int edit = tables != nullptr ? tables->FindSection("EDIT") : -1;
    if (tables != nullptr && tables->ValidSection(edit)) {
        skinctl::PaintEditScrollBar(canvas, tables->Sections[std::size_t(edit)], bar, ThumbRect());
    } else {
        canvas.FillRect(bar, platform::SystemColor(platform::COLOR_SCROLLBAR));
        canvas.FillRect(ThumbRect(), platform::SystemColor(platform::COLOR_BTNFACE));
    }
}

platform::Bitmap32 TStationBrowserView::PaintRow(const skin::SkinTables* tables, const Rect& rect,
                                                 std::int32_t station, bool selected) {
    const std::string number = NumberColumn(station);
    const TPrg* record = model_.StationOf(station);
    // A station the model does not know gets an empty name.
    const std::string name = record == nullptr ? std::string() : record->Name;
    // Only the name is shortened, so the number always shows whole.
    const std::string text = number + Fitted(name, NameWidth(rect, number));
    platform::Bitmap32 item = skin::NewFace(rect.Width(), rect.Height());
    if (tables != nullptr) {
        // The rows are entries of the combo box's list, as the skin paints those.
        skinctl::ComboItem entry;
        entry.Text = text;
        entry.Selected = entry.Focused = selected;
        entry.Font = RowFont;
        // The text is indented past the logo column; the logo is drawn over the left of the row
        // afterwards.
        entry.TextIndent = LogoColumn();
        skinctl::PaintComboItem(item, entry, *tables);
    } else {
        platform::Canvas canvas(item);
        canvas.FillRect(
            item.LogicalBounds(),
            platform::SystemColor(selected ? platform::COLOR_HIGHLIGHT : platform::COLOR_WINDOW));
        canvas.SetFont(RowFont);
        canvas.SetBkMode(platform::BackgroundMode::Transparent);
        canvas.SetTextColor(platform::SystemColor(selected ? platform::COLOR_HIGHLIGHTTEXT
                                                           : platform::COLOR_WINDOWTEXT));
        Rect line = item.LogicalBounds().Inflate(-2, 0);
        line.Left += LogoColumn();
        canvas.DrawText(text, line, LineFlags);
    }
    // A row without a logo keeps the column empty, so the numbers stay in line.
    if (const platform::Bitmap32* logo = LogoOf ? LogoOf(station) : nullptr) {
        skinctl::GlyphLook look;
        look.PerPixelAlpha = true;
        // Centred vertically, 2 pixels from the row's left edge, blended by its own alpha.
        skinctl::DrawGlyph(item, Point{2, (rect.Height() - logo->LogicalHeight()) / 2}, *logo,
                           logo->LogicalBounds(), look, 0);
    }
    return item;
}

// --- the guide view ------------------------------------------------------------------------------

namespace {

// The key the platform names after F1 (it numbers the function keys in a row).
constexpr std::uint16_t VK_F2 = platform::VK_F1 + 1;

}  // namespace

void TStationBrowserView::ShowGuide(bool on) {
    // The guide opens only with a guide callback and a selected station; otherwise it closes.
    on = on && GuideOf && selected_ >= 0;
    if (on == guideShown_) return;
    guideShown_ = on;
    // -1 lets GuideTop place the view around the line on now.
    guideTop_ = -1;
    Invalidate();
}

std::vector<GuideListLine> TStationBrowserView::GuideLines() const {
    if (!guideShown_ || selected_ < 0 || !GuideOf) return {};
    return GuideOf(shown_[std::size_t(selected_)]);
}

// One row less than the list, since the station's name takes the first row.
int TStationBrowserView::GuideRows() const { return std::max(1, VisibleRows() - 1); }

int TStationBrowserView::GuideTop() const {
    const std::vector<GuideListLine> lines = GuideLines();
    const int maxTop = std::max(0, int(lines.size()) - GuideRows());
    // A position the user scrolled to is kept, cut back when the guide has become shorter.
    if (guideTop_ >= 0) return std::min(guideTop_, maxTop);
    // Otherwise the line on now comes second, after one line before it: the current line at index
    // 5 gives top 4.
    for (int i = 0; i < int(lines.size()); ++i)
        if (lines[std::size_t(i)].Current) return std::clamp(i - 1, 0, maxTop);
    return 0;
}

bool TStationBrowserView::HandleGuideKey(std::uint16_t key) {
    // F2 switches the guide whether or not it is shown.
    if (key == VK_F2) {
        ShowGuide(!guideShown_);
        return true;
    }
    // While the guide is hidden the list handles the key.
    if (!guideShown_) return false;
    const int count = int(GuideLines().size());
    const int top = GuideTop();
    const int page = std::max(1, GuideRows() - 1);
    int to = top;
    switch (key) {
        case platform::VK_UP: to = top - 1; break;
        case platform::VK_DOWN: to = top + 1; break;
        case platform::VK_PRIOR: to = top - page; break;
        case platform::VK_NEXT: to = top + page; break;
        case platform::VK_HOME: to = 0; break;
        // End asks for the count and the clamp below turns it into the last full page.
        case platform::VK_END: to = count; break;
        // Escape closes only the guide, not the browser.
        case platform::VK_ESCAPE: ShowGuide(false); return true;
        default: return false;
    }
    // Stored, so later paints keep this position instead of the default.
    guideTop_ = std::clamp(to, 0, std::max(0, count - GuideRows()));
    Invalidate();
    return true;
}

void TStationBrowserView::PaintLine(platform::Canvas& canvas, const skin::SkinTables* tables,
                                    const Rect& rect, const std::string& text, bool selected) {
    if (tables != nullptr) {
        // The same item painting as a station row, without number column or logo.
        platform::Bitmap32 item = skin::NewFace(rect.Width(), rect.Height());
        skinctl::ComboItem entry;
        entry.Text = text;
        entry.Selected = entry.Focused = selected;
        entry.Font = RowFont;
        skinctl::PaintComboItem(item, entry, *tables);
        canvas.BitBlt(rect, item, Point{0, 0});
    } else {
        canvas.FillRect(rect, platform::SystemColor(selected ? platform::COLOR_HIGHLIGHT
                                                             : platform::COLOR_WINDOW));
        canvas.SetTextColor(platform::SystemColor(selected ? platform::COLOR_HIGHLIGHTTEXT
                                                           : platform::COLOR_WINDOWTEXT));
        Rect inner = rect.Inflate(-2, 0);
        canvas.DrawText(text, inner, LineFlags);
    }
}

void TStationBrowserView::PaintGuide(platform::Canvas& canvas, const skin::SkinTables* tables) {
    const Rect list = ListRect();
    canvas.SetFont(RowFont);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    const std::vector<GuideListLine> lines = GuideLines();
    const TPrg* record = model_.StationOf(shown_[std::size_t(selected_)]);
    const std::string name = record == nullptr ? std::string() : record->Name;
    // The station's name heads the view; its lines follow.
    std::vector<std::pair<std::string, bool>> rows;
    // The name heads the view and is never highlighted.
    rows.emplace_back(Fitted(name, list.Width() - 6), false);
    // Without lines a second row says so.
    if (lines.empty()) rows.emplace_back(os::Tr("No programme guide for this station"), false);
    const int top = GuideTop();
    // Lines are added until the visible rows are full, the heading rows included.
    for (int i = top; i < int(lines.size()) && int(rows.size()) < VisibleRows(); ++i) {
        const GuideListLine& line = lines[std::size_t(i)];
        // Lines that are not headings are indented three spaces under their heading.
        const std::string text = line.Heading ? line.Text : "   " + line.Text;
        // The line on now is painted as selected.
        rows.emplace_back(Fitted(text, list.Width() - 6), line.Current);
    }
    for (int r = 0; r < int(rows.size()); ++r)
        PaintLine(canvas, tables,
                  Rect::FromSize(list.Left, list.Top + r * RowHeight, list.Width(), RowHeight),
                  rows[std::size_t(r)].first, rows[std::size_t(r)].second);
}

// --- input ---------------------------------------------------------------------------------------

void TStationBrowserView::MouseDownAt(Point p, bool twice) {
    // Any click takes the keyboard first, so keys typed after it reach the view.
    if (!Focused()) SetFocus();
    const Rect group = GroupRect();
    if (group.Contains(p)) {
        // A click on the group bar acts as Left or Right, by the half it falls in.
        HandleKey(p.X < group.Left + group.Width() / 2 ? platform::VK_LEFT : platform::VK_RIGHT);
        return;
    }
    const Rect list = ListRect();
    // A click on the scroll bar pages by the visible rows; on the thumb nothing moves.
    if (int(shown_.size()) > VisibleRows() && list.Contains(p) &&
        p.X >= list.Right - ScrollBarWidth) {
        // Above the thumb a page up, below it a page down.
        const Rect thumb = ThumbRect();
        ScrollBy(p.Y < thumb.Top ? -VisibleRows() : p.Y >= thumb.Bottom ? VisibleRows() : 0);
        return;
    }
    const int row = RowAt(p);
    if (row < 0) return;
    SetSelected(row);
    // A double click selects and tunes, which closes the browser through OnDone.
    if (twice) TuneSelected();
}

void TStationBrowserView::ShowRowHint(Point p) {
    // A name cut short shows whole in the hint.
    const int row = RowAt(p);
    std::string hint;
    if (row >= 0) {
        const TPrg* record = model_.StationOf(shown_[std::size_t(row)]);
        const std::int32_t station = shown_[std::size_t(row)];
        // The full name becomes the hint only when the row shows it cut.
        if (record != nullptr &&
            Fitted(record->Name, NameWidth(RowRect(row), NumberColumn(station))) != record->Name)
            hint = record->Name;
        // With a guide, every row tells what its station shows now and next.
        if (record != nullptr && StationHint) {
            std::string guided = StationHint(station);
            // A guide hint that differs from the plain name replaces it.
            if (guided != record->Name) hint = std::move(guided);
        }
    }
    // Off a row the hint is empty, which clears any earlier one.
    SetHint(hint);
}

void TStationBrowserView::Dispatch(framework::TMessage& m) {
    // The point is read for every message but used only by the mouse ones.
    const Point p{platform::GetXLParam(m.LParam), platform::GetYLParam(m.LParam)};
    switch (m.Msg) {
        case platform::WM_KEYDOWN:
            // Keys the view does not handle go on to TCustomControl.
            if (HandleKey(std::uint16_t(m.WParam))) {
                m.Result = 0;
                return;
            }
            break;
        case platform::WM_CHAR:
            TypeChar(char32_t(m.WParam));
            // Every character is taken, even those TypeChar ignores.
            m.Result = 0;
            return;
        case platform::WM_LBUTTONDOWN: MouseDownAt(p, false); return;
        case platform::WM_LBUTTONDBLCLK: MouseDownAt(p, true); return;
        // The hint follows the mouse, and the move still goes on to the base dispatch.
        case platform::WM_MOUSEMOVE: ShowRowHint(p); break;
        case platform::WM_MOUSEWHEEL: {
            const int delta = int(std::int16_t(platform::HiWord(m.WParam)));
            // 120 is one wheel notch; a smaller delta still counts as one notch its way: 240 gives
            // 2, 40 gives 1, -60 gives -1.
            const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0 ? 1 : -1);
            // A positive delta, turning up, scrolls toward the top.
            ScrollBy(-notches * WheelRows);
            return;
        }
        default: break;
    }
    TCustomControl::Dispatch(m);
}

// --- the window ------------------------------------------------------------------------------------

TStationBrowser::TStationBrowser(TFormTV& main) : TForm(&main), main_(main) {
    // No border and on top, so it lies over the video area.
    SetBorderStyle(framework::TFormBorderStyle::bsNone);
    SetFormStyle(framework::TFormStyle::fsStayOnTop);
    SetPosition(framework::TPosition::poDesigned);
    // Painted whole by the view: the skin's frame provider stays away from it.
    SetTag(-98);
    SetCaption(os::Tr("Stanice"));
    // Hidden until Open.
    SetVisible(false);
    // Owned by the browser; Open sizes it over the whole client area.
    view_ = new TStationBrowserView(this, main.Model);
    view_->SetParent(this);
    // Tuning or Escape in the view closes the window.
    view_->OnDone = [this] { CloseBrowser(); };
    view_->StationHint = [this](std::int32_t station) { return main_.StationHint(station); };
    view_->GuideOf = [this](std::int32_t station) { return main_.GuideListOf(station); };
    view_->LogoOf = [this](std::int32_t station) -> const platform::Bitmap32* {
        // Without a logos object no row has a logo, but the column stays empty.
        return main_.Logos() != nullptr ? main_.Logos()->RowPicture(station) : nullptr;
    };
}

void TStationBrowser::Open() {
    // Over the video area, which the browser covers while it is open.
    const Point origin = main_.Player->ClientToScreen(Point{0, 0});
    const int width = main_.Player->Width();
    const int height = main_.Player->Height();
    SetBounds(origin.X, origin.Y, width, height);
    SetClientWidth(width);
    SetClientHeight(height);
    view_->SetBounds(0, 0, width, height);
    // Reset works out the visible rows from the layout, which depends on the skin's border, so the
    // skin manager and the font go in first.
    view_->SkinManager = main_.sSkinManager1;
    view_->RowFont = main_.comboStats->Font().PlatformFont();
    view_->Reset();
    Show();
    // The view takes the keyboard after Show, so keys reach HandleKey.
    view_->SetFocus();
}

void TStationBrowser::CloseBrowser() {
    // Closing a hidden browser does nothing, so a second OnDone or Escape changes nothing.
    if (!Visible()) return;
    Hide();
    // The keyboard goes back to the station list, or to the main window when the list cannot take
    // it.
    if (main_.comboStats->CanFocus())
        main_.comboStats->SetFocus();
    else if (main_.CanFocus())
        main_.SetFocus();
}

void TStationBrowser::Dispatch(framework::TMessage& m) {
    // The main window took the keyboard back (a click on it): the browser steps aside.
    if (m.Msg == platform::WM_ACTIVATE && platform::LoWord(m.WParam) == platform::WA_INACTIVE &&
        Visible())
        Hide();
    TForm::Dispatch(m);
}

TStationBrowser& OpenStationBrowser(TFormTV& form) {
    // One browser per form, found by its component name; the first call creates it.
    auto* browser = dynamic_cast<TStationBrowser*>(form.FindComponent("StationBrowser"));
    if (browser == nullptr) {
        browser = new TStationBrowser(form);
        browser->SetName("StationBrowser");
    }
    // Each opening places it over the video again and resets the view to the current station.
    browser->Open();
    return *browser;
}

}  // namespace app
