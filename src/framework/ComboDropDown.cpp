/*
 * Implements the popup list of a combo box: a topmost top-level window placed under or over the
 * combo and sized from the combo's item count, item height and drop-down count. Open takes the
 * owner form, colour and font from the combo, places and shows the window, grabs the mouse capture
 * and starts a watch timer. Close stops the timer, releases the capture and hides the window.
 * While the list is open, mouse input bypasses the windowed control's own handling and goes to
 * Dispatch; picks and dismissals go back through the combo's CloseList, and keys arrive from the
 * combo through HandleKey. Geometry is derived from topIndex_ and the client size each time it is
 * needed, and each entry is drawn by the combo's DrawEntry.
 */
#include "framework/ComboDropDown.h"

#include <algorithm>

#include "framework/ComboBox.h"
#include "framework/CurrentWindowSystem.h"
#include "platform/MessagePayload.h"

namespace framework {

using platform::Point;
using platform::Rect;
using platform::WindowSystem;

namespace {
// While the list is open it looks now and then whether its combo still shows: hiding a form
// takes the focus away without telling the combo, and the list must not stay behind alone.
constexpr std::uintptr_t WatchTimer = 1;
// Open starts the watch timer, and Close and the destructor kill it, so it only runs while the
// list is open.
constexpr unsigned WatchPeriodMs = 100;

// Splits a mouse message's lParam into x and y in the list's client coordinates; under capture
// these can lie outside the client area or be negative.
Point PointOf(LPARAM lp) { return Point{platform::GetXLParam(lp), platform::GetYLParam(lp)}; }

// Covers the whole range from mouse move to middle double-click, button releases included, plus
// the wheel; WndProc uses it to route all of these straight to Dispatch.
bool IsMouseInput(UINT msg) {
    return (msg >= platform::WM_MOUSEMOVE && msg <= platform::WM_MBUTTONDBLCLK) ||
           msg == platform::WM_MOUSEWHEEL;
}

// Draws a filled arrow centred in box. half is a quarter of the box's shorter side, at least 2;
// the tip sits half/2+1 from the centre and the base is half beyond the tip. For a 16x16 box at
// the origin: cx=8, cy=8, half=4; pointing up, tip=5 and base=9, giving the points (4,9), (12,9)
// and (8,5).
void Triangle(platform::Canvas& canvas, const Rect& box, bool up, ColorRef color) {
    int cx = box.Left + box.Width() / 2;
    int cy = box.Top + box.Height() / 2;
    int half = std::max(2, std::min(box.Width(), box.Height()) / 4);
    int tip = up ? cy - half / 2 - 1 : cy + half / 2 + 1;
    int base = up ? tip + half : tip - half;
    canvas.Polygon({Point{cx - half, base}, Point{cx + half, base}, Point{cx, tip}}, color, color);
}
}  // namespace

// Starts hidden and without a parent; the combo is dereferenced by almost every method, so it must
// outlive the list.
TComboDropDown::TComboDropDown(TCustomComboBox& combo) : TCustomControl(nullptr), combo_(&combo) {
    SetVisible(false);
    // The list handles the mouse itself and keeps the capture while it is open.
    SetControlStyle(ControlStyle() & ~(csCaptureMouse | csClickEvents | csDoubleClicks));
}

// Touches the window only when a handle exists, a window system is current and the window is still
// real; it stops the timer and returns the capture so that neither outlasts the list. The window
// itself is destroyed by the TWinControl destructor.
TComboDropDown::~TComboDropDown() {
    if (HandleAllocated() && WindowSystem::HasCurrent() && Ws().IsWindow(Handle())) {
        open_ = false;
        Ws().KillTimer(Handle(), WatchTimer);
        if (Ws().GetCapture() == Handle()) Ws().ReleaseCapture();
    }
}

// Makes a bordered popup instead of a child: it has no parent and is owned by the combo's form,
// which Open records before the handle is made, and its bounds are screen coordinates.
void TComboDropDown::CreateParams(platform::CreateParams& params) {
    TCustomControl::CreateParams(params);
    params.ClassName = "ComboLBox";
    params.Style = platform::WS_POPUP | platform::WS_BORDER | platform::WS_CLIPSIBLINGS;
    // Above everything, the always-on-top main window included.
    params.ExStyle = platform::WS_EX_TOPMOST | platform::WS_EX_TOOLWINDOW;
    params.Parent = platform::NullWindow;
    params.Owner = ownerWindow_;
    params.Bounds = BoundsRect();
    params.Background = Color();
}

// --- opening and closing ---------------------------------------------------------------------------

Rect TComboDropDown::PlaceBelowOrAbove(const Rect& comboScreen) const {
    // Rows are the item count limited to 1..DropDownCount, so an empty combo still shows one row;
    // height adds the frame on both sides. Example: 20 items, DropDownCount 8, ItemHeight 16 and a
    // frame of 1 give 8*16+2 = 130.
    int count = combo_->Items().Count();
    int rows = std::clamp(count, 1, combo_->DropDownCount());
    int height = rows * combo_->ItemHeight() + 2 * FrameWidth();
    int screenHeight = Ws().GetBackend().ScreenSize().Height;
    // Below the combo by default; the list moves above only when it would pass the screen bottom
    // and fits completely above. Example: screen height 768, combo from 680 to 700, list height
    // 130: 700+130 > 768 and 680-130 = 550 >= 0, so top becomes 550.
    int top = comboScreen.Bottom;
    // No room below: open upwards, when that side has more room.
    if (top + height > screenHeight && comboScreen.Top - height >= 0)
        top = comboScreen.Top - height;
    return Rect::FromSize(comboScreen.Left, top, comboScreen.Width(), height);
}

void TComboDropDown::Open() {
    platform::WindowHandle comboWindow = combo_->Handle();
    platform::WindowHandle form = Ws().GetTopLevel(comboWindow);
    // CreateParams reads ownerWindow_, so a handle made for another form is destroyed first and
    // recreated below with the new owner.
    if (HandleAllocated() && ownerWindow_ != form) DestroyHandle();
    ownerWindow_ = form;
    SetColor(combo_->Color());
    Font().Assign(combo_->Font());
    // The combo's window rectangle is in screen coordinates, which suits a parentless popup.
    Rect place = PlaceBelowOrAbove(Ws().GetWindowRect(comboWindow));
    SetBounds(place.Left, place.Top, place.Width(), place.Height());
    HandleNeeded();
    // The frame may have changed since the list was last open (a skin came or went).
    Ws().FrameChanged(Handle());
    // Starts scrolled to the top and highlights the combo's current entry. The index is clamped so
    // that -1 stays "none" and an index past the end lands on the last entry; the list then
    // scrolls just enough to show it.
    topIndex_ = 0;
    hotIndex_ = std::clamp(combo_->ItemIndex(), -1, combo_->Items().Count() - 1);
    MakeVisible(hotIndex_);
    draggingThumb_ = false;
    // Dispatch drops all mouse input while open_ is false, so the flag is set before the window is
    // shown and the capture is taken.
    open_ = true;
    SetVisible(true);
    Ws().SetCapture(Handle());
    Ws().SetTimer(Handle(), WatchTimer, WatchPeriodMs);
}

// The flags are cleared first even when the list is closed or has no handle. Because open_ is
// already false, a capture-change message produced by the release does not call CloseList again.
void TComboDropDown::Close() {
    bool wasOpen = open_;
    open_ = false;
    draggingThumb_ = false;
    if (!wasOpen || !HandleAllocated()) return;
    Ws().KillTimer(Handle(), WatchTimer);
    if (Ws().GetCapture() == Handle()) Ws().ReleaseCapture();
    SetVisible(false);
}

// --- geometry ----------------------------------------------------------------------------------------

int TComboDropDown::VisibleCount() const {
    // Counts whole rows that fit in the client height, at least one. Example: client height 128
    // with item height 16 gives 8; height 10 gives 1.
    return std::max(1, ClientHeight() / combo_->ItemHeight());
}

// The scroll bar shows only when there are more items than rows.
bool TComboDropDown::HasScrollBar() const { return combo_->Items().Count() > VisibleCount(); }

// The largest top index that still fills every row: 20 items with 8 rows give 12. It is never
// negative.
int TComboDropDown::MaxTop() const { return std::max(0, combo_->Items().Count() - VisibleCount()); }

// Rows are stacked from topIndex_, so an index above the top gets a negative y; the width leaves
// out the scroll bar when one is shown.
Rect TComboDropDown::ItemRect(int index) const {
    int width = ClientWidth() - (HasScrollBar() ? ScrollBarWidth : 0);
    int h = combo_->ItemHeight();
    return Rect::FromSize(0, (index - topIndex_) * h, width, h);
}

Rect TComboDropDown::ScrollBarRect() const {
    if (!HasScrollBar()) return Rect{};
    // The scroll bar is the rightmost ScrollBarWidth pixels over the full client height, or an
    // empty rectangle when there is none.
    return Rect{ClientWidth() - ScrollBarWidth, 0, ClientWidth(), ClientHeight()};
}

Rect TComboDropDown::TrackRect() const {
    Rect bar = ScrollBarRect();
    // Each arrow button is a square as tall as the bar is wide, unless the bar is shorter than
    // twice that; then each button takes half the bar. Example: a 16x130 bar gets buttons 16 high
    // and a track from 16 to 114.
    int button = std::min(bar.Width(), bar.Height() / 2);
    return Rect{bar.Left, bar.Top + button, bar.Right, bar.Bottom - button};
}

Rect TComboDropDown::ThumbRect() const {
    Rect track = TrackRect();
    int count = combo_->Items().Count();
    // There is no thumb when the track has no height or there are no items.
    if (track.Height() <= 0 || count <= 0) return Rect{};
    // The thumb length follows the visible fraction, at least 8 pixels (or the whole track if that
    // is shorter) and at most the track. Example: track 98 with 8 of 20 visible gives 98*8/20 =
    // 39.
    int thumb = std::clamp(track.Height() * VisibleCount() / count, std::min(8, track.Height()),
                           track.Height());
    int range = track.Height() - thumb;
    int maxTop = MaxTop();
    // Maps topIndex_ over 0..MaxTop onto the free track range: range 59 with topIndex_ 6 of MaxTop
    // 12 gives offset 29.
    int offset = maxTop > 0 ? range * topIndex_ / maxTop : 0;
    return Rect{track.Left, track.Top + offset, track.Right, track.Top + offset + thumb};
}

int TComboDropDown::ItemAtPos(Point p) const {
    int width = ClientWidth() - (HasScrollBar() ? ScrollBarWidth : 0);
    // Points on the scroll bar, outside the client area, in the partial row below the last whole
    // row, or past the last item all give -1.
    if (p.X < 0 || p.X >= width || p.Y < 0 || p.Y >= ClientHeight()) return -1;
    int row = p.Y / combo_->ItemHeight();
    if (row >= VisibleCount()) return -1;
    int index = topIndex_ + row;
    return index < combo_->Items().Count() ? index : -1;
}

// Under capture, a click can be outside the client area. The point is taken to the screen and
// tested against the whole window rectangle, frame included. The const_cast is there because
// Handle() is not const.
bool TComboDropDown::InsideWindow(Point client) const {
    platform::WindowHandle h = const_cast<TComboDropDown*>(this)->Handle();
    return Ws().GetWindowRect(h).Contains(Ws().ClientToScreen(h, client));
}

// --- state -------------------------------------------------------------------------------------------

void TComboDropDown::SetHotIndex(int index) {
    // -1 clears the highlight and larger values clamp to the last entry; only a real change
    // repaints.
    index = std::clamp(index, -1, combo_->Items().Count() - 1);
    if (index == hotIndex_) return;
    hotIndex_ = index;
    Invalidate();
}

void TComboDropDown::SetTopIndex(int index) {
    // Clamping to 0..MaxTop lets ScrollBy and the scroll bar pass any amount.
    index = std::clamp(index, 0, MaxTop());
    if (index == topIndex_) return;
    topIndex_ = index;
    Invalidate();
}

// Scrolls up to put the entry in the first row, or down to put it in the last row. -1 does
// nothing. Example: 8 rows, top 0, index 10 gives top 3.
void TComboDropDown::MakeVisible(int index) {
    if (index < 0) return;
    if (index < topIndex_)
        SetTopIndex(index);
    else if (index >= topIndex_ + VisibleCount())
        SetTopIndex(index - VisibleCount() + 1);
}

bool TComboDropDown::HandleKey(std::uint16_t key) {
    int count = combo_->Items().Count();
    // Page keys move one row less than a page, keeping one entry in view, and always at least 1: 8
    // rows give 7.
    int page = std::max(1, VisibleCount() - 1);
    int next = hotIndex_;
    switch (key) {
        // Enter and Escape act even when the list has no items.
        case platform::VK_RETURN: combo_->CloseList(true); return true;
        case platform::VK_ESCAPE: combo_->CloseList(false); return true;
        case platform::VK_UP: next = hotIndex_ - 1; break;
        case platform::VK_DOWN: next = hotIndex_ + 1; break;
        case platform::VK_PRIOR: next = hotIndex_ - page; break;
        case platform::VK_NEXT: next = hotIndex_ + page; break;
        case platform::VK_HOME: next = 0; break;
        case platform::VK_END: next = count - 1; break;
        default: return false;
    }
    // With no items the navigation keys still count as used but change nothing. Otherwise the
    // target is clamped, so Up from -1 lands on entry 0.
    if (count == 0) return true;
    SetHotIndex(std::clamp(next, 0, count - 1));
    MakeVisible(hotIndex_);
    return true;
}

// --- input -------------------------------------------------------------------------------------------

void TComboDropDown::WndProc(TMessage& m) {
    // The windowed control's own mouse handling would hand the capture back on every release;
    // the list needs it for as long as it is open.
    if (IsMouseInput(m.Msg)) {
        Dispatch(m);
        return;
    }
    TCustomControl::WndProc(m);
}

void TComboDropDown::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case platform::WM_MOUSEMOVE:
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONDBLCLK:
        case platform::WM_LBUTTONUP:
        case platform::WM_RBUTTONDOWN:
        case platform::WM_RBUTTONDBLCLK:
        case platform::WM_MBUTTONDOWN:
        case platform::WM_MBUTTONDBLCLK:
            // Mouse input that arrives while the list is closed reaches no handler at all.
            if (open_) MouseMessage(m);
            return;
        case platform::WM_MOUSEWHEEL: {
            // The delta is the signed high word of wParam, with 120 per notch; a smaller nonzero
            // delta still counts as one notch. Example: delta 240 scrolls by -6 rows, upwards;
            // delta -40 scrolls 3 rows down.
            int delta = int(std::int16_t(platform::HiWord(m.WParam)));
            int notches = delta / 120;
            if (notches == 0 && delta != 0) notches = delta > 0 ? 1 : -1;
            // Rolling away from the user shows the entries above.
            if (open_) ScrollBy(-notches * WheelLines);
            return;
        }
        case platform::WM_CAPTURECHANGED: {
            // lParam carries the window taking the capture; only its low 32 bits are used as the
            // handle. After the check, the base handler still runs.
            auto taker = static_cast<platform::WindowHandle>(std::uint32_t(m.LParam));
            if (open_ && taker != Handle()) combo_->CloseList(false);
            break;
        }
        case platform::WM_NCCALCSIZE: {
            // The client area is the window rectangle shrunk by FrameWidth on every side, so a
            // thicker virtual frame gets room; the base handler is skipped.
            Rect* r = platform::LParamPayload<platform::WM_NCCALCSIZE>(m.LParam);
            *r = r->Inflate(-FrameWidth(), -FrameWidth());
            m.Result = 0;
            return;
        }
        case platform::WM_NCPAINT: {
            // Paints the frame in window coordinates over the whole window through the virtual
            // PaintFrame.
            platform::Canvas canvas = Ws().GetNonClientDC(Handle());
            const Rect window = Ws().GetWindowRect(Handle());
            PaintFrame(canvas, Rect{0, 0, window.Width(), window.Height()});
            m.Result = 0;
            return;
        }
        case platform::WM_TIMER:
            // Closes the list without a pick once the combo has no window or its window is hidden;
            // other timers go on to the base handler.
            if (m.WParam == WatchTimer) {
                if (open_ &&
                    (!combo_->HandleAllocated() || !Ws().IsWindowVisible(combo_->Handle())))
                    combo_->CloseList(false);
                return;
            }
            break;
        default: break;
    }
    TCustomControl::Dispatch(m);
}

void TComboDropDown::MouseMessage(TMessage& m) {
    Point p = PointOf(m.LParam);
    switch (m.Msg) {
        case platform::WM_MOUSEMOVE:
            // During a thumb drag a move scrolls. Otherwise the highlight follows the pointer over
            // entries and stays where it was anywhere else, outside the window included.
            if (draggingThumb_) {
                DragThumb(p.Y);
            } else if (int index = ItemAtPos(p); index >= 0) {
                SetHotIndex(index);
            }
            return;
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONDBLCLK: ButtonDown(p); return;
        case platform::WM_LBUTTONUP: ButtonUp(p); return;
        default:
            // Any other button outside the list dismisses it too.
            if (!InsideWindow(p)) combo_->CloseList(false);
            return;
    }
}

// A press outside the window closes the list without a pick, a press on the scroll bar scrolls or
// starts a drag, and a press on an entry only highlights it. The pick happens on release.
void TComboDropDown::ButtonDown(Point p) {
    if (!InsideWindow(p)) {
        combo_->CloseList(false);
        return;
    }
    if (HasScrollBar() && ScrollBarRect().Contains(p)) {
        ScrollBarDown(p);
        return;
    }
    if (int index = ItemAtPos(p); index >= 0) SetHotIndex(index);
}

void TComboDropDown::ButtonUp(Point p) {
    // Ending a thumb drag never picks an entry, wherever the pointer is.
    if (draggingThumb_) {
        draggingThumb_ = false;
        Invalidate();
        return;
    }
    // A release over an entry picks it, also at the end of the press that opened the list and
    // was dragged into it. Elsewhere the list stays open.
    int index = ItemAtPos(p);
    if (index < 0) return;
    SetHotIndex(index);
    combo_->CloseList(true);
}

// Above the track is the up arrow (one row) and below it the down arrow. On the thumb, a drag
// starts and remembers where the thumb was grabbed. Elsewhere on the track, the list moves a full
// page towards the pointer.
void TComboDropDown::ScrollBarDown(Point p) {
    Rect track = TrackRect();
    Rect thumb = ThumbRect();
    if (p.Y < track.Top) {
        ScrollBy(-1);
    } else if (p.Y >= track.Bottom) {
        ScrollBy(1);
    } else if (thumb.Contains(p)) {
        draggingThumb_ = true;
        thumbGrab_ = p.Y - thumb.Top;
        Invalidate();
    } else {
        ScrollBy(p.Y < thumb.Top ? -VisibleCount() : VisibleCount());
    }
}

// The inverse of ThumbRect, rounded to the nearest index. Example: range 59, MaxTop 12 and offset
// 29 give (348+29)/59 = 6.
void TComboDropDown::DragThumb(int y) {
    Rect track = TrackRect();
    int range = track.Height() - ThumbRect().Height();
    // When the thumb fills the whole track there is nothing to drag.
    if (range <= 0) return;
    int offset = std::clamp(y - thumbGrab_ - track.Top, 0, range);
    SetTopIndex((offset * MaxTop() + range / 2) / range);
}

// --- painting ------------------------------------------------------------------------------------------

void TComboDropDown::Paint(platform::Canvas& canvas) {
    // Only rows from topIndex_ through the last whole row are drawn, and of those only the ones
    // touching the clip box; the scroll bar is drawn last over its strip.
    Rect clip = canvas.ClipBox();
    int count = combo_->Items().Count();
    int last = std::min(count, topIndex_ + VisibleCount());
    for (int i = topIndex_; i < last; ++i) {
        Rect r = ItemRect(i);
        if (r.Intersects(clip)) PaintItem(canvas, i, r, i == hotIndex_);
    }
    if (HasScrollBar()) PaintScrollBar(canvas, ScrollBarRect());
}

void TComboDropDown::PaintItem(platform::Canvas& canvas, int index, const Rect& rect, bool hot) {
    // The highlighted entry is passed as selected and focused so that the combo's drawing shows it
    // highlighted.
    combo_->DrawEntry(canvas, index, rect,
                      hot ? TOwnerDrawState(odSelected | odFocused) : TOwnerDrawState(0));
}

// The system border width; WM_NCCALCSIZE removes it from each side and PlaceBelowOrAbove adds it
// twice to the height.
int TComboDropDown::FrameWidth() const { return Ws().Metrics().Border; }

void TComboDropDown::PaintFrame(platform::Canvas& canvas, const Rect& window) {
    canvas.FrameRect(window, platform::SystemColor(platform::COLOR_WINDOWFRAME));
}

void TComboDropDown::PaintScrollBar(platform::Canvas& canvas, const Rect& rect) {
    using platform::SystemColor;
    // The arrow buttons fill the bar above and below the track, each raised with two bevels. The
    // thumb is drawn the same way, only when ThumbRect is non-empty.
    Rect track = TrackRect();
    canvas.FillRect(rect, SystemColor(platform::COLOR_SCROLLBAR));
    auto raised = [&](const Rect& r) {
        canvas.FillRect(r, clBtnFace);
        canvas.Draw3DFrame(r, SystemColor(platform::COLOR_3DLIGHT),
                           SystemColor(platform::COLOR_3DDKSHADOW));
        canvas.Draw3DFrame(r.Inflate(-1, -1), SystemColor(platform::COLOR_BTNHIGHLIGHT),
                           SystemColor(platform::COLOR_BTNSHADOW));
    };
    Rect up{rect.Left, rect.Top, rect.Right, track.Top};
    Rect down{rect.Left, track.Bottom, rect.Right, rect.Bottom};
    raised(up);
    raised(down);
    Triangle(canvas, up, true, clBtnText);
    Triangle(canvas, down, false, clBtnText);
    Rect thumb = ThumbRect();
    if (!thumb.IsEmpty()) raised(thumb);
}

}  // namespace framework
