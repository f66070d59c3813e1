#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/Region.h"

namespace platform {

// A native surface: a top-level window, or a native child window inside one.
enum class SurfaceId : std::uint32_t { None = 0 };

enum class SurfaceKind {
    Managed,  // an ordinary top-level window, given to the desktop's window manager
    Popup,    // menus, drop-down lists, hints: placed exactly, never decorated or focused by the WM
    Child     // a native child window inside another surface (the video panel)
};

struct SurfaceParams {
    SurfaceKind Kind = SurfaceKind::Managed;
    Rect Bounds;                         // screen coordinates; for Child: relative to Parent
    SurfaceId Parent = SurfaceId::None;  // Child: the containing surface
    SurfaceId Owner = SurfaceId::None;   // Managed/Popup: transient-for
    std::string Title;
    bool StayOnTop = false;
    bool Layered = false;  // per-pixel alpha of the presented pixels is used
};

enum class CursorShape { Arrow, Hand, IBeam, Wait, SizeAll, SizeNS, SizeWE };

enum class NativeEventKind {
    None,
    MouseMove,
    ButtonDown,
    ButtonUp,
    Wheel,
    KeyDown,
    KeyUp,
    CloseRequest,  // the window manager asks the window to close
    Exposed,       // the display lost part of the surface (Bounds) and the backend has shown
                   // its own copy of the last presented pixels there again
    Moved,         // the window manager moved the surface (Bounds holds the screen rectangle)
    FocusIn,
    FocusOut,
    PointerLeft,  // the pointer left the surface
    Minimized,    // the user minimised the surface through the desktop (not through Minimize)
    Restored,     // the user brought a minimised surface back (the desktop mapped it again)
    Wake          // Backend::Wake was called
};

enum MouseButton : int { ButtonLeft = 1, ButtonMiddle = 2, ButtonRight = 3 };

enum ModifierBits : unsigned { ModShift = 1, ModControl = 2, ModAlt = 4 };

struct NativeEvent {
    NativeEventKind Kind = NativeEventKind::None;
    SurfaceId Surface = SurfaceId::None;
    Point Position;  // relative to the surface
    Point ScreenPosition;
    int Button = 0;  // ButtonDown/Up; Wheel: +1 up, -1 down
    unsigned Modifiers = 0;
    std::uint32_t VirtualKey = 0;  // KeyDown/KeyUp: VK_* code
    std::string Text;              // KeyDown: the UTF-8 text the key produces
    Rect Bounds;                   // Moved
    std::uint64_t TimeMs = 0;
};

// The narrow boundary between the window system and a display. Everything above it (message
// dispatch, painting, hit-testing, capture, modal loops) is shared by all backends; a backend
// only makes surfaces, shows pixels and translates native input.
class Backend {
public:
    virtual ~Backend() = default;

    virtual SurfaceId CreateSurface(const SurfaceParams& params) = 0;
    virtual void DestroySurface(SurfaceId id) = 0;
    virtual void SetBounds(SurfaceId id, const Rect& bounds) = 0;
    virtual void Show(SurfaceId id, bool visible) = 0;
    virtual void SetTitle(SurfaceId id, const std::string& title) = 0;
    // The pictures the desktop shows for a top-level surface (task bar, window switcher), one
    // per size, with straight (not premultiplied) alpha; an empty list takes them away.
    // Nothing for a child surface.
    virtual void SetIcon(SurfaceId id, const std::vector<Bitmap32>& pictures) = 0;
    virtual void SetStayOnTop(SurfaceId id, bool onTop) = 0;
    // Window shape in surface coordinates; nullptr removes the shape.
    virtual void SetShape(SurfaceId id, const Region* shape) = 0;
    // Takes a top-level surface off the screen as minimised: through the window manager when one
    // runs, else by hiding it. It comes back through Restore, Show(false) forgets the state, and
    // the user bringing it back is reported as a Restored event.
    virtual void Minimize(SurfaceId id) = 0;
    // Puts a minimised surface back on the screen; nothing for one that is not minimised.
    virtual void Restore(SurfaceId id) = 0;
    virtual void Raise(SurfaceId id) = 0;
    virtual void SetFocus(SurfaceId id) = 0;
    virtual void SetCursor(SurfaceId id, CursorShape shape) = 0;
    // A click-through surface takes no pointer input: clicks and motion reach what lies under it.
    virtual void SetInputTransparent(SurfaceId id, bool transparent) = 0;
    // Pointer grab while a window holds the capture (so a drag keeps getting motion).
    virtual void GrabPointer(SurfaceId id, bool grab) = 0;

    // Shows `pixels` (the whole surface content, surface-sized) where `dirty` says they changed.
    virtual void Present(SurfaceId id, const Bitmap32& pixels, const Region& dirty) = 0;
    // How many pixels of what Present shows make one unit of the coordinates this backend
    // takes and reports (see ScaledBackend); 1 for a backend that works in the display's pixels.
    virtual double PixelScale() const { return 1.0; }
    // The resolution the desktop asks fonts to be drawn at (the X resource Xft.dpi); 0 when it
    // names none.
    virtual int DesktopDpi() const { return 0; }

    // The native id that a video library renders into (the X window id); 0 when none.
    virtual std::uint64_t NativeHandle(SurfaceId id) const = 0;

    // Waits up to timeoutMs (negative: forever) for the next event. Returns false on timeout.
    virtual bool WaitEvent(NativeEvent& event, int timeoutMs) = 0;
    // Thread-safe: makes a waiting WaitEvent return (with a Wake event).
    virtual void Wake() = 0;

    virtual Size ScreenSize() const = 0;
    virtual Point CursorPosition() const = 0;
    // Pixels of the screen under a rectangle, for composing layered surfaces where the display
    // has no compositor; an empty bitmap when the backend cannot read them.
    virtual Bitmap32 GrabScreen(const Rect& area) const = 0;
};

}  // namespace platform
