#pragma once

#include <algorithm>
#include <cstdint>

namespace platform {

// The constructors let Point(x, y) be written as well as Point{x, y}: clang does not take
// parenthesised initialisation of an aggregate yet.
struct Point {
    int X = 0;
    int Y = 0;
    constexpr Point() = default;
    constexpr Point(int x, int y) : X(x), Y(y) {}
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int Width = 0;
    int Height = 0;
    constexpr Size() = default;
    constexpr Size(int width, int height) : Width(width), Height(height) {}
    friend bool operator==(const Size&, const Size&) = default;
};

// Edges are exclusive on the right and bottom, as everywhere in the window system.
struct Rect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    constexpr Rect() = default;
    constexpr Rect(int left, int top, int right, int bottom)
        : Left(left), Top(top), Right(right), Bottom(bottom) {}

    static constexpr Rect FromSize(int left, int top, int width, int height) {
        return Rect{left, top, left + width, top + height};
    }
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(Point p) const {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    constexpr Point TopLeft() const { return Point{Left, Top}; }
    constexpr Rect Offset(int dx, int dy) const {
        return Rect{Left + dx, Top + dy, Right + dx, Bottom + dy};
    }
    constexpr Rect Inflate(int dx, int dy) const {
        return Rect{Left - dx, Top - dy, Right + dx, Bottom + dy};
    }
    constexpr Rect Intersect(const Rect& o) const {
        Rect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
               std::min(Bottom, o.Bottom)};
        if (r.IsEmpty()) return Rect{};
        return r;
    }
    constexpr bool Intersects(const Rect& o) const { return !Intersect(o).IsEmpty(); }
    // Smallest rectangle holding both; an empty rectangle adds nothing.
    constexpr Rect Union(const Rect& o) const {
        if (IsEmpty()) return o;
        if (o.IsEmpty()) return *this;
        return Rect{std::min(Left, o.Left), std::min(Top, o.Top), std::max(Right, o.Right),
                    std::max(Bottom, o.Bottom)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace platform
