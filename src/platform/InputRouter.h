#pragma once

#include <cstdint>
#include <optional>

#include "platform/Backend.h"
#include "platform/CaptionTracker.h"
#include "platform/CbtHooks.h"
#include "platform/Clock.h"
#include "platform/DoubleClick.h"
#include "platform/SystemMetrics.h"
#include "platform/WindowTable.h"

namespace platform {

class WindowSystem;

// Native input turned into window messages: which window the mouse and the keys reach (capture,
// hit-testing, focus, modal windows and disabled controls), activation, the window under the
// pointer with its leave and hover reports, double clicks and the caption tracking of the plain
// frame.
class InputRouter {
public:
    InputRouter(WindowSystem& ws, WindowTable& table, Backend& backend, const Clock& clock,
                const SystemMetrics& metrics, CbtHooks& hooks);

    void HandleMouse(const NativeEvent& e);
    void HandleKey(const NativeEvent& e);
    // The pointer left a surface.
    void PointerLeft();
    // The window under a screen point, as the mouse would reach it.
    WindowHandle WindowFromPoint(Point screen) const;

    WindowHandle SetFocus(WindowHandle h);
    WindowHandle Focus() const { return focus_; }
    void Activate(WindowHandle top, bool byClick);
    WindowHandle Active() const { return active_; }
    // A hidden top-level window gives up the activation, to no one.
    void Deactivate(WindowHandle top);
    // The active window is gone: the topmost remaining visible managed window takes over.
    void PassActivationOn();
    void SetCapture(WindowHandle h);
    void ReleaseCapture();
    WindowHandle Capture() const { return capture_; }

    void TrackMouseLeave(WindowHandle h, bool hover);
    // Sends WM_MOUSEHOVER once the pointer has rested long enough over a window that asked.
    void DeliverHover();
    // When a hover report comes due; nullopt when none was asked for.
    std::optional<std::uint64_t> HoverDue() const;
    WindowHandle Hover() const { return hover_; }
    Point Cursor() const { return cursor_; }
    unsigned Modifiers() const { return modifiers_; }

    CaptionTracker& Caption() { return caption_; }
    const CaptionTracker& Caption() const { return caption_; }
    // The window is being destroyed: it keeps no focus, hover, tracking or click.
    void Forget(WindowHandle h);

private:
    WindowHandle ChildAt(WindowHandle root, Point rootPoint) const;
    // The window the mouse reaches without capture, or NullWindow when none may have it.
    WindowHandle MouseTarget(const NativeEvent& e);
    void SendMouse(WindowHandle target, const NativeEvent& e);
    void SendButton(WindowHandle target, int hit, const NativeEvent& e, WPARAM keys, Point client);
    void SendChars(WindowHandle target, const std::string& utf8);
    void UpdateHover(WindowHandle under);

    WindowSystem& ws_;
    WindowTable& table_;
    Backend& backend_;
    const Clock& clock_;
    const SystemMetrics& metrics_;
    CbtHooks& hooks_;
    CaptionTracker caption_;
    DoubleClickDetector clicks_;

    WindowHandle focus_ = NullWindow;
    WindowHandle active_ = NullWindow;
    WindowHandle capture_ = NullWindow;
    WindowHandle hover_ = NullWindow;    // window under the pointer
    WindowHandle tracked_ = NullWindow;  // TrackMouseLeave target
    bool trackHover_ = false;
    std::uint64_t hoverSince_ = 0;
    Point cursor_;
    unsigned buttonsDown_ = 0;  // MK_ bits
    unsigned modifiers_ = 0;
};

}  // namespace platform
