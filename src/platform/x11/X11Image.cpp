/*
 * Keeps each surface's client-side pixels in an XImage and copies them to a drawable, through a
 * System V shared memory segment the server attaches when it can, else from a vector sent over the
 * connection. Resize is the entry point: it releases the old buffers, then tries CreateShared and
 * falls back to CreatePlain. Any shared memory failure clears tryShm_, so later resizes go
 * straight to the plain path. Put chooses XShmPutImage or XPutImage by whether a segment exists.
 * Premultiply and ComposeOver apply per-pixel alpha with the rounded Scale.
 */
#include "platform/x11/X11Image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "os/ErrorText.h"

namespace platform::x11 {

namespace {

int NativeByteOrder() { return std::endian::native == std::endian::little ? LSBFirst : MSBFirst; }

// Rounded a*b/255 for 8-bit values.
std::uint32_t Scale(std::uint32_t a, std::uint32_t b) {
    // Adding 128 and then t>>8 before the final shift gives a rounded division by 255 without
    // dividing: 255*255 gives t=65153, 65153+254=65407, >>8 = 255; 128*255 gives t=32768,
    // 32768+128=32896, >>8 = 128.
    std::uint32_t t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

}  // namespace

SharedSegment::SharedSegment(std::size_t bytes) {
    // IPC_PRIVATE always makes a new segment, and mode 0600 limits it to this user.
    id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id_ < 0) throw std::runtime_error(std::string("shmget: ") + os::ErrorText(errno));
    void* address = shmat(id_, nullptr, 0);
    // shmat signals failure with (void*)-1, not null; errno is saved first because shmctl may
    // overwrite it, and the unattached segment is removed so it does not outlive the throw.
    if (address == reinterpret_cast<void*>(-1)) {
        int error = errno;
        shmctl(id_, IPC_RMID, nullptr);
        throw std::runtime_error(std::string("shmat: ") + os::ErrorText(error));
    }
    address_ = static_cast<char*>(address);
}

SharedSegment::~SharedSegment() {
    shmdt(address_);
    MarkForRemoval();
}

void SharedSegment::MarkForRemoval() {
    // Setting id_ to -1 makes a second call do nothing, so CreateShared's early mark and the
    // destructor's call do not clash.
    if (id_ >= 0) shmctl(id_, IPC_RMID, nullptr);
    id_ = -1;
}

SurfaceImage::SurfaceImage(Display* display, Visual* visual, int depth, bool useShm)
    : display_(display), visual_(visual), depth_(depth), tryShm_(useShm) {}

SurfaceImage::~SurfaceImage() { Release(); }

void SurfaceImage::Release() {
    if (shm_) {
        XShmDetach(display_, shmInfo_.get());
        // The server must let go of the segment before we unmap it.
        XSync(display_, False);
    }
    image_.reset();
    shm_.reset();
    shmInfo_.reset();
    plain_.clear();
    width_ = height_ = 0;
}

void SurfaceImage::Resize(int width, int height) {
    // An unchanged size keeps the content; any other size discards it. A zero or negative size
    // leaves no image, so Put does nothing.
    if (width == width_ && height == height_) return;
    Release();
    if (width <= 0 || height <= 0) return;
    if (!(tryShm_ && CreateShared(width, height))) CreatePlain(width, height);
    width_ = width;
    height_ = height;
}

bool SurfaceImage::CreateShared(int width, int height) {
    auto info = std::make_unique<XShmSegmentInfo>();
    XImagePtr image(XShmCreateImage(display_, visual_, unsigned(depth_), ZPixmap, nullptr,
                                    info.get(), unsigned(width), unsigned(height)));
    // Row and the pixel code treat every row as 32-bit words, so any other pixel size gives up on
    // shared memory.
    if (!image || image->bits_per_pixel != 32) {
        tryShm_ = false;
        return false;
    }
    std::unique_ptr<SharedSegment> segment;
    try {
        segment = std::make_unique<SharedSegment>(std::size_t(image->bytes_per_line) *
                                                  std::size_t(height));
    } catch (const std::runtime_error&) {
        tryShm_ = false;  // the system has no room for segments; the socket will do
        return false;
    }
    info->shmid = segment->Id();
    info->shmaddr = segment->Address();
    // The server only reads from the segment, for XShmPutImage.
    info->readOnly = True;
    image->data = segment->Address();
    image->byte_order = NativeByteOrder();
    {
        ErrorTrap trap(display_);
        XShmAttach(display_, info.get());
        // On this failure the local segment and image are destroyed on return; the image's deleter
        // unhooks the data first, so XDestroyImage never frees the shared memory.
        if (trap.Sync() != 0) {
            // A server in another namespace (a container, a forwarded socket) cannot see
            // our segments even when it says it is local.
            tryShm_ = false;
            return false;
        }
    }
    // The server has attached by now (the trap synced), so the segment goes once both sides
    // detach.
    segment->MarkForRemoval();
    std::memset(segment->Address(), 0, std::size_t(image->bytes_per_line) * std::size_t(height));
    image_ = std::move(image);
    shm_ = std::move(segment);
    shmInfo_ = std::move(info);
    return true;
}

void SurfaceImage::CreatePlain(int width, int height) {
    // One 32-bit word per pixel with no row padding, which is why bytes_per_line is width * 4.
    plain_.assign(std::size_t(width) * std::size_t(height), 0);
    image_.reset(XCreateImage(display_, visual_, unsigned(depth_), ZPixmap, 0,
                              reinterpret_cast<char*>(plain_.data()), unsigned(width),
                              unsigned(height), 32, width * 4));
    if (!image_ || image_->bits_per_pixel != 32)
        throw std::runtime_error("The X server stores 24-bit pixels in an unsupported format");
    // Our pixels are 32-bit words in this machine's order; Xlib swaps them for a server of
    // the other order.
    image_->byte_order = NativeByteOrder();
}

// No bounds check: y must lie in [0, Height()) and an image must exist, that is, a positive size.
std::uint32_t* SurfaceImage::Row(int y) {
    return reinterpret_cast<std::uint32_t*>(image_->data +
                                            std::size_t(y) * std::size_t(image_->bytes_per_line));
}

void SurfaceImage::Put(Drawable target, GC gc, const Rect& area) {
    // Source and destination use the same coordinates; the final False asks for no completion
    // event, so the call does not tell when the server has read the segment.
    Rect r = area.Intersect(Rect{0, 0, width_, height_});
    if (r.IsEmpty() || !image_) return;
    if (shm_)
        XShmPutImage(display_, target, gc, image_.get(), r.Left, r.Top, r.Left, r.Top,
                     unsigned(r.Width()), unsigned(r.Height()), False);
    else
        XPutImage(display_, target, gc, image_.get(), r.Left, r.Top, r.Left, r.Top,
                  unsigned(r.Width()), unsigned(r.Height()));
}

// Opaque pixels pass unchanged; otherwise each channel is scaled by alpha, so 0x80FF0000 becomes
// 0x80800000 and alpha 0 gives all zero channels.
Pixel Premultiply(Pixel p) {
    std::uint32_t a = p >> 24;
    if (a == 0xFF) return p;
    std::uint32_t r = Scale((p >> 16) & 0xFF, a);
    std::uint32_t g = Scale((p >> 8) & 0xFF, a);
    std::uint32_t b = Scale(p & 0xFF, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// top is straight, not premultiplied, colour, and the result is always opaque: 0x80FFFFFF over
// 0xFF000000 gives 128 + 0 per channel, 0xFF808080.
Pixel ComposeOver(Pixel top, Pixel below) {
    std::uint32_t a = top >> 24;
    std::uint32_t na = 0xFF - a;
    auto channel = [&](int shift) {
        return Scale((top >> shift) & 0xFF, a) + Scale((below >> shift) & 0xFF, na);
    };
    return 0xFF000000 | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

}  // namespace platform::x11
