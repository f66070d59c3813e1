#include "platform/WindowSystem.h"

#include <algorithm>
#include <stdexcept>

#include "platform/MessagePayload.h"
#include "platform/WindowRecord.h"

namespace platform {

namespace {
WindowSystem* currentSystem = nullptr;

LRESULT CallDefault(WindowHandle h, UINT msg, WPARAM wp, LPARAM lp) {
    return WindowSystem::Current().DefWindowProc(h, msg, wp, lp);
}
}  // namespace

WindowSystem::WindowSystem(std::unique_ptr<Backend> backend, std::unique_ptr<Clock> clock)
    : backend_(std::move(backend)), clock_(clock ? std::move(clock) : std::make_unique<SteadyClock>()) {
    if (!backend_) throw std::invalid_argument("window system needs a backend");
    if (currentSystem) throw std::logic_error("a window system is already running");
    currentSystem = this;
}

WindowSystem::~WindowSystem() {
    // Destroy what is left, top-level windows last-created first.
    while (!topLevels_.empty()) DestroyWindow(topLevels_.back());
    currentSystem = nullptr;
}

WindowSystem& WindowSystem::Current() {
    if (!currentSystem) throw std::logic_error("no window system is running");
    return *currentSystem;
}

bool WindowSystem::HasCurrent() { return currentSystem != nullptr; }

Window* WindowSystem::Find(WindowHandle h) {
    auto it = windows_.find(std::uint32_t(h));
    return it == windows_.end() ? nullptr : it->second.get();
}

const Window* WindowSystem::Find(WindowHandle h) const {
    auto it = windows_.find(std::uint32_t(h));
    return it == windows_.end() ? nullptr : it->second.get();
}

Window& WindowSystem::Get(WindowHandle h) {
    Window* w = Find(h);
    if (!w) throw std::invalid_argument("invalid window handle " + std::to_string(std::uint32_t(h)));
    return *w;
}

const Window& WindowSystem::Get(WindowHandle h) const {
    const Window* w = Find(h);
    if (!w) throw std::invalid_argument("invalid window handle " + std::to_string(std::uint32_t(h)));
    return *w;
}

bool WindowSystem::IsWindow(WindowHandle h) const {
    const Window* w = Find(h);
    return w && !w->Destroying;
}

bool WindowSystem::IsTopLevel(const Window& w) const { return IsNull(w.Parent); }

bool WindowSystem::IsSurfaceRoot(const Window& w) const { return IsTopLevel(w) || w.Native; }

// --- creation and destruction ---------------------------------------------------------------

WindowHandle WindowSystem::CreateWindow(const CreateParams& p) {
    auto record = std::make_unique<Window>();
    Window& w = *record;
    w.Handle = WindowHandle(nextHandle_++);
    w.ClassName = p.ClassName;
    w.Text = p.Text;
    w.Style = p.Style & ~WS_VISIBLE;
    w.ExStyle = p.ExStyle;
    w.ClassStyle = p.ClassStyle;
    w.Background = p.Background;
    w.UserData = p.UserData;
    w.Native = p.Native;
    w.Bounds = p.Bounds;
    w.Enabled = (p.Style & WS_DISABLED) == 0;
    w.StayOnTop = (p.ExStyle & WS_EX_TOPMOST) != 0;
    w.Proc = p.Proc ? p.Proc : MakeWndProc(CallDefault);
    if (!IsNull(p.Parent)) {
        Window& parent = Get(p.Parent);
        w.Parent = p.Parent;
        w.Style |= WS_CHILD;
        parent.Children.push_back(w.Handle);
    } else {
        w.Owner = p.Owner;
        topLevels_.push_back(w.Handle);
    }
    WindowHandle h = w.Handle;
    windows_.emplace(std::uint32_t(h), std::move(record));

    for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it) it->second(HCBT_CREATEWND, h);
    RecalcClientArea(Get(h));
    if (IsSurfaceRoot(Get(h))) CreateSurfaceFor(Get(h));
    SendMessage(h, WM_CREATE, 0, 0);
    if (!IsWindow(h)) return NullWindow;
    if (!IsNull(p.Parent))
        SendMessage(p.Parent, WM_PARENTNOTIFY, MakeWParam(WM_CREATE, 0), LPARAM(h));
    if (p.Style & WS_VISIBLE) ShowWindow(h, true);
    return h;
}

void WindowSystem::CreateSurfaceFor(Window& w) {
    SurfaceParams sp;
    sp.Bounds = w.Bounds;
    sp.Title = w.Text;
    sp.StayOnTop = w.StayOnTop;
    sp.Layered = (w.ExStyle & WS_EX_LAYERED) != 0;
    if (w.Native) {
        // A native window sits in the surface of its parent's root, at its place there.
        const Window& parent = Get(w.Parent);
        sp.Kind = SurfaceKind::Child;
        sp.Parent = SurfaceOf(SurfaceRoot(w.Parent));
        Rect pc = ClientRectInRoot(parent);
        sp.Bounds = w.Bounds.Offset(pc.Left, pc.Top);
    } else {
        bool captioned = (w.Style & WS_CAPTION) == WS_CAPTION;
        sp.Kind = ((w.Style & WS_POPUP) && !captioned) ? SurfaceKind::Popup : SurfaceKind::Managed;
        if (!IsNull(w.Owner)) sp.Owner = SurfaceOf(GetTopLevel(w.Owner));
    }
    w.Surface = backend_->CreateSurface(sp);
    w.Pixels.Resize(std::max(0, w.Width()), std::max(0, w.Height()), 0xFF000000u);
}

void WindowSystem::DestroyWindow(WindowHandle h) {
    Window* w = Find(h);
    if (!w || w->Destroying) return;
    for (auto it = hooks_.rbegin(); it != hooks_.rend(); ++it) it->second(HCBT_DESTROYWND, h);
    bool wasVisible = IsWindowVisible(h);
    Rect area = IsNull(w->Parent) ? Rect{} : WindowRectInRoot(*w);
    WindowHandle root = IsNull(w->Parent) ? NullWindow : SurfaceRoot(w->Parent);
    WindowHandle parent = w->Parent;
    // Owned top-level windows go first, as their owner disappears.
    for (WindowHandle top : std::vector<WindowHandle>(topLevels_))
        if (Find(top) && Get(top).Owner == h) DestroyWindow(top);
    DestroyTree(h);
    if (wasVisible && !IsNull(root) && IsWindow(root)) ExposeInRoot(root, area);
    (void)parent;
}

void WindowSystem::DestroyTree(WindowHandle h) {
    Window& w = Get(h);
    w.Destroying = true;
    if (capture_ == h) ReleaseCapture();
    SendMessage(h, WM_DESTROY, 0, 0);
    for (WindowHandle child : std::vector<WindowHandle>(Get(h).Children)) DestroyTree(child);
    SendMessage(h, WM_NCDESTROY, 0, 0);

    Window& dead = Get(h);
    std::erase_if(timers_, [h](const Timer& t) { return t.Window == h; });
    if (focus_ == h) focus_ = NullWindow;
    if (hover_ == h) hover_ = NullWindow;
    if (tracked_ == h) tracked_ = NullWindow;
    if (captionTracking_.Window == h) captionTracking_ = {};
    if (lastClick_.Window == h) lastClick_ = {};
    if (IsNull(dead.Parent)) {
        std::erase(topLevels_, h);
    } else if (Window* parent = Find(dead.Parent)) {
        std::erase(parent->Children, h);
    }
    if (dead.Surface != SurfaceId::None) backend_->DestroySurface(dead.Surface);
    bool wasActive = active_ == h;
    windows_.erase(std::uint32_t(h));
    if (wasActive) {
        active_ = NullWindow;
        // Hand activation to the topmost remaining visible managed window.
        for (auto it = topLevels_.rbegin(); it != topLevels_.rend(); ++it) {
            const Window& t = Get(*it);
            if (t.Visible() && !t.Destroying && (t.Style & WS_POPUP) == 0) {
                Activate(*it, false);
                break;
            }
        }
    }
}

// --- tree --------------------------------------------------------------------------------------

WindowHandle WindowSystem::GetParent(WindowHandle h) const { return Get(h).Parent; }
WindowHandle WindowSystem::GetOwner(WindowHandle h) const { return Get(h).Owner; }

WindowHandle WindowSystem::GetTopLevel(WindowHandle h) const {
    const Window* w = &Get(h);
    while (!IsNull(w->Parent)) w = &Get(w->Parent);
    return w->Handle;
}

std::vector<WindowHandle> WindowSystem::GetChildren(WindowHandle h) const { return Get(h).Children; }
std::vector<WindowHandle> WindowSystem::TopLevelWindows() const { return topLevels_; }

void WindowSystem::SetParent(WindowHandle h, WindowHandle parent) {
    Window& w = Get(h);
    if (IsNull(w.Parent) || IsNull(parent) || w.Native)
        throw std::logic_error("only light child windows can change their parent");
    bool visible = IsWindowVisible(h);
    if (visible) ShowWindow(h, false);
    std::erase(Get(w.Parent).Children, h);
    w.Parent = parent;
    Get(parent).Children.push_back(h);
    if (visible) ShowWindow(h, true);
}

const std::string& WindowSystem::GetClassName(WindowHandle h) const { return Get(h).ClassName; }

std::uint32_t WindowSystem::GetStyle(WindowHandle h) const { return Get(h).Style; }
std::uint32_t WindowSystem::GetExStyle(WindowHandle h) const { return Get(h).ExStyle; }
std::uint32_t WindowSystem::GetClassStyle(WindowHandle h) const { return Get(h).ClassStyle; }

void WindowSystem::SetStyle(WindowHandle h, std::uint32_t style) {
    Window& w = Get(h);
    // Visibility changes only through ShowWindow.
    w.Style = (style & ~WS_VISIBLE) | (w.Style & WS_VISIBLE);
}

void WindowSystem::SetExStyle(WindowHandle h, std::uint32_t exStyle) { Get(h).ExStyle = exStyle; }
ColorRef WindowSystem::GetBackground(WindowHandle h) const { return Get(h).Background; }
void WindowSystem::SetBackground(WindowHandle h, ColorRef color) { Get(h).Background = color; }
std::intptr_t WindowSystem::GetUserData(WindowHandle h) const { return Get(h).UserData; }
void WindowSystem::SetUserData(WindowHandle h, std::intptr_t data) { Get(h).UserData = data; }

WndProcRef WindowSystem::GetWindowProc(WindowHandle h) const { return Get(h).Proc; }

WndProcRef WindowSystem::SetWindowProc(WindowHandle h, WndProcRef proc) {
    if (!proc) throw std::invalid_argument("a window always has a procedure");
    Window& w = Get(h);
    std::swap(w.Proc, proc);
    return proc;
}

void WindowSystem::SetProp(WindowHandle h, const std::string& name, std::intptr_t value) {
    Get(h).Props[name] = value;
}

std::intptr_t WindowSystem::GetProp(WindowHandle h, const std::string& name) const {
    const Window* w = Find(h);
    if (!w) return 0;
    auto it = w->Props.find(name);
    return it == w->Props.end() ? 0 : it->second;
}

std::intptr_t WindowSystem::RemoveProp(WindowHandle h, const std::string& name) {
    Window& w = Get(h);
    auto it = w.Props.find(name);
    if (it == w.Props.end()) return 0;
    std::intptr_t v = it->second;
    w.Props.erase(it);
    return v;
}

std::string WindowSystem::GetText(WindowHandle h) const { return Get(h).Text; }

void WindowSystem::SetText(WindowHandle h, const std::string& text) {
    SendMessage(h, WM_SETTEXT, 0, MakeLParam<WM_SETTEXT>(&text));
}

// --- geometry -----------------------------------------------------------------------------------

void WindowSystem::RecalcClientArea(Window& w) {
    Rect r{0, 0, w.Width(), w.Height()};
    SendMessage(w.Handle, WM_NCCALCSIZE, 0, MakeLParam<WM_NCCALCSIZE>(&r));
    Window& again = Get(w.Handle);
    r.Right = std::max(r.Left, r.Right);
    r.Bottom = std::max(r.Top, r.Bottom);
    again.ClientArea = r;
}

Rect WindowSystem::GetWindowRectLocal(WindowHandle h) const { return Get(h).Bounds; }

Rect WindowSystem::GetWindowRect(WindowHandle h) const {
    const Window& w = Get(h);
    if (IsNull(w.Parent)) return w.Bounds;
    const Window& parent = Get(w.Parent);
    Point o = ClientToScreen(parent.Handle, Point{0, 0});
    return w.Bounds.Offset(o.X, o.Y);
}

Rect WindowSystem::GetClientRect(WindowHandle h) const {
    const Rect& c = Get(h).ClientArea;
    return Rect{0, 0, c.Width(), c.Height()};
}

Rect WindowSystem::GetClientArea(WindowHandle h) const { return Get(h).ClientArea; }

Point WindowSystem::ClientToScreen(WindowHandle h, Point p) const {
    Rect wr = GetWindowRect(h);
    const Rect& c = Get(h).ClientArea;
    return Point{p.X + wr.Left + c.Left, p.Y + wr.Top + c.Top};
}

Point WindowSystem::ScreenToClient(WindowHandle h, Point p) const {
    Point o = ClientToScreen(h, Point{0, 0});
    return Point{p.X - o.X, p.Y - o.Y};
}

void WindowSystem::FrameChanged(WindowHandle h) {
    Window& w = Get(h);
    RecalcClientArea(w);
    RedrawAll(h);
}

void WindowSystem::MoveWindow(WindowHandle h, const Rect& bounds, bool repaint) {
    Window& w = Get(h);
    Rect old = w.Bounds;
    if (old == bounds) return;
    bool visible = IsWindowVisible(h);
    bool resized = old.Width() != bounds.Width() || old.Height() != bounds.Height();
    WindowHandle root = IsNull(w.Parent) ? NullWindow : SurfaceRoot(w.Parent);
    Rect oldInRoot = IsNull(w.Parent) ? Rect{} : WindowRectInRoot(w);
    w.Bounds = bounds;
    if (resized) RecalcClientArea(w);
    Window& moved = Get(h);
    if (IsSurfaceRoot(moved)) {
        if (resized) moved.Pixels.Resize(std::max(0, bounds.Width()), std::max(0, bounds.Height()),
                                         0xFF000000u);
        Rect sb = bounds;
        if (moved.Native) {
            Rect pc = ClientRectInRoot(Get(moved.Parent));
            sb = bounds.Offset(pc.Left, pc.Top);
        }
        backend_->SetBounds(moved.Surface, sb);
        if (resized) RedrawAll(h);
    }
    if (!IsNull(moved.Parent) && visible && repaint) {
        ExposeInRoot(root, oldInRoot);
        if (!moved.Native) ExposeInRoot(root, WindowRectInRoot(moved));
    }
    if (resized)
        SendMessage(h, WM_SIZE, 0, MakeLParam(GetClientRect(h).Width(), GetClientRect(h).Height()));
    if (IsWindow(h) && (old.Left != bounds.Left || old.Top != bounds.Top)) {
        const Window& m = Get(h);
        SendMessage(h, WM_MOVE, 0,
                    MakeLParam(m.Bounds.Left + m.ClientArea.Left, m.Bounds.Top + m.ClientArea.Top));
    }
    if (IsWindow(h)) SendMessage(h, WM_WINDOWPOSCHANGED, 0, 0);
}

// --- state -----------------------------------------------------------------------------------------

void WindowSystem::ShowWindow(WindowHandle h, bool show) {
    Window& w = Get(h);
    if (w.Visible() == show) return;
    SendMessage(h, WM_SHOWWINDOW, show ? 1 : 0, 0);
    Window& s = Get(h);
    if (show)
        s.Style |= WS_VISIBLE;
    else
        s.Style &= ~WS_VISIBLE;
    if (IsSurfaceRoot(s)) {
        if (show) {
            RedrawAll(h);
            PaintRoot(s);
        }
        if (IsTopLevel(s)) {
            // Stacking: shown windows come to the top of their band.
            if (show) BringToTop(h);
        }
        backend_->Show(s.Surface, show);
        if (IsTopLevel(s)) {
            bool popup = (s.Style & WS_POPUP) && (s.Style & WS_CAPTION) != WS_CAPTION;
            if (show && !popup) Activate(h, false);
            if (!show && active_ == h) {
                active_ = NullWindow;
                SendMessage(h, WM_NCACTIVATE, 0, 0);
                SendMessage(h, WM_ACTIVATE, WA_INACTIVE, 0);
            }
        }
    } else if (IsWindowVisible(s.Parent)) {
        WindowHandle root = SurfaceRoot(s.Parent);
        if (show) RedrawAll(h);
        ExposeInRoot(root, WindowRectInRoot(s));
    }
    if (!show && IsWindow(h)) {
        // A hidden window cannot keep the focus or the capture.
        if (!IsNull(focus_) && (focus_ == h || !IsWindowVisible(focus_))) SetFocus(NullWindow);
        if (capture_ == h) ReleaseCapture();
    }
}

bool WindowSystem::IsVisible(WindowHandle h) const {
    const Window* w = Find(h);
    return w && w->Visible();
}

bool WindowSystem::IsWindowVisible(WindowHandle h) const {
    const Window* w = Find(h);
    while (w) {
        if (!w->Visible()) return false;
        if (IsNull(w->Parent)) return true;
        w = Find(w->Parent);
    }
    return false;
}

void WindowSystem::EnableWindow(WindowHandle h, bool enable) {
    Window& w = Get(h);
    if (w.Enabled == enable) return;
    w.Enabled = enable;
    if (enable)
        w.Style &= ~WS_DISABLED;
    else
        w.Style |= WS_DISABLED;
    if (!enable && capture_ == h) ReleaseCapture();
    SendMessage(h, WM_ENABLE, enable ? 1 : 0, 0);
}

bool WindowSystem::IsEnabled(WindowHandle h) const {
    const Window* w = Find(h);
    return w && w->Enabled;
}

void WindowSystem::BringToTop(WindowHandle h) {
    Window& w = Get(h);
    if (IsNull(w.Parent)) {
        std::erase(topLevels_, h);
        // Stay-on-top windows form the upper band.
        auto pos = topLevels_.end();
        if (!w.StayOnTop && (w.Style & WS_POPUP) == 0) {
            pos = std::find_if(topLevels_.begin(), topLevels_.end(), [this](WindowHandle t) {
                const Window& o = Get(t);
                return o.StayOnTop || (o.Style & WS_POPUP);
            });
        }
        topLevels_.insert(pos, h);
        if (w.Visible()) backend_->Raise(w.Surface);
    } else {
        auto& siblings = Get(w.Parent).Children;
        std::erase(siblings, h);
        siblings.push_back(h);
        if (IsWindowVisible(h)) ExposeInRoot(SurfaceRoot(w.Parent), WindowRectInRoot(w));
    }
}

void WindowSystem::SetStayOnTop(WindowHandle h, bool onTop) {
    Window& w = Get(h);
    w.StayOnTop = onTop;
    if (onTop)
        w.ExStyle |= WS_EX_TOPMOST;
    else
        w.ExStyle &= ~WS_EX_TOPMOST;
    if (w.Surface != SurfaceId::None) backend_->SetStayOnTop(w.Surface, onTop);
    if (IsNull(w.Parent)) BringToTop(h);
}

void WindowSystem::Minimize(WindowHandle h) {
    Window& w = Get(h);
    if (w.Surface != SurfaceId::None && IsNull(w.Parent)) backend_->Minimize(w.Surface);
}

void WindowSystem::SetWindowRegion(WindowHandle h, std::optional<Region> region) {
    Window& w = Get(h);
    w.Shape = std::move(region);
    if (IsTopLevel(w)) {
        backend_->SetShape(w.Surface, w.Shape ? &*w.Shape : nullptr);
    } else if (IsWindowVisible(h)) {
        ExposeInRoot(SurfaceRoot(w.Parent), WindowRectInRoot(w));
    }
}

const std::optional<Region>& WindowSystem::GetWindowRegion(WindowHandle h) const {
    return Get(h).Shape;
}

void WindowSystem::SetCursor(WindowHandle h, CursorShape shape) {
    Get(h).Cursor = shape;
    if (hover_ == h) backend_->SetCursor(SurfaceOf(SurfaceRoot(h)), shape);
}

// --- messages ---------------------------------------------------------------------------------------

LRESULT WindowSystem::CallWindowProc(const WndProcRef& proc, WindowHandle h, UINT msg, WPARAM wp,
                                     LPARAM lp) {
    if (!proc || !*proc) return 0;
    return (*proc)(h, msg, wp, lp);
}

LRESULT WindowSystem::SendMessage(WindowHandle h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = Find(h);
    if (!w) return 0;
    WndProcRef proc = w->Proc;  // kept alive even if the call replaces it
    return CallWindowProc(proc, h, msg, wp, lp);
}

void WindowSystem::PostMessage(WindowHandle h, UINT msg, WPARAM wp, LPARAM lp) {
    {
        std::lock_guard lock(postedMutex_);
        posted_.push_back(QueuedMessage{h, msg, wp, lp, {}});
    }
    backend_->Wake();
}

void WindowSystem::PostCall(std::function<void()> call) {
    {
        std::lock_guard lock(postedMutex_);
        QueuedMessage m;
        m.Call = std::move(call);
        posted_.push_back(std::move(m));
    }
    backend_->Wake();
}

void WindowSystem::PostQuitMessage(int code) { PostMessage(NullWindow, WM_QUIT, WPARAM(code), 0); }

void WindowSystem::Dispatch(const QueuedMessage& m) {
    if (m.Call) {
        m.Call();
        return;
    }
    if (m.Msg == WM_QUIT && IsNull(m.Window)) {
        quit_ = int(m.WParam);
        return;
    }
    if (!IsNull(m.Window) && !IsWindow(m.Window)) return;
    SendMessage(m.Window, m.Msg, m.WParam, m.LParam);
}

bool WindowSystem::NextMessage(QueuedMessage& m) {
    std::lock_guard lock(postedMutex_);
    if (posted_.empty()) return false;
    m = std::move(posted_.front());
    posted_.pop_front();
    return true;
}

bool WindowSystem::ProcessPending() {
    roundDidWork_ = false;
    NativeEvent e;
    while (!quit_ && backend_->WaitEvent(e, 0)) {
        HandleNativeEvent(e);
        roundDidWork_ = true;
    }
    // Only what was posted before this round: a handler that posts again waits for the next.
    std::size_t count;
    {
        std::lock_guard lock(postedMutex_);
        count = posted_.size();
    }
    QueuedMessage m;
    while (!quit_ && count-- > 0 && NextMessage(m)) {
        Dispatch(m);
        roundDidWork_ = true;
    }
    if (!quit_ && FireDueTimers()) roundDidWork_ = true;
    if (!quit_) DeliverHover();
    if (!quit_) PaintAll();
    return !quit_;
}

bool WindowSystem::PumpOnce(int timeoutMs) {
    if (!ProcessPending()) return false;
    // Whoever pumps (a modal loop) looks at its condition again before we sleep.
    if (roundDidWork_) return true;
    {
        std::lock_guard lock(postedMutex_);
        if (!posted_.empty()) return true;
    }
    int wait = MsUntilNextTimer();
    if (timeoutMs >= 0 && (wait < 0 || timeoutMs < wait)) wait = timeoutMs;
    NativeEvent e;
    if (backend_->WaitEvent(e, wait)) HandleNativeEvent(e);
    return ProcessPending();
}

int WindowSystem::Run() {
    while (!quit_) PumpOnce(-1);
    return *quit_;
}

void WindowSystem::RunModalLoop(const std::function<bool()>& done) {
    while (!quit_ && !done()) PumpOnce(-1);
}

// --- timers -------------------------------------------------------------------------------------------

std::uintptr_t WindowSystem::SetTimer(WindowHandle h, std::uintptr_t id, unsigned periodMs,
                                      TimerProc proc) {
    if (IsNull(h) && id == 0) id = 0x10000 + nextTimerId_++;
    if (IsNull(h) && !proc) throw std::invalid_argument("a timer without window needs a procedure");
    std::uint64_t due = clock_->NowMs() + std::max(1u, periodMs);
    for (Timer& t : timers_)
        if (t.Window == h && t.Id == id) {
            t.Period = periodMs;
            t.Due = due;
            t.Proc = std::move(proc);
            return id;
        }
    timers_.push_back(Timer{h, id, periodMs, due, std::move(proc)});
    backend_->Wake();
    return id;
}

bool WindowSystem::KillTimer(WindowHandle h, std::uintptr_t id) {
    return std::erase_if(timers_, [&](const Timer& t) { return t.Window == h && t.Id == id; }) > 0;
}

int WindowSystem::MsUntilNextTimer() const {
    if (timers_.empty() && !(trackHover_ && !IsNull(tracked_))) return -1;
    std::uint64_t now = clock_->NowMs();
    std::uint64_t next = UINT64_MAX;
    for (const Timer& t : timers_) next = std::min(next, t.Due);
    if (trackHover_ && !IsNull(tracked_)) next = std::min(next, hoverSince_ + metrics_.HoverMs);
    return next <= now ? 0 : int(std::min<std::uint64_t>(next - now, 1u << 30));
}

bool WindowSystem::FireDueTimers() {
    std::uint64_t now = clock_->NowMs();
    std::vector<std::pair<WindowHandle, std::uintptr_t>> due;
    for (Timer& t : timers_)
        if (t.Due <= now) {
            // No burst of catch-up ticks after a long block: the next tick is a period away.
            t.Due = now + std::max(1u, t.Period);
            due.emplace_back(t.Window, t.Id);
        }
    for (const auto& entry : due) {
        WindowHandle h = entry.first;
        std::uintptr_t id = entry.second;
        auto it = std::find_if(timers_.begin(), timers_.end(),
                               [&](const Timer& t) { return t.Window == h && t.Id == id; });
        if (it == timers_.end()) continue;  // killed by an earlier tick of this round
        if (it->Proc) {
            TimerProc proc = it->Proc;
            proc(h, id);
        } else if (IsWindow(h)) {
            SendMessage(h, WM_TIMER, id, 0);
        }
        if (quit_) break;
    }
    return !due.empty();
}

void WindowSystem::DeliverHover() {
    if (!trackHover_ || IsNull(tracked_) || tracked_ != hover_) return;
    if (clock_->NowMs() < hoverSince_ + std::uint64_t(metrics_.HoverMs)) return;
    trackHover_ = false;
    Point p = ScreenToClient(tracked_, cursor_);
    SendMessage(tracked_, WM_MOUSEHOVER, buttonsDown_, MakeLParam(p.X, p.Y));
}

// --- hooks --------------------------------------------------------------------------------------------

HookId WindowSystem::SetCbtHook(CbtHook hook) {
    HookId id = nextHook_++;
    hooks_.emplace(id, std::move(hook));
    return id;
}

void WindowSystem::RemoveCbtHook(HookId id) { hooks_.erase(id); }

}  // namespace platform
