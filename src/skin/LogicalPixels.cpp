#include "skin/LogicalPixels.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/DeviceScale.h"

namespace skin {

using platform::Bitmap32;
using platform::Pixel;
using platform::Rect;

namespace {

// The device pixel a logical pixel is read from: the first of its block.
Pixel DevicePixelOf(const Bitmap32& bitmap, int x, int y) {
    const double scale = bitmap.Scale();
    const int dx = std::min(platform::ToDevice(x, scale), bitmap.Width() - 1);
    const int dy = std::min(platform::ToDevice(y, scale), bitmap.Height() - 1);
    return bitmap.GetPixel(dx, dy);
}

// Where each logical column (or row) from..to-1 starts in device pixels, and where the last ends.
std::vector<int> DeviceEdges(int from, int to, double scale, int limit) {
    std::vector<int> edges(std::size_t(std::max(0, to - from) + 1));
    for (std::size_t i = 0; i < edges.size(); ++i)
        edges[i] = std::min(platform::ToDevice(from + int(i), scale), limit);
    return edges;
}

void CopyLogicalArea(const Bitmap32& from, Bitmap32& to, const Rect& area) {
    if (area.IsEmpty()) return;
    const std::vector<int> columns =
        DeviceEdges(area.Left, area.Right, from.Scale(), from.Width() - 1);
    for (int y = area.Top; y < area.Bottom; ++y) {
        const Pixel* source =
            from.ScanLine(std::min(platform::ToDevice(y, from.Scale()), from.Height() - 1));
        Pixel* row = to.ScanLine(y);
        for (int x = area.Left; x < area.Right; ++x)
            row[x] = source[columns[std::size_t(x - area.Left)]];
    }
}

// Each channel (alpha too) weighted between four pixels: tx across, ty down.
Pixel Bilinear(Pixel topLeft, Pixel topRight, Pixel bottomLeft, Pixel bottomRight, double tx,
               double ty) {
    Pixel out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        auto channel = [shift](Pixel p) { return double((p >> shift) & 0xFF); };
        const double top = channel(topLeft) + (channel(topRight) - channel(topLeft)) * tx;
        const double bottom =
            channel(bottomLeft) + (channel(bottomRight) - channel(bottomLeft)) * tx;
        out |= Pixel(std::lround(top + (bottom - top) * ty)) << shift;
    }
    return out;
}

// Views of one size are made again and again (a face's every border and glyph): they are kept
// for the next routine instead of being allocated and cleared each time. What lies outside a
// routine's area in a kept view is stale, and never written back.
std::vector<Bitmap32>& SpareViews() {
    thread_local std::vector<Bitmap32> spares;
    return spares;
}

Bitmap32 TakeView(int width, int height) {
    std::vector<Bitmap32>& spares = SpareViews();
    for (auto it = spares.begin(); it != spares.end(); ++it)
        if (it->Width() == width && it->Height() == height) {
            Bitmap32 view = std::move(*it);
            spares.erase(it);
            return view;
        }
    return Bitmap32(width, height);
}

// The copies being painted on this thread, innermost first.
LogicalPixels*& Innermost() {
    thread_local LogicalPixels* innermost = nullptr;
    return innermost;
}

void GiveBack(Bitmap32 view) {
    constexpr std::size_t kKept = 8;
    std::vector<Bitmap32>& spares = SpareViews();
    if (spares.size() >= kKept) spares.erase(spares.begin());
    spares.push_back(std::move(view));
}

}  // namespace

Bitmap32 AtOnePixelPerLogical(const Bitmap32& bitmap) {
    if (bitmap.Scale() == 1.0) return bitmap;
    Bitmap32 logical(bitmap.LogicalWidth(), bitmap.LogicalHeight());
    CopyLogicalArea(bitmap, logical, logical.Bounds());
    return logical;
}

LogicalPixels::LogicalPixels(Bitmap32& target, const Rect& area, Enlarging enlarging)
    : target_(target),
      area_(area.Intersect(target.LogicalBounds())),
      smooth_(enlarging == Enlarging::Smooth && target.Scale() != std::floor(target.Scale())),
      view_(TakeView(target.LogicalWidth(), target.LogicalHeight())),
      outer_(Innermost()) {
    Innermost() = this;
    CopyLogicalArea(target_, view_, area_);
    // What the area held before, to find what the routine changed.
    before_ = Bitmap32(std::max(0, area_.Width()), std::max(0, area_.Height()));
    for (int y = 0; y < before_.Height(); ++y)
        std::copy_n(view_.ScanLine(area_.Top + y) + area_.Left, before_.Width(),
                    before_.ScanLine(y));
}

LogicalPixels::~LogicalPixels() {
    WriteBack();
    Innermost() = outer_;
    GiveBack(std::move(view_));
}

DenserOrigins* LogicalPixels::OriginsFor(const Bitmap32& view, const Bitmap32& picture) {
    if (picture.Denser() == nullptr) return nullptr;
    for (LogicalPixels* copy = Innermost(); copy != nullptr; copy = copy->outer_) {
        if (&copy->view_ != &view) continue;
        if (copy->target_.Scale() != 2.0) return nullptr;
        if (!copy->origins_) copy->origins_.emplace(copy->area_);
        return &*copy->origins_;
    }
    return nullptr;
}

// Every logical pixel of the area the routine changed becomes its whole block of device pixels.
// On a 2x face, where a picture's denser rendition laid it, the rendition's pixels come instead:
// those of the plain lays, in their order, and over them those noted pixel by pixel (keyed and
// masked pieces, which are laid over faces).
void LogicalPixels::WriteBack() {
    if (area_.IsEmpty()) return;
    // Which logical pixels a lay's rendition wrote: they need no block, and they are what lies
    // under a piece laid there later.
    std::vector<bool> laid;
    if (origins_) WriteDenserLays(laid);
    const bool noted = origins_ && !origins_->Empty();
    const double scale = target_.Scale();
    const std::vector<int> columns = DeviceEdges(area_.Left, area_.Right, scale, target_.Width());
    const std::vector<int> rows = DeviceEdges(area_.Top, area_.Bottom, scale, target_.Height());
    for (int y = 0; y < area_.Height(); ++y) {
        const Pixel* now = view_.ScanLine(area_.Top + y) + area_.Left;
        const Pixel* was = before_.ScanLine(y);
        for (int x = 0; x < area_.Width(); ++x) {
            if (now[x] == was[x] && !noted) continue;
            if (WrittenDenser(laid, x, y, now[x])) continue;
            if (now[x] != was[x] && smooth_)
                WriteSmoothBlock(x, y, columns, rows);
            else if (now[x] != was[x])
                WriteBlock(x, y, columns, rows, now[x]);
        }
    }
    if (noted) WriteDenserOrigins(laid);
}

namespace {

// Where a lay takes the pixels of a run of view columns (or rows) from..to-1: the picture's
// column for each, and the rendition's two for its pair of device columns (a nearest stretch of
// `source` over `whole`, the same at both densities).
struct LayMap {
    std::vector<int> Logical, Denser;
    LayMap(int from, int to, int whole, int wholeLength, int source, int sourceLength) {
        for (int v = from; v < to; ++v) {
            Logical.push_back(source + int(std::int64_t(v - whole) * sourceLength / wholeLength));
            for (int d = 2 * v; d < 2 * v + 2; ++d)
                Denser.push_back(2 * source +
                                 int(std::int64_t(d - 2 * whole) * sourceLength / wholeLength));
        }
    }
};

}  // namespace

// Whether the rendition of a picture gives the area's pixel (x, y): a lay wrote it, or a piece
// noted there still stands (written after the blocks).
bool LogicalPixels::WrittenDenser(const std::vector<bool>& laid, int x, int y, Pixel now) const {
    if (!laid.empty() && laid[std::size_t(y) * std::size_t(area_.Width()) + std::size_t(x)])
        return true;
    if (!origins_ || origins_->Empty()) return false;
    const DenserOrigin* origin = origins_->At(area_.Left + x, area_.Top + y);
    return origin && origin->Written == now;
}

// Each plain lay again at twice the density, where its pixel still stands in the view.
void LogicalPixels::WriteDenserLays(std::vector<bool>& laid) {
    if (origins_->Lays().empty()) return;
    laid.assign(std::size_t(area_.Width()) * std::size_t(area_.Height()), false);
    for (const DenserLay& lay : origins_->Lays()) {
        const Bitmap32& picture = *lay.Picture;
        const Bitmap32& twin = *picture.Denser();
        const Rect& s = lay.Source;
        const Rect& w = lay.Whole;
        const Rect cut = lay.Laid.Intersect(area_);
        if (cut.IsEmpty()) continue;
        const LayMap columns(cut.Left, cut.Right, w.Left, w.Width(), s.Left, s.Width());
        const LayMap rows(cut.Top, cut.Bottom, w.Top, w.Height(), s.Top, s.Height());
        for (int y = cut.Top; y < cut.Bottom; ++y) {
            const std::size_t row = std::size_t(y - cut.Top);
            const Pixel* source = picture.ScanLine(rows.Logical[row]);
            const Pixel* now = view_.ScanLine(y);
            const int lastRow = std::min(2 * y + 2, target_.Height());
            for (int x = cut.Left; x < cut.Right; ++x) {
                const std::size_t column = std::size_t(x - cut.Left);
                if (now[x] != source[columns.Logical[column]]) continue;
                laid[std::size_t(y - area_.Top) * std::size_t(area_.Width()) +
                     std::size_t(x - area_.Left)] = true;
                for (int dy = 2 * y; dy < lastRow; ++dy) {
                    const Pixel* from =
                        twin.ScanLine(rows.Denser[2 * row + std::size_t(dy - 2 * y)]);
                    Pixel* to = target_.ScanLine(dy);
                    for (int dx = 2 * x; dx < std::min(2 * x + 2, target_.Width()); ++dx)
                        to[dx] = from[columns.Denser[2 * column + std::size_t(dx - 2 * x)]];
                }
            }
        }
    }
}

void LogicalPixels::WriteDenserOrigins(const std::vector<bool>& laid) {
    for (int y = 0; y < area_.Height(); ++y) {
        const Pixel* now = view_.ScanLine(area_.Top + y) + area_.Left;
        const Pixel* was = before_.ScanLine(y);
        for (int x = 0; x < area_.Width(); ++x) {
            const DenserOrigin* origin = origins_->At(area_.Left + x, area_.Top + y);
            if (!origin || origin->Written != now[x]) continue;
            const std::size_t at = std::size_t(y) * std::size_t(area_.Width()) + std::size_t(x);
            const bool underIsDevice = origin->Under == was[x] || (!laid.empty() && laid[at]);
            WriteDenserBlock(area_.Left + x, area_.Top + y, *origin, underIsDevice);
        }
    }
}

void LogicalPixels::WriteBlock(int x, int y, const std::vector<int>& columns,
                               const std::vector<int>& rows, Pixel now) {
    const int left = columns[std::size_t(x)], right = columns[std::size_t(x) + 1];
    for (int dy = rows[std::size_t(y)]; dy < rows[std::size_t(y) + 1]; ++dy)
        std::fill(target_.ScanLine(dy) + left, target_.ScanLine(dy) + right, now);
}

// The block of the area's logical pixel (x, y), each device pixel sampled between the four
// logical pixels around its centre (bilinear), none taken from outside the area.
void LogicalPixels::WriteSmoothBlock(int x, int y, const std::vector<int>& columns,
                                     const std::vector<int>& rows) {
    const double scale = target_.Scale();
    // Where a device pixel's centre lies between the logical pixels' centres, kept inside the area.
    auto between = [scale](int device, int first, int last, int& low, int& high, double& t) {
        const double at = std::clamp((device + 0.5) / scale - 0.5, double(first), double(last));
        low = int(std::floor(at));
        high = std::min(low + 1, last);
        t = at - low;
    };
    for (int dy = rows[std::size_t(y)]; dy < rows[std::size_t(y) + 1]; ++dy) {
        int top = 0, bottom = 0;
        double ty = 0;
        between(dy, area_.Top, area_.Bottom - 1, top, bottom, ty);
        Pixel* row = target_.ScanLine(dy);
        for (int dx = columns[std::size_t(x)]; dx < columns[std::size_t(x) + 1]; ++dx) {
            int left = 0, right = 0;
            double tx = 0;
            between(dx, area_.Left, area_.Right - 1, left, right, tx);
            row[dx] = Bilinear(view_.GetPixel(left, top), view_.GetPixel(right, top),
                               view_.GetPixel(left, bottom), view_.GetPixel(right, bottom), tx, ty);
        }
    }
}

// A block of a 2x face. What lies under it is the face's own pixels where the routine had not
// changed the logical pixel before laying the piece (or a lay's rendition put them there), else
// the logical pixel it had put there.
void LogicalPixels::WriteDenserBlock(int x, int y, const DenserOrigin& origin, bool underIsDevice) {
    for (int j = 0; j < 2; ++j) {
        const int dy = 2 * y + j;
        if (dy >= target_.Height()) break;
        Pixel* row = target_.ScanLine(dy);
        for (int i = 0; i < 2; ++i) {
            const int dx = 2 * x + i;
            if (dx >= target_.Width()) break;
            row[dx] = DenserPixel(origin, i, j, underIsDevice ? row[dx] : origin.Under);
        }
    }
}

BackgroundInfo LogicalPixels::Behind(const BackgroundInfo& background) {
    BackgroundInfo behind = background;
    if (background.Bitmap == &target_) {
        behind.Bitmap = &view_;
    } else if (background.Bitmap != nullptr && background.Bitmap->Scale() != 1.0) {
        // Only the part under the area is ever read: a copy of just that (a control's
        // background is often the whole window's face), placed so the area still finds it.
        const Bitmap32& from = *background.Bitmap;
        const Rect under = area_.Offset(background.X, background.Y).Intersect(from.LogicalBounds());
        background_ = Bitmap32(std::max(0, under.Width()), std::max(0, under.Height()));
        for (int y = 0; y < background_.Height(); ++y) {
            Pixel* row = background_.ScanLine(y);
            for (int x = 0; x < background_.Width(); ++x)
                row[x] = DevicePixelOf(from, under.Left + x, under.Top + y);
        }
        behind.Bitmap = &background_;
        behind.X = background.X - under.Left;
        behind.Y = background.Y - under.Top;
    }
    return behind;
}

}  // namespace skin
