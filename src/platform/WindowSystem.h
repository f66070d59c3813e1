#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/MessageQueue.h"
#include "platform/PaintStruct.h"
#include "platform/Region.h"
#include "platform/SystemMetrics.h"
#include "platform/ThreadContract.h"
#include "platform/WindowTypes.h"

namespace platform {

struct Window;
class WindowTable;
class TimerQueue;
class CbtHooks;
class InputRouter;
class Compositor;

// The window system: windows, messages, timers, painting and input, above a Backend.
// One instance runs on the window thread, the thread that made it; PostMessage, PostCall and
// PostTo are the only calls other threads may make (ThreadContract.h). It keeps the windows' own state and the message loop, and hands each
// other concern to a part of its own: the message queue, the timers, the input router (focus,
// activation, capture, hover, double clicks, caption tracking) and the compositor (what needs
// painting, canvases, presenting).
class WindowSystem {
public:
    WindowSystem(std::unique_ptr<Backend> backend, std::unique_ptr<Clock> clock = nullptr);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // The instance the program (or the test) started; throws when there is none. Only for the
    // window thread: debug and sanitizer builds stop the program when another thread asks.
    static WindowSystem& Current();
    static bool HasCurrent();

    Backend& GetBackend() { return *backend_; }
    const Clock& GetClock() const { return *clock_; }
    const SystemMetrics& Metrics() const { return metrics_; }

    // --- windows --------------------------------------------------------------------------
    WindowHandle CreateWindow(const CreateParams& params);
    void DestroyWindow(WindowHandle h);
    bool IsWindow(WindowHandle h) const;

    WindowHandle GetParent(WindowHandle h) const;
    WindowHandle GetOwner(WindowHandle h) const;
    // Top-level ancestor (the window itself for a top-level window).
    WindowHandle GetTopLevel(WindowHandle h) const;
    // Children, bottom of the z-order first.
    std::vector<WindowHandle> GetChildren(WindowHandle h) const;
    std::vector<WindowHandle> TopLevelWindows() const;
    void SetParent(WindowHandle h, WindowHandle parent);
    const std::string& GetClassName(WindowHandle h) const;

    std::uint32_t GetStyle(WindowHandle h) const;
    std::uint32_t GetExStyle(WindowHandle h) const;
    void SetStyle(WindowHandle h, std::uint32_t style);
    // WS_EX_TRANSPARENT may change at any time (the window turns click-through or back);
    // WS_EX_LAYERED only counts when the window is made.
    void SetExStyle(WindowHandle h, std::uint32_t exStyle);
    // The opacity of a layered window, laid over its pixels' own alpha; changeable at any time.
    void SetLayeredAlpha(WindowHandle h, std::uint8_t alpha);
    std::uint8_t GetLayeredAlpha(WindowHandle h) const;
    std::uint32_t GetClassStyle(WindowHandle h) const;
    ColorRef GetBackground(WindowHandle h) const;
    void SetBackground(WindowHandle h, ColorRef color);
    std::intptr_t GetUserData(WindowHandle h) const;
    void SetUserData(WindowHandle h, std::intptr_t data);

    // Window procedure and subclassing: SetWindowProc returns the procedure it replaced.
    WndProcRef GetWindowProc(WindowHandle h) const;
    WndProcRef SetWindowProc(WindowHandle h, WndProcRef proc);

    // Window properties (named values).
    void SetProp(WindowHandle h, const std::string& name, std::intptr_t value);
    std::intptr_t GetProp(WindowHandle h, const std::string& name) const;
    std::intptr_t RemoveProp(WindowHandle h, const std::string& name);

    std::string GetText(WindowHandle h) const;
    void SetText(WindowHandle h, const std::string& text);  // sends WM_SETTEXT

    // --- geometry ---------------------------------------------------------------------------
    // Window rectangle: in the parent's client area for children, on the screen for top-level.
    Rect GetWindowRectLocal(WindowHandle h) const;
    Rect GetWindowRect(WindowHandle h) const;  // screen coordinates
    Rect GetClientRect(WindowHandle h) const;  // (0, 0, width, height)
    // Client area inside the window rectangle (window coordinates).
    Rect GetClientArea(WindowHandle h) const;
    void MoveWindow(WindowHandle h, const Rect& bounds, bool repaint = true);
    Point ClientToScreen(WindowHandle h, Point p) const;
    Point ScreenToClient(WindowHandle h, Point p) const;
    // Recomputes the client area after a style change (sends WM_NCCALCSIZE).
    void FrameChanged(WindowHandle h);

    // --- state --------------------------------------------------------------------------------
    void ShowWindow(WindowHandle h, bool show);
    bool IsVisible(WindowHandle h) const;        // the window's own flag
    bool IsWindowVisible(WindowHandle h) const;  // it and all its ancestors
    void EnableWindow(WindowHandle h, bool enable);
    bool IsEnabled(WindowHandle h) const;
    void BringToTop(WindowHandle h);
    void SetStayOnTop(WindowHandle h, bool onTop);
    // Minimised: a top-level window keeps its place, its size and WS_VISIBLE, but the screen no
    // longer shows it (WS_MINIMIZE; WM_SIZE with SIZE_MINIMIZED). Restore, ShowWindow(true) or
    // the user bringing it back shows and activates it again (WM_SIZE with SIZE_RESTORED).
    void Minimize(WindowHandle h);
    void Restore(WindowHandle h);
    bool IsMinimized(WindowHandle h) const;
    // Window shape (window coordinates); nullopt removes it.
    void SetWindowRegion(WindowHandle h, std::optional<Region> region);
    const std::optional<Region>& GetWindowRegion(WindowHandle h) const;
    void SetCursor(WindowHandle h, CursorShape shape);

    // --- focus, activation, capture ---------------------------------------------------------
    WindowHandle SetFocus(WindowHandle h);
    WindowHandle GetFocus() const;
    void SetActiveWindow(WindowHandle h);
    WindowHandle GetActiveWindow() const;
    void SetCapture(WindowHandle h);
    void ReleaseCapture();
    WindowHandle GetCapture() const;
    // Asks for WM_MOUSELEAVE (and WM_MOUSEHOVER when hover is true) for the window under the
    // pointer.
    void TrackMouseLeave(WindowHandle h, bool hover = false);
    Point GetCursorPos() const;
    // The modifier keys (ModifierBits) held at the last key event.
    unsigned KeyModifiers() const;
    // The window under a screen point, as the mouse would reach it.
    WindowHandle WindowFromPoint(Point screen);

    // --- messages -------------------------------------------------------------------------------
    LRESULT SendMessage(WindowHandle h, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    // Thread-safe.
    void PostMessage(WindowHandle h, UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    void PostQuitMessage(int code);
    // Thread-safe: runs `call` on the window thread, in turn with the posted messages. For work
    // that ends on another thread and has no window of its own to report to.
    void PostCall(std::function<void()> call);
    // Thread-safe: as PostCall, but the call runs only while `owner` still lives when its turn
    // comes.
    void PostTo(LifeWatch owner, std::function<void()> call);
    LRESULT DefWindowProc(WindowHandle h, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CallWindowProc(const WndProcRef& proc, WindowHandle h, UINT msg, WPARAM wp,
                                  LPARAM lp);

    // Runs until WM_QUIT; returns its exit code.
    int Run();
    // Runs a nested loop until done() is true or WM_QUIT arrives (the quit is re-posted so
    // the outer loop ends too). Timers, paints and input keep flowing.
    void RunModalLoop(const std::function<bool()>& done);
    // Handles everything that is ready now, without waiting. Returns false after WM_QUIT.
    bool ProcessPending();
    // Waits up to timeoutMs for something to happen and handles it.
    bool PumpOnce(int timeoutMs);
    bool QuitRequested() const;
    int QuitCode() const;

    // --- timers -----------------------------------------------------------------------------------
    std::uintptr_t SetTimer(WindowHandle h, std::uintptr_t id, unsigned periodMs,
                            TimerProc proc = nullptr);
    bool KillTimer(WindowHandle h, std::uintptr_t id);

    // --- hooks ------------------------------------------------------------------------------------
    HookId SetCbtHook(CbtHook hook);
    void RemoveCbtHook(HookId id);
    // Runs `handler` on the window thread after every round of the loop that handled something
    // (input, a posted message, a timer), once everything pending is done: for who follows the
    // program's state without a timer of its own. An idle loop never calls it.
    HookId AddAfterWorkHandler(std::function<void()> handler);
    void RemoveAfterWorkHandler(HookId id);

    // --- painting ---------------------------------------------------------------------------------
    // rect in client coordinates; nullptr: the whole client area.
    void InvalidateRect(WindowHandle h, const Rect* rect, bool erase = true);
    void InvalidateNonClient(WindowHandle h);
    // Invalidates the window and everything inside it, frame included.
    void RedrawAll(WindowHandle h);
    void ValidateRect(WindowHandle h, const Rect* rect);
    bool HasUpdate(WindowHandle h) const;
    // Paints the window (and its children) now if it has anything to paint.
    void UpdateWindow(WindowHandle h);
    // Paints everything pending and presents it.
    void PaintAll();

    using PaintStruct = platform::PaintStruct;
    // Canvas over the window's client area, clipped to its update area; the update area is
    // validated. Sends WM_ERASEBKGND when the area was invalidated with erase.
    Canvas BeginPaint(WindowHandle h, PaintStruct& ps);
    void EndPaint(WindowHandle h, const PaintStruct& ps);
    // Canvas over the client area (GetDC) or the whole window (GetWindowDC), clipped to what is
    // visible of the window (children and overlapping siblings excluded). What is drawn is
    // presented at the next idle moment.
    Canvas GetDC(WindowHandle h);
    Canvas GetWindowDC(WindowHandle h);
    // Canvas over the non-client area only.
    Canvas GetNonClientDC(WindowHandle h);

    // Redraw switch (WM_SETREDRAW).
    bool IsRedrawEnabled(WindowHandle h) const;

    // Pixels that the window's surface shows now (its own surface root), for tests and dumps.
    // Pixels per logical pixel of the windows' pixels (the display's device scale).
    double PixelScale() const;
    const Bitmap32* SurfacePixels(WindowHandle h) const;
    // Top-level or native window that holds the window's pixels.
    WindowHandle SurfaceRoot(WindowHandle h) const;
    SurfaceId SurfaceOf(WindowHandle h) const;
    // Native id (X window) of a window created with Native = true.
    std::uint64_t NativeHandle(WindowHandle h) const;

    // --- input from the backend -------------------------------------------------------------------
    void HandleNativeEvent(const NativeEvent& e);

private:
    Window* Find(WindowHandle h);
    const Window* Find(WindowHandle h) const;
    Window& Get(WindowHandle h);
    const Window& Get(WindowHandle h) const;
    void DestroyTree(WindowHandle h);
    void CreateSurfaceFor(Window& w);
    void RecalcClientArea(Window& w);
    void SizeSurfacePixels(Window& w, int width, int height);
    void ApplyBounds(Window& w, const Rect& bounds, bool resized);
    void ExposeInParentRoot(const Window& w);
    void HandleSurfaceMoved(const NativeEvent& e);
    void HandleSurfaceMinimized(const NativeEvent& e);
    // The state changes themselves, once the surface is off or back on the screen.
    void EnterMinimized(WindowHandle h);
    void LeaveMinimized(WindowHandle h);
    void SendSize(WindowHandle h, WPARAM kind);

    // messages
    void Dispatch(const QueuedMessage& m);
    void DispatchPosted();
    bool FireDueTimers();
    void RunAfterWorkHandlers();
    int MsUntilNextTimer() const;

    // default procedure pieces
    LRESULT DefNcHitTest(WindowHandle h, Point screen);
    void DefSetText(WindowHandle h, const std::string& text);
    void FocusOnActivation(WindowHandle h);
    void ShowSurfaceRoot(WindowHandle h, bool show);
    void DropFocusAndCaptureOf(WindowHandle h);
    void DefNcPaint(WindowHandle h);
    void DefNcButtonDown(WindowHandle h, int hit, Point screen);
    void DefSysCommand(WindowHandle h, WPARAM cmd);

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Clock> clock_;
    SystemMetrics metrics_;
    // The thread that made the window system: the window thread.
    std::thread::id windowThread_ = std::this_thread::get_id();
    std::unique_ptr<WindowTable> windows_;
    MessageQueue posted_;
    std::unique_ptr<TimerQueue> timers_;
    std::unique_ptr<CbtHooks> hooks_;
    std::unique_ptr<InputRouter> input_;
    std::unique_ptr<Compositor> compositor_;
    bool roundDidWork_ = false;
    std::map<HookId, std::function<void()>> afterWork_;
    HookId nextAfterWorkId_ = 1;
};

}  // namespace platform
