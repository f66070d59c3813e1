// Invalidation, clipping and composition of light windows into their surface root's pixels.

#include <algorithm>

#include "platform/MessagePayload.h"
#include "platform/WindowRecord.h"
#include "platform/WindowSystem.h"

namespace platform {

namespace {
// The window's rectangle in root coordinates, narrowed by its Shape, which is stored in window
// coordinates and so is shifted first.
Region ShapeOf(const Window& w, Point originInRoot) {
    Region r(Rect::FromSize(originInRoot.X, originInRoot.Y, w.Width(), w.Height()));
    if (w.Shape) {
        Region shape = *w.Shape;
        shape.Offset(originInRoot.X, originInRoot.Y);
        r.Intersect(shape);
    }
    return r;
}
}  // namespace

WindowHandle WindowSystem::SurfaceRoot(WindowHandle h) const {
    const Window* w = &Get(h);
    while (!IsSurfaceRoot(*w)) w = &Get(w->Parent);
    return w->Handle;
}

SurfaceId WindowSystem::SurfaceOf(WindowHandle h) const {
    const Window* w = Find(h);
    return w ? w->Surface : SurfaceId::None;
}

std::uint64_t WindowSystem::NativeHandle(WindowHandle h) const {
    const Window& w = Get(h);
    // Light windows report 0.
    return w.Native ? backend_->NativeHandle(w.Surface) : 0;
}

const Bitmap32* WindowSystem::SurfacePixels(WindowHandle h) const {
    const Window* w = Find(h);
    if (!w) return nullptr;
    // Light windows have no pixels of their own, so this is the buffer of the surface root that
    // holds them.
    return &Get(SurfaceRoot(h)).Pixels;
}

Point WindowSystem::WindowOriginInRoot(const Window& w) const {
    if (IsSurfaceRoot(w)) return Point{0, 0};
    const Window& parent = Get(w.Parent);
    // Recursive: each level adds the parent's client offset and the window's bounds. A root at 0,0
    // with its client at (4,24) and a child at (10,10) puts the child at (14,34).
    Point p = WindowOriginInRoot(parent);
    return Point{p.X + parent.ClientArea.Left + w.Bounds.Left,
                 p.Y + parent.ClientArea.Top + w.Bounds.Top};
}

// Where a child lies in the surface that holds its parent. For a light window that is its own
// origin; a native window is a root of its own, but it still covers its place in its parent's.
Point WindowSystem::PlaceInParentRoot(const Window& w) const {
    if (IsTopLevel(w)) return Point{0, 0};
    Rect parentClient = ClientRectInRoot(Get(w.Parent));
    return Point{parentClient.Left + w.Bounds.Left, parentClient.Top + w.Bounds.Top};
}

Rect WindowSystem::WindowRectInRoot(const Window& w) const {
    Point o = WindowOriginInRoot(w);
    return Rect::FromSize(o.X, o.Y, w.Width(), w.Height());
}

Rect WindowSystem::ClientRectInRoot(const Window& w) const {
    Point o = WindowOriginInRoot(w);
    return w.ClientArea.Offset(o.X, o.Y);
}

// What of the window can be seen inside its surface root: clipped by every ancestor's client
// area, with the siblings above it (at every level) cut out, and optionally its own children.
Region WindowSystem::VisibleRegionInRoot(const Window& w, bool clientOnly,
                                         bool excludeChildren) const {
    // Empty when the window or any ancestor is hidden.
    if (!IsWindowVisible(w.Handle)) return Region{};
    Point origin = WindowOriginInRoot(w);
    Region visible = ShapeOf(w, origin);
    if (clientOnly) visible.Intersect(ClientRectInRoot(w));
    if (excludeChildren)
        for (WindowHandle c : w.Children) {
            const Window& child = Get(c);
            // Native children are placed with PlaceInParentRoot, so they still cut out the area
            // they cover in this surface.
            if (child.Visible()) visible.Subtract(ShapeOf(child, PlaceInParentRoot(child)));
        }
    const Window* node = &w;
    // Stops early once nothing remains; each ancestor clips by its client area and shape.
    while (!IsSurfaceRoot(*node) && !visible.IsEmpty()) {
        const Window& parent = Get(node->Parent);
        visible.Intersect(ClientRectInRoot(parent));
        if (parent.Shape) visible.Intersect(ShapeOf(parent, WindowOriginInRoot(parent)));
        // Siblings after this one in Children lie above it in the z-order.
        auto self = std::find(parent.Children.begin(), parent.Children.end(), node->Handle);
        for (auto above = self + 1; above < parent.Children.end(); ++above) {
            const Window& sibling = Get(*above);
            if (sibling.Visible()) visible.Subtract(ShapeOf(sibling, PlaceInParentRoot(sibling)));
        }
        node = &parent;
    }
    // A final clip to the surface root's own size.
    visible.Intersect(Rect{0, 0, node->Width(), node->Height()});
    return visible;
}

void WindowSystem::ExposeInRoot(WindowHandle root, const Rect& rootArea) {
    Window* r = Find(root);
    if (!r || rootArea.IsEmpty()) return;
    ExposeWindowArea(*r, Region(rootArea));
}

void WindowSystem::ExposeWindowArea(Window& w, const Region& rootArea) {
    if (!w.Visible()) return;
    Rect windowRect = WindowRectInRoot(w);
    if (!rootArea.Intersects(windowRect)) return;
    Rect client = ClientRectInRoot(w);
    Region frame(windowRect);
    frame.Subtract(client);
    // Uses only the bounds of the area, so the frame may be marked dirty more often than needed.
    if (frame.Intersects(rootArea.Bounds())) w.NonClientDirty = true;
    Region inClient = rootArea;
    inClient.Intersect(client);
    if (!inClient.IsEmpty() && w.Redraw) {
        // Update is kept in client coordinates, so the area is shifted out of root coordinates.
        inClient.Offset(-client.Left, -client.Top);
        w.Update.Union(inClient);
        w.EraseNeeded = true;
    }
    for (WindowHandle c : w.Children) {
        Window& child = Get(c);
        // Native children paint into their own surfaces and are skipped.
        if (!child.Native) ExposeWindowArea(child, rootArea);
    }
}

void WindowSystem::InvalidateRect(WindowHandle h, const Rect* rect, bool erase) {
    Window* w = Find(h);
    if (!w || !w->Redraw) return;
    Rect client = GetClientRect(h);
    // rect is in client coordinates and clipped to the client rectangle; null means all of it.
    Rect r = rect ? rect->Intersect(client) : client;
    if (r.IsEmpty()) return;
    w->Update.Union(r);
    // Once an erase is requested, a later call without one does not cancel it.
    w->EraseNeeded = w->EraseNeeded || erase;
}

void WindowSystem::InvalidateNonClient(WindowHandle h) {
    if (Window* w = Find(h); w && w->Redraw) w->NonClientDirty = true;
}

void WindowSystem::RedrawAll(WindowHandle h) {
    Window* w = Find(h);
    if (!w) return;
    w->NonClientDirty = true;
    InvalidateRect(h, nullptr, true);
    for (WindowHandle c : w->Children) RedrawAll(c);
}

void WindowSystem::ValidateRect(WindowHandle h, const Rect* rect) {
    Window* w = Find(h);
    if (!w) return;
    if (rect)
        w->Update.Subtract(*rect);
    else
        w->Update.Clear();
    // The erase request is dropped only when nothing is left to paint.
    if (w->Update.IsEmpty()) w->EraseNeeded = false;
}

bool WindowSystem::HasUpdate(WindowHandle h) const {
    const Window* w = Find(h);
    return w && (!w->Update.IsEmpty() || w->NonClientDirty);
}

bool WindowSystem::IsRedrawEnabled(WindowHandle h) const {
    const Window* w = Find(h);
    return w && w->Redraw;
}

void WindowSystem::MarkPresent(const Window& w, const Region& rootArea) {
    Window& root = Get(SurfaceRoot(w.Handle));
    // Areas accumulate on the root until PresentRoot sends them, so only touched pixels are
    // presented.
    root.PendingPresent.Union(rootArea);
}

Canvas WindowSystem::BeginPaint(WindowHandle h, PaintStruct& ps) {
    Window& w = Get(h);
    Rect client = ClientRectInRoot(w);
    Region area = w.Update;
    // Update moves into root coordinates and is clipped to what can be seen of the client area
    // without children.
    area.Offset(client.Left, client.Top);
    area.Intersect(VisibleRegionInRoot(w, true, true));
    bool erase = w.EraseNeeded;
    // Cleared before WM_ERASEBKGND, so invalidations made while painting start a new update.
    w.Update.Clear();
    w.EraseNeeded = false;
    Window& root = Get(SurfaceRoot(h));
    Canvas canvas(root.Pixels, client.TopLeft(), area);
    MarkPresent(w, area);
    Rect b = area.Bounds();
    // The painted bounds go back in client coordinates, or an empty rectangle when nothing is
    // visible.
    ps.Paint = b.IsEmpty() ? Rect{} : b.Offset(-client.Left, -client.Top);
    ps.Erase = false;
    if (erase && !area.IsEmpty())
        ps.Erase = SendMessage(h, WM_ERASEBKGND, MakeWParam<WM_ERASEBKGND>(&canvas), 0) == 0;
    return canvas;
}

void WindowSystem::EndPaint(WindowHandle, const PaintStruct&) {}

Canvas WindowSystem::GetDC(WindowHandle h) {
    Window& w = Get(h);
    // The whole visible client area is marked for presenting, whether or not it is drawn.
    Region clip = VisibleRegionInRoot(w, true, true);
    MarkPresent(w, clip);
    return Canvas(Get(SurfaceRoot(h)).Pixels, ClientRectInRoot(w).TopLeft(), clip);
}

Canvas WindowSystem::GetWindowDC(WindowHandle h) {
    Window& w = Get(h);
    Region clip = VisibleRegionInRoot(w, false, true);
    MarkPresent(w, clip);
    return Canvas(Get(SurfaceRoot(h)).Pixels, WindowRectInRoot(w).TopLeft(), clip);
}

Canvas WindowSystem::GetNonClientDC(WindowHandle h) {
    Window& w = Get(h);
    Region clip = VisibleRegionInRoot(w, false, true);
    // Only the frame remains in the clip.
    clip.Subtract(ClientRectInRoot(w));
    MarkPresent(w, clip);
    return Canvas(Get(SurfaceRoot(h)).Pixels, WindowRectInRoot(w).TopLeft(), clip);
}

void WindowSystem::PaintTree(Window& w) {
    if (!w.Visible()) return;
    WindowHandle h = w.Handle;
    if (w.NonClientDirty) {
        // The flag is cleared before sending; WM_NCPAINT goes only to windows whose client area is
        // smaller than the window.
        w.NonClientDirty = false;
        if (w.ClientArea != Rect{0, 0, w.Width(), w.Height()})
            SendMessage(h, WM_NCPAINT, 1, 0);
    }
    if (!IsWindow(h)) return;
    if (!Get(h).Update.IsEmpty()) {
        SendMessage(h, WM_PAINT, 0, 0);
        // A procedure that ignored the paint must not be asked again and again.
        if (IsWindow(h)) ValidateRect(h, nullptr);
    }
    if (!IsWindow(h)) return;
    // Iterates a copy, because paint handlers may add or destroy children.
    for (WindowHandle c : std::vector<WindowHandle>(Get(h).Children)) {
        Window* child = Find(c);
        if (child && !child->Native) PaintTree(*child);
    }
}

void WindowSystem::PresentRoot(Window& root) {
    if (root.PendingPresent.IsEmpty()) return;
    // A hidden root discards its pending area without presenting it.
    if (IsWindowVisible(root.Handle)) {
        root.PendingPresent.Intersect(root.Pixels.Bounds());
        backend_->Present(root.Surface, root.Pixels, root.PendingPresent);
    }
    root.PendingPresent.Clear();
}

void WindowSystem::PaintRoot(Window& root) {
    PaintTree(root);
    // Painting may have destroyed the root.
    if (IsWindow(root.Handle)) PresentRoot(Get(root.Handle));
}

void WindowSystem::UpdateWindow(WindowHandle h) {
    Window* w = Find(h);
    // Paints the subtree at once, then presents the surface root it belongs to.
    if (!w || !IsWindowVisible(h)) return;
    PaintTree(*w);
    if (IsWindow(h)) PresentRoot(Get(SurfaceRoot(h)));
}

void WindowSystem::PaintAll() {
    for (WindowHandle top : std::vector<WindowHandle>(topLevels_))
        if (Window* w = Find(top); w && w->Visible()) PaintRoot(*w);
    // Native windows are painted in a second pass, because PaintTree skips native children;
    // handles are collected first, since painting may change the window map.
    std::vector<WindowHandle> natives;
    for (auto& [id, w] : windows_)
        if (w->Native) natives.push_back(w->Handle);
    for (WindowHandle n : natives)
        if (Window* w = Find(n); w && IsWindowVisible(n)) PaintRoot(*w);
}

}  // namespace platform
