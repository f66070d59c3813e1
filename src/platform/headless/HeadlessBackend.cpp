/*
 * Simulates a windowing backend in memory. Each surface is a record holding bounds, flags and a
 * pixel buffer. Surfaces of non-Child kinds are kept in a stacking list, and child surfaces are
 * reached only through their parent. Input calls such as MoveMouse, PressButton and PressKey pick
 * a target surface from the pointer, the grab or the focus, and queue a NativeEvent; WaitEvent
 * pops these events under a mutex and condition variable. Present copies dirty rectangles into a
 * surface's buffer, and Screenshot composes the visible surfaces from bottom to top into one
 * screen bitmap.
 */
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace platform {

HeadlessBackend::HeadlessBackend(Size screen) : screen_(screen) {}

HeadlessBackend::SurfaceInfo& HeadlessBackend::Get(SurfaceId id) {
    auto it = surfaces_.find(std::uint32_t(id));
    // Throws for an unknown id, whereas Info returns null.
    if (it == surfaces_.end()) throw std::invalid_argument("unknown surface");
    return it->second;
}

const HeadlessBackend::SurfaceInfo* HeadlessBackend::Info(SurfaceId id) const {
    auto it = surfaces_.find(std::uint32_t(id));
    return it == surfaces_.end() ? nullptr : &it->second;
}

std::vector<SurfaceId> HeadlessBackend::StackingOrder() const { return stacking_; }

SurfaceId HeadlessBackend::CreateSurface(const SurfaceParams& params) {
    SurfaceId id = SurfaceId(nextId_++);
    SurfaceInfo info;
    info.Params = params;
    info.Bounds = params.Bounds;
    info.StayOnTop = params.StayOnTop;
    // A negative width or height gives an empty buffer.
    info.Pixels.Resize(std::max(0, params.Bounds.Width()), std::max(0, params.Bounds.Height()));
    surfaces_.emplace(std::uint32_t(id), std::move(info));
    // Child surfaces never enter stacking_. A new surface of another kind is appended at the very
    // top, without the placement that Raise applies.
    if (params.Kind != SurfaceKind::Child) stacking_.push_back(id);
    return id;
}

void HeadlessBackend::DestroySurface(SurfaceId id) {
    surfaces_.erase(std::uint32_t(id));
    std::erase(stacking_, id);
    // Focus, grab and under-pointer references are cleared so that later input does not target the
    // destroyed id.
    if (focused_ == id) focused_ = SurfaceId::None;
    if (grabbed_ == id) grabbed_ = SurfaceId::None;
    if (underPointer_ == id) underPointer_ = SurfaceId::None;
}

void HeadlessBackend::SetBounds(SurfaceId id, const Rect& bounds) {
    SurfaceInfo& s = Get(id);
    // The buffer is resized only when the size changes, so a plain move leaves it as it is.
    if (s.Bounds.Width() != bounds.Width() || s.Bounds.Height() != bounds.Height())
        s.Pixels.Resize(std::max(0, bounds.Width()), std::max(0, bounds.Height()));
    s.Bounds = bounds;
}

void HeadlessBackend::Show(SurfaceId id, bool visible) {
    SurfaceInfo& s = Get(id);
    s.Visible = visible;
    // Hiding clears the minimized state, so a later Show starts unminimized.
    if (!visible) s.Minimized = false;
}
void HeadlessBackend::SetTitle(SurfaceId id, const std::string& title) {
    Get(id).Params.Title = title;
}

void HeadlessBackend::SetIcon(SurfaceId id, const std::vector<Bitmap32>& pictures) {
    SurfaceInfo& s = Get(id);
    if (s.Params.Kind != SurfaceKind::Child) s.Icon = pictures;
}

void HeadlessBackend::SetStayOnTop(SurfaceId id, bool onTop) {
    Get(id).StayOnTop = onTop;
    // Raising re-sorts the surface by its new flag.
    Raise(id);
}

void HeadlessBackend::SetInputTransparent(SurfaceId id, bool transparent) {
    Get(id).InputTransparent = transparent;
}

void HeadlessBackend::SetShape(SurfaceId id, const Region* shape) {
    SurfaceInfo& s = Get(id);
    if (shape)
        s.Shape = *shape;
    else
        s.Shape.reset();
}

void HeadlessBackend::Minimize(SurfaceId id) {
    if (Get(id).Params.Kind != SurfaceKind::Child) Get(id).Minimized = true;
}

void HeadlessBackend::Restore(SurfaceId id) {
    SurfaceInfo& s = Get(id);
    // A surface that is not minimized is left as it is and is not raised.
    if (!s.Minimized) return;
    s.Minimized = false;
    Raise(id);
}

void HeadlessBackend::Raise(SurfaceId id) {
    if (Get(id).Params.Kind == SurfaceKind::Child) return;
    std::erase(stacking_, id);
    auto pos = stacking_.end();
    // A stay-on-top or non-managed surface goes to the very top. A plain managed surface goes just
    // below the first stay-on-top or popup surface. For example, raising A in [A, P(popup), B]
    // first gives [P, B], then finds P at position 0 and yields [A, P, B].
    if (!Get(id).StayOnTop && Get(id).Params.Kind == SurfaceKind::Managed)
        pos = std::find_if(stacking_.begin(), stacking_.end(), [this](SurfaceId s) {
            const SurfaceInfo& o = Get(s);
            return o.StayOnTop || o.Params.Kind == SurfaceKind::Popup;
        });
    stacking_.insert(pos, id);
}

void HeadlessBackend::SetFocus(SurfaceId id) { focused_ = id; }
void HeadlessBackend::SetCursor(SurfaceId id, CursorShape shape) {
    if (auto it = surfaces_.find(std::uint32_t(id)); it != surfaces_.end())
        it->second.Cursor = shape;
}
void HeadlessBackend::GrabPointer(SurfaceId id, bool grab) {
    // Releasing a grab only clears it if this id holds it; a release from another id leaves the
    // grab in place.
    grabbed_ = grab ? id : (grabbed_ == id ? SurfaceId::None : grabbed_);
}

void HeadlessBackend::Present(SurfaceId id, const Bitmap32& pixels, const Region& dirty) {
    SurfaceInfo& s = Get(id);
    // The buffer takes the presented bitmap's size. Only the dirty rectangles, clipped to the
    // source, are copied, and the rest of the buffer keeps its earlier pixels.
    if (s.Pixels.Width() != pixels.Width() || s.Pixels.Height() != pixels.Height())
        s.Pixels.Resize(pixels.Width(), pixels.Height());
    for (const Rect& r : dirty.Rects()) {
        Rect c = r.Intersect(pixels.Bounds());
        for (int y = c.Top; y < c.Bottom; ++y)
            std::copy(pixels.ScanLine(y) + c.Left, pixels.ScanLine(y) + c.Right,
                      s.Pixels.ScanLine(y) + c.Left);
    }
    ++s.PresentCount;
    // The callback receives the surface's updated buffer, not the source bitmap.
    if (OnPresent) OnPresent(id, s.Pixels, dirty);
}

std::uint64_t HeadlessBackend::NativeHandle(SurfaceId id) const {
    const SurfaceInfo* s = Info(id);
    // Only child surfaces get a nonzero handle, formed from a fixed offset plus the id. Other
    // kinds and unknown ids give 0.
    return s && s->Params.Kind == SurfaceKind::Child ? 0x100000u + std::uint32_t(id) : 0;
}

bool HeadlessBackend::WaitEvent(NativeEvent& event, int timeoutMs) {
    std::unique_lock lock(mutex_);
    auto ready = [this] { return !events_.empty(); };
    // A negative timeout waits with no limit. If the timeout expires with nothing queued, the
    // method returns false and leaves event untouched.
    if (timeoutMs < 0)
        wakeup_.wait(lock, ready);
    else if (!wakeup_.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return false;
    event = std::move(events_.front());
    events_.pop_front();
    return true;
}

void HeadlessBackend::Wake() {
    {
        std::lock_guard lock(mutex_);
        // One pending wake is enough to end a wait.
        for (const NativeEvent& e : events_)
            if (e.Kind == NativeEventKind::Wake) return;
        NativeEvent e;
        e.Kind = NativeEventKind::Wake;
        events_.push_back(e);
    }
    wakeup_.notify_all();
}

void HeadlessBackend::Push(NativeEvent e) {
    // The stamp is a counter rather than clock time, so each pushed event is one later than the
    // previous one. Wake events bypass Push and get no stamp.
    e.TimeMs = ++time_;
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(e));
    }
    wakeup_.notify_all();
}

// Screen rectangle of a surface; a child surface sits inside its parent's.
Rect HeadlessBackend::ScreenBounds(SurfaceId id) const {
    const SurfaceInfo* s = Info(id);
    if (!s) return Rect{};
    // A child's bounds are relative to its parent, so the parent's screen origin is added
    // recursively. An unknown parent adds (0,0).
    if (s->Params.Kind != SurfaceKind::Child) return s->Bounds;
    Rect parent = ScreenBounds(s->Params.Parent);
    return s->Bounds.Offset(parent.Left, parent.Top);
}

SurfaceId HeadlessBackend::SurfaceAt(Point p) const {
    // Walks from the top of the stacking order down, so the first match is the topmost surface.
    for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
        const SurfaceInfo& s = *Info(*it);
        if (!s.Visible || s.Minimized || s.InputTransparent) continue;
        // The shape is relative to the surface, so the point is tested in local coordinates.
        Point local{p.X - s.Bounds.Left, p.Y - s.Bounds.Top};
        if (!s.Bounds.Contains(p) || (s.Shape && !s.Shape->Contains(local))) continue;
        // A visible native child of this surface takes the point first.
        for (const auto& [cid, child] : surfaces_)
            if (child.Params.Kind == SurfaceKind::Child && child.Params.Parent == *it &&
                child.Visible && ScreenBounds(SurfaceId(cid)).Contains(p))
                return SurfaceId(cid);
        return *it;
    }
    return SurfaceId::None;
}

void HeadlessBackend::PushMouse(NativeEventKind kind, int button) {
    // While a grab is held, every mouse event goes to the grabbing surface, even when the pointer
    // is outside it.
    SurfaceId target = grabbed_ != SurfaceId::None ? grabbed_ : SurfaceAt(cursor_);
    // Without a grab, moving onto another surface, or onto none, first queues PointerLeft for the
    // surface that the pointer just left.
    if (kind == NativeEventKind::MouseMove && grabbed_ == SurfaceId::None &&
        underPointer_ != target && underPointer_ != SurfaceId::None) {
        NativeEvent leave;
        leave.Kind = NativeEventKind::PointerLeft;
        leave.Surface = underPointer_;
        Push(leave);
    }
    // Under-pointer tracking is frozen during a grab.
    if (grabbed_ == SurfaceId::None) underPointer_ = target;
    // With no surface under the pointer, no event is queued, though a leave may already have been
    // sent.
    if (target == SurfaceId::None) return;
    NativeEvent e;
    e.Kind = kind;
    e.Surface = target;
    e.Button = button;
    e.ScreenPosition = cursor_;
    Rect b = ScreenBounds(target);
    // The position is relative to the target's screen bounds. For example, cursor (100,50) on
    // bounds starting at (80,40) gives (20,10).
    e.Position = Point{cursor_.X - b.Left, cursor_.Y - b.Top};
    Push(e);
}

void HeadlessBackend::MoveMouse(Point screen) {
    cursor_ = screen;
    PushMouse(NativeEventKind::MouseMove, 0);
}

void HeadlessBackend::PressButton(int button) {
    buttons_ |= 1u << button;
    PushMouse(NativeEventKind::ButtonDown, button);
}

void HeadlessBackend::ReleaseButton(int button) {
    buttons_ &= ~(1u << button);
    PushMouse(NativeEventKind::ButtonUp, button);
}

void HeadlessBackend::Click(Point screen, int button) {
    MoveMouse(screen);
    PressButton(button);
    ReleaseButton(button);
}

// The wheel delta travels in the Button field.
void HeadlessBackend::Wheel(int delta) { PushMouse(NativeEventKind::Wheel, delta); }

void HeadlessBackend::PressKey(std::uint32_t virtualKey, const std::string& text,
                               unsigned modifiers) {
    NativeEvent down;
    down.Kind = NativeEventKind::KeyDown;
    // Keys go to the focused surface, which may be None.
    down.Surface = focused_;
    down.VirtualKey = virtualKey;
    down.Text = text;
    down.Modifiers = modifiers;
    Push(down);
    NativeEvent up = down;
    up.Kind = NativeEventKind::KeyUp;
    // The key-up carries no text, so the text is entered only once.
    up.Text.clear();
    Push(up);
}

void HeadlessBackend::RequestClose(SurfaceId id) {
    NativeEvent e;
    e.Kind = NativeEventKind::CloseRequest;
    e.Surface = id;
    Push(e);
}

namespace {

// A pixel with straight alpha over what lies beneath it.
Pixel OverStraightAlpha(Pixel source, Pixel beneath) {
    // Alpha is the top byte. Each channel becomes (src·a + dst·(255−a) + 127) / 255, rounded to
    // the nearest value. For example, a=128 with src 255 and dst 0 gives (32640+127)/255 = 128.
    const unsigned a = source >> 24;
    auto mix = [&](int shift) {
        unsigned sc = (source >> shift) & 0xFF, dc = (beneath >> shift) & 0xFF;
        return ((sc * a + dc * (255 - a) + 127) / 255) << shift;
    };
    return 0xFF000000u | mix(16) | mix(8) | mix(0);
}

// Puts a surface's pixels on the screen at its screen bounds, inside its shape.
void PaintSurface(Bitmap32& screen, const Rect& bounds, const HeadlessBackend::SurfaceInfo& s) {
    const Rect visible =
        Rect::FromSize(bounds.Left, bounds.Top, s.Pixels.Width(), s.Pixels.Height())
            .Intersect(screen.Bounds());
    for (int sy = visible.Top; sy < visible.Bottom; ++sy)
        for (int sx = visible.Left; sx < visible.Right; ++sx) {
            const Point own{sx - bounds.Left, sy - bounds.Top};
            // Screen pixels outside the shape are left untouched.
            if (s.Shape && !s.Shape->Contains(own)) continue;
            Pixel p = s.Pixels.GetPixel(own.X, own.Y);
            // A surface that is not layered is copied directly, and its alpha is forced opaque.
            if (s.Params.Layered) p = OverStraightAlpha(p, screen.GetPixel(sx, sy));
            screen.SetPixel(sx, sy, p | 0xFF000000u);
        }
}

}  // namespace

void HeadlessBackend::MinimizeByUser(SurfaceId id) {
    SurfaceInfo& s = Get(id);
    // Ignored when the surface is already minimized or hidden. Unlike Minimize, this queues a
    // Minimized event.
    if (s.Minimized || !s.Visible) return;
    s.Minimized = true;
    NativeEvent e;
    e.Kind = NativeEventKind::Minimized;
    e.Surface = id;
    Push(e);
}

void HeadlessBackend::RestoreByUser(SurfaceId id) {
    if (!Get(id).Minimized) return;
    // Restore also raises the surface; then a Restored event is queued.
    Restore(id);
    NativeEvent e;
    e.Kind = NativeEventKind::Restored;
    e.Surface = id;
    Push(e);
}

Bitmap32 HeadlessBackend::Screenshot() const {
    // The screen starts as opaque black, and surfaces are painted from the bottom of the stacking
    // order upward.
    Bitmap32 screen(screen_.Width, screen_.Height, 0xFF000000u);
    for (SurfaceId id : stacking_) {
        const SurfaceInfo& s = *Info(id);
        if (!s.Visible || s.Minimized) continue;
        PaintSurface(screen, ScreenBounds(id), s);
        // Each surface's children are painted right after it, so surfaces stacked higher cover
        // them.
        for (const auto& [cid, child] : surfaces_)
            if (child.Params.Kind == SurfaceKind::Child && child.Params.Parent == id &&
                child.Visible)
                PaintSurface(screen, ScreenBounds(SurfaceId(cid)), child);
    }
    return screen;
}

Bitmap32 HeadlessBackend::GrabScreen(const Rect& area) const {
    Bitmap32 screen = Screenshot();
    Rect a = area.Intersect(screen.Bounds());
    // The output has the full requested size; parts of the area beyond the screen are not written.
    Bitmap32 out(area.Width() > 0 ? area.Width() : 0, area.Height() > 0 ? area.Height() : 0);
    for (int y = a.Top; y < a.Bottom; ++y)
        for (int x = a.Left; x < a.Right; ++x)
            out.SetPixel(x - area.Left, y - area.Top, screen.GetPixel(x, y));
    return out;
}

void HeadlessBackend::SaveScreenshot(const std::string& pngPath) const {
    SavePng(Screenshot(), pngPath);
}

}  // namespace platform
