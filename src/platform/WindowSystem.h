#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Backend.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Region.h"
#include "platform/WindowTypes.h"

namespace platform {

struct Window;

struct QueuedMessage {
    WindowHandle Window = NullWindow;
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    // Set for a call posted with PostCall: run in place of a message.
    std::function<void()> Call;
};

// Metrics of the layer's own plain frame.
struct SystemMetrics {
    int CaptionHeight = 22;      // caption bar, including its bottom line
    int FixedFrame = 3;          // frame of a fixed-size captioned window
    int SizingFrame = 4;         // frame of a resizable window
    int Border = 1;              // WS_BORDER alone
    int ClientEdge = 2;          // WS_EX_CLIENTEDGE
    int CaptionButtonWidth = 18; // close / minimise / maximise buttons
    int SmallIcon = 16;
    int DoubleClickMs = 500;
    int DoubleClickDistance = 4;
    int HoverMs = 400;
    // The fonts of the window system's own parts, in one place: caption bars, menus, message
    // boxes and hints (status texts).
    FontSpec CaptionFont = SystemFont(11, true);
    FontSpec MenuFont = SystemFont(11, false);
    FontSpec MessageFont = SystemFont(11, false);
    FontSpec StatusFont = SystemFont(11, false);

private:
    static FontSpec SystemFont(int height, bool bold) {
        FontSpec f;
        f.Face = "Tahoma";
        f.Height = height;
        f.Bold = bold;
        return f;
    }
};

// The window system: windows, messages, timers, painting and input, above a Backend.
// One instance runs on the window thread; PostMessage and Backend wake-ups are the only calls
// other threads may make.
class WindowSystem {
public:
    WindowSystem(std::unique_ptr<Backend> backend, std::unique_ptr<Clock> clock = nullptr);
    ~WindowSystem();
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;

    // The instance the program (or the test) started; throws when there is none.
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
    void SetExStyle(WindowHandle h, std::uint32_t exStyle);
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
    bool IsVisible(WindowHandle h) const;          // the window's own flag
    bool IsWindowVisible(WindowHandle h) const;    // it and all its ancestors
    void EnableWindow(WindowHandle h, bool enable);
    bool IsEnabled(WindowHandle h) const;
    void BringToTop(WindowHandle h);
    void SetStayOnTop(WindowHandle h, bool onTop);
    void Minimize(WindowHandle h);
    // Window shape (window coordinates); nullopt removes it.
    void SetWindowRegion(WindowHandle h, std::optional<Region> region);
    const std::optional<Region>& GetWindowRegion(WindowHandle h) const;
    void SetCursor(WindowHandle h, CursorShape shape);

    // --- focus, activation, capture ---------------------------------------------------------
    WindowHandle SetFocus(WindowHandle h);
    WindowHandle GetFocus() const { return focus_; }
    void SetActiveWindow(WindowHandle h);
    WindowHandle GetActiveWindow() const { return active_; }
    void SetCapture(WindowHandle h);
    void ReleaseCapture();
    WindowHandle GetCapture() const { return capture_; }
    // Asks for WM_MOUSELEAVE (and WM_MOUSEHOVER when hover is true) for the window under the
    // pointer.
    void TrackMouseLeave(WindowHandle h, bool hover = false);
    Point GetCursorPos() const { return cursor_; }
    // The modifier keys (ModifierBits) held at the last key event.
    unsigned KeyModifiers() const { return modifiers_; }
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
    bool QuitRequested() const { return quit_.has_value(); }
    int QuitCode() const { return quit_.value_or(0); }

    // --- timers -----------------------------------------------------------------------------------
    std::uintptr_t SetTimer(WindowHandle h, std::uintptr_t id, unsigned periodMs,
                            TimerProc proc = nullptr);
    bool KillTimer(WindowHandle h, std::uintptr_t id);

    // --- hooks ------------------------------------------------------------------------------------
    HookId SetCbtHook(CbtHook hook);
    void RemoveCbtHook(HookId id);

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

    struct PaintStruct {
        Rect Paint;        // client coordinates
        bool Erase = false;
    };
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
    const Bitmap32* SurfacePixels(WindowHandle h) const;
    // Top-level or native window that holds the window's pixels.
    WindowHandle SurfaceRoot(WindowHandle h) const;
    SurfaceId SurfaceOf(WindowHandle h) const;
    // Native id (X window) of a window created with Native = true.
    std::uint64_t NativeHandle(WindowHandle h) const;

    // --- input from the backend -------------------------------------------------------------------
    void HandleNativeEvent(const NativeEvent& e);

private:
    struct Timer {
        WindowHandle Window;
        std::uintptr_t Id;
        unsigned Period;
        std::uint64_t Due;
        TimerProc Proc;
        bool Pending = false;
    };
    struct CaptionTracking {
        WindowHandle Window = NullWindow;
        int Hit = HTNOWHERE;       // HTCAPTION: dragging; a button code: pressing it
        Point GrabOffset;          // pointer position inside the window when the drag began
        bool Pressed = false;      // button tracking: pointer still over the button
    };

    Window* Find(WindowHandle h);
    const Window* Find(WindowHandle h) const;
    Window& Get(WindowHandle h);
    const Window& Get(WindowHandle h) const;
    void DestroyTree(WindowHandle h);
    bool IsTopLevel(const Window& w) const;
    bool IsSurfaceRoot(const Window& w) const;
    void CreateSurfaceFor(Window& w);
    void RecalcClientArea(Window& w);

    // geometry helpers
    Point WindowOriginInRoot(const Window& w) const;  // window rect origin in root surface
    Point PlaceInParentRoot(const Window& w) const;
    Rect WindowRectInRoot(const Window& w) const;
    Rect ClientRectInRoot(const Window& w) const;
    Region VisibleRegionInRoot(const Window& w, bool clientOnly, bool excludeChildren) const;
    void ExposeInRoot(WindowHandle root, const Rect& rootArea);
    void ExposeWindowArea(Window& w, const Region& rootArea);

    // painting
    void PaintRoot(Window& root);
    void PaintTree(Window& w);
    void PresentRoot(Window& root);
    void MarkPresent(const Window& w, const Region& rootArea);

    // messages
    bool NextMessage(QueuedMessage& m);
    void Dispatch(const QueuedMessage& m);
    bool FireDueTimers();
    void DeliverHover();
    int MsUntilNextTimer() const;

    // input
    void HandleMouse(const NativeEvent& e);
    void HandleKey(const NativeEvent& e);
    WindowHandle RootForSurface(SurfaceId s) const;
    WindowHandle ChildAt(WindowHandle root, Point rootPoint) const;
    void SendMouse(WindowHandle target, const NativeEvent& e, Point screen);
    void UpdateHover(WindowHandle under);
    void ContinueCaptionTracking(const NativeEvent& e, Point screen);
    void Activate(WindowHandle top, bool byClick);

    // default procedure pieces
    LRESULT DefNcHitTest(WindowHandle h, Point screen);
    void DefNcPaint(WindowHandle h);
    void DefNcButtonDown(WindowHandle h, int hit, Point screen);
    void DefSysCommand(WindowHandle h, WPARAM cmd);

    std::unique_ptr<Backend> backend_;
    std::unique_ptr<Clock> clock_;
    SystemMetrics metrics_;

    std::unordered_map<std::uint32_t, std::unique_ptr<Window>> windows_;
    std::vector<WindowHandle> topLevels_;  // bottom of the stacking order first
    std::uint32_t nextHandle_ = 1;

    std::mutex postedMutex_;
    std::deque<QueuedMessage> posted_;
    std::optional<int> quit_;
    bool roundDidWork_ = false;

    std::vector<Timer> timers_;
    std::uintptr_t nextTimerId_ = 1;
    std::map<HookId, CbtHook> hooks_;
    HookId nextHook_ = 1;

    WindowHandle focus_ = NullWindow;
    WindowHandle active_ = NullWindow;
    WindowHandle capture_ = NullWindow;
    WindowHandle hover_ = NullWindow;       // window under the pointer
    WindowHandle tracked_ = NullWindow;     // TrackMouseLeave target
    bool trackHover_ = false;
    std::uint64_t hoverSince_ = 0;
    Point cursor_;
    unsigned buttonsDown_ = 0;  // MK_ bits
    unsigned modifiers_ = 0;
    struct LastClick {
        WindowHandle Window = NullWindow;
        int Button = 0;
        std::uint64_t Time = 0;
        Point Screen;
    } lastClick_;
    CaptionTracking captionTracking_;
};

}  // namespace platform
