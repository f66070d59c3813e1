#pragma once

// Private to the X11 backend (see X11Display.h). The public entry point is X11Backend.h.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "os/UniqueFd.h"
#include "platform/Backend.h"
#include "platform/x11/X11Display.h"
#include "platform/x11/X11Image.h"

namespace platform::x11 {

// How the pixels of a surface are turned into window pixels.
enum class PixelRule {
    Opaque,       // as they are; the alpha byte is ignored
    Premultiply,  // a 32-bit visual that a compositor blends
    OverScreen    // laid over the grabbed screen behind the window
};

struct Surface {
    SurfaceId Id = SurfaceId::None;
    SurfaceKind Kind = SurfaceKind::Managed;
    SurfaceId Parent = SurfaceId::None;
    Rect Bounds;  // screen coordinates; a child's are relative to its parent
    bool Visible = false;
    // Taken off the screen by Minimize (or by the window manager), not hidden.
    bool Minimized = false;
    // The request number of our own latest map, unmap or iconify: mapping events from before it
    // are stale news.
    unsigned long MappingSerial = 0;
    bool StayOnTop = false;
    PixelRule Rule = PixelRule::Opaque;
    // Members are torn down bottom-up: the image, the GC and the backing before the window,
    // the window before its colormap.
    ColormapHandle Colormap;
    WindowHandle Window;
    // Top-level surfaces: a server-side copy of the presented pixels that is also the window's
    // background, so the server itself fills whatever it shows of the window (the first frame
    // when it maps, the parts that come back into view) without waiting for us.
    PixmapHandle Backing;
    // Pixels presented while the window is off the screen wait in the image, and reach the
    // backing just before it maps: a minimised window costs the server nothing.
    Region Unshown;
    GcPtr Gc;
    std::unique_ptr<SurfaceImage> Image;
    // OverScreen only: the last pixels presented (to compose again after a move) and the
    // screen behind the window.
    Bitmap32 Source;
    Bitmap32 Background;
};

class X11Backend final : public Backend {
public:
    explicit X11Backend(DisplayPtr display);
    ~X11Backend() override;
    X11Backend(const X11Backend&) = delete;
    X11Backend& operator=(const X11Backend&) = delete;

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
    Size ScreenSize() const override;
    Point CursorPosition() const override;
    Bitmap32 GrabScreen(const Rect& area) const override;
    int DesktopDpi() const override;

private:
    Surface& Get(SurfaceId id);
    Surface* FindByWindow(Window window);
    bool HasCompositor() const;
    bool HasWindowManager() const;
    void CreateWindow(Surface& surface, const SurfaceParams& params, Window parent);
    void SetWindowManagerProperties(Surface& surface, const SurfaceParams& params);
    void ApplySizeHints(const Surface& surface);
    void WriteStayOnTopState(const Surface& surface);
    void DestroyTree(SurfaceId id);
    void ConvertPixels(Surface& surface, const Bitmap32& pixels, const Rect& area);
    void NewBacking(Surface& surface);
    void ShowPixels(Surface& surface, const Rect& area);
    void FinishPuts(const Surface& surface);
    void PrepareToMap(Surface& surface);
    void ShowUnshown(Surface& surface);
    void RefreshBackground(Surface& surface, const Rect& oldBounds);
    void Recompose(Surface& surface);

    // Event translation (X11Events.cpp).
    bool TakeWake(NativeEvent& event);
    void Translate(XEvent& xevent);
    void TranslatePointer(XEvent& xevent, Surface& surface);
    void TranslateKey(XEvent& xevent, Surface& surface);
    void TranslateExpose(XEvent& xevent, Surface& surface);
    void TranslateConfigure(Surface& surface);
    void TranslateMapping(const XEvent& xevent, Surface& surface);
    NativeEvent MakeEvent(NativeEventKind kind, const Surface& surface) const;

    DisplayPtr display_;  // first member: closed after everything that lives on it
    Display* dpy_;
    int screen_;
    Window root_;
    Visual* visual_;
    int depth_;
    XVisualInfo argbVisual_{};
    bool hasArgbVisual_ = false;
    bool useShm_ = false;
    bool hasShape_ = false;
    Atom compositorSelection_ = X_NONE;
    Atoms atoms_;
    os::UniqueFd wakeFd_;
    std::map<SurfaceId, std::unique_ptr<Surface>> surfaces_;
    std::unordered_map<Window, SurfaceId> byWindow_;
    std::uint32_t nextId_ = 1;
    std::map<CursorShape, CursorHandle> cursors_;
    std::deque<NativeEvent> queued_;
    std::uint64_t lastTimeMs_ = 0;
};

}  // namespace platform::x11
