#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Backend.h"

namespace platform {

// A display that lives in memory: surfaces are pixel buffers placed on a virtual screen, input
// is injected by the test, and the screen can be read back or written to a PNG file.
class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(Size screen = Size{1280, 1024});

    SurfaceId CreateSurface(const SurfaceParams& params) override;
    void DestroySurface(SurfaceId id) override;
    void SetBounds(SurfaceId id, const Rect& bounds) override;
    void Show(SurfaceId id, bool visible) override;
    void SetTitle(SurfaceId id, const std::string& title) override;
    void SetIcon(SurfaceId id, const std::vector<Bitmap32>& pictures) override;
    void SetStayOnTop(SurfaceId id, bool onTop) override;
    void SetShape(SurfaceId id, const Region* shape) override;
    void SetInputTransparent(SurfaceId id, bool transparent) override;
    void Minimize(SurfaceId id) override;
    void Restore(SurfaceId id) override;
    void Raise(SurfaceId id) override;
    void SetFocus(SurfaceId id) override;
    void SetCursor(SurfaceId id, CursorShape shape) override;
    void GrabPointer(SurfaceId id, bool grab) override;
    void Present(SurfaceId id, const Bitmap32& pixels, const Region& dirty) override;
    std::uint64_t NativeHandle(SurfaceId id) const override;
    bool WaitEvent(NativeEvent& event, int timeoutMs) override;
    void Wake() override;
    Size ScreenSize() const override { return screen_; }
    Point CursorPosition() const override { return cursor_; }
    Bitmap32 GrabScreen(const Rect& area) const override;

    // --- test side ---------------------------------------------------------------------------
    void MoveMouse(Point screen);
    void PressButton(int button);
    void ReleaseButton(int button);
    void Click(Point screen, int button = ButtonLeft);
    void Wheel(int delta);
    void PressKey(std::uint32_t virtualKey, const std::string& text = {}, unsigned modifiers = 0);
    // The window manager asks the surface to close (the close box of the desktop).
    void RequestClose(SurfaceId id);
    // The user minimises a surface from the desktop, or brings a minimised one back (as from a
    // taskbar): the screen changes at once and the window system hears of it as an event.
    void MinimizeByUser(SurfaceId id);
    void RestoreByUser(SurfaceId id);

    // The composed screen (surfaces in stacking order over a black desktop).
    Bitmap32 Screenshot() const;
    void SaveScreenshot(const std::string& pngPath) const;

    struct SurfaceInfo {
        SurfaceParams Params;
        Rect Bounds;  // screen coordinates for top-level surfaces
        bool Visible = false;
        bool Minimized = false;
        bool InputTransparent = false;  // the pointer goes to what lies beneath
        bool StayOnTop = false;
        std::optional<Region> Shape;
        CursorShape Cursor = CursorShape::Arrow;
        std::vector<Bitmap32> Icon;
        Bitmap32 Pixels;
        int PresentCount = 0;
    };
    const SurfaceInfo* Info(SurfaceId id) const;
    // Surfaces bottom to top.
    std::vector<SurfaceId> StackingOrder() const;
    SurfaceId Focused() const { return focused_; }
    // Called after every presentation with the surface's pixels as they now stand and the area
    // that changed, so a test can see frames that a later one replaces within the same round.
    std::function<void(SurfaceId, const Bitmap32&, const Region&)> OnPresent;
    SurfaceId Grabbed() const { return grabbed_; }

private:
    SurfaceInfo& Get(SurfaceId id);
    Rect ScreenBounds(SurfaceId id) const;
    SurfaceId SurfaceAt(Point screen) const;
    void Push(NativeEvent e);
    void PushMouse(NativeEventKind kind, int button);

    Size screen_;
    std::map<std::uint32_t, SurfaceInfo> surfaces_;
    std::vector<SurfaceId> stacking_;  // top-level surfaces, bottom first
    std::uint32_t nextId_ = 1;
    Point cursor_;
    unsigned buttons_ = 0;
    SurfaceId focused_ = SurfaceId::None;
    SurfaceId grabbed_ = SurfaceId::None;
    SurfaceId underPointer_ = SurfaceId::None;
    std::uint64_t time_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wakeup_;
    std::deque<NativeEvent> events_;
};

}  // namespace platform
