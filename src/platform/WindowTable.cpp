/*
 * Keeps every window record in a map keyed by handle number, links each one into its parent's
 * child list or into the top-level list, and works out where a window lies and what of it shows
 * inside the surface that holds its pixels. The geometry methods walk up the parent chain until
 * they reach a top-level or native window. WindowOriginInRoot adds up client offsets along the
 * way, and VisibleRegionInRoot clips by each ancestor and cuts out the siblings linked after the
 * window. Each step up goes through Get, so a walk throws std::invalid_argument if a parent handle
 * is no longer in the table.
 */
#include "platform/WindowTable.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace platform {

namespace {
// The window's own shape at a place in the root, its window region applied.
Region ShapeOf(const Window& w, Point originInRoot) {
    // Starts from the full window rectangle at the given origin. The window shape is relative to
    // the window, so it is first moved to the same origin: a shape rectangle (0,0)-(10,10) at
    // origin (5,3) becomes (5,3)-(15,13) before the intersection.
    Region r(Rect::FromSize(originInRoot.X, originInRoot.Y, w.Width(), w.Height()));
    if (w.Shape) {
        Region shape = *w.Shape;
        shape.Offset(originInRoot.X, originInRoot.Y);
        r.Intersect(shape);
    }
    return r;
}
}  // namespace

Window& WindowTable::Insert(std::unique_ptr<Window> record) {
    Window& w = *record;
    // Handles come from a counter that starts at 1, so the null handle (zero) is never issued.
    // Erase does not give handles back.
    w.Handle = WindowHandle(nextHandle_++);
    // A new top-level window is appended, which puts it at the top of the stacking order. A child
    // is appended to its parent's Children, where later entries count as above earlier ones. If
    // the parent is unknown, Get throws before the record is stored, and the unique_ptr frees it.
    if (IsNull(w.Parent))
        topLevels_.push_back(w.Handle);
    else
        Get(w.Parent).Children.push_back(w.Handle);
    // The returned reference stays valid after the emplace, because the map holds the record
    // through a unique_ptr and a rehash moves only the pointer.
    windows_.emplace(std::uint32_t(w.Handle), std::move(record));
    return w;
}

void WindowTable::Erase(WindowHandle h) {
    Window* w = Find(h);
    // An unknown handle is ignored.
    if (!w) return;
    if (IsNull(w->Parent)) {
        std::erase(topLevels_, h);
    } else if (Window* parent = Find(w->Parent)) {
        std::erase(parent->Children, h);
    }
    windows_.erase(std::uint32_t(h));
}

Window* WindowTable::Find(WindowHandle h) {
    auto it = windows_.find(std::uint32_t(h));
    return it == windows_.end() ? nullptr : it->second.get();
}

const Window* WindowTable::Find(WindowHandle h) const {
    auto it = windows_.find(std::uint32_t(h));
    return it == windows_.end() ? nullptr : it->second.get();
}

Window& WindowTable::Get(WindowHandle h) {
    // Reuses the const lookup and casts the const away, which is valid because the stored record
    // itself is not const.
    return const_cast<Window&>(static_cast<const WindowTable&>(*this).Get(h));
}

const Window& WindowTable::Get(WindowHandle h) const {
    const Window* w = Find(h);
    if (!w)
        throw std::invalid_argument("invalid window handle " + std::to_string(std::uint32_t(h)));
    return *w;
}

bool WindowTable::IsAlive(WindowHandle h) const {
    const Window* w = Find(h);
    return w && !w->Destroying;
}

std::vector<WindowHandle> WindowTable::NativeWindows() const {
    std::vector<WindowHandle> natives;
    for (const auto& [id, w] : windows_)
        if (w->Native) natives.push_back(w->Handle);
    return natives;
}

WindowHandle WindowTable::TopLevelOf(WindowHandle h) const {
    // Climbs to the root of the tree and passes through native windows, whereas SurfaceRootOf
    // stops at the first native window.
    const Window* w = &Get(h);
    while (!IsNull(w->Parent)) w = &Get(w->Parent);
    return w->Handle;
}

WindowHandle WindowTable::SurfaceRootOf(WindowHandle h) const {
    const Window* w = &Get(h);
    while (!IsSurfaceRoot(*w)) w = &Get(w->Parent);
    return w->Handle;
}

WindowHandle WindowTable::WindowOfSurface(SurfaceId s) const {
    if (s == SurfaceId::None) return NullWindow;
    for (const auto& [id, w] : windows_)
        if (w->Surface == s && !w->Destroying) return w->Handle;
    return NullWindow;
}

bool WindowTable::IsShownWithAncestors(WindowHandle h) const {
    const Window* w = Find(h);
    // A hidden window, a hidden ancestor, or a missing window or parent along the way all give
    // false.
    while (w) {
        if (!w->Visible()) return false;
        if (IsNull(w->Parent)) return true;
        w = Find(w->Parent);
    }
    return false;
}

Point WindowTable::WindowOriginInRoot(const Window& w) const {
    // Recursion adds each parent's client offset and the window's bounds until it reaches the
    // surface root, which sits at (0,0). For example, with a root whose ClientArea.Left is 4 and a
    // child whose Bounds.Left is 10, the child's origin X is 14.
    if (IsSurfaceRoot(w)) return Point{0, 0};
    const Window& parent = Get(w.Parent);
    Point p = WindowOriginInRoot(parent);
    return Point{p.X + parent.ClientArea.Left + w.Bounds.Left,
                 p.Y + parent.ClientArea.Top + w.Bounds.Top};
}

// For a light window that is its own origin; a native window is a root of its own, but it still
// covers its place in its parent's.
Point WindowTable::PlaceInParentRoot(const Window& w) const {
    // For a native child, WindowOriginInRoot gives (0,0) in its own surface, while this gives the
    // place it covers in the parent's surface. For a light child the two agree.
    if (IsTopLevel(w)) return Point{0, 0};
    Rect parentClient = ClientRectInRoot(Get(w.Parent));
    return Point{parentClient.Left + w.Bounds.Left, parentClient.Top + w.Bounds.Top};
}

Rect WindowTable::WindowRectInRoot(const Window& w) const {
    Point o = WindowOriginInRoot(w);
    return Rect::FromSize(o.X, o.Y, w.Width(), w.Height());
}

Rect WindowTable::ClientRectInRoot(const Window& w) const {
    Point o = WindowOriginInRoot(w);
    return w.ClientArea.Offset(o.X, o.Y);
}

Region WindowTable::VisibleRegionInRoot(const Window& w, bool clientOnly,
                                        bool excludeChildren) const {
    if (!IsShownWithAncestors(w.Handle)) return Region{};
    Region visible = ShapeOf(w, WindowOriginInRoot(w));
    if (clientOnly) visible.Intersect(ClientRectInRoot(w));
    if (excludeChildren)
        for (WindowHandle c : w.Children) {
            const Window& child = Get(c);
            // Children are placed with PlaceInParentRoot, so a native child also cuts its area out
            // of this surface.
            if (child.Visible()) visible.Subtract(ShapeOf(child, PlaceInParentRoot(child)));
        }
    const Window* node = &w;
    // The loop stops at the surface root, or early once nothing visible is left.
    while (!IsSurfaceRoot(*node) && !visible.IsEmpty()) {
        const Window& parent = Get(node->Parent);
        visible.Intersect(ClientRectInRoot(parent));
        if (parent.Shape) visible.Intersect(ShapeOf(parent, WindowOriginInRoot(parent)));
        // Siblings listed after this window in the parent's Children are above it, so only those
        // are subtracted.
        auto self = std::find(parent.Children.begin(), parent.Children.end(), node->Handle);
        for (auto above = self + 1; above < parent.Children.end(); ++above) {
            const Window& sibling = Get(*above);
            if (sibling.Visible()) visible.Subtract(ShapeOf(sibling, PlaceInParentRoot(sibling)));
        }
        node = &parent;
    }
    // Finally clips to the root's own size at (0,0).
    visible.Intersect(Rect{0, 0, node->Width(), node->Height()});
    return visible;
}

}  // namespace platform
