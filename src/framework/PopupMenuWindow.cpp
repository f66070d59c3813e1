#include "framework/PopupMenuWindow.h"

#include <algorithm>

#include "framework/CurrentWindowSystem.h"

namespace framework {

using platform::Point;
using platform::Rect;
using platform::SystemColor;
using platform::WindowSystem;

namespace {
TPopupMenuWindow* currentWindow = nullptr;

bool IsKeyMessage(UINT msg) {
    return msg == platform::WM_KEYDOWN || msg == platform::WM_KEYUP || msg == platform::WM_CHAR ||
           msg == platform::WM_SYSKEYDOWN || msg == platform::WM_SYSKEYUP;
}

bool IsButtonDown(UINT msg) {
    return msg == platform::WM_LBUTTONDOWN || msg == platform::WM_LBUTTONDBLCLK ||
           msg == platform::WM_RBUTTONDOWN || msg == platform::WM_RBUTTONDBLCLK ||
           msg == platform::WM_MBUTTONDOWN || msg == platform::WM_MBUTTONDBLCLK;
}

// Decodes one UTF-8 sequence at `i` and steps over it; malformed bytes come out as themselves.
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    char32_t cp = byte(i);
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (i + std::size_t(extra) >= s.size()) extra = 0;
    if (extra > 0) {
        cp &= extra == 3 ? 0x07u : extra == 2 ? 0x0Fu : 0x1Fu;
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (byte(i + std::size_t(k)) & 0x3Fu);
    }
    i += std::size_t(extra) + 1;
    return cp;
}

// The letter after a single "&" of a caption ("&&" is a literal ampersand), or 0.
char32_t Accelerator(const std::string& caption) {
    for (std::size_t i = 0; i < caption.size();) {
        char32_t ch = NextCodePoint(caption, i);
        if (ch != U'&' || i >= caption.size()) continue;
        char32_t next = NextCodePoint(caption, i);
        if (next != U'&') return next;
    }
    return 0;
}

char32_t FoldAscii(char32_t ch) { return ch >= U'A' && ch <= U'Z' ? ch + (U'a' - U'A') : ch; }
}  // namespace

// While the menu is open the keyboard still goes to the window that has the focus; the menu
// borrows that window's keys by subclassing it for the duration, so the form underneath keeps
// its activation (and its caption does not flicker to inactive).
class TPopupMenuWindow::KeyRedirect {
public:
    KeyRedirect(platform::WindowHandle target, platform::WindowHandle menuWindow)
        : target_(target), active_(std::make_shared<bool>(true)) {
        previous_ = Ws().GetWindowProc(target);
        proc_ = platform::MakeWndProc(
            [active = active_, previous = previous_, menuWindow](
                platform::WindowHandle h, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
                if (*active && IsKeyMessage(msg) && Ws().IsWindow(menuWindow))
                    return Ws().SendMessage(menuWindow, msg, wp, lp);
                return WindowSystem::CallWindowProc(previous, h, msg, wp, lp);
            });
        Ws().SetWindowProc(target, proc_);
    }
    ~KeyRedirect() {
        // Someone may have subclassed on top of us meanwhile: then we stay in the chain, inert.
        *active_ = false;
        if (Ws().IsWindow(target_) && Ws().GetWindowProc(target_) == proc_)
            Ws().SetWindowProc(target_, previous_);
    }
    KeyRedirect(const KeyRedirect&) = delete;
    KeyRedirect& operator=(const KeyRedirect&) = delete;

private:
    platform::WindowHandle target_;
    std::shared_ptr<bool> active_;
    platform::WndProcRef previous_;
    platform::WndProcRef proc_;
};

TPopupMenuWindow::TPopupMenuWindow(TPopupMenu& menu)
    : TCustomControl(nullptr), menu_(&menu), previousCurrent_(currentWindow) {
    currentWindow = this;
    SetColor(SystemColor(platform::COLOR_MENU));
    // The menu handles the mouse itself; the control's own capture rules would end it early.
    SetControlStyle(ControlStyle() & ~csCaptureMouse);
}

TPopupMenuWindow::~TPopupMenuWindow() {
    closed_ = true;
    keyRedirect_.reset();
    if (HandleAllocated() && Ws().GetCapture() == Handle()) Ws().ReleaseCapture();
    currentWindow = previousCurrent_;
}

TPopupMenuWindow* TPopupMenuWindow::Current() { return currentWindow; }

void TPopupMenuWindow::CreateParams(platform::CreateParams& p) {
    TCustomControl::CreateParams(p);
    p.ClassName = WindowClassName;
    // Shown by Open once it stands where it belongs.
    p.Style = platform::WS_POPUP | platform::WS_BORDER;
    p.ExStyle = platform::WS_EX_TOPMOST | platform::WS_EX_TOOLWINDOW;
    p.Parent = platform::NullWindow;
    p.Owner = Ws().GetActiveWindow();
    p.Background = SystemColor(platform::COLOR_MENU);
}

void TPopupMenuWindow::HandleCreated() {
    Ws().SetProp(Handle(), MenuProperty, reinterpret_cast<std::intptr_t>(menu_));
}

platform::FontSpec TPopupMenuWindow::MenuFont() const {
    return WindowSystem::HasCurrent() ? Ws().Metrics().MenuFont : platform::SystemMetrics{}.MenuFont;
}

// --- layout -------------------------------------------------------------------------------------

platform::Size TPopupMenuWindow::MeasurePlainItem(platform::Canvas& canvas, const TMenuItem& item) {
    if (item.IsLine()) return platform::Size{CheckColumn + RightMargin, SeparatorHeight};
    canvas.SetFont(MenuFont());
    Rect text{0, 0, 0, 0};
    canvas.DrawText(item.Caption(), text, platform::DT_CALCRECT | platform::DT_SINGLELINE);
    return platform::Size{CheckColumn + text.Width() + RightMargin, ItemHeight};
}

bool TPopupMenuWindow::BuildEntries() {
    entries_.clear();
    hot_ = -1;
    platform::Bitmap32 scratch(1, 1);
    platform::Canvas canvas(scratch);
    int width = 0;
    int y = 0;
    for (TMenuItem* item : menu_->Items().Items()) {
        if (!item->Visible()) continue;
        canvas.SetFont(MenuFont());
        platform::Size size = MeasurePlainItem(canvas, *item);
        if (menu_->OwnerDraw() && item->OnMeasureItem) {
            int w = size.Width;
            int h = size.Height;
            item->OnMeasureItem(item, canvas, w, h);
            size = platform::Size{std::max(0, w), std::max(0, h)};
        }
        entries_.push_back(Entry{item, Rect{0, y, 0, y + size.Height}});
        width = std::max(width, size.Width);
        y += size.Height;
    }
    for (Entry& e : entries_) e.Bounds.Right = width;
    return !entries_.empty();
}

int TPopupMenuWindow::EntryAt(Point client) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].Bounds.Contains(client)) return int(i);
    return -1;
}

void TPopupMenuWindow::Open(Point anchor) {
    int border = Ws().Metrics().Border;
    int clientWidth = entries_.empty() ? 0 : entries_.front().Bounds.Right;
    int clientHeight = entries_.empty() ? 0 : entries_.back().Bounds.Bottom;
    int width = clientWidth + 2 * border;
    int height = clientHeight + 2 * border;
    int left = anchor.X;
    if (menu_->Alignment() == TPopupAlignment::paRight) left -= width;
    if (menu_->Alignment() == TPopupAlignment::paCenter) left -= width / 2;
    int top = anchor.Y;
    platform::Size screen = Ws().GetBackend().ScreenSize();
    left = std::max(0, std::min(left, screen.Width - width));
    top = std::max(0, std::min(top, screen.Height - height));
    SetBounds(left, top, width, height);

    platform::WindowHandle h = Handle();
    Ws().ShowWindow(h, true);
    Ws().SetCapture(h);
    platform::WindowHandle keyTarget = Ws().GetFocus();
    if (platform::IsNull(keyTarget) || !Ws().IsWindow(keyTarget)) keyTarget = Ws().GetActiveWindow();
    if (!platform::IsNull(keyTarget) && Ws().IsWindow(keyTarget))
        keyRedirect_ = std::make_unique<KeyRedirect>(keyTarget, h);
    else
        Ws().SetFocus(h);  // nothing of ours has the keyboard: the menu takes it
}

void TPopupMenuWindow::RunModal() {
    Ws().RunModalLoop([this] { return closed_ || !HandleAllocated(); });
    // A quit request also ends the loop: the menu closes without a choice then.
    if (!closed_) CloseMenu(nullptr);
}

void TPopupMenuWindow::CloseMenu(TMenuItem* item) {
    if (closed_) return;
    closed_ = true;
    chosen_ = item;
    keyRedirect_.reset();
    if (HandleAllocated()) {
        if (Ws().GetCapture() == Handle()) Ws().ReleaseCapture();
        Ws().ShowWindow(Handle(), false);
    }
}

// --- state ---------------------------------------------------------------------------------------

bool TPopupMenuWindow::ItemStillInMenu(const TMenuItem* item) const {
    return item && menu_->Items().Contains(item);
}

bool TPopupMenuWindow::Selectable(int index) const {
    if (index < 0 || index >= int(entries_.size())) return false;
    const TMenuItem* item = entries_[std::size_t(index)].Item;
    return ItemStillInMenu(item) && !item->IsLine();
}

bool TPopupMenuWindow::Chooseable(int index) const {
    if (!Selectable(index)) return false;
    const TMenuItem* item = entries_[std::size_t(index)].Item;
    // An item with sub-items only opens them; it runs nothing itself.
    return item->Enabled() && item->Count() == 0;
}

void TPopupMenuWindow::InvalidateEntry(int index) {
    if (index < 0 || index >= int(entries_.size()) || !HandleAllocated()) return;
    Rect r = entries_[std::size_t(index)].Bounds;
    Ws().InvalidateRect(Handle(), &r, false);
}

void TPopupMenuWindow::SetHotIndex(int index) {
    if (index == hot_) return;
    InvalidateEntry(hot_);
    hot_ = index;
    InvalidateEntry(hot_);
}

void TPopupMenuWindow::MoveHot(int step) {
    int count = int(entries_.size());
    if (count == 0) return;
    int index = hot_;
    if (index < 0) index = step > 0 ? -1 : count;
    for (int tries = 0; tries < count; ++tries) {
        index = (index + step + count) % count;
        if (Selectable(index)) {
            SetHotIndex(index);
            return;
        }
    }
}

// --- input ---------------------------------------------------------------------------------------

void TPopupMenuWindow::HandleKey(unsigned key) {
    switch (key) {
        case platform::VK_ESCAPE: CloseMenu(nullptr); break;
        case platform::VK_UP: MoveHot(-1); break;
        case platform::VK_DOWN: MoveHot(1); break;
        case platform::VK_RETURN:
            if (Chooseable(hot_)) CloseMenu(entries_[std::size_t(hot_)].Item);
            break;
        default: break;
    }
}

void TPopupMenuWindow::HandleChar(char32_t ch) {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const TMenuItem* item = entries_[i].Item;
        if (!Selectable(int(i))) continue;
        char32_t accel = Accelerator(item->Caption());
        if (accel == 0 || FoldAscii(accel) != FoldAscii(ch)) continue;
        SetHotIndex(int(i));
        if (Chooseable(int(i))) CloseMenu(entries_[i].Item);
        return;
    }
}

void TPopupMenuWindow::HandleMouse(TMessage& m) {
    if (closed_ || !HandleAllocated()) return;
    Point client{platform::GetXLParam(m.LParam), platform::GetYLParam(m.LParam)};
    Point screen = Ws().ClientToScreen(Handle(), client);
    bool insideWindow = Ws().GetWindowRect(Handle()).Contains(screen);
    int index = EntryAt(client);
    if (!Selectable(index)) index = -1;
    if (m.Msg == platform::WM_MOUSEMOVE) {
        if (index >= 0) movedOverItems_ = true;
        SetHotIndex(index);
    } else if (IsButtonDown(m.Msg)) {
        // A press anywhere outside dismisses the menu and is not passed on.
        if (!insideWindow) {
            CloseMenu(nullptr);
            return;
        }
        pressedInside_ = true;
        SetHotIndex(index);
    } else if (m.Msg == platform::WM_LBUTTONUP || m.Msg == platform::WM_RBUTTONUP) {
        // The release of the press that opened the menu chooses nothing.
        if ((pressedInside_ || movedOverItems_) && Chooseable(index))
            CloseMenu(entries_[std::size_t(index)].Item);
    }
    m.Result = 0;
}

void TPopupMenuWindow::WndProc(TMessage& m) {
    // The menu owns the mouse while it is open: none of the control rules for capture and
    // graphic children apply, the messages go straight to Dispatch.
    if (m.Msg >= platform::WM_MOUSEMOVE && m.Msg <= platform::WM_MBUTTONDBLCLK) {
        Dispatch(m);
        return;
    }
    TCustomControl::WndProc(m);
}

void TPopupMenuWindow::Dispatch(TMessage& m) {
    switch (m.Msg) {
        case platform::WM_MOUSEMOVE:
        case platform::WM_LBUTTONDOWN:
        case platform::WM_LBUTTONUP:
        case platform::WM_LBUTTONDBLCLK:
        case platform::WM_RBUTTONDOWN:
        case platform::WM_RBUTTONUP:
        case platform::WM_RBUTTONDBLCLK:
        case platform::WM_MBUTTONDOWN:
        case platform::WM_MBUTTONUP:
        case platform::WM_MBUTTONDBLCLK: HandleMouse(m); return;
        case platform::WM_KEYDOWN: HandleKey(unsigned(m.WParam)); return;
        case platform::WM_CHAR: HandleChar(char32_t(m.WParam)); return;
        case platform::WM_SYSKEYDOWN:
            // Alt closes a menu, as everywhere else.
            CloseMenu(nullptr);
            return;
        case platform::WM_KEYUP:
        case platform::WM_SYSKEYUP:
        case platform::WM_CONTEXTMENU: return;
        case platform::WM_CAPTURECHANGED:
            // Someone else took the mouse: the menu cannot go on.
            if (!closed_) CloseMenu(nullptr);
            return;
        case platform::WM_DESTROY:
            // Destroyed under us (its owner went away): end the loop.
            closed_ = true;
            break;
        case platform::WM_NCPAINT: {
            platform::Canvas canvas = Ws().GetNonClientDC(Handle());
            PaintBorder(canvas);
            m.Result = 0;
            return;
        }
        default: break;
    }
    TCustomControl::Dispatch(m);
}

// --- painting ------------------------------------------------------------------------------------

void TPopupMenuWindow::PaintBorder(platform::Canvas& canvas) {
    Rect whole = Ws().GetWindowRect(Handle());
    whole = whole.Offset(-whole.Left, -whole.Top);
    canvas.Draw3DFrame(whole, SystemColor(platform::COLOR_BTNHIGHLIGHT),
                       SystemColor(platform::COLOR_3DDKSHADOW));
}

void TPopupMenuWindow::Paint(platform::Canvas& canvas) {
    canvas.FillRect(ClientRect(), SystemColor(platform::COLOR_MENU));
    Rect clip = canvas.ClipBox();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (!e.Bounds.Intersects(clip) || !ItemStillInMenu(e.Item)) continue;
        int saved = canvas.Save();
        canvas.IntersectClip(e.Bounds);
        DrawItem(canvas, *e.Item, e.Bounds, int(i) == hot_);
        canvas.Restore(saved);
    }
}

void TPopupMenuWindow::DrawItem(platform::Canvas& canvas, TMenuItem& item, Rect rect,
                                bool selected) {
    if (menu_->OwnerDraw() && item.OnDrawItem) {
        canvas.SetFont(MenuFont());
        item.OnDrawItem(&item, canvas, rect, selected);
        return;
    }
    DrawPlainItem(canvas, item, rect, selected);
}

void TPopupMenuWindow::DrawPlainItem(platform::Canvas& canvas, const TMenuItem& item, Rect rect,
                                     bool selected) {
    if (item.IsLine()) {
        int y = rect.Top + rect.Height() / 2 - 1;
        canvas.Line(rect.Left + 1, y, rect.Right - 1, y, SystemColor(platform::COLOR_BTNSHADOW));
        canvas.Line(rect.Left + 1, y + 1, rect.Right - 1, y + 1,
                    SystemColor(platform::COLOR_BTNHIGHLIGHT));
        return;
    }
    canvas.FillRect(rect, SystemColor(selected ? platform::COLOR_HIGHLIGHT : platform::COLOR_MENU));
    ColorRef text = !item.Enabled() ? SystemColor(platform::COLOR_GRAYTEXT)
                    : selected      ? SystemColor(platform::COLOR_HIGHLIGHTTEXT)
                                    : SystemColor(platform::COLOR_MENUTEXT);
    canvas.SetFont(MenuFont());
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    const unsigned flags = platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_LEFT;
    Rect textRect{rect.Left + CheckColumn, rect.Top, rect.Right - RightMargin, rect.Bottom};
    if (!item.Enabled() && !selected) {
        // The classic engraved look: a light copy one pixel down and right under the grey.
        Rect shadow = textRect.Offset(1, 1);
        canvas.SetTextColor(SystemColor(platform::COLOR_BTNHIGHLIGHT));
        canvas.DrawText(item.Caption(), shadow, flags);
    }
    canvas.SetTextColor(text);
    canvas.DrawText(item.Caption(), textRect, flags);

    int midY = rect.Top + rect.Height() / 2;
    if (item.Checked()) {
        // A small tick in the check column.
        int x = rect.Left + 6;
        for (int k = 0; k < 3; ++k) {
            canvas.Line(x, midY - 1 + k, x + 2, midY + 1 + k, text);
            canvas.Line(x + 2, midY + 1 + k, x + 7, midY - 4 + k, text);
        }
    }
    if (item.Count() > 0) {
        int x = rect.Right - 12;
        canvas.Polygon({Point{x, midY - 4}, Point{x + 4, midY}, Point{x, midY + 4}}, text, text);
    }
}

}  // namespace framework
