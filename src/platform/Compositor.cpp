/*
 * Keeps track of what each window needs repainted, paints window trees by sending messages to
 * their procedures, and presents each root's pixels to the backend. Invalidation and exposure
 * gather a window's Update region (client coordinates), EraseNeeded and NonClientDirty; PaintTree
 * turns these into WM_NCPAINT and WM_PAINT. Every canvas handed out adds its clip to the surface
 * root's PendingPresent, which PresentRoot sends to the backend and then clears. Since a procedure
 * may destroy windows, the paint code looks handles up again after each message.
 */
#include "platform/Compositor.h"

#include <utility>
#include <vector>

#include "platform/DeviceScale.h"
#include "platform/MessagePayload.h"

namespace platform {

Compositor::Compositor(WindowTable& table, Backend& backend, WndProc send)
    : table_(table), backend_(backend), send_(std::move(send)) {}

// --- what needs painting ------------------------------------------------------------------------

void Compositor::InvalidateRect(WindowHandle h, const Rect* rect, bool erase) {
    Window* w = table_.Find(h);
    // While redraw is off, invalidations are dropped rather than kept for later.
    if (!w || !w->Redraw) return;
    Rect client{0, 0, w->ClientArea.Width(), w->ClientArea.Height()};
    // The rectangle is in client coordinates and cut to the client size: a 100x50 client and rect
    // (90,40)-(120,60) give (90,40)-(100,50).
    Rect r = rect ? rect->Intersect(client) : client;
    if (r.IsEmpty()) return;
    w->Update.Union(r);
    w->EraseNeeded = w->EraseNeeded || erase;
}

void Compositor::InvalidateNonClient(WindowHandle h) {
    if (Window* w = table_.Find(h); w && w->Redraw) w->NonClientDirty = true;
}

void Compositor::RedrawAll(WindowHandle h) {
    Window* w = table_.Find(h);
    if (!w) return;
    w->NonClientDirty = true;
    InvalidateRect(h, nullptr, true);
    for (WindowHandle c : w->Children) RedrawAll(c);
}

void Compositor::ValidateRect(WindowHandle h, const Rect* rect) {
    Window* w = table_.Find(h);
    if (!w) return;
    if (rect)
        w->Update.Subtract(*rect);
    else
        w->Update.Clear();
    // The erase request lasts until nothing is left to update.
    if (w->Update.IsEmpty()) w->EraseNeeded = false;
}

bool Compositor::HasUpdate(WindowHandle h) const {
    const Window* w = table_.Find(h);
    return w && (!w->Update.IsEmpty() || w->NonClientDirty);
}

bool Compositor::IsRedrawEnabled(WindowHandle h) const {
    const Window* w = table_.Find(h);
    return w && w->Redraw;
}

void Compositor::ExposeInRoot(WindowHandle root, const Rect& rootArea) {
    Window* r = table_.Find(root);
    if (!r || rootArea.IsEmpty()) return;
    ExposeWindowArea(*r, Region(rootArea));
}

void Compositor::ExposeWindowArea(Window& w, const Region& rootArea) {
    if (!w.Visible()) return;
    Rect windowRect = table_.WindowRectInRoot(w);
    // rootArea is in root coordinates; a window outside it is left alone along with its children.
    if (!rootArea.Intersects(windowRect)) return;
    Rect client = table_.ClientRectInRoot(w);
    Region frame(windowRect);
    frame.Subtract(client);
    // The frame is marked from the bounding box of the area, not the exact region.
    if (frame.Intersects(rootArea.Bounds())) w.NonClientDirty = true;
    Region inClient = rootArea;
    inClient.Intersect(client);
    if (!inClient.IsEmpty() && w.Redraw) {
        // Update is in client coordinates: a client at (4,24) turns root (10,30)-(20,40) into
        // (6,6)-(16,16).
        inClient.Offset(-client.Left, -client.Top);
        w.Update.Union(inClient);
        w.EraseNeeded = true;
    }
    for (WindowHandle c : w.Children) {
        Window& child = table_.Get(c);
        if (!child.Native) ExposeWindowArea(child, rootArea);
    }
}

// --- canvases --------------------------------------------------------------------------------------

void Compositor::MarkPresent(const Window& w, const Region& rootArea) {
    // Pending present is kept on the surface root, the window whose pixels the backend shows.
    table_.Get(table_.SurfaceRootOf(w.Handle)).PendingPresent.Union(rootArea);
}

// A canvas over the root's pixels, clipped to `clip` (root coordinates); what it draws is
// presented at the next idle moment.
Canvas Compositor::CanvasOver(const Window& w, Point originInRoot, const Region& clip) {
    MarkPresent(w, clip);
    Bitmap32& pixels = table_.Get(table_.SurfaceRootOf(w.Handle)).Pixels;
    // The clip goes to the canvas in the bitmap's pixels while the origin stays logical, as Canvas
    // expects.
    return Canvas(pixels, originInRoot, ToDevice(clip, pixels.Scale()));
}

Canvas Compositor::BeginPaint(WindowHandle h, PaintStruct& ps) {
    Window& w = table_.Get(h);
    Rect client = table_.ClientRectInRoot(w);
    Region area = w.Update;
    area.Offset(client.Left, client.Top);
    area.Intersect(table_.VisibleRegionInRoot(w, true, true));
    bool erase = w.EraseNeeded;
    // This paint takes over the update: Update and EraseNeeded are cleared before WM_ERASEBKGND is
    // sent.
    w.Update.Clear();
    w.EraseNeeded = false;
    Canvas canvas = CanvasOver(w, client.TopLeft(), area);
    Rect b = area.Bounds();
    ps.Paint = b.IsEmpty() ? Rect{} : b.Offset(-client.Left, -client.Top);
    ps.Erase = false;
    if (erase && !area.IsEmpty())
        ps.Erase = send_(h, WM_ERASEBKGND, MakeWParam<WM_ERASEBKGND>(&canvas), 0) == 0;
    return canvas;
}

Canvas Compositor::GetDC(WindowHandle h) {
    const Window& w = table_.Get(h);
    return CanvasOver(w, table_.ClientRectInRoot(w).TopLeft(),
                      table_.VisibleRegionInRoot(w, true, true));
}

Canvas Compositor::GetWindowDC(WindowHandle h) {
    const Window& w = table_.Get(h);
    return CanvasOver(w, table_.WindowRectInRoot(w).TopLeft(),
                      table_.VisibleRegionInRoot(w, false, true));
}

Canvas Compositor::GetNonClientDC(WindowHandle h) {
    const Window& w = table_.Get(h);
    Region clip = table_.VisibleRegionInRoot(w, false, true);
    clip.Subtract(table_.ClientRectInRoot(w));
    return CanvasOver(w, table_.WindowRectInRoot(w).TopLeft(), clip);
}

// --- painting and presenting -------------------------------------------------------------------

void Compositor::PaintTree(Window& w) {
    if (!w.Visible()) return;
    WindowHandle h = w.Handle;
    if (w.NonClientDirty) {
        w.NonClientDirty = false;
        // WM_NCPAINT goes out only when there is a frame, that is, when the client area does not
        // cover the whole window.
        if (w.ClientArea != Rect{0, 0, w.Width(), w.Height()}) send_(h, WM_NCPAINT, 1, 0);
    }
    // A procedure may have destroyed the window during the message.
    if (!table_.IsAlive(h)) return;
    if (!table_.Get(h).Update.IsEmpty()) {
        send_(h, WM_PAINT, 0, 0);
        // A procedure that ignored the paint must not be asked again and again.
        if (table_.IsAlive(h)) ValidateRect(h, nullptr);
    }
    if (!table_.IsAlive(h)) return;
    // The child list is copied, as painting may add or remove children.
    for (WindowHandle c : std::vector<WindowHandle>(table_.Get(h).Children)) {
        Window* child = table_.Find(c);
        if (child && !child->Native) PaintTree(*child);
    }
}

namespace {

// A layered window below full opacity shows its pixels with their alpha scaled.
bool IsFaded(const Window& root) {
    return (root.ExStyle & WS_EX_LAYERED) != 0 && root.LayeredAlpha < 255;
}

Bitmap32 WithOpacity(const Bitmap32& pixels, std::uint8_t opacity) {
    Bitmap32 faded = pixels;
    for (int y = 0; y < faded.Height(); ++y) {
        Pixel* row = faded.ScanLine(y);
        for (int x = 0; x < faded.Width(); ++x) {
            // Alpha 200 at opacity 128 becomes 200 * 128 / 255 = 100; the colour bytes are
            // unchanged.
            const std::uint32_t alpha = (row[x] >> 24) * opacity / 255;
            row[x] = (row[x] & 0xFFFFFFu) | (alpha << 24);
        }
    }
    return faded;
}

}  // namespace

void Compositor::PresentRoot(Window& root) {
    if (root.PendingPresent.IsEmpty()) return;
    if (table_.IsShownWithAncestors(root.Handle)) {
        root.PendingPresent.Intersect(root.Pixels.LogicalBounds());
        // A faded root sends its whole bitmap, with alpha scaled by LayeredAlpha, instead of only
        // the pending area.
        if (IsFaded(root))
            backend_.Present(root.Surface, WithOpacity(root.Pixels, root.LayeredAlpha),
                             Region(root.Pixels.LogicalBounds()));
        else
            backend_.Present(root.Surface, root.Pixels, root.PendingPresent);
    }
    // Cleared even when the root is hidden, so what was drawn meanwhile is shown only after
    // another present covers it, such as PresentAgain.
    root.PendingPresent.Clear();
}

void Compositor::PresentAgain(WindowHandle root) {
    if (Window* w = table_.Find(root)) {
        w->PendingPresent.Union(w->Pixels.LogicalBounds());
        PresentRoot(*w);
    }
}

void Compositor::PaintRoot(WindowHandle root) {
    Window* w = table_.Find(root);
    if (!w) return;
    PaintTree(*w);
    if (table_.IsAlive(root)) PresentRoot(table_.Get(root));
}

void Compositor::UpdateWindow(WindowHandle h) {
    Window* w = table_.Find(h);
    if (!w || !table_.IsShownWithAncestors(h)) return;
    PaintTree(*w);
    // Presents the surface root of h, which may be an ancestor of h.
    if (table_.IsAlive(h)) PresentRoot(table_.Get(table_.SurfaceRootOf(h)));
}

void Compositor::PaintAll() {
    for (WindowHandle top : std::vector<WindowHandle>(table_.TopLevels()))
        if (Window* w = table_.Find(top); w && w->Visible()) PaintRoot(top);
    // Windows with Native set are painted as roots of their own when they and their ancestors are
    // shown.
    for (WindowHandle n : table_.NativeWindows())
        if (table_.Find(n) && table_.IsShownWithAncestors(n)) PaintRoot(n);
}

const Bitmap32* Compositor::SurfacePixels(WindowHandle h) const {
    if (!table_.Find(h)) return nullptr;
    // The bitmap returned belongs to h's surface root.
    return &table_.Get(table_.SurfaceRootOf(h)).Pixels;
}

}  // namespace platform
