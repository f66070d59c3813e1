#pragma once

#include "platform/Backend.h"
#include "platform/WindowTypes.h"

namespace platform {

class WindowSystem;

// The plain frame's pointer tracking after a press on the caption: dragging the window, or
// pressing a caption button, which acts only when released over it. The pointer is grabbed for
// as long as the tracking lasts, and all mouse input goes here.
class CaptionTracker {
public:
    CaptionTracker(WindowSystem& ws, Backend& backend) : ws_(ws), backend_(backend) {}

    bool IsTracking() const { return !IsNull(window_); }
    // Dragging: the window follows the pointer, which stays at `grabOffset` inside it.
    void StartDrag(WindowHandle h, Point grabOffset);
    // Pressing a caption button (HTCLOSE, HTMINBUTTON, HTMAXBUTTON).
    void StartButton(WindowHandle h, int hit);
    void Continue(const NativeEvent& e);
    // While tracking, every key comes here and nowhere else: Escape puts the window back where
    // the drag began (or lets a pressed button go without acting), Return ends the drag where
    // it stands, and the arrow keys move the window by KeyStep pixels (1 with Ctrl).
    void ContinueKey(const NativeEvent& e);
    static constexpr int KeyStep = 8;
    // The button is drawn pressed: tracked and the pointer is over it.
    bool IsPressed(WindowHandle h, int hit) const {
        return window_ == h && hit_ == hit && pressed_;
    }
    void Forget(WindowHandle h);

private:
    void ContinueDrag(const NativeEvent& e, bool released);
    void ContinueButton(const NativeEvent& e, bool released);
    void MoveBy(int dx, int dy);
    void EndDrag(bool cancelled);
    void Grab(WindowHandle h, bool grab);
    void Stop();

    WindowSystem& ws_;
    Backend& backend_;
    WindowHandle window_ = NullWindow;
    int hit_ = HTNOWHERE;   // HTCAPTION: dragging; a button code: pressing it
    Point grabOffset_;      // pointer position inside the window when the drag began
    Rect startBounds_;      // where the window stood when the drag began
    bool pressed_ = false;  // button tracking: pointer still over the button
};

}  // namespace platform
