/*
 * Keeps a pixel set as a list of rectangles that never overlap, and every operation preserves that
 * rule. AppendDifference cuts one rectangle against another into at most four pieces. Union uses
 * it to add only what is not yet covered, and Subtract uses it to replace each rectangle by what
 * lies outside the cut. The same pixel set can be split in different ways, so SameArea compares
 * two regions by subtracting each from the other.
 */
#include "platform/Region.h"

namespace platform {

namespace {

// Appends the parts of `r` that lie outside `cut` (at most four rectangles).
void AppendDifference(const Rect& r, const Rect& cut, std::vector<Rect>& out) {
    // The top and bottom bands span the full width of r, while the left and right pieces span only
    // the overlap's height, so no two pieces overlap. For r={0,0,10,10} and cut={3,3,6,6} the
    // pieces are {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}.
    Rect c = r.Intersect(cut);
    if (c.IsEmpty()) {
        out.push_back(r);
        return;
    }
    if (r.Top < c.Top) out.push_back(Rect{r.Left, r.Top, r.Right, c.Top});
    if (c.Bottom < r.Bottom) out.push_back(Rect{r.Left, c.Bottom, r.Right, r.Bottom});
    if (r.Left < c.Left) out.push_back(Rect{r.Left, c.Top, c.Left, c.Bottom});
    if (c.Right < r.Right) out.push_back(Rect{c.Right, c.Top, r.Right, c.Bottom});
}

}  // namespace

Region::Region(const Rect& r) {
    if (!r.IsEmpty()) rects_.push_back(r);
}

Rect Region::Bounds() const {
    // An empty region returns the default Rect, because the loop never runs.
    Rect b;
    for (const Rect& r : rects_) b = b.Union(r);
    return b;
}

bool Region::Contains(Point p) const {
    for (const Rect& r : rects_)
        if (r.Contains(p)) return true;
    return false;
}

bool Region::Intersects(const Rect& other) const {
    for (const Rect& r : rects_)
        if (r.Intersects(other)) return true;
    return false;
}

void Region::Union(const Rect& r) {
    if (r.IsEmpty()) return;
    // Keep the list disjoint: add only what is not covered yet.
    std::vector<Rect> pieces{r};
    // Every rectangle already held cuts each remaining piece in turn. If nothing is left, r was
    // already covered and the list stays as it was.
    for (const Rect& existing : rects_) {
        std::vector<Rect> next;
        for (const Rect& p : pieces) AppendDifference(p, existing, next);
        pieces.swap(next);
        if (pieces.empty()) return;
    }
    rects_.insert(rects_.end(), pieces.begin(), pieces.end());
}

void Region::Union(const Region& other) {
    for (const Rect& r : other.rects_) Union(r);
}

void Region::Subtract(const Rect& cut) {
    if (cut.IsEmpty()) return;
    std::vector<Rect> next;
    next.reserve(rects_.size() + 4);
    for (const Rect& r : rects_) AppendDifference(r, cut, next);
    rects_.swap(next);
}

void Region::Subtract(const Region& other) {
    for (const Rect& r : other.rects_) Subtract(r);
}

void Region::Intersect(const Rect& clip) {
    std::vector<Rect> next;
    for (const Rect& r : rects_) {
        Rect c = r.Intersect(clip);
        if (!c.IsEmpty()) next.push_back(c);
    }
    rects_.swap(next);
}

void Region::Intersect(const Region& other) {
    // Each list is disjoint, so the pairwise intersections are disjoint too and need no further
    // cutting.
    std::vector<Rect> next;
    for (const Rect& a : rects_)
        for (const Rect& b : other.rects_) {
            Rect c = a.Intersect(b);
            if (!c.IsEmpty()) next.push_back(c);
        }
    rects_.swap(next);
}

void Region::Offset(int dx, int dy) {
    for (Rect& r : rects_) r = r.Offset(dx, dy);
}

bool Region::SameArea(const Region& other) const {
    // Both subtractions must leave nothing; one alone would accept a region that is only a subset.
    Region a = *this;
    a.Subtract(other);
    if (!a.IsEmpty()) return false;
    Region b = other;
    b.Subtract(*this);
    return b.IsEmpty();
}

}  // namespace platform
