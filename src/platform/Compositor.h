#pragma once

#include "platform/Backend.h"
#include "platform/Canvas.h"
#include "platform/PaintStruct.h"
#include "platform/WindowTable.h"
#include "platform/WindowTypes.h"

namespace platform {

// Painting and composition: what needs painting (update areas, frames), the canvases windows
// paint through, and the presenting of each surface root's composed pixels. Light windows are
// painted into the pixels of their surface root, parents before children.
class Compositor {
public:
    // `send` delivers the paint messages (WM_NCPAINT, WM_PAINT, WM_ERASEBKGND).
    Compositor(WindowTable& table, Backend& backend, WndProc send);

    // --- what needs painting -----------------------------------------------------------------
    // rect in client coordinates; nullptr: the whole client area.
    void InvalidateRect(WindowHandle h, const Rect* rect, bool erase);
    void InvalidateNonClient(WindowHandle h);
    // The window and everything inside it, frame included.
    void RedrawAll(WindowHandle h);
    void ValidateRect(WindowHandle h, const Rect* rect);
    bool HasUpdate(WindowHandle h) const;
    bool IsRedrawEnabled(WindowHandle h) const;
    // An area of a root's pixels (root coordinates) lost its content: what lies under it paints
    // again.
    void ExposeInRoot(WindowHandle root, const Rect& rootArea);

    // --- canvases ------------------------------------------------------------------------------
    Canvas BeginPaint(WindowHandle h, PaintStruct& ps);
    Canvas GetDC(WindowHandle h);
    Canvas GetWindowDC(WindowHandle h);
    Canvas GetNonClientDC(WindowHandle h);

    // --- painting and presenting ----------------------------------------------------------------
    void UpdateWindow(WindowHandle h);
    // Paints the root's subtree and presents what changed.
    void PaintRoot(WindowHandle root);
    void PaintAll();
    // Presents a root's pixels again as a whole, after the display lost them.
    void PresentAgain(WindowHandle root);
    const Bitmap32* SurfacePixels(WindowHandle h) const;

private:
    void ExposeWindowArea(Window& w, const Region& rootArea);
    void PaintTree(Window& w);
    void PresentRoot(Window& root);
    void MarkPresent(const Window& w, const Region& rootArea);
    Canvas CanvasOver(const Window& w, Point originInRoot, const Region& clip);

    WindowTable& table_;
    Backend& backend_;
    WndProc send_;
};

}  // namespace platform
