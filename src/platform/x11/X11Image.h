#pragma once

// Private to the X11 backend (see X11Display.h).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "platform/x11/X11Display.h"

namespace platform::x11 {

// A System V shared memory segment, attached to this process while it lives.
class SharedSegment {
public:
    explicit SharedSegment(std::size_t bytes);  // throws std::runtime_error with the reason
    ~SharedSegment();
    SharedSegment(const SharedSegment&) = delete;
    SharedSegment& operator=(const SharedSegment&) = delete;

    int Id() const { return id_; }
    char* Address() const { return address_; }
    // Marks the segment for removal: it goes when the last process (us or the server)
    // detaches, so a crash cannot leak it.
    void MarkForRemoval();

private:
    int id_ = -1;
    char* address_ = nullptr;
};

// The client-side copy of one surface's pixels, in the visual's layout, and the way it reaches
// the window: through shared memory when the server is local and has the extension, else
// through the connection.
class SurfaceImage {
public:
    SurfaceImage(Display* display, Visual* visual, int depth, bool useShm);
    ~SurfaceImage();
    SurfaceImage(const SurfaceImage&) = delete;
    SurfaceImage& operator=(const SurfaceImage&) = delete;

    // Keeps the image the given size; the content is cleared when the size changes.
    void Resize(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }
    bool UsesShm() const { return shm_ != nullptr; }
    std::uint32_t* Row(int y);

    // Copies `area` (image coordinates, clipped to the image) to the same place in `target`.
    void Put(Drawable target, GC gc, const Rect& area);

private:
    void Release();
    bool CreateShared(int width, int height);
    void CreatePlain(int width, int height);

    Display* display_;
    Visual* visual_;
    int depth_;
    bool tryShm_;
    int width_ = 0;
    int height_ = 0;
    XImagePtr image_;
    std::vector<std::uint32_t> plain_;
    std::unique_ptr<SharedSegment> shm_;
    std::unique_ptr<XShmSegmentInfo> shmInfo_;
};

// Pixel rules for layered surfaces.
// With a compositor: the ARGB visual wants premultiplied colour.
Pixel Premultiply(Pixel p);
// Without one: the pixel laid over what the screen showed behind the window, made opaque.
Pixel ComposeOver(Pixel top, Pixel below);

}  // namespace platform::x11
