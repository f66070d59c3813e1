#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Region.h"
#include "platform/WindowRecord.h"

namespace platform {

// The records of all windows, their tree and the stacking order of the top-level ones, with the
// geometry of a window inside the surface that holds its pixels. Plain bookkeeping: it sends no
// message and touches no backend.
class WindowTable {
public:
    // Takes a new record, gives it a handle and links it under its parent (or on top of the
    // top-level windows).
    Window& Insert(std::unique_ptr<Window> record);
    // Unlinks the record and frees it.
    void Erase(WindowHandle h);

    Window* Find(WindowHandle h);
    const Window* Find(WindowHandle h) const;
    // Throws std::invalid_argument for a handle that names no window.
    Window& Get(WindowHandle h);
    const Window& Get(WindowHandle h) const;
    // A window that exists and is not being destroyed.
    bool IsAlive(WindowHandle h) const;

    // Top-level windows, bottom of the stacking order first.
    const std::vector<WindowHandle>& TopLevels() const { return topLevels_; }
    std::vector<WindowHandle>& TopLevels() { return topLevels_; }
    std::vector<WindowHandle> NativeWindows() const;

    static bool IsTopLevel(const Window& w) { return IsNull(w.Parent); }
    static bool IsSurfaceRoot(const Window& w) { return IsTopLevel(w) || w.Native; }
    WindowHandle TopLevelOf(WindowHandle h) const;
    // The top-level or native window whose surface holds the window's pixels.
    WindowHandle SurfaceRootOf(WindowHandle h) const;
    WindowHandle WindowOfSurface(SurfaceId s) const;
    // The window and all its ancestors are shown.
    bool IsShownWithAncestors(WindowHandle h) const;

    // --- geometry inside the surface root ------------------------------------------------------
    Point WindowOriginInRoot(const Window& w) const;
    // Where a child lies in the surface that holds its parent.
    Point PlaceInParentRoot(const Window& w) const;
    Rect WindowRectInRoot(const Window& w) const;
    Rect ClientRectInRoot(const Window& w) const;
    // What of the window can be seen inside its surface root: clipped by every ancestor's client
    // area, with the siblings above it (at every level) cut out, and optionally its own children.
    Region VisibleRegionInRoot(const Window& w, bool clientOnly, bool excludeChildren) const;

private:
    std::unordered_map<std::uint32_t, std::unique_ptr<Window>> windows_;
    std::vector<WindowHandle> topLevels_;
    std::uint32_t nextHandle_ = 1;
};

}  // namespace platform
