/*
 * Shows a popup menu as a chain of popup windows: a top window for the menu's root items and, for
 * an entry with sub-items, a sub-menu window that its parent owns through subMenu_. BuildEntries
 * measures the visible items into stacked rectangles, Open places and shows a window and takes the
 * mouse capture, and RunModal runs the modal loop until closed_ is set. Mouse messages skip the
 * control's capture rules and go to whichever chain window lies under the pointer. Keys reach the
 * top window through a subclass of the focused window and are handed to the innermost sub-menu.
 * CloseMenu on any window is forwarded to the top window, which records the chosen item; closed
 * sub-menus are parked in retired_ and freed when a posted CM_RELEASE arrives.
 */
#include "framework/PopupMenuWindow.h"

#include <algorithm>

#include "framework/CurrentWindowSystem.h"
#include "framework/Message.h"
#include "platform/NonClientInsets.h"
#include "platform/PopupPlacement.h"
#include "platform/TextMeasure.h"

namespace framework {

using platform::Point;
using platform::Rect;
using platform::SystemColor;
using platform::WindowSystem;

namespace {
// The newest open top window. Each top window saves the previous value and puts it back in its
// destructor, so nested menus unwind like a stack.
TPopupMenuWindow* currentWindow = nullptr;

// The messages KeyRedirect forwards from the subclassed window to the menu window.
bool IsKeyMessage(UINT msg) {
    return msg == platform::WM_KEYDOWN || msg == platform::WM_KEYUP || msg == platform::WM_CHAR ||
           msg == platform::WM_SYSKEYDOWN || msg == platform::WM_SYSKEYUP;
}

// Presses, which either mark a press inside the menu or dismiss it from outside; releases are
// handled separately.
bool IsButtonDown(UINT msg) {
    return msg == platform::WM_LBUTTONDOWN || msg == platform::WM_LBUTTONDBLCLK ||
           msg == platform::WM_RBUTTONDOWN || msg == platform::WM_RBUTTONDBLCLK ||
           msg == platform::WM_MBUTTONDOWN || msg == platform::WM_MBUTTONDBLCLK;
}

// Decodes one UTF-8 sequence at `i` and steps over it; malformed bytes come out as themselves.
char32_t NextCodePoint(const std::string& s, std::size_t& i) {
    // Bytes are read as unsigned so lead bytes of 0x80 and above compare as large values.
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    char32_t cp = byte(i);
    // The lead byte fixes how many continuation bytes follow: 0xC3 gives 1 and 0xE2 gives 2. Bytes
    // below 0xC0, including stray continuation bytes, take none.
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    // A sequence that would run past the end is not decoded; its lead byte is returned alone, so
    // nothing beyond s is read.
    if (i + std::size_t(extra) >= s.size()) extra = 0;
    if (extra > 0) {
        // Keeps only the payload bits of the lead byte, then appends six bits from each
        // continuation byte: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
        cp &= extra == 3 ? 0x07u : extra == 2 ? 0x0Fu : 0x1Fu;
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (byte(i + std::size_t(k)) & 0x3Fu);
    }
    // i always advances by at least one, so the callers' loops end.
    i += std::size_t(extra) + 1;
    return cp;
}

// The letter after a single "&" of a caption ("&&" is a literal ampersand), or 0.
char32_t Accelerator(const std::string& caption) {
    // For "Save &As" the '&' is followed by 'A', which is returned. For "A && B" the pair is
    // consumed and scanning goes on. A trailing '&' ends the loop and 0 is returned.
    for (std::size_t i = 0; i < caption.size();) {
        char32_t ch = NextCodePoint(caption, i);
        if (ch != U'&' || i >= caption.size()) continue;
        char32_t next = NextCodePoint(caption, i);
        if (next != U'&') return next;
    }
    return 0;
}

// Only A–Z are folded, so accelerators match without regard to case just for ASCII letters; any
// other character must match exactly.
char32_t FoldAscii(char32_t ch) { return ch >= U'A' && ch <= U'Z' ? ch + (U'a' - U'A') : ch; }
}  // namespace

// While the menu is open the keyboard still goes to the window that has the focus; the menu
// borrows that window's keys by subclassing it for the duration, so the form underneath keeps
// its activation (and its caption does not flicker to inactive).
class TPopupMenuWindow::KeyRedirect {
public:
    // Installs a procedure on target that sends key messages to the menu window while active is
    // set, and passes everything else to the saved previous procedure.
    KeyRedirect(platform::WindowHandle target, platform::WindowHandle menuWindow)
        : target_(target), active_(std::make_shared<bool>(true)) {
        previous_ = Ws().GetWindowProc(target);
        proc_ = platform::MakeWndProc(
            [active = active_, previous = previous_, menuWindow](platform::WindowHandle h, UINT msg,
                                                                 WPARAM wp, LPARAM lp) -> LRESULT {
                // The IsWindow check means that once the menu window is gone, keys fall through to
                // the target's own procedure.
                if (*active && IsKeyMessage(msg) && Ws().IsWindow(menuWindow))
                    return Ws().SendMessage(menuWindow, msg, wp, lp);
                return WindowSystem::CallWindowProc(previous, h, msg, wp, lp);
            });
        Ws().SetWindowProc(target, proc_);
    }
    ~KeyRedirect() {
        // Someone may have subclassed on top of us meanwhile: then we stay in the chain, inert.
        *active_ = false;
        // The procedure is restored only when ours is still the one installed and the target still
        // exists.
        if (Ws().IsWindow(target_) && Ws().GetWindowProc(target_) == proc_)
            Ws().SetWindowProc(target_, previous_);
    }
    KeyRedirect(const KeyRedirect&) = delete;
    KeyRedirect& operator=(const KeyRedirect&) = delete;

private:
    platform::WindowHandle target_;
    // Shared with the installed procedure, which can outlive this object when it cannot be
    // unhooked.
    std::shared_ptr<bool> active_;
    platform::WndProcRef previous_;
    platform::WndProcRef proc_;
};

// A top window: it becomes currentWindow and remembers the previous one for its destructor.
TPopupMenuWindow::TPopupMenuWindow(TPopupMenu& menu)
    : TCustomControl(nullptr), menu_(&menu), root_(&menu.Items()), previousCurrent_(currentWindow) {
    currentWindow = this;
    SetColor(SystemColor(platform::COLOR_MENU));
    // The menu handles the mouse itself; the control's own capture rules would end it early.
    SetControlStyle(ControlStyle() & ~csCaptureMouse);
}

// The sub-menu constructor shares the parent's menu and leaves currentWindow alone, so Current
// reaches this window only through the top window's subMenu_ links.
TPopupMenuWindow::TPopupMenuWindow(TPopupMenuWindow& parent, TMenuItem& root)
    : TCustomControl(nullptr), menu_(parent.menu_), root_(&root), parent_(&parent) {
    SetColor(SystemColor(platform::COLOR_MENU));
    SetControlStyle(ControlStyle() & ~csCaptureMouse);
}

// closed_ is set first, so anything reached during teardown sees a finished menu. Only the top
// window restores currentWindow.
TPopupMenuWindow::~TPopupMenuWindow() {
    closed_ = true;
    subMenu_.reset();
    retired_.clear();
    keyRedirect_.reset();
    if (HandleAllocated() && Ws().GetCapture() == Handle()) Ws().ReleaseCapture();
    if (!parent_) currentWindow = previousCurrent_;
}

// Descends from the newest top window along the subMenu_ links to the deepest window.
TPopupMenuWindow* TPopupMenuWindow::Current() {
    TPopupMenuWindow* w = currentWindow;
    while (w && w->subMenu_) w = w->subMenu_.get();
    return w;
}

// Checks each window of the chain from the top down; windows already closed are skipped.
TPopupMenuWindow* TPopupMenuWindow::ShowingItemsOf(const TMenuItem& root) {
    for (TPopupMenuWindow* w = currentWindow; w; w = w->subMenu_.get())
        if (w->root_ == &root && !w->closed_) return w;
    return nullptr;
}

TPopupMenuWindow* TPopupMenuWindow::SubMenu() const { return subMenu_.get(); }

TPopupMenuWindow& TPopupMenuWindow::TopWindow() {
    TPopupMenuWindow* w = this;
    while (w->parent_) w = w->parent_;
    return *w;
}

TPopupMenuWindow& TPopupMenuWindow::Innermost() {
    TPopupMenuWindow* w = this;
    while (w->subMenu_) w = w->subMenu_.get();
    return *w;
}

// Tells capture moving between windows of this menu apart from capture taken by some other window.
bool TPopupMenuWindow::InChain(platform::WindowHandle h) {
    for (TPopupMenuWindow* w = &TopWindow(); w; w = w->subMenu_.get())
        if (w->HandleAllocated() && w->Handle() == h) return true;
    return false;
}

TPopupMenuWindow* TPopupMenuWindow::ChainWindowAt(Point screen) {
    // Sub-menus may overlap their parents: the innermost one lies on top.
    std::vector<TPopupMenuWindow*> chain;
    // Collected from the top down, then searched from the back, so the deepest window is tested
    // first.
    for (TPopupMenuWindow* w = &TopWindow(); w; w = w->subMenu_.get()) chain.push_back(w);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->HandleAllocated() && Ws().GetWindowRect((*it)->Handle()).Contains(screen))
            return *it;
    return nullptr;
}

void TPopupMenuWindow::CreateParams(platform::CreateParams& p) {
    TCustomControl::CreateParams(p);
    p.ClassName = WindowClassName;
    // Shown by Open once it stands where it belongs.
    p.Style = platform::WS_POPUP | platform::WS_BORDER;
    // Topmost and a tool window, so it floats above other windows without a taskbar button.
    p.ExStyle = platform::WS_EX_TOPMOST | platform::WS_EX_TOOLWINDOW;
    p.Parent = platform::NullWindow;
    // Owned by the active window rather than being its child, so it is not clipped to it and goes
    // away with it.
    p.Owner = Ws().GetActiveWindow();
    p.Background = SystemColor(platform::COLOR_MENU);
}

void TPopupMenuWindow::HandleCreated() {
    // The pointer is stored as soon as the handle exists, so code holding only the handle can find
    // the menu.
    Ws().SetProp(Handle(), MenuProperty, reinterpret_cast<std::intptr_t>(menu_));
}

platform::FontSpec TPopupMenuWindow::MenuFont() const {
    // With no current window system, the default metrics' menu font is used, so measuring still
    // works.
    return WindowSystem::HasCurrent() ? Ws().Metrics().MenuFont
                                      : platform::SystemMetrics{}.MenuFont;
}

// --- layout -------------------------------------------------------------------------------------

platform::Size TPopupMenuWindow::MeasurePlainItem(platform::Canvas& canvas, const TMenuItem& item) {
    // A separator has a fixed size. Other items add the check column and the arrow margin to the
    // caption's width: a 60-pixel caption gives 20 + 60 + 20 = 100 wide by ItemHeight 20.
    if (item.IsLine()) return platform::Size{CheckColumn + RightMargin, SeparatorHeight};
    canvas.SetFont(MenuFont());
    Rect text{0, 0, 0, 0};
    // DT_CALCRECT only enlarges text to the caption's extent; nothing is drawn.
    canvas.DrawText(item.Caption(), text, platform::DT_CALCRECT | platform::DT_SINGLELINE);
    return platform::Size{CheckColumn + text.Width() + RightMargin, ItemHeight};
}

bool TPopupMenuWindow::BuildEntries() {
    // Old indices no longer match the rebuilt list, so the highlight is dropped.
    entries_.clear();
    hot_ = -1;
    platform::TextMeasure measuring;
    platform::Canvas& canvas = measuring.Canvas();
    int width = 0;
    int y = 0;
    for (TMenuItem* item : root_->Items()) {
        if (!item->Visible()) continue;
        // The font is reset for each item because an owner-draw measure handler may change it.
        canvas.SetFont(MenuFont());
        platform::Size size = MeasurePlainItem(canvas, *item);
        // An owner-draw handler starts from the plain size and may change it; negative results are
        // clamped to 0.
        if (menu_->OwnerDraw() && item->OnMeasureItem) {
            int w = size.Width;
            int h = size.Height;
            item->OnMeasureItem(item, canvas, w, h);
            size = platform::Size{std::max(0, w), std::max(0, h)};
        }
        // Each entry's Top is the sum of the heights before it; hidden items leave no gap.
        entries_.push_back(Entry{item, Rect{0, y, 0, y + size.Height}});
        width = std::max(width, size.Width);
        y += size.Height;
    }
    // Every entry gets the widest width, so a whole row is hot and the client width can be read
    // from any entry.
    for (Entry& e : entries_) e.Bounds.Right = width;
    // False with no visible items; OpenSubMenu then discards the sub-menu.
    return !entries_.empty();
}

// Separators are returned too; callers filter them with Selectable.
int TPopupMenuWindow::EntryAt(Point client) const {
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].Bounds.Contains(client)) return int(i);
    return -1;
}

Point TPopupMenuWindow::Placement(platform::Size size, const Rect& opener) {
    platform::Size screen = Ws().GetBackend().ScreenSize();
    if (parent_) {
        // Beside the parent window, or on its other side when the screen ends first.
        Rect beside = Ws().GetWindowRect(parent_->Handle());
        // Example: the parent spans x 100–250 on a 1024-wide screen and size is 180 wide, so 250 +
        // 180 fits and left is 250. With the parent at 900–1000, 1180 overflows and left is 900 −
        // 180 = 720.
        int left = beside.Right;
        if (left + size.Width > screen.Width) left = beside.Left - size.Width;
        // The clamp keeps the window on screen even when neither side fits. The top follows the
        // entry and moves up only as far as needed to fit.
        left = std::max(0, std::min(left, screen.Width - size.Width));
        int top = std::max(0, std::min(opener.Top, screen.Height - size.Height));
        return Point{left, top};
    }
    // paRight puts the menu's right edge at the opener's left and paCenter centres it there; the
    // rest of the placement is left to PlacePopup.
    int left = opener.Left;
    if (menu_->Alignment() == TPopupAlignment::paRight)
        left -= size.Width;
    else if (menu_->Alignment() == TPopupAlignment::paCenter)
        left -= size.Width / 2;
    return platform::PlacePopup(size, opener, left, screen);
}

void TPopupMenuWindow::Open(const Rect& opener) {
    platform::WindowHandle h = Handle();
    // Whoever draws the frame (the plain border or a skin) says how wide it is.
    const platform::NonClientInsets insets = platform::QueryNonClientInsets(Ws(), h);
    // The client width comes from the first entry's right edge and the height from the last
    // entry's bottom; both are 0 when there are no entries.
    platform::Size client{entries_.empty() ? 0 : entries_.front().Bounds.Right,
                          entries_.empty() ? 0 : entries_.back().Bounds.Bottom};
    platform::Size size = insets.WindowSizeFor(client);
    // A sub-menu's first entry lines up with the entry it belongs to.
    const Rect anchor = parent_ ? opener.Offset(0, -insets.Top) : opener;
    Point at = Placement(size, anchor);
    SetBounds(at.X, at.Y, size.Width, size.Height);

    // The capture keeps mouse messages from outside the window coming here; a sub-menu takes the
    // capture from its parent.
    Ws().ShowWindow(h, true);
    Ws().SetCapture(h);
    // The keys keep going to the top window, which hands them to the innermost one.
    if (parent_) return;
    // The focused window is tried first and the active window as a fallback; only a live window is
    // subclassed.
    platform::WindowHandle keyTarget = Ws().GetFocus();
    if (platform::IsNull(keyTarget) || !Ws().IsWindow(keyTarget))
        keyTarget = Ws().GetActiveWindow();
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

// A sub-menu forwards to the top window, so chosen_ is recorded there. The chain is closed before
// closed_ is set, so the capture returns to this window and is then released below.
void TPopupMenuWindow::CloseMenu(TMenuItem* item) {
    if (closed_) return;
    if (parent_) {
        TopWindow().CloseMenu(item);
        return;
    }
    CloseSubMenu();
    closed_ = true;
    chosen_ = item;
    // Removing the key hook puts back the subclassed window's procedure.
    keyRedirect_.reset();
    if (HandleAllocated()) {
        if (Ws().GetCapture() == Handle()) Ws().ReleaseCapture();
        Ws().ShowWindow(Handle(), false);
    }
}

// --- state ---------------------------------------------------------------------------------------

void TPopupMenuWindow::OpenSubMenu(int index, bool selectFirst) {
    if (closed_ || !HasSubItems(index)) return;
    // When that sub-menu is already open it is not rebuilt; only the first item is highlighted, if
    // that was asked for and nothing is hot yet.
    if (subMenu_ && subMenuIndex_ == index) {
        if (selectFirst && subMenu_->hot_ < 0) subMenu_->MoveHot(1);
        return;
    }
    // Only one sub-menu is open per window, so any other one is closed first.
    CloseSubMenu();
    SetHotIndex(index);
    const Entry& entry = entries_[std::size_t(index)];
    // Plain new is needed because the sub-menu constructor is private, which make_unique cannot
    // reach.
    subMenu_.reset(new TPopupMenuWindow(*this, *entry.Item));
    // Sub-items with nothing visible open no window.
    if (!subMenu_->BuildEntries()) {
        subMenu_.reset();
        return;
    }
    subMenuIndex_ = index;
    // The anchor is an empty rectangle at the entry's top-left in screen coordinates; Placement
    // uses only its top for a sub-menu and puts it beside this window.
    const Point entryTopLeft = Ws().ClientToScreen(Handle(), entry.Bounds.TopLeft());
    subMenu_->Open(Rect{entryTopLeft.X, entryTopLeft.Y, entryTopLeft.X, entryTopLeft.Y});
    if (selectFirst) subMenu_->MoveHot(1);
}

void TPopupMenuWindow::CloseSubMenu() {
    if (!subMenu_) return;
    // subMenu_ is emptied before HideChain, so Current, SubMenu and the chain walks no longer see
    // the closing window.
    std::unique_ptr<TPopupMenuWindow> closing = std::move(subMenu_);
    subMenuIndex_ = -1;
    closing->HideChain();
    // This window takes back the capture that the sub-menu took in Open, unless the whole menu is
    // closing.
    if (!closed_ && HandleAllocated()) Ws().SetCapture(Handle());
    TPopupMenuWindow& top = TopWindow();
    // The window is hidden now but freed only when the top window handles CM_RELEASE.
    top.retired_.push_back(std::move(closing));
    // Each close posts one CM_RELEASE; any extra ones find retired_ already empty.
    if (top.HandleAllocated()) Ws().PostMessage(top.Handle(), CM_RELEASE, 0, 0);
}

void TPopupMenuWindow::HideChain() {
    // closed_ is set before recursing, so the nested CloseSubMenu does not take the capture back
    // for a window that is going away.
    closed_ = true;
    CloseSubMenu();
    if (HandleAllocated()) Ws().ShowWindow(Handle(), false);
}

bool TPopupMenuWindow::ItemStillInMenu(const TMenuItem* item) const {
    // An item may be removed from the menu while the window is open; such entries are neither
    // painted nor selectable.
    return item && root_->Contains(item) && menu_->Items().Contains(item);
}

bool TPopupMenuWindow::HasSubItems(int index) const {
    if (!Selectable(index)) return false;
    const TMenuItem* item = entries_[std::size_t(index)].Item;
    // A disabled item with sub-items neither opens them nor runs.
    return item->Enabled() && item->Count() > 0;
}

void TPopupMenuWindow::Activate(int index) {
    // Sub-items take precedence, so an item that has them is never chosen.
    if (HasSubItems(index))
        OpenSubMenu(index, true);
    else if (Chooseable(index))
        CloseMenu(entries_[std::size_t(index)].Item);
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
    // Both the old row and the new row are repainted; InvalidateEntry ignores -1.
    if (index == hot_) return;
    InvalidateEntry(hot_);
    hot_ = index;
    InvalidateEntry(hot_);
}

void TPopupMenuWindow::MoveHot(int step) {
    int count = int(entries_.size());
    if (count == 0) return;
    int index = hot_;
    // Example with 4 entries and nothing hot: step −1 starts from 4 and tries 3 first, while step
    // 1 starts from −1 and tries 0.
    if (index < 0) index = step > 0 ? -1 : count;
    // Wraps around and skips separators and removed items; after one full pass with nothing
    // selectable it gives up, leaving hot_ unchanged.
    for (int tries = 0; tries < count; ++tries) {
        // Adding count keeps the operand non-negative when step is −1.
        index = (index + step + count) % count;
        if (Selectable(index)) {
            SetHotIndex(index);
            return;
        }
    }
}

// --- input ---------------------------------------------------------------------------------------

void TPopupMenuWindow::HandleKey(unsigned key) { Innermost().HandleOwnKey(key); }

// Runs on the innermost window. Left does nothing in the top window. Right and Return act on the
// hot entry and do nothing when none is hot, because −1 fails Selectable.
void TPopupMenuWindow::HandleOwnKey(unsigned key) {
    switch (key) {
        case platform::VK_ESCAPE:
            // In a sub-menu Escape steps back to its parent only.
            if (parent_)
                parent_->CloseSubMenu();
            else
                CloseMenu(nullptr);
            break;
        case platform::VK_LEFT:
            if (parent_) parent_->CloseSubMenu();
            break;
        case platform::VK_RIGHT: OpenSubMenu(hot_, true); break;
        case platform::VK_UP: MoveHot(-1); break;
        case platform::VK_DOWN: MoveHot(1); break;
        case platform::VK_RETURN: Activate(hot_); break;
        default: break;
    }
}

void TPopupMenuWindow::HandleChar(char32_t ch) { Innermost().HandleOwnChar(ch); }

void TPopupMenuWindow::HandleOwnChar(char32_t ch) {
    // The first selectable entry whose accelerator matches wins, even when several share a letter;
    // it is highlighted and then opened or chosen at once.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const TMenuItem* item = entries_[i].Item;
        if (!Selectable(int(i))) continue;
        char32_t accel = Accelerator(item->Caption());
        if (accel == 0 || FoldAscii(accel) != FoldAscii(ch)) continue;
        SetHotIndex(int(i));
        Activate(int(i));
        return;
    }
}

void TPopupMenuWindow::HandleMouse(TMessage& m) {
    m.Result = 0;
    if (closed_ || !HandleAllocated()) return;
    // The message arrives at the window holding the capture. It is converted to screen coordinates
    // so that the chain window actually under the pointer handles it.
    Point client{platform::GetXLParam(m.LParam), platform::GetYLParam(m.LParam)};
    Point screen = Ws().ClientToScreen(Handle(), client);
    TPopupMenuWindow& top = TopWindow();
    TPopupMenuWindow* over = top.ChainWindowAt(screen);
    if (over) {
        over->PointerAt(top, screen, m.Msg);
    } else if (IsButtonDown(m.Msg)) {
        // A press anywhere outside dismisses the menu and is not passed on.
        top.dismissedByPressAt_ = Ws().GetCursorPos();
        top.CloseMenu(nullptr);
    } else if (m.Msg == platform::WM_MOUSEMOVE) {
        // Off the chain only the innermost window loses its highlight; its parents keep theirs.
        Innermost().SetHotIndex(-1);
    }
}

void TPopupMenuWindow::PointerAt(TPopupMenuWindow& top, Point screen, UINT msg) {
    int index = EntryAt(Ws().ScreenToClient(Handle(), screen));
    // Separators and removed items count as no entry.
    if (!Selectable(index)) index = -1;
    const bool press = IsButtonDown(msg);
    if (msg == platform::WM_MOUSEMOVE || press) {
        // Only a move over an entry or a press inside arms a later release to choose something.
        if (index >= 0 && !press) top.movedOverItems_ = true;
        if (press) top.pressedInside_ = true;
        // Another entry of this window closes the sub-menu of the previous one; the border or
        // a separator leaves it open.
        if (index >= 0 && index != subMenuIndex_) CloseSubMenu();
        // Over the border or a separator while a sub-menu is open, the entry that owns the
        // sub-menu stays highlighted.
        SetHotIndex(index < 0 && subMenu_ ? subMenuIndex_ : index);
        // Hover opens a sub-menu without highlighting its first item; OpenSubMenu ignores −1 and
        // entries without sub-items.
        OpenSubMenu(index, false);
    } else if (msg == platform::WM_LBUTTONUP || msg == platform::WM_RBUTTONUP) {
        // The release of the press that opened the menu chooses nothing.
        if ((top.pressedInside_ || top.movedOverItems_) && Chooseable(index))
            top.CloseMenu(entries_[std::size_t(index)].Item);
    }
}

void TPopupMenuWindow::WndProc(TMessage& m) {
    // The menu owns the mouse while it is open: none of the control rules for capture and
    // graphic children apply, the messages go straight to Dispatch.
    if (m.Msg >= platform::WM_MOUSEMOVE && m.Msg <= platform::WM_MBUTTONDBLCLK) {
        // The range covers every mouse message that Dispatch lists below.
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
        // Key messages reach the top window through KeyRedirect and are passed on to the innermost
        // window.
        case platform::WM_KEYDOWN: HandleKey(unsigned(m.WParam)); return;
        case platform::WM_CHAR: HandleChar(char32_t(m.WParam)); return;
        case platform::WM_SYSKEYDOWN:
            // Alt closes a menu, as everywhere else.
            CloseMenu(nullptr);
            return;
        case platform::WM_KEYUP:
        case platform::WM_SYSKEYUP:
        // Key releases and context-menu requests are swallowed.
        case platform::WM_CONTEXTMENU: return;
        case platform::WM_CAPTURECHANGED:
            // Someone else took the mouse: the menu cannot go on. Passing it along the chain of
            // sub-menus is no reason to close.
            if (!closed_ && !InChain(static_cast<platform::WindowHandle>(m.LParam)))
                TopWindow().CloseMenu(nullptr);
            return;
        case CM_RELEASE:
            // Back at the top of the loop: no closed sub-menu is handling a message now.
            retired_.clear();
            return;
        case platform::WM_DESTROY:
            // Destroyed under us (its owner went away): end the loop.
            closed_ = true;
            // Breaks to the base class after marking the menu closed, so the predicate in RunModal
            // ends the loop.
            break;
        // The frame is painted here instead of by the default handling; Result 0 marks the message
        // handled.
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
    // Moved to the origin because the non-client canvas uses window-relative coordinates.
    whole = whole.Offset(-whole.Left, -whole.Top);
    canvas.Draw3DFrame(whole, SystemColor(platform::COLOR_BTNHIGHLIGHT),
                       SystemColor(platform::COLOR_3DDKSHADOW));
}

void TPopupMenuWindow::Paint(platform::Canvas& canvas) {
    canvas.FillRect(ClientRect(), SystemColor(platform::COLOR_MENU));
    // Only entries meeting the clip box are drawn. Each is clipped to its own bounds, so an
    // owner-draw handler cannot paint over its neighbours, and the canvas state is restored after
    // every entry.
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
        // A dark line with a light one below it, centred: an 8-pixel separator at Top 40 draws at
        // y 43 and 44.
        int y = rect.Top + rect.Height() / 2 - 1;
        canvas.Line(rect.Left + 1, y, rect.Right - 1, y, SystemColor(platform::COLOR_BTNSHADOW));
        canvas.Line(rect.Left + 1, y + 1, rect.Right - 1, y + 1,
                    SystemColor(platform::COLOR_BTNHIGHLIGHT));
        return;
    }
    canvas.FillRect(rect, SystemColor(selected ? platform::COLOR_HIGHLIGHT : platform::COLOR_MENU));
    // Disabled takes precedence over selected for the text colour.
    ColorRef text = !item.Enabled() ? SystemColor(platform::COLOR_GRAYTEXT)
                    : selected      ? SystemColor(platform::COLOR_HIGHLIGHTTEXT)
                                    : SystemColor(platform::COLOR_MENUTEXT);
    canvas.SetFont(MenuFont());
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    const unsigned flags = platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_LEFT;
    // The text starts after the check column and stops before the arrow margin.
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
        // A right-pointing triangle 12 pixels in from the right edge marks an item with sub-items,
        // in the same colour as its text.
        int x = rect.Right - 12;
        canvas.Polygon({Point{x, midY - 4}, Point{x + 4, midY}, Point{x, midY + 4}}, text, text);
    }
}

}  // namespace framework
