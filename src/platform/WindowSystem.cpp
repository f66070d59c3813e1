/*
 * Keeps every window's record in a table and runs a single-threaded message loop over a backend.
 * The constructor builds the parts in declaration order: table, message queue, timers, hooks,
 * input router and compositor. They share the one backend and clock, and this instance calls back
 * into them. Messages sent with SendMessage run the window's procedure at once; posted ones wait
 * in the queue. ProcessPending takes each round in a fixed order: native events, posted messages,
 * timers, hover, painting, then after-work handlers. Because procedures run arbitrary code,
 * methods look the window up again after each send and stop when it has gone.
 */
#include "platform/WindowSystem.h"

#include <cstdio>

#include <algorithm>
#include <stdexcept>

#include "platform/CbtHooks.h"
#include "platform/Compositor.h"
#include "platform/InputRouter.h"
#include "platform/MessagePayload.h"
#include "platform/TimerQueue.h"
#include "platform/WindowTable.h"

namespace platform {

namespace {
// The one running instance: set by the constructor, cleared by the destructor, read by Current and
// HasCurrent.
WindowSystem* currentSystem = nullptr;

// Procedure given to windows made without one; it goes through Current, so it needs a running
// instance (and the window thread when thread checks are on).
LRESULT CallDefault(WindowHandle h, UINT msg, WPARAM wp, LPARAM lp) {
    return WindowSystem::Current().DefWindowProc(h, msg, wp, lp);
}

// Used in the initialiser of posted_, the first member that reaches the backend, so a null backend
// throws before input_ or compositor_ dereference it.
Backend& Required(const std::unique_ptr<Backend>& backend) {
    if (!backend) throw std::invalid_argument("window system needs a backend");
    return *backend;
}
}  // namespace

// A null clock falls back to SteadyClock. The queue's wake callback calls Backend::Wake, so a post
// from another thread ends a WaitEvent sleep.
WindowSystem::WindowSystem(std::unique_ptr<Backend> backend, std::unique_ptr<Clock> clock)
    : backend_(std::move(backend)),
      clock_(clock ? std::move(clock) : std::make_unique<SteadyClock>()),
      windows_(std::make_unique<WindowTable>()),
      posted_([b = &Required(backend_)] { b->Wake(); }),
      timers_(std::make_unique<TimerQueue>(*clock_)),
      hooks_(std::make_unique<CbtHooks>()),
      input_(
          std::make_unique<InputRouter>(*this, *windows_, *backend_, *clock_, metrics_, *hooks_)),
      compositor_(std::make_unique<Compositor>(
          *windows_, *backend_, [this](WindowHandle h, UINT msg, WPARAM wp, LPARAM lp) {
              // The compositor's sends go through the same path as everyone else's: the window's
              // current procedure, and nothing for a dead handle.
              return SendMessage(h, msg, wp, lp);
          })) {
    // Checked after every member is built: the throw destroys them and leaves the running instance
    // current, since no destructor runs for a half-made object.
    if (currentSystem) throw std::logic_error("a window system is already running");
    currentSystem = this;
}

// back() is read again on each pass because one destruction can remove several entries, the owned
// windows among them.
WindowSystem::~WindowSystem() {
    // Destroy what is left, top-level windows last-created first. A handler that throws now
    // has nobody left to tell but the error stream: the program is ending.
    try {
        while (!windows_->TopLevels().empty()) DestroyWindow(windows_->TopLevels().back());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "telvaro: while closing the windows: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "telvaro: while closing the windows: unknown error\n");
    }
    // Cleared even after an error, so a new instance can start.
    currentSystem = nullptr;
}

// With CheckThreads on, the calling thread is compared with the thread that built the instance.
WindowSystem& WindowSystem::Current() {
    if (!currentSystem) throw std::logic_error("no window system is running");
    if constexpr (CheckThreads)
        ExpectWindowThread(currentSystem->windowThread_, "WindowSystem::Current()");
    return *currentSystem;
}

bool WindowSystem::HasCurrent() { return currentSystem != nullptr; }

// Find gives null for an unknown handle; Get is the form used wherever the code needs a live
// window.
Window* WindowSystem::Find(WindowHandle h) { return windows_->Find(h); }
const Window* WindowSystem::Find(WindowHandle h) const { return windows_->Find(h); }
Window& WindowSystem::Get(WindowHandle h) { return windows_->Get(h); }
const Window& WindowSystem::Get(WindowHandle h) const { return windows_->Get(h); }
bool WindowSystem::IsWindow(WindowHandle h) const { return windows_->IsAlive(h); }

// --- creation and destruction ---------------------------------------------------------------

WindowHandle WindowSystem::CreateWindow(const CreateParams& p) {
    // The record is filled in completely before it enters the table. WS_VISIBLE and WS_MINIMIZE
    // are stripped, so the window starts hidden and only the ShowWindow call at the end shows it.
    auto record = std::make_unique<Window>();
    Window& w = *record;
    w.ClassName = p.ClassName;
    w.Text = p.Text;
    w.Style = p.Style & ~(WS_VISIBLE | WS_MINIMIZE);
    w.ExStyle = p.ExStyle;
    w.ClassStyle = p.ClassStyle;
    w.Background = p.Background;
    w.UserData = p.UserData;
    w.Native = p.Native;
    w.Bounds = p.Bounds;
    // Enabled and StayOnTop start out mirroring WS_DISABLED and WS_EX_TOPMOST, which later setters
    // keep in step.
    w.Enabled = (p.Style & WS_DISABLED) == 0;
    w.StayOnTop = (p.ExStyle & WS_EX_TOPMOST) != 0;
    // Every window gets a procedure, so later sends always have something to call.
    w.Proc = p.Proc ? p.Proc : MakeWndProc(CallDefault);
    if (!IsNull(p.Parent)) {
        Get(p.Parent);  // a parent that does not exist fails here, before anything is made
        w.Parent = p.Parent;
        // A window with a parent always carries WS_CHILD, and its Owner is ignored.
        w.Style |= WS_CHILD;
    } else {
        // Only top-level windows keep an owner; DestroyWindow later destroys them with that owner.
        w.Owner = p.Owner;
    }
    // The table hands out the handle; hooks and messages can only name the window from here on.
    WindowHandle h = windows_->Insert(std::move(record)).Handle;

    // The hook runs once the handle is live, but before any message reaches the window.
    hooks_->Notify(HCBT_CREATEWND, h);
    // The client area is known before WM_CREATE, so the handler can lay out children.
    RecalcClientArea(Get(h));
    if (WindowTable::IsSurfaceRoot(Get(h))) CreateSurfaceFor(Get(h));
    SendMessage(h, WM_CREATE, 0, 0);
    // The WM_CREATE handler may have destroyed the window: then the caller gets NullWindow and no
    // parent notice or show follows.
    if (!IsWindow(h)) return NullWindow;
    if (!IsNull(p.Parent))
        SendMessage(p.Parent, WM_PARENTNOTIFY, MakeWParam(WM_CREATE, 0), LPARAM(h));
    // Showing last sends WM_SHOWWINDOW, shows the surface and may activate, all on a window that
    // already exists in full.
    if (p.Style & WS_VISIBLE) ShowWindow(h, true);
    return h;
}

// Builds the backend surface for a surface root from its record and sizes its pixels to match.
void WindowSystem::CreateSurfaceFor(Window& w) {
    SurfaceParams sp;
    sp.Bounds = w.Bounds;
    sp.Title = w.Text;
    sp.StayOnTop = w.StayOnTop;
    sp.Layered = (w.ExStyle & WS_EX_LAYERED) != 0;
    if (w.Native) {
        // A native window sits in the surface of its parent's root, at its place there.
        sp.Kind = SurfaceKind::Child;
        sp.Parent = SurfaceOf(SurfaceRoot(w.Parent));
        Rect parentClient = windows_->ClientRectInRoot(Get(w.Parent));
        // Example: bounds (10,10,60,40) under a parent whose client area starts at (4,24) in its
        // root give surface bounds (14,34,64,64).
        sp.Bounds = w.Bounds.Offset(parentClient.Left, parentClient.Top);
    } else {
        // All the WS_CAPTION bits must be set; a WS_POPUP window without the whole caption becomes
        // a Popup surface, and every other window becomes Managed.
        bool captioned = (w.Style & WS_CAPTION) == WS_CAPTION;
        sp.Kind = ((w.Style & WS_POPUP) && !captioned) ? SurfaceKind::Popup : SurfaceKind::Managed;
        // The owner's surface is that of its top-level ancestor, since a light window has no
        // surface of its own.
        if (!IsNull(w.Owner)) sp.Owner = SurfaceOf(GetTopLevel(w.Owner));
    }
    w.Surface = backend_->CreateSurface(sp);
    if (w.InputTransparent()) backend_->SetInputTransparent(w.Surface, true);
    // Pixels are sized from the window rectangle, not from the client area.
    SizeSurfacePixels(w, w.Width(), w.Height());
}

// A surface root's pixels cover its logical size at the backend's scale (opaque black until
// painted).
void WindowSystem::SizeSurfacePixels(Window& w, int width, int height) {
    // Negative sizes clamp to zero, e.g. a width of -5 gives an empty bitmap rather than a
    // failure.
    w.Pixels = Bitmap32::ForLogicalSize(std::max(0, width), std::max(0, height),
                                        backend_->PixelScale(), 0xFF000000u);
}

// Unknown handles and windows already being torn down are ignored, which ends recursion and stops
// repeat calls from WM_DESTROY handlers.
void WindowSystem::DestroyWindow(WindowHandle h) {
    Window* w = Find(h);
    if (!w || w->Destroying) return;
    hooks_->Notify(HCBT_DESTROYWND, h);
    // Visibility and placement are captured first: once the tree is erased, the record is gone.
    bool wasVisible = IsWindowVisible(h);
    // Only a child needs its old area repainted in its root; a top-level window's whole surface
    // goes away.
    Rect area = IsNull(w->Parent) ? Rect{} : windows_->WindowRectInRoot(*w);
    WindowHandle root = IsNull(w->Parent) ? NullWindow : SurfaceRoot(w->Parent);
    // Owned top-level windows go first, as their owner disappears.
    for (WindowHandle top : std::vector<WindowHandle>(windows_->TopLevels()))
        if (Find(top) && Get(top).Owner == h) DestroyWindow(top);
    DestroyTree(h);
    // The root may itself have gone during the handlers, so it is checked before its vacated area
    // is repainted.
    if (wasVisible && !IsNull(root) && IsWindow(root)) compositor_->ExposeInRoot(root, area);
}

// Destroying is set first, so DestroyWindow calls from handlers inside this tree do nothing. The
// order is WM_DESTROY, then the children (each complete), then WM_NCDESTROY: a parent's
// WM_NCDESTROY comes after every descendant's.
void WindowSystem::DestroyTree(WindowHandle h) {
    Get(h).Destroying = true;
    if (GetCapture() == h) ReleaseCapture();
    SendMessage(h, WM_DESTROY, 0, 0);
    for (WindowHandle child : std::vector<WindowHandle>(Get(h).Children)) DestroyTree(child);
    SendMessage(h, WM_NCDESTROY, 0, 0);

    // The timers, input state and surface are dropped only after the last message, so handlers can
    // still use them.
    timers_->KillAllOf(h);
    input_->Forget(h);
    if (SurfaceId surface = Get(h).Surface; surface != SurfaceId::None)
        backend_->DestroySurface(surface);
    // Activation is read before the erase, and handed on only after it, so the router cannot
    // choose the erased window again.
    bool wasActive = GetActiveWindow() == h;
    windows_->Erase(h);
    if (wasActive) input_->PassActivationOn();
}

// --- tree --------------------------------------------------------------------------------------

WindowHandle WindowSystem::GetParent(WindowHandle h) const { return Get(h).Parent; }
WindowHandle WindowSystem::GetOwner(WindowHandle h) const { return Get(h).Owner; }
WindowHandle WindowSystem::GetTopLevel(WindowHandle h) const { return windows_->TopLevelOf(h); }
// Returns a copy, so callers may destroy or reorder children while they walk it.
std::vector<WindowHandle> WindowSystem::GetChildren(WindowHandle h) const {
    return Get(h).Children;
}
std::vector<WindowHandle> WindowSystem::TopLevelWindows() const { return windows_->TopLevels(); }

// Only light children may move, and only to a non-null parent. Hiding around the move repaints the
// old place and paints the new one through ShowWindow's usual path.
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

// Example: if the window is visible and style lacks WS_VISIBLE, it stays visible; only the other
// bits are replaced.
void WindowSystem::SetStyle(WindowHandle h, std::uint32_t style) {
    Window& w = Get(h);
    // Visibility and the minimised state change only through ShowWindow, Minimize and Restore.
    constexpr std::uint32_t kept = WS_VISIBLE | WS_MINIMIZE;
    w.Style = (style & ~kept) | (w.Style & kept);
}

// The backend hears only when click-through really flips and there is a surface to tell.
void WindowSystem::SetExStyle(WindowHandle h, std::uint32_t exStyle) {
    Window& w = Get(h);
    const bool wasTransparent = w.InputTransparent();
    w.ExStyle = exStyle;
    if (w.Surface != SurfaceId::None && w.InputTransparent() != wasTransparent)
        backend_->SetInputTransparent(w.Surface, w.InputTransparent());
}

// An unchanged alpha returns early and does not present again.
void WindowSystem::SetLayeredAlpha(WindowHandle h, std::uint8_t alpha) {
    Window& w = Get(h);
    if (w.LayeredAlpha == alpha) return;
    w.LayeredAlpha = alpha;
    if (w.Surface != SurfaceId::None) compositor_->PresentAgain(h);
}

std::uint8_t WindowSystem::GetLayeredAlpha(WindowHandle h) const { return Get(h).LayeredAlpha; }
ColorRef WindowSystem::GetBackground(WindowHandle h) const { return Get(h).Background; }
void WindowSystem::SetBackground(WindowHandle h, ColorRef color) { Get(h).Background = color; }
std::intptr_t WindowSystem::GetUserData(WindowHandle h) const { return Get(h).UserData; }
void WindowSystem::SetUserData(WindowHandle h, std::intptr_t data) { Get(h).UserData = data; }

WndProcRef WindowSystem::GetWindowProc(WindowHandle h) const { return Get(h).Proc; }

// The swap leaves the old procedure in the parameter, which becomes the return value; a null
// procedure is rejected before anything changes.
WndProcRef WindowSystem::SetWindowProc(WindowHandle h, WndProcRef proc) {
    if (!proc) throw std::invalid_argument("a window always has a procedure");
    Window& w = Get(h);
    std::swap(w.Proc, proc);
    return proc;
}

void WindowSystem::SetProp(WindowHandle h, const std::string& name, std::intptr_t value) {
    Get(h).Props[name] = value;
}

// Unlike SetProp and RemoveProp, a dead handle gives 0 here rather than going through Get. A
// stored 0 cannot be told apart from a missing name.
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

// Text is not written here. It changes only if the window's procedure handles WM_SETTEXT; the
// pointer to text is valid only for the synchronous send.
void WindowSystem::SetText(WindowHandle h, const std::string& text) {
    SendMessage(h, WM_SETTEXT, 0, MakeLParam<WM_SETTEXT>(&text));
}

// --- geometry -----------------------------------------------------------------------------------

void WindowSystem::RecalcClientArea(Window& w) {
    // Starts from the whole window in window coordinates and lets the procedure shrink it through
    // WM_NCCALCSIZE.
    Rect r{0, 0, w.Width(), w.Height()};
    SendMessage(w.Handle, WM_NCCALCSIZE, 0, MakeLParam<WM_NCCALCSIZE>(&r));
    // The record is fetched again instead of using w, because the handler ran arbitrary code.
    Window& again = Get(w.Handle);
    // An inverted result collapses to zero size: Left 10 and Right 4 give Right 10.
    r.Right = std::max(r.Left, r.Right);
    r.Bottom = std::max(r.Top, r.Bottom);
    again.ClientArea = r;
}

Rect WindowSystem::GetWindowRectLocal(WindowHandle h) const { return Get(h).Bounds; }

// A child's local bounds are shifted by its parent's client origin on the screen, which recurses
// up through every ancestor.
Rect WindowSystem::GetWindowRect(WindowHandle h) const {
    const Window& w = Get(h);
    if (IsNull(w.Parent)) return w.Bounds;
    Point o = ClientToScreen(w.Parent, Point{0, 0});
    return w.Bounds.Offset(o.X, o.Y);
}

Rect WindowSystem::GetClientRect(WindowHandle h) const {
    const Rect& c = Get(h).ClientArea;
    return Rect{0, 0, c.Width(), c.Height()};
}

Rect WindowSystem::GetClientArea(WindowHandle h) const { return Get(h).ClientArea; }

// Example: a top-level window at (100,50) with its client area at (4,24) maps client point (10,10)
// to (114,84).
Point WindowSystem::ClientToScreen(WindowHandle h, Point p) const {
    Rect wr = GetWindowRect(h);
    const Rect& c = Get(h).ClientArea;
    return Point{p.X + wr.Left + c.Left, p.Y + wr.Top + c.Top};
}

// The inverse of ClientToScreen: it subtracts the screen position of client (0,0).
Point WindowSystem::ScreenToClient(WindowHandle h, Point p) const {
    Point o = ClientToScreen(h, Point{0, 0});
    return Point{p.X - o.X, p.Y - o.Y};
}

// The client area is recomputed first, so the redraw covers the new frame and client split.
void WindowSystem::FrameChanged(WindowHandle h) {
    RecalcClientArea(Get(h));
    RedrawAll(h);
}

// Equal bounds return at once with no messages. The old rectangle in the root is captured before
// Bounds changes, so its place can be repainted.
void WindowSystem::MoveWindow(WindowHandle h, const Rect& bounds, bool repaint) {
    Window& w = Get(h);
    Rect old = w.Bounds;
    if (old == bounds) return;
    bool visible = IsWindowVisible(h);
    bool resized = old.Width() != bounds.Width() || old.Height() != bounds.Height();
    WindowHandle root = IsNull(w.Parent) ? NullWindow : SurfaceRoot(w.Parent);
    Rect oldInRoot = IsNull(w.Parent) ? Rect{} : windows_->WindowRectInRoot(w);
    w.Bounds = bounds;
    if (resized) RecalcClientArea(w);
    // Fetched again because RecalcClientArea sent WM_NCCALCSIZE.
    Window& moved = Get(h);
    if (WindowTable::IsSurfaceRoot(moved)) ApplyBounds(moved, bounds, resized);
    // A light child repaints its old and new places in the root. A native child has its own
    // surface, so only the place it left needs painting.
    if (!IsNull(moved.Parent) && visible && repaint) {
        compositor_->ExposeInRoot(root, oldInRoot);
        if (!moved.Native) compositor_->ExposeInRoot(root, windows_->WindowRectInRoot(moved));
    }
    // WM_SIZE goes only after a size change and carries the client width and height.
    if (resized)
        SendMessage(h, WM_SIZE, 0, MakeLParam(GetClientRect(h).Width(), GetClientRect(h).Height()));
    // Each later message is sent only if the window survived the earlier handlers. WM_MOVE carries
    // the client origin: bounds Left 10 with client Left 4 gives 14.
    if (IsWindow(h) && (old.Left != bounds.Left || old.Top != bounds.Top)) {
        const Window& m = Get(h);
        SendMessage(h, WM_MOVE, 0,
                    MakeLParam(m.Bounds.Left + m.ClientArea.Left, m.Bounds.Top + m.ClientArea.Top));
    }
    // Sent after every real change, whether it moved, resized or both.
    if (IsWindow(h)) SendMessage(h, WM_WINDOWPOSCHANGED, 0, 0);
}

// A surface root's new bounds reach its pixels and its surface.
void WindowSystem::ApplyBounds(Window& w, const Rect& bounds, bool resized) {
    // Resizing replaces the pixels with a fresh bitmap, so the whole window is redrawn below.
    if (resized) SizeSurfacePixels(w, bounds.Width(), bounds.Height());
    Rect surfaceBounds = bounds;
    // A native child's surface sits in its root's surface, offset by the parent's client origin as
    // in CreateSurfaceFor.
    if (w.Native) {
        Rect pc = windows_->ClientRectInRoot(Get(w.Parent));
        surfaceBounds = bounds.Offset(pc.Left, pc.Top);
    }
    backend_->SetBounds(w.Surface, surfaceBounds);
    if (resized) RedrawAll(w.Handle);
}

// --- state -----------------------------------------------------------------------------------------

// A light window's place in its surface root paints again.
void WindowSystem::ExposeInParentRoot(const Window& w) {
    compositor_->ExposeInRoot(SurfaceRoot(w.Parent), windows_->WindowRectInRoot(w));
}

// Showing a minimised window restores it and returns without WM_SHOWWINDOW. Hiding it clears
// WS_MINIMIZE as well. An unchanged state sends nothing.
void WindowSystem::ShowWindow(WindowHandle h, bool show) {
    if (IsMinimized(h)) {
        if (show) {
            Restore(h);
            return;
        }
        // Hidden, it is no longer minimised either (the backend forgets it too).
        Get(h).Style &= ~WS_MINIMIZE;
    }
    Window& w = Get(h);
    if (w.Visible() == show) return;
    // WM_SHOWWINDOW comes before the flag flips, so the handler still sees the old state.
    SendMessage(h, WM_SHOWWINDOW, show ? 1 : 0, 0);
    // Fetched again after the handler ran.
    Window& s = Get(h);
    if (show)
        s.Style |= WS_VISIBLE;
    else
        s.Style &= ~WS_VISIBLE;
    if (WindowTable::IsSurfaceRoot(s))
        ShowSurfaceRoot(h, show);
    else if (IsWindowVisible(s.Parent)) {
        if (show) RedrawAll(h);
        ExposeInParentRoot(s);
    }
    // Runs only on hiding, and only if the handlers left the window alive.
    if (!show && IsWindow(h)) DropFocusAndCaptureOf(h);
}

// A window with a surface of its own appears or goes: its surface follows, painted first, and
// a top-level window takes or gives up the activation.
void WindowSystem::ShowSurfaceRoot(WindowHandle h, bool show) {
    // Painting before Backend::Show means the first frame on screen is painted, not the black
    // fill.
    Window& s = Get(h);
    if (show) {
        RedrawAll(h);
        compositor_->PaintRoot(h);
        // Stacking: shown windows come to the top of their band.
        if (WindowTable::IsTopLevel(s)) BringToTop(h);
    }
    backend_->Show(s.Surface, show);
    if (!WindowTable::IsTopLevel(s)) return;
    // The popup test matches CreateSurfaceFor: popups appear without taking activation, while
    // every top-level window gives activation up when hidden.
    const bool popup = (s.Style & WS_POPUP) && (s.Style & WS_CAPTION) != WS_CAPTION;
    if (show && !popup) input_->Activate(h, false);
    if (!show) input_->Deactivate(h);
}

// A hidden window cannot keep the focus or the capture.
void WindowSystem::DropFocusAndCaptureOf(WindowHandle h) {
    WindowHandle focus = GetFocus();
    // Focus also goes when it sits in any window that is now hidden, such as a descendant of h.
    if (!IsNull(focus) && (focus == h || !IsWindowVisible(focus))) SetFocus(NullWindow);
    if (GetCapture() == h) ReleaseCapture();
}

bool WindowSystem::IsVisible(WindowHandle h) const {
    const Window* w = Find(h);
    return w && w->Visible();
}

bool WindowSystem::IsWindowVisible(WindowHandle h) const {
    return windows_->IsShownWithAncestors(h);
}

// Enabled and WS_DISABLED stay in step. A disabled window loses the capture, and WM_ENABLE reports
// the new state after it is in place.
void WindowSystem::EnableWindow(WindowHandle h, bool enable) {
    Window& w = Get(h);
    if (w.Enabled == enable) return;
    w.Enabled = enable;
    if (enable)
        w.Style &= ~WS_DISABLED;
    else
        w.Style |= WS_DISABLED;
    if (!enable && GetCapture() == h) ReleaseCapture();
    SendMessage(h, WM_ENABLE, enable ? 1 : 0, 0);
}

bool WindowSystem::IsEnabled(WindowHandle h) const {
    const Window* w = Find(h);
    return w && w->Enabled;
}

// The top-level list runs bottom first. Stay-on-top windows and popups go to the very end, while
// others go just below the first of them. Example: [A, B, T] with T on top gives [B, A, T] when A
// is raised.
void WindowSystem::BringToTop(WindowHandle h) {
    Window& w = Get(h);
    if (IsNull(w.Parent)) {
        auto& tops = windows_->TopLevels();
        std::erase(tops, h);
        // Stay-on-top windows form the upper band.
        auto pos = tops.end();
        if (!w.StayOnTop && (w.Style & WS_POPUP) == 0) {
            pos = std::find_if(tops.begin(), tops.end(), [this](WindowHandle t) {
                const Window& o = Get(t);
                return o.StayOnTop || (o.Style & WS_POPUP);
            });
        }
        tops.insert(pos, h);
        if (w.Visible()) backend_->Raise(w.Surface);
    } else {
        // A child moves to the end of its siblings, which is the top, and its area in the root is
        // repainted.
        auto& siblings = Get(w.Parent).Children;
        std::erase(siblings, h);
        siblings.push_back(h);
        // A native child lies over whatever else its parent's X window holds (another
        // program's windows, such as a video output's, among them) only when X raises it.
        if (w.Native && w.Visible()) backend_->Raise(w.Surface);
        if (IsWindowVisible(h)) ExposeInParentRoot(w);
    }
}

// StayOnTop and WS_EX_TOPMOST are kept together. BringToTop re-sorts a top-level window into its
// band.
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

// Only a top-level window that is not yet minimised can be minimised.
void WindowSystem::Minimize(WindowHandle h) {
    if (!WindowTable::IsTopLevel(Get(h)) || IsMinimized(h)) return;
    // A hidden window appears minimised: it is shown first, then taken off the screen.
    if (!Get(h).Visible()) ShowWindow(h, true);
    // ShowWindow's handlers may have destroyed, hidden or minimised the window, so each of these
    // is checked again.
    if (!IsWindow(h) || !Get(h).Visible() || IsMinimized(h)) return;
    // The backend is told first, and the state follows. The Minimized event that comes back later
    // finds the state already set and is ignored.
    backend_->Minimize(Get(h).Surface);
    EnterMinimized(h);
}

void WindowSystem::Restore(WindowHandle h) {
    // Does nothing unless WS_MINIMIZE is set.
    if (!IsMinimized(h)) return;
    backend_->Restore(Get(h).Surface);
    LeaveMinimized(h);
}

bool WindowSystem::IsMinimized(WindowHandle h) const {
    const Window* w = Find(h);
    return w && (w->Style & WS_MINIMIZE) != 0;
}

// Off the screen, the window keeps no activation, focus or capture.
void WindowSystem::EnterMinimized(WindowHandle h) {
    // The flag is set first, so handlers reached below already see the window as minimised.
    Get(h).Style |= WS_MINIMIZE;
    WindowHandle capture = GetCapture();
    // Capture and focus held anywhere inside this top-level window are dropped, not only those on
    // the window itself.
    if (!IsNull(capture) && GetTopLevel(capture) == h) ReleaseCapture();
    WindowHandle focus = GetFocus();
    if (!IsNull(focus) && IsWindow(focus) && GetTopLevel(focus) == h) SetFocus(NullWindow);
    input_->Deactivate(h);
    if (IsWindow(h)) SendSize(h, SIZE_MINIMIZED);
}

void WindowSystem::LeaveMinimized(WindowHandle h) {
    // Clearing the flag before WM_SIZE lets the handler see the window as restored. If it destroys
    // or minimises the window again, the rest is skipped.
    Get(h).Style &= ~WS_MINIMIZE;
    SendSize(h, SIZE_RESTORED);
    if (!IsWindow(h) || IsMinimized(h)) return;
    // The window is raised and activated, then painted in full, because nothing was painted while
    // it was off the screen.
    BringToTop(h);
    input_->Activate(h, false);
    if (!IsWindow(h)) return;
    RedrawAll(h);
    compositor_->PaintRoot(h);
}

// lParam carries the client width and height, as in MoveWindow's WM_SIZE.
void WindowSystem::SendSize(WindowHandle h, WPARAM kind) {
    Rect client = GetClientRect(h);
    SendMessage(h, WM_SIZE, kind, MakeLParam(client.Width(), client.Height()));
}

void WindowSystem::SetWindowRegion(WindowHandle h, std::optional<Region> region) {
    Window& w = Get(h);
    w.Shape = std::move(region);
    // A top-level window's shape goes to the backend, where nullptr removes it. A child's shape
    // only changes what gets repainted in its root.
    if (WindowTable::IsTopLevel(w)) {
        backend_->SetShape(w.Surface, w.Shape ? &*w.Shape : nullptr);
    } else if (IsWindowVisible(h)) {
        ExposeInParentRoot(w);
    }
}

const std::optional<Region>& WindowSystem::GetWindowRegion(WindowHandle h) const {
    return Get(h).Shape;
}

void WindowSystem::SetCursor(WindowHandle h, CursorShape shape) {
    Get(h).Cursor = shape;
    // The backend cursor changes at once only while the pointer is over this window; otherwise the
    // shape is just stored.
    if (input_->Hover() == h) backend_->SetCursor(SurfaceOf(SurfaceRoot(h)), shape);
}

// --- input --------------------------------------------------------------------------------------

WindowHandle WindowSystem::SetFocus(WindowHandle h) { return input_->SetFocus(h); }
WindowHandle WindowSystem::GetFocus() const { return input_->Focus(); }
WindowHandle WindowSystem::GetActiveWindow() const { return input_->Active(); }
WindowHandle WindowSystem::GetCapture() const { return input_->Capture(); }
Point WindowSystem::GetCursorPos() const { return input_->Cursor(); }
unsigned WindowSystem::KeyModifiers() const { return input_->Modifiers(); }
void WindowSystem::SetCapture(WindowHandle h) { input_->SetCapture(h); }
void WindowSystem::ReleaseCapture() { input_->ReleaseCapture(); }
void WindowSystem::TrackMouseLeave(WindowHandle h, bool hover) {
    input_->TrackMouseLeave(h, hover);
}
WindowHandle WindowSystem::WindowFromPoint(Point screen) { return input_->WindowFromPoint(screen); }

void WindowSystem::SetActiveWindow(WindowHandle h) {
    // Activation always goes to the top-level ancestor; a null handle does nothing.
    if (!IsNull(h)) input_->Activate(GetTopLevel(h), false);
}

// Routes each backend event to the input router or to one of the handlers here; unknown kinds are
// ignored.
void WindowSystem::HandleNativeEvent(const NativeEvent& e) {
    switch (e.Kind) {
        case NativeEventKind::MouseMove:
        case NativeEventKind::ButtonDown:
        case NativeEventKind::ButtonUp:
        case NativeEventKind::Wheel: input_->HandleMouse(e); break;
        case NativeEventKind::KeyDown:
        case NativeEventKind::KeyUp: input_->HandleKey(e); break;
        case NativeEventKind::CloseRequest: {
            WindowHandle root = windows_->WindowOfSurface(e.Surface);
            // A close request becomes WM_SYSCOMMAND with SC_CLOSE, so the procedure decides. A
            // disabled window does not get it.
            if (!IsNull(root) && IsEnabled(root)) SendMessage(root, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        }
        // The backend has shown its copy of the pixels again: presenting the whole surface once
        // more would only repeat it (two exposures come with every window that maps).
        case NativeEventKind::Exposed: break;
        case NativeEventKind::Moved: HandleSurfaceMoved(e); break;
        case NativeEventKind::FocusIn: {
            WindowHandle root = windows_->WindowOfSurface(e.Surface);
            // Focus arriving from the backend activates only top-level windows.
            if (!IsNull(root) && IsNull(Get(root).Parent)) input_->Activate(root, false);
            break;
        }
        case NativeEventKind::PointerLeft: input_->PointerLeft(); break;
        case NativeEventKind::Minimized:
        case NativeEventKind::Restored: HandleSurfaceMinimized(e); break;
        default: break;
    }
}

// The user minimised a window, or brought it back, through the desktop.
void WindowSystem::HandleSurfaceMinimized(const NativeEvent& e) {
    // Hidden windows, non-top-level windows and unchanged states are ignored, so the backend's
    // echo of Minimize or Restore does not repeat their work.
    WindowHandle root = windows_->WindowOfSurface(e.Surface);
    const Window* w = Find(root);
    if (!w || !WindowTable::IsTopLevel(*w) || !w->Visible()) return;
    bool minimized = (w->Style & WS_MINIMIZE) != 0;
    if (e.Kind == NativeEventKind::Minimized && !minimized) EnterMinimized(root);
    if (e.Kind == NativeEventKind::Restored && minimized) LeaveMinimized(root);
}

// The window manager moved a top-level window.
void WindowSystem::HandleSurfaceMoved(const NativeEvent& e) {
    // Only the position changes; the window keeps its own size. Native children and unchanged
    // positions are ignored, and WM_MOVE carries the client origin.
    WindowHandle root = windows_->WindowOfSurface(e.Surface);
    Window* w = Find(root);
    if (!w || !IsNull(w->Parent) || w->Bounds.TopLeft() == e.Bounds.TopLeft()) return;
    w->Bounds = Rect::FromSize(e.Bounds.Left, e.Bounds.Top, w->Width(), w->Height());
    SendMessage(root, WM_MOVE, 0,
                MakeLParam(w->Bounds.Left + w->ClientArea.Left, w->Bounds.Top + w->ClientArea.Top));
}

// --- messages ---------------------------------------------------------------------------------------

LRESULT WindowSystem::CallWindowProc(const WndProcRef& proc, WindowHandle h, UINT msg, WPARAM wp,
                                     LPARAM lp) {
    // An empty reference or an empty function gives 0 instead of a call.
    if (!proc || !*proc) return 0;
    return (*proc)(h, msg, wp, lp);
}

// Synchronous: the procedure runs before this returns, and a dead handle gives 0 without a call.
LRESULT WindowSystem::SendMessage(WindowHandle h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = Find(h);
    if (!w) return 0;
    WndProcRef proc = w->Proc;  // kept alive even if the call replaces it
    return CallWindowProc(proc, h, msg, wp, lp);
}

void WindowSystem::PostMessage(WindowHandle h, UINT msg, WPARAM wp, LPARAM lp) {
    // An empty Call field marks a plain message for Dispatch.
    posted_.Post(QueuedMessage{h, msg, wp, lp, {}});
}

void WindowSystem::PostCall(std::function<void()> call) { posted_.PostCall(std::move(call)); }

void WindowSystem::PostTo(LifeWatch owner, std::function<void()> call) {
    // Aliveness is checked when the call's turn comes on the window thread, not when it is posted.
    posted_.PostCall([owner = std::move(owner), call = std::move(call)] {
        if (owner.Alive()) call();
    });
}

// Quit is queued, so messages posted before it are still handled before the loop sees it.
void WindowSystem::PostQuitMessage(int code) { PostMessage(NullWindow, WM_QUIT, WPARAM(code), 0); }

bool WindowSystem::QuitRequested() const { return posted_.QuitRequested(); }
int WindowSystem::QuitCode() const { return posted_.QuitCode(); }

// Calls run first. WM_QUIT to the null window sets the quit state instead of being sent. Messages
// for windows that died after posting are dropped.
void WindowSystem::Dispatch(const QueuedMessage& m) {
    if (m.Call) {
        m.Call();
        return;
    }
    if (m.Msg == WM_QUIT && IsNull(m.Window)) {
        posted_.Quit(int(m.WParam));
        return;
    }
    if (!IsNull(m.Window) && !IsWindow(m.Window)) return;
    SendMessage(m.Window, m.Msg, m.WParam, m.LParam);
}

// Only what was posted before this round: a handler that posts again waits for the next.
void WindowSystem::DispatchPosted() {
    // Example: three messages are queued and the first handler posts two more; only three run in
    // this round.
    std::size_t count = posted_.Size();
    QueuedMessage m;
    while (!QuitRequested() && count-- > 0 && posted_.TakeNext(m)) {
        Dispatch(m);
        roundDidWork_ = true;
    }
}

// Native events are drained without waiting, then come posted messages, timers, hover, painting
// and after-work handlers. Quit is checked between stages, so nothing more runs once it is set.
bool WindowSystem::ProcessPending() {
    roundDidWork_ = false;
    NativeEvent e;
    while (!QuitRequested() && backend_->WaitEvent(e, 0)) {
        HandleNativeEvent(e);
        roundDidWork_ = true;
    }
    DispatchPosted();
    if (!QuitRequested() && FireDueTimers()) roundDidWork_ = true;
    if (!QuitRequested()) input_->DeliverHover();
    if (!QuitRequested()) PaintAll();
    if (roundDidWork_ && !QuitRequested()) RunAfterWorkHandlers();
    return !QuitRequested();
}

// Ids start at 1 and only grow; the ordered map runs handlers in the order they were added.
HookId WindowSystem::AddAfterWorkHandler(std::function<void()> handler) {
    afterWork_[nextAfterWorkId_] = std::move(handler);
    return nextAfterWorkId_++;
}

void WindowSystem::RemoveAfterWorkHandler(HookId id) { afterWork_.erase(id); }

void WindowSystem::RunAfterWorkHandlers() {
    // A handler may remove itself or another one.
    std::vector<HookId> ids;
    // The ids are snapshotted: handlers added during this round wait for the next, and removed
    // ones are skipped.
    for (const auto& [id, handler] : afterWork_) ids.push_back(id);
    for (HookId id : ids) {
        auto it = afterWork_.find(id);
        if (it == afterWork_.end()) continue;
        // The copy keeps the function alive even if it removes itself while it runs.
        std::function<void()> handler = it->second;
        handler();
    }
}

// Returns at once if the round did anything or posts remain. Otherwise it sleeps until the next
// timer or hover report, capped by timeoutMs, then runs a full round.
bool WindowSystem::PumpOnce(int timeoutMs) {
    if (!ProcessPending()) return false;
    // Whoever pumps (a modal loop) looks at its condition again before we sleep.
    if (roundDidWork_ || !posted_.IsEmpty()) return true;
    int wait = MsUntilNextTimer();
    // Example: a timer due in 40 with timeoutMs 100 waits 40, and with timeoutMs 10 waits 10. No
    // timer and timeoutMs -1 waits without limit.
    if (timeoutMs >= 0 && (wait < 0 || timeoutMs < wait)) wait = timeoutMs;
    NativeEvent e;
    if (backend_->WaitEvent(e, wait)) HandleNativeEvent(e);
    return ProcessPending();
}

int WindowSystem::Run() {
    while (!QuitRequested()) PumpOnce(-1);
    return QuitCode();
}

void WindowSystem::RunModalLoop(const std::function<bool()>& done) {
    while (!QuitRequested() && !done()) PumpOnce(-1);
}

// --- timers -------------------------------------------------------------------------------------------

std::uintptr_t WindowSystem::SetTimer(WindowHandle h, std::uintptr_t id, unsigned periodMs,
                                      TimerProc proc) {
    // Only a new timer wakes the backend, since a WaitEvent already asleep computed its timeout
    // without it.
    bool restarted = timers_->ProcOf(TimerKey{h, id}).has_value();
    std::uintptr_t set = timers_->Set(h, id, periodMs, std::move(proc));
    if (!restarted) backend_->Wake();
    return set;
}

bool WindowSystem::KillTimer(WindowHandle h, std::uintptr_t id) { return timers_->Kill(h, id); }

// How long the loop may sleep before a timer or a hover report is due; -1: for ever.
int WindowSystem::MsUntilNextTimer() const {
    // The earlier of the next timer and the next hover report decides.
    std::optional<std::uint64_t> next = timers_->NextDue();
    if (std::optional<std::uint64_t> hover = input_->HoverDue())
        next = next ? std::min(*next, *hover) : *hover;
    if (!next) return -1;
    std::uint64_t now = clock_->NowMs();
    // Example: due 1500 at now 1200 gives 300, and due 1000 gives 0. The cap of 2^30 keeps a far
    // deadline within int.
    return *next <= now ? 0 : int(std::min<std::uint64_t>(*next - now, 1u << 30));
}

bool WindowSystem::FireDueTimers() {
    // The procedure is looked up again for each key, since an earlier tick may have killed or
    // replaced it.
    std::vector<TimerKey> due = timers_->TakeDue();
    for (const TimerKey& key : due) {
        std::optional<TimerProc> proc = timers_->ProcOf(key);
        if (!proc) continue;  // killed by an earlier tick of this round
        // A timer with an empty procedure becomes WM_TIMER, carrying the id in wParam, but only
        // for a live window.
        if (*proc)
            (*proc)(key.Window, key.Id);
        else if (IsWindow(key.Window))
            SendMessage(key.Window, WM_TIMER, key.Id, 0);
        if (QuitRequested()) break;
    }
    // True if anything was due, even if every timer was killed before it fired.
    return !due.empty();
}

// --- painting -----------------------------------------------------------------------------------------

void WindowSystem::InvalidateRect(WindowHandle h, const Rect* rect, bool erase) {
    compositor_->InvalidateRect(h, rect, erase);
}
void WindowSystem::InvalidateNonClient(WindowHandle h) { compositor_->InvalidateNonClient(h); }
void WindowSystem::RedrawAll(WindowHandle h) { compositor_->RedrawAll(h); }
void WindowSystem::ValidateRect(WindowHandle h, const Rect* rect) {
    compositor_->ValidateRect(h, rect);
}
bool WindowSystem::HasUpdate(WindowHandle h) const { return compositor_->HasUpdate(h); }
void WindowSystem::UpdateWindow(WindowHandle h) { compositor_->UpdateWindow(h); }
void WindowSystem::PaintAll() { compositor_->PaintAll(); }
Canvas WindowSystem::BeginPaint(WindowHandle h, PaintStruct& ps) {
    return compositor_->BeginPaint(h, ps);
}
// Does nothing; callers may still pair it with BeginPaint.
void WindowSystem::EndPaint(WindowHandle, const PaintStruct&) {}
Canvas WindowSystem::GetDC(WindowHandle h) { return compositor_->GetDC(h); }
Canvas WindowSystem::GetWindowDC(WindowHandle h) { return compositor_->GetWindowDC(h); }
Canvas WindowSystem::GetNonClientDC(WindowHandle h) { return compositor_->GetNonClientDC(h); }
bool WindowSystem::IsRedrawEnabled(WindowHandle h) const { return compositor_->IsRedrawEnabled(h); }
double WindowSystem::PixelScale() const { return backend_->PixelScale(); }

const Bitmap32* WindowSystem::SurfacePixels(WindowHandle h) const {
    return compositor_->SurfacePixels(h);
}
WindowHandle WindowSystem::SurfaceRoot(WindowHandle h) const { return windows_->SurfaceRootOf(h); }

// Gives None for unknown handles, as well as for windows without a surface of their own.
SurfaceId WindowSystem::SurfaceOf(WindowHandle h) const {
    const Window* w = Find(h);
    return w ? w->Surface : SurfaceId::None;
}

std::uint64_t WindowSystem::NativeHandle(WindowHandle h) const {
    const Window& w = Get(h);
    // Non-native windows give 0.
    return w.Native ? backend_->NativeHandle(w.Surface) : 0;
}

// --- hooks --------------------------------------------------------------------------------------------

HookId WindowSystem::SetCbtHook(CbtHook hook) { return hooks_->Add(std::move(hook)); }
void WindowSystem::RemoveCbtHook(HookId id) { hooks_->Remove(id); }

}  // namespace platform
