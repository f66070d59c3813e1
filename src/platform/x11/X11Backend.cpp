#include "platform/x11/X11Backend.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "os/ErrorText.h"
#include "platform/ScaleChoice.h"
#include "platform/x11/X11BackendImpl.h"
#include "platform/x11/X11Input.h"

namespace platform {

std::unique_ptr<Backend> CreateX11Backend(const char* displayName) {
    return std::make_unique<x11::X11Backend>(x11::OpenDisplay(displayName));
}

}  // namespace platform

namespace platform::x11 {

namespace {

constexpr long SURFACE_EVENTS = ExposureMask | ButtonPressMask | ButtonReleaseMask |
                                PointerMotionMask | KeyPressMask | KeyReleaseMask |
                                StructureNotifyMask | FocusChangeMask | LeaveWindowMask;
// Keys go to the top-level window: a child (the video panel) never has the keyboard focus,
// and leaving key events out of its mask lets X hand them up to its top-level.
constexpr long CHILD_EVENTS =
    ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | LeaveWindowMask;

// X sizes are unsigned and never zero; an empty surface is a 1x1 window.
unsigned XSizeOf(int extent) { return unsigned(std::max(extent, 1)); }

short ClampShort(int v) { return short(std::clamp(v, int(SHRT_MIN), int(SHRT_MAX))); }
unsigned short ClampUShort(int v) {
    return static_cast<unsigned short>(std::clamp(v, 0, int(USHRT_MAX)));
}

// _NET_WM_ICON: for each picture its width, its height and its rows of ARGB pixels. Xlib
// takes the items of a 32-bit property as longs, whatever the size of a long.
std::vector<long> IconProperty(const std::vector<Bitmap32>& pictures) {
    std::vector<long> items;
    for (const Bitmap32& picture : pictures) {
        if (picture.Empty()) continue;
        items.push_back(picture.Width());
        items.push_back(picture.Height());
        for (int y = 0; y < picture.Height(); ++y) {
            const Pixel* row = picture.ScanLine(y);
            for (int x = 0; x < picture.Width(); ++x) items.push_back(long(row[x]));
        }
    }
    return items;
}

unsigned CursorFontShape(CursorShape shape) {
    switch (shape) {
        case CursorShape::Hand: return XC_hand2;
        case CursorShape::IBeam: return XC_xterm;
        case CursorShape::Wait: return XC_watch;
        case CursorShape::SizeAll: return XC_fleur;
        case CursorShape::SizeNS: return XC_sb_v_double_arrow;
        case CursorShape::SizeWE: return XC_sb_h_double_arrow;
        case CursorShape::Arrow: break;
    }
    return XC_left_ptr;
}

}  // namespace

X11Backend::X11Backend(DisplayPtr display)
    : display_(std::move(display)),
      dpy_(display_.get()),
      screen_(DefaultScreen(dpy_)),
      root_(RootWindow(dpy_, screen_)),
      visual_(DefaultVisual(dpy_, screen_)),
      depth_(DefaultDepth(dpy_, screen_)),
      atoms_(dpy_),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!IsArgbLayout(visual_) || (depth_ != 24 && depth_ != 32))
        throw std::runtime_error(std::string("Cannot open display \"") + DisplayString(dpy_) +
                                 "\": the screen is not a 24-bit TrueColor screen");
    if (wakeFd_.Get() < 0)
        throw std::runtime_error(std::string("eventfd: ") + os::ErrorText(errno));
    useShm_ = IsLocalDisplay(DisplayString(dpy_)) && XShmQueryExtension(dpy_);
    int shapeEvent = 0;
    int shapeError = 0;
    hasShape_ = XShapeQueryExtension(dpy_, &shapeEvent, &shapeError);
    hasArgbVisual_ = XMatchVisualInfo(dpy_, screen_, 32, TrueColor, &argbVisual_) &&
                     IsArgbLayout(argbVisual_.visual);
    std::string selection = "_NET_WM_CM_S" + std::to_string(screen_);
    compositorSelection_ = XInternAtom(dpy_, selection.c_str(), False);
    // A held key sends presses only, as the layer above expects, not release/press pairs.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(dpy_, True, &detectable);
}

X11Backend::~X11Backend() {
    std::vector<SurfaceId> tops;
    for (const auto& [id, surface] : surfaces_)
        if (surface->Kind != SurfaceKind::Child) tops.push_back(id);
    for (SurfaceId id : tops) DestroyTree(id);
    while (!surfaces_.empty()) DestroyTree(surfaces_.begin()->first);
    cursors_.clear();
    XSync(dpy_, False);
}

Surface& X11Backend::Get(SurfaceId id) {
    auto it = surfaces_.find(id);
    if (it == surfaces_.end())
        throw std::invalid_argument("Unknown surface " + std::to_string(std::uint32_t(id)));
    return *it->second;
}

Surface* X11Backend::FindByWindow(Window window) {
    auto it = byWindow_.find(window);
    return it == byWindow_.end() ? nullptr : surfaces_.at(it->second).get();
}

bool X11Backend::HasCompositor() const {
    return XGetSelectionOwner(dpy_, compositorSelection_) != X_NONE;
}

SurfaceId X11Backend::CreateSurface(const SurfaceParams& params) {
    auto surface = std::make_unique<Surface>();
    surface->Kind = params.Kind;
    surface->Bounds = params.Bounds;
    surface->StayOnTop = params.StayOnTop;
    Window parent = root_;
    if (params.Kind == SurfaceKind::Child) {
        auto it = surfaces_.find(params.Parent);
        if (it == surfaces_.end())
            throw std::invalid_argument("A child surface needs an existing parent surface");
        surface->Parent = params.Parent;
        parent = it->second->Window.Get();
    } else if (params.Layered) {
        surface->Rule =
            hasArgbVisual_ && HasCompositor() ? PixelRule::Premultiply : PixelRule::OverScreen;
    }
    CreateWindow(*surface, params, parent);
    if (params.Kind != SurfaceKind::Child) SetWindowManagerProperties(*surface, params);

    SurfaceId id{nextId_++};
    surface->Id = id;
    byWindow_[surface->Window.Get()] = id;
    surfaces_[id] = std::move(surface);
    XFlush(dpy_);
    return id;
}

void X11Backend::CreateWindow(Surface& surface, const SurfaceParams& params, Window parent) {
    bool argb = surface.Rule == PixelRule::Premultiply;
    Visual* visual = argb ? argbVisual_.visual : visual_;
    int depth = argb ? 32 : depth_;
    XSetWindowAttributes attributes{};
    unsigned long mask = CWBackPixmap | CWBitGravity | CWEventMask | CWOverrideRedirect;
    // No background: the server would clear exposed parts before we repaint them from our
    // copy, and the clearing flickers.
    attributes.background_pixmap = X_NONE;
    attributes.bit_gravity = NorthWestGravity;
    attributes.event_mask = params.Kind == SurfaceKind::Child ? CHILD_EVENTS : SURFACE_EVENTS;
    attributes.override_redirect = params.Kind == SurfaceKind::Popup ? True : False;
    if (argb) {
        // A window of another depth than its parent needs its own colormap and border.
        surface.Colormap = ColormapHandle(dpy_, XCreateColormap(dpy_, root_, visual, AllocNone));
        attributes.colormap = surface.Colormap.Get();
        attributes.border_pixel = 0;
        mask |= CWColormap | CWBorderPixel;
    }
    const Rect& b = params.Bounds;
    surface.Window = WindowHandle(
        dpy_, XCreateWindow(dpy_, parent, b.Left, b.Top, XSizeOf(b.Width()), XSizeOf(b.Height()), 0,
                            depth, InputOutput, visual, mask, &attributes));
    XGCValues values{};
    values.graphics_exposures = False;
    surface.Gc =
        GcPtr(XCreateGC(dpy_, surface.Window.Get(), GCGraphicsExposures, &values), GcDeleter{dpy_});
    surface.Image = std::make_unique<SurfaceImage>(dpy_, visual, depth, useShm_);
}

void X11Backend::SetWindowManagerProperties(Surface& surface, const SurfaceParams& params) {
    Window window = surface.Window.Get();
    char name[] = "telvaro";
    char className[] = "Telvaro";
    XClassHint classHint{name, className};
    XSetClassHint(dpy_, window, &classHint);
    Atom protocols[] = {atoms_.WmDeleteWindow};
    XSetWMProtocols(dpy_, window, protocols, 1);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(dpy_, window, &hints);
    // Our own layer draws the frame and the caption, so the window manager must not.
    long motif[5] = {2 /* decorations field is set */, 0, 0 /* none */, 0, 0};
    XChangeProperty(dpy_, window, atoms_.MotifWmHints, atoms_.MotifWmHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    long pid = long(getpid());
    XChangeProperty(dpy_, window, atoms_.NetWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    if (params.Owner != SurfaceId::None) {
        auto owner = surfaces_.find(params.Owner);
        if (owner != surfaces_.end())
            XSetTransientForHint(dpy_, window, owner->second->Window.Get());
    }
    std::string latin1 = Utf8ToLatin1(params.Title);
    XChangeProperty(dpy_, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
    XChangeProperty(dpy_, window, atoms_.NetWmName, atoms_.Utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(params.Title.data()),
                    int(params.Title.size()));
    if (surface.Kind == SurfaceKind::Managed) ApplySizeHints(surface);
    WriteStayOnTopState(surface);
}

void X11Backend::ApplySizeHints(const Surface& surface) {
    // Placed where we say and not resizable by the user: the skin decides the size.
    XSizeHints hints{};
    hints.flags = USPosition | PPosition | USSize | PSize | PMinSize | PMaxSize;
    hints.x = surface.Bounds.Left;
    hints.y = surface.Bounds.Top;
    hints.width = hints.min_width = hints.max_width = int(XSizeOf(surface.Bounds.Width()));
    hints.height = hints.min_height = hints.max_height = int(XSizeOf(surface.Bounds.Height()));
    XSetWMNormalHints(dpy_, surface.Window.Get(), &hints);
}

void X11Backend::WriteStayOnTopState(const Surface& surface) {
    // Before mapping the window manager reads the property; afterwards it owns it.
    if (surface.StayOnTop) {
        Atom above = atoms_.NetWmStateAbove;
        XChangeProperty(dpy_, surface.Window.Get(), atoms_.NetWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&above), 1);
    } else {
        XDeleteProperty(dpy_, surface.Window.Get(), atoms_.NetWmState);
    }
}

void X11Backend::DestroySurface(SurfaceId id) {
    if (surfaces_.count(id) == 0) return;
    DestroyTree(id);
    XFlush(dpy_);
}

void X11Backend::DestroyTree(SurfaceId id) {
    std::vector<SurfaceId> children;
    for (const auto& [childId, surface] : surfaces_)
        if (surface->Kind == SurfaceKind::Child && surface->Parent == id)
            children.push_back(childId);
    // Children first: once the parent window is gone X has destroyed theirs already.
    for (SurfaceId child : children) DestroyTree(child);
    auto it = surfaces_.find(id);
    if (it == surfaces_.end()) return;
    byWindow_.erase(it->second->Window.Get());
    surfaces_.erase(it);
    std::erase_if(queued_, [id](const NativeEvent& e) { return e.Surface == id; });
}

void X11Backend::SetBounds(SurfaceId id, const Rect& bounds) {
    Surface& surface = Get(id);
    Rect old = surface.Bounds;
    surface.Bounds = bounds;
    if (surface.Rule == PixelRule::OverScreen && surface.Visible) RefreshBackground(surface, old);
    XMoveResizeWindow(dpy_, surface.Window.Get(), bounds.Left, bounds.Top, XSizeOf(bounds.Width()),
                      XSizeOf(bounds.Height()));
    if (surface.Kind == SurfaceKind::Managed) ApplySizeHints(surface);
    if (surface.Rule == PixelRule::OverScreen && surface.Visible) Recompose(surface);
    XFlush(dpy_);
}

void X11Backend::Show(SurfaceId id, bool visible) {
    Surface& surface = Get(id);
    if (visible == surface.Visible) return;
    surface.Visible = visible;
    surface.Minimized = false;
    surface.MappingSerial = NextRequest(dpy_);
    Window window = surface.Window.Get();
    if (visible) {
        if (surface.Kind != SurfaceKind::Child) WriteStayOnTopState(surface);
        PrepareToMap(surface);
        XMapWindow(dpy_, window);
    } else if (surface.Kind == SurfaceKind::Managed) {
        XWithdrawWindow(dpy_, window, screen_);
    } else {
        XUnmapWindow(dpy_, window);
    }
    XFlush(dpy_);
}

void X11Backend::SetTitle(SurfaceId id, const std::string& title) {
    Surface& surface = Get(id);
    if (surface.Kind == SurfaceKind::Child) return;
    std::string latin1 = Utf8ToLatin1(title);
    Window window = surface.Window.Get();
    XChangeProperty(dpy_, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()), int(latin1.size()));
    XChangeProperty(dpy_, window, atoms_.NetWmName, atoms_.Utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), int(title.size()));
    XFlush(dpy_);
}

void X11Backend::SetIcon(SurfaceId id, const std::vector<Bitmap32>& pictures) {
    Surface& surface = Get(id);
    if (surface.Kind == SurfaceKind::Child) return;
    const std::vector<long> items = IconProperty(pictures);
    if (items.empty())
        XDeleteProperty(dpy_, surface.Window.Get(), atoms_.NetWmIcon);
    else
        XChangeProperty(dpy_, surface.Window.Get(), atoms_.NetWmIcon, XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(items.data()),
                        int(items.size()));
    XFlush(dpy_);
}

void X11Backend::SetStayOnTop(SurfaceId id, bool onTop) {
    Surface& surface = Get(id);
    if (surface.Kind == SurfaceKind::Child) return;
    surface.StayOnTop = onTop;
    if (!surface.Visible) {
        WriteStayOnTopState(surface);
    } else {
        // A mapped window asks the window manager (EWMH _NET_WM_STATE client message).
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = surface.Window.Get();
        message.xclient.message_type = atoms_.NetWmState;
        message.xclient.format = 32;
        message.xclient.data.l[0] = onTop ? 1 : 0;  // add / remove
        message.xclient.data.l[1] = long(atoms_.NetWmStateAbove);
        message.xclient.data.l[3] = 1;  // from an application
        XSendEvent(dpy_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
        if (onTop) XRaiseWindow(dpy_, surface.Window.Get());
    }
    XFlush(dpy_);
}

void X11Backend::SetShape(SurfaceId id, const Region* shape) {
    Surface& surface = Get(id);
    if (!hasShape_) return;  // the window stays rectangular
    if (!shape) {
        XShapeCombineMask(dpy_, surface.Window.Get(), ShapeBounding, 0, 0, X_NONE, ShapeSet);
    } else {
        std::vector<XRectangle> rects;
        rects.reserve(shape->Rects().size());
        for (const Rect& r : shape->Rects())
            rects.push_back(XRectangle{ClampShort(r.Left), ClampShort(r.Top),
                                       ClampUShort(r.Width()), ClampUShort(r.Height())});
        // The region's rectangles never overlap, but they are in no particular order.
        XShapeCombineRectangles(dpy_, surface.Window.Get(), ShapeBounding, 0, 0, rects.data(),
                                int(rects.size()), ShapeSet, Unsorted);
    }
    XFlush(dpy_);
}

void X11Backend::SetInputTransparent(SurfaceId id, bool transparent) {
    Surface& surface = Get(id);
    if (!hasShape_) return;  // without the shape extension every window takes the pointer
    if (transparent) {
        // An empty input shape: the server sends the pointer to whatever lies beneath.
        XShapeCombineRectangles(dpy_, surface.Window.Get(), ShapeInput, 0, 0, nullptr, 0, ShapeSet,
                                Unsorted);
    } else {
        XShapeCombineMask(dpy_, surface.Window.Get(), ShapeInput, 0, 0, X_NONE, ShapeSet);
    }
    XFlush(dpy_);
}

// A window manager announces itself with a window named on the root (EWMH).
bool X11Backend::HasWindowManager() const {
    Atom type = X_NONE;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(dpy_, root_, atoms_.NetSupportingWmCheck, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                 type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return found;
}

void X11Backend::Minimize(SurfaceId id) {
    Surface& surface = Get(id);
    if (surface.Kind == SurfaceKind::Child || !surface.Visible || surface.Minimized) return;
    surface.Minimized = true;
    surface.MappingSerial = NextRequest(dpy_);
    // Without a window manager nobody would act on the iconify request: the window leaves the
    // screen by our own hand, and whoever maps it again (a user's tool) restores it.
    if (HasWindowManager())
        XIconifyWindow(dpy_, surface.Window.Get(), screen_);
    else
        XUnmapWindow(dpy_, surface.Window.Get());
    XFlush(dpy_);
}

void X11Backend::Restore(SurfaceId id) {
    Surface& surface = Get(id);
    if (!surface.Minimized) return;
    surface.Minimized = false;
    surface.MappingSerial = NextRequest(dpy_);
    // Mapping an iconic window asks the window manager to show it in its normal state.
    PrepareToMap(surface);
    XMapRaised(dpy_, surface.Window.Get());
    XFlush(dpy_);
}

void X11Backend::Raise(SurfaceId id) {
    XRaiseWindow(dpy_, Get(id).Window.Get());
    XFlush(dpy_);
}

void X11Backend::SetFocus(SurfaceId id) {
    Window window = Get(id).Window.Get();
    // X refuses the focus for a window that is not on the screen.
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(dpy_, window, &attributes) || attributes.map_state != IsViewable)
        return;
    XSetInputFocus(dpy_, window, RevertToParent, CurrentTime);
    XFlush(dpy_);
}

void X11Backend::SetCursor(SurfaceId id, CursorShape shape) {
    Surface& surface = Get(id);
    auto it = cursors_.find(shape);
    if (it == cursors_.end())
        it =
            cursors_
                .emplace(shape, CursorHandle(dpy_, XCreateFontCursor(dpy_, CursorFontShape(shape))))
                .first;
    XDefineCursor(dpy_, surface.Window.Get(), it->second.Get());
    XFlush(dpy_);
}

void X11Backend::GrabPointer(SurfaceId id, bool grab) {
    Surface& surface = Get(id);
    if (grab)
        XGrabPointer(dpy_, surface.Window.Get(), True,
                     ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, X_NONE, X_NONE, CurrentTime);
    else
        XUngrabPointer(dpy_, CurrentTime);
    XFlush(dpy_);
}

void X11Backend::ConvertPixels(Surface& surface, const Bitmap32& pixels, const Rect& area) {
    Rect r = area.Intersect(pixels.Bounds());
    const Bitmap32& below = surface.Background;
    for (int y = r.Top; y < r.Bottom; ++y) {
        const Pixel* in = pixels.ScanLine(y);
        std::uint32_t* out = surface.Image->Row(y);
        switch (surface.Rule) {
            case PixelRule::Opaque: std::copy(in + r.Left, in + r.Right, out + r.Left); break;
            case PixelRule::Premultiply:
                for (int x = r.Left; x < r.Right; ++x) out[x] = Premultiply(in[x]);
                break;
            case PixelRule::OverScreen:
                for (int x = r.Left; x < r.Right; ++x) {
                    bool known = x < below.Width() && y < below.Height();
                    out[x] = ComposeOver(in[x], known ? below.GetPixel(x, y) : 0xFF000000);
                }
                break;
        }
    }
}

void X11Backend::Present(SurfaceId id, const Bitmap32& pixels, const Region& dirty) {
    Surface& surface = Get(id);
    if (pixels.Empty()) return;
    bool resized =
        surface.Image->Width() != pixels.Width() || surface.Image->Height() != pixels.Height();
    surface.Image->Resize(pixels.Width(), pixels.Height());
    if (resized || !surface.Backing) NewBacking(surface);
    // A new image holds nothing yet, so all of it is due whatever the caller says changed.
    Region area = resized ? Region(pixels.Bounds()) : dirty;
    area.Intersect(pixels.Bounds());
    if (surface.Rule == PixelRule::OverScreen) surface.Source = pixels;
    for (const Rect& r : area.Rects()) ConvertPixels(surface, pixels, r);
    if (surface.Backing && (!surface.Visible || surface.Minimized)) {
        surface.Unshown.Union(area);
        return;
    }
    for (const Rect& r : area.Rects()) ShowPixels(surface, r);
    FinishPuts(surface);
}

// A top-level surface's backing has the size of its pixels. The window is not cleared to it
// now: it keeps showing what it shows until the new pixels are copied in.
void X11Backend::NewBacking(Surface& surface) {
    if (surface.Kind == SurfaceKind::Child) return;
    const int depth = surface.Rule == PixelRule::Premultiply ? 32 : depth_;
    surface.Backing = PixmapHandle(
        dpy_, XCreatePixmap(dpy_, surface.Window.Get(), XSizeOf(surface.Image->Width()),
                            XSizeOf(surface.Image->Height()), unsigned(depth)));
    XSetWindowBackgroundPixmap(dpy_, surface.Window.Get(), surface.Backing.Get());
}

// Our copy of `area` reaches the screen: into the backing and from there into the window, or
// straight into a window without one.
void X11Backend::ShowPixels(Surface& surface, const Rect& area) {
    Window window = surface.Window.Get();
    if (!surface.Backing) {
        surface.Image->Put(window, surface.Gc.get(), area);
        return;
    }
    surface.Image->Put(surface.Backing.Get(), surface.Gc.get(), area);
    Rect r = area.Intersect(Rect{0, 0, surface.Image->Width(), surface.Image->Height()});
    if (r.IsEmpty()) return;
    XCopyArea(dpy_, surface.Backing.Get(), window, surface.Gc.get(), r.Left, r.Top,
              unsigned(r.Width()), unsigned(r.Height()), r.Left, r.Top);
}

void X11Backend::FinishPuts(const Surface& surface) {
    // The server reads a shared image when it gets to the request; it must be done before
    // we write the next frame into the same memory.
    if (surface.Image->UsesShm())
        XSync(dpy_, False);
    else
        XFlush(dpy_);
}

// What the window shows the moment it maps, before we hear that it did: the server fills it
// from the backing, given again as the background here (the protocol lets a server copy a
// background pixmap when it is set, so later drawing into it need not show).
void X11Backend::PrepareToMap(Surface& surface) {
    if (surface.Rule == PixelRule::OverScreen) {
        // Read before mapping, so the screen does not show us yet.
        surface.Background = ReadScreen(dpy_, surface.Bounds);
        ConvertPixels(surface, surface.Source, surface.Source.Bounds());
        ShowPixels(surface, surface.Source.Bounds());
        FinishPuts(surface);
    }
    ShowUnshown(surface);
    if (surface.Backing)
        XSetWindowBackgroundPixmap(dpy_, surface.Window.Get(), surface.Backing.Get());
}

void X11Backend::ShowUnshown(Surface& surface) {
    if (surface.Unshown.IsEmpty()) return;
    for (const Rect& r : surface.Unshown.Rects()) ShowPixels(surface, r);
    surface.Unshown.Clear();
    FinishPuts(surface);
}

void X11Backend::RefreshBackground(Surface& surface, const Rect& oldBounds) {
    Bitmap32 fresh = ReadScreen(dpy_, surface.Bounds);
    // Where the new place overlaps the old one the screen shows our own pixels; what lay
    // behind them there is in the old background.
    Rect overlap = surface.Bounds.Intersect(oldBounds);
    const Bitmap32& old = surface.Background;
    for (int y = overlap.Top; y < overlap.Bottom; ++y)
        for (int x = overlap.Left; x < overlap.Right; ++x) {
            int ox = x - oldBounds.Left;
            int oy = y - oldBounds.Top;
            if (ox < old.Width() && oy < old.Height())
                fresh.SetPixel(x - surface.Bounds.Left, y - surface.Bounds.Top,
                               old.GetPixel(ox, oy));
        }
    surface.Background = std::move(fresh);
}

void X11Backend::Recompose(Surface& surface) {
    if (surface.Source.Empty() || surface.Image->Width() != surface.Source.Width() ||
        surface.Image->Height() != surface.Source.Height())
        return;  // the next Present brings pixels of the new size
    ConvertPixels(surface, surface.Source, surface.Source.Bounds());
    ShowPixels(surface, surface.Source.Bounds());
    if (surface.Image->UsesShm()) XSync(dpy_, False);
}

std::uint64_t X11Backend::NativeHandle(SurfaceId id) const {
    auto it = surfaces_.find(id);
    return it == surfaces_.end() ? 0 : std::uint64_t(it->second->Window.Get());
}

Size X11Backend::ScreenSize() const {
    return Size{DisplayWidth(dpy_, screen_), DisplayHeight(dpy_, screen_)};
}

Point X11Backend::CursorPosition() const {
    Window rootReturn = X_NONE;
    Window child = X_NONE;
    int x = 0;
    int y = 0;
    int winX = 0;
    int winY = 0;
    unsigned mask = 0;
    XQueryPointer(dpy_, root_, &rootReturn, &child, &x, &y, &winX, &winY, &mask);
    return Point{x, y};
}

Bitmap32 X11Backend::GrabScreen(const Rect& area) const { return ReadScreen(dpy_, area); }

// What the desktop's settings daemon (or xrdb) put on the root window when we connected.
int X11Backend::DesktopDpi() const {
    const char* resources = XResourceManagerString(dpy_);
    return resources == nullptr ? 0 : DesktopDpiOfResources(resources);
}

}  // namespace platform::x11
