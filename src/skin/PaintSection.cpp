/*
 * Paints a skin section's background, its corner images and its border into a 32-bit bitmap, and
 * restores a control's rounded corners over its parent. ChooseSectionFill turns a section, a state
 * and the caller's overrides into one SectionFill. Filling paints that fill's texture or pattern,
 * gradient and colour shares. PaintSectionBackground then lays the result over the background
 * according to the fill's transparency. Each public entry first hands its work to
 * PaintedInLogicalPixels; when that call paints, it calls the same entry again with its own bitmap
 * and background, and the entry returns at once.
 */
#include "skin/PaintSection.h"

#include <algorithm>
#include <cmath>

#include "skin/LogicalPixels.h"
#include "skin/PaintBorder.h"
#include "skin/PaintTexture.h"

namespace skin {

using platform::Bitmap32;
using platform::ColorRef;
using platform::Point;
using platform::Rect;

namespace {

// Keeps state within 0..States − 1; a section with 0 or 1 states maps every state to 0. With 3
// states, state 7 becomes 2.
int ClampState(const TsGeneralData& section, int state) {
    return std::clamp(state, 0, std::max(0, section.States - 1));
}

// The rectangle of the mask's first state image: it starts at the mask's R corner and is one state
// wide and one state high.
Rect TextureSource(const SkinTables& tables, int maskIndex) {
    const TsMaskData& m = tables.Masks[std::size_t(maskIndex)];
    return Rect::FromSize(m.R.Left, m.R.Top, tables.MaskStateWidth(maskIndex),
                          tables.MaskStateHeight(maskIndex));
}

// Paints the section's filling over r of the target; `back` maps target pixels to the
// background as CopyWithMask does.
class Filling {
public:
    // Holds only references, so the tables, fill, background and triangles must outlive the
    // object; here it is only ever a temporary.
    Filling(const SkinTables& tables, const SectionFill& fill, const BackgroundInfo& back,
            const TriangleFill& triangles)
        : tables_(tables), fill_(fill), back_(back), triangles_(triangles) {}

    // Order matters: texture or pattern first, then the gradient over it, then the colour mixed
    // into what the two shares leave. With image 30 and gradient 40, the gradient is blended with
    // weight 30 × 255 / 100 = 76 (the texture keeps about 30 %), then the colour gets the
    // remaining 30 %. When the shares reach 100 or more, no colour is mixed in.
    void Paint(Bitmap32& target, const Rect& r) const {
        int image = fill_.ImagePercent, gradient = fill_.GradientPercent;
        if (FastPath()) {
            const TsMaskData& m = tables_.Masks[std::size_t(fill_.Texture)];
            PaintGradientTexture(target, r, fill_.Gradient, image * 255 / 100,
                                 TextureSource(tables_, fill_.Texture), MaskImage(tables_, m));
            return;
        }
        // PaintImage runs only for a positive image share; textured is false when neither a
        // pattern nor a valid texture exists.
        bool textured = image > 0 && PaintImage(target, r);
        if (gradient > 0) PaintGradientPart(target, r, textured);
        if (image == 0 && gradient == 0)
            FillRect32(target, r, PlainColour(), 255);
        else if (image + gradient > 0 && image + gradient < 100)
            // The share left over goes to the colour; the rectangle's edges are inclusive.
            MixColorIntoRect(target, Rect{r.Left, r.Top, r.Right - 1, r.Bottom - 1},
                             image + gradient, fill_.Color);
    }

private:
    // True only when the two shares sum to exactly 100 and both are non-zero, the texture is a
    // valid mask with draw mode 0, and the first gradient stop's mode is 0 or 1. One call then
    // paints gradient and texture together, the texture weighted image × 255 / 100 (image 40 gives
    // 102).
    bool FastPath() const {
        int image = fill_.ImagePercent, gradient = fill_.GradientPercent;
        return image + gradient == 100 && gradient >= 1 && gradient <= 99 &&
               tables_.ValidMask(fill_.Texture) &&
               tables_.Masks[std::size_t(fill_.Texture)].DrawMode == 0 && !fill_.Gradient.empty() &&
               fill_.Gradient.front().Mode <= 1;
    }

    // The texture or pattern; what it leaves gets the colour. Whether one was painted.
    bool PaintImage(Bitmap32& target, const Rect& r) const {
        // left holds what still needs the plain colour. The masked branch sets it to CoveredRect
        // for draw modes 0 and 10, whose texture covers all of r.
        Rect left = r;
        bool painted = false;
        if (fill_.Pattern >= 0 && fill_.Pattern < int(tables_.Patterns.size()) &&
            tables_.Patterns[std::size_t(fill_.Pattern)].Img) {
            PaintPattern(target, left, *tables_.Patterns[std::size_t(fill_.Pattern)].Img);
            painted = true;
        } else if (tables_.ValidMask(fill_.Texture)) {
            const TsMaskData& m = tables_.Masks[std::size_t(fill_.Texture)];
            // A masked texture paints over the whole of r through the background; a plain one goes
            // through PaintTexture with its first state image.
            if (m.MaskType != 0) {
                PaintMaskedTexture(target, r, back_, m.DrawMode, tables_, fill_.Texture);
                if (m.DrawMode == 0 || m.DrawMode == 10) left = CoveredRect;
            } else {
                PaintTexture(target, left, MaskImage(tables_, m),
                             TextureSource(tables_, fill_.Texture), m.DrawMode);
            }
            painted = true;
        }
        // Without a pattern or a valid texture, left is still r, so the whole rectangle takes the
        // colour and false is returned.
        if (left != CoveredRect) FillRect32(target, left, fill_.Color, 255);
        return painted;
    }

    // Without a texture underneath, the gradient (or the colour, when there are no stops) is
    // painted straight into r. Over a texture, it is painted into a layer of r's size and blended
    // so the texture keeps about ImagePercent.
    void PaintGradientPart(Bitmap32& target, const Rect& r, bool overTexture) const {
        if (!overTexture) {
            if (fill_.Gradient.empty())
                FillRect32(target, r, fill_.Color, 255);
            else
                PaintGradient(target, r, fill_.Gradient, 0, triangles_);
            return;
        }
        Bitmap32 layer = NewBitmap32(r.Width(), r.Height());
        if (fill_.Gradient.empty())
            FillRect32(layer, layer.Bounds(), fill_.Color, 255);
        else
            PaintGradient(layer, layer.Bounds(), fill_.Gradient, 0, triangles_);
        // Image 50 gives 127, so the texture keeps about half.
        int weight = std::clamp(fill_.ImagePercent * 255 / 100, 0, 255);
        BlendBitmap(target, layer, weight, r.TopLeft(), layer.Bounds());
    }

    // Transparency t is the fill colour's share. With t = 30, a fill red of 255 and a background
    // red of 0, the result is round(76.5) = 76, the half going to the even neighbour.
    ColorRef PlainColour() const {
        int t = fill_.Transparency;
        // Without a colour behind, there is nothing to mix in: the colour stays as it is.
        if (back_.Ready || t == 0 || t == 100 || back_.FillColor == KeyColor) return fill_.Color;
        return MixColors(fill_.Color, back_.FillColor, t / 100.0);
    }

    const SkinTables& tables_;
    const SectionFill& fill_;
    const BackgroundInfo& back_;
    const TriangleFill& triangles_;
};

// True for a valid masked mask drawn in mode 10, which is laid over a finished state-0 background.
bool MaskedTile10(const SkinTables& tables, int mask) {
    return tables.ValidMask(mask) && tables.Masks[std::size_t(mask)].MaskType != 0 &&
           tables.Masks[std::size_t(mask)].DrawMode == 10;
}

}  // namespace

// An invalid section gives a default SectionFill. A custom colour sets only Color and skips every
// table lookup. Otherwise Props[0] serves state 0 and Props[1] every hot state.
SectionFill ChooseSectionFill(const SkinTables& tables, int sectionIndex, ColorRef customColour,
                              int hotTexture, int texture, int state) {
    SectionFill f;
    if (!tables.ValidSection(sectionIndex)) return f;
    const TsGeneralData& section = tables.Sections[std::size_t(sectionIndex)];
    state = ClampState(section, state);
    if (customColour != KeyColor) {
        f.Color = customColour;
        return f;
    }
    const TsGenState& v = section.Props[state > 0 ? 1 : 0];
    f.Color = v.Color;
    f.Transparency = v.Transparency;
    // Fully transparent: only the background will show, so no image or gradient settings are
    // taken.
    if (f.Transparency == 100) return f;
    f.ImagePercent = v.ImagePercent;
    f.GradientPercent = v.GradientPercent;
    f.Gradient = v.GradientArray;
    f.HasGradientText = !v.GradientArray.empty();
    // No image share, so no texture or pattern is looked up.
    if (f.ImagePercent <= 0) return f;
    auto plain = [&](int m) {
        return tables.ValidMask(m) && tables.Masks[std::size_t(m)].MaskType == 0;
    };
    const char* key = state == 0 ? "PATTERN" : "HOTPATTERN";
    // For state 0: the given texture if it is a plain mask, else the section's own texture, else a
    // table lookup by key. For a hot state, −1 means a lookup and any other value is kept only if
    // it is a plain mask.
    if (state == 0)
        f.Texture = plain(texture)         ? texture
                    : section.Texture >= 0 ? section.Texture
                                           : tables.FindMask(sectionIndex, section.Name, key);
    else
        f.Texture = hotTexture == -1 ? tables.FindMask(sectionIndex, section.Name, key)
                                     : (plain(hotTexture) ? hotTexture : -1);
    // Whatever texture was chosen, an invalid one falls back to a pattern found under the same
    // key.
    if (!tables.ValidMask(f.Texture)) {
        f.Texture = -1;
        f.Pattern = tables.FindPattern(sectionIndex, section.Name, key);
    }
    return f;
}

// Only the background layer; PaintSection adds the corners and the border.
void PaintSectionBackground(const SkinTables& tables, int sectionIndex,
                            const BackgroundInfo& background, ColorRef customColour, int hotTexture,
                            int texture, Bitmap32& bitmap, Point point, const Rect& rect, int state,
                            const TriangleFill& triangleFill) {
    if (PaintedInLogicalPixels(
            bitmap, rect, background, [&](Bitmap32& b, const BackgroundInfo& behind) {
                PaintSectionBackground(tables, sectionIndex, behind, customColour, hotTexture,
                                       texture, b, point, rect, state, triangleFill);
            }))
        return;
    if (!tables.ValidSection(sectionIndex) || rect.IsEmpty() || bitmap.Empty()) return;
    state = ClampState(tables.Sections[std::size_t(sectionIndex)], state);
    SectionFill fill =
        ChooseSectionFill(tables, sectionIndex, customColour, hotTexture, texture, state);
    // Target pixels of rect lie over the background at (X + point.X, Y + point.Y) onwards.
    BackgroundInfo behind = background;
    // behind maps rect's corner to the background at (X + point.X, Y + point.Y). With rect.Left
    // 10, point.X 4 and X 0, behind.X is −6, so target x 10 reads background x 4.
    behind.X += point.X - rect.Left;
    behind.Y += point.Y - rect.Top;
    int t = fill.Transparency;
    // With nothing behind (no bitmap, key fill colour) or t = 0, the fill is painted directly.
    // With t = 100, only the background is copied.
    if ((!background.Ready && background.FillColor == KeyColor) || t == 0) {
        Filling(tables, fill, behind, triangleFill).Paint(bitmap, rect);
    } else if (t == 100) {
        PutBackground(bitmap, rect, behind);
    } else if (background.Ready || fill.ImagePercent + fill.GradientPercent != 0) {
        // The fill is painted into a layer whose pixel (0, 0) sits at rect's corner, hence
        // layerBack adds only point. The background is put into rect, then the layer is blended
        // over it. t = 30 gives alpha round(76.5) = 76, so the background keeps about 30 %.
        Bitmap32 layer = NewBitmap32(rect.Width(), rect.Height());
        BackgroundInfo layerBack = background;
        layerBack.X += point.X;
        layerBack.Y += point.Y;
        Filling(tables, fill, layerBack, triangleFill).Paint(layer, layer.Bounds());
        PutBackground(bitmap, rect, behind);
        BlendBitmap(bitmap, layer, int(RoundedQuotient(std::int64_t(t) * 255, 100)), rect.TopLeft(),
                    layer.Bounds());
    } else {
        // No background bitmap and no image or gradient share: one colour that is t % background
        // colour and the rest fill colour.
        FillRect32(bitmap, rect, MixColors(background.FillColor, fill.Color, t / 100.0), 255);
    }
    // The overlay is the normal texture unless that is −1, then the hot one. It is painted only in
    // state 0 and only for masked draw-mode-10 masks.
    int overlay = texture != -1 ? texture : hotTexture;
    if (state == 0 && MaskedTile10(tables, overlay)) {
        BackgroundInfo shifted = background;
        shifted.X += point.X;
        shifted.Y += point.Y;
        PaintMaskedTexture(bitmap, rect, shifted, 10, tables, overlay);
    }
}

// Unlike the background call, this one paints nothing unless rect lies wholly inside the bitmap.
void PaintSection(const SkinTables& tables, int sectionIndex, const BackgroundInfo& background,
                  int hotTexture, int texture, Bitmap32& bitmap, Point point, const Rect& rect,
                  int state) {
    if (PaintedInLogicalPixels(bitmap, rect, background,
                               [&](Bitmap32& b, const BackgroundInfo& behind) {
                                   PaintSection(tables, sectionIndex, behind, hotTexture, texture,
                                                b, point, rect, state);
                               }))
        return;
    if (bitmap.Empty() || rect.IsEmpty() || !tables.ValidSection(sectionIndex) || rect.Left < 0 ||
        rect.Top < 0 || rect.Right > bitmap.Width() || rect.Bottom > bitmap.Height())
        return;
    const TsGeneralData& section = tables.Sections[std::size_t(sectionIndex)];
    state = ClampState(section, state);
    PaintSectionBackground(tables, sectionIndex, background, KeyColor, hotTexture, texture, bitmap,
                           point, rect, state);
    // The corner images use the bitmap itself as background, so their key pixels show the section
    // just painted.
    BackgroundInfo own = BackgroundOf(bitmap);
    // BorderMasks 1 to 4 are the top-left, top-right, bottom-left and bottom-right corner images.
    // With rect {0, 0, 100, 40} and an 8 × 6 state, corner 4 lands at (92, 34).
    for (int corner = 1; corner <= 4; ++corner) {
        int m = section.BorderMasks[std::size_t(corner)];
        if (!tables.ValidMask(m)) continue;
        int w = tables.MaskStateWidth(m), h = tables.MaskStateHeight(m);
        bool right = corner == 2 || corner == 4, bottom = corner >= 3;
        Point at{right ? rect.Right - w : rect.Left, bottom ? rect.Bottom - h : rect.Top};
        DrawStateImage(bitmap, at, state, own, tables, m, 1);
    }
    BackgroundInfo shifted = background;
    shifted.X += point.X;
    shifted.Y += point.Y;
    // BorderMasks[0] frames the whole rect over the caller's background, offset by point.
    PaintBorderMask(bitmap, rect, state, tables, section.BorderMasks[0], shifted);
}

// Without tables nothing is painted. KeyColor as the custom colour means the section's own colours
// apply.
void PaintControlBackground(const ControlSkin& control, const BackgroundInfo& background, int state,
                            Bitmap32& bitmap, Point point, const Rect& rect) {
    if (!control.Tables) return;
    ColorRef custom = control.CustomColor ? control.OwnColor : KeyColor;
    PaintSectionBackground(*control.Tables, control.SectionIndex, background, custom,
                           control.HotTextureMask, control.NormalTexture, bitmap, point, rect,
                           state);
}

// Repaints the corner pieces chosen by the corners bits into cache from the border mask's current
// state image. Key or masked-out pixels take the parent background.
void RestoreCorners(const ControlSkin& control, int state, int corners,
                    const BackgroundInfo& parentBackground, Bitmap32& cache) {
    if (!control.Tables || cache.Empty() || !control.Tables->ValidMask(control.BorderMask)) return;
    const SkinTables& tables = *control.Tables;
    const TsMaskData& mask = tables.Masks[std::size_t(control.BorderMask)];
    // A mask without a positive corner type has no corners to restore.
    if (mask.CornerType <= 0) return;
    if (PaintedInLogicalPixels(cache, cache.LogicalBounds(), parentBackground,
                               [&](Bitmap32& c, const BackgroundInfo& behind) {
                                   RestoreCorners(control, state, corners, behind, c);
                               }))
        return;
    state = std::clamp(state, 0, std::max(0, mask.ImageCount - 1));
    // FitBorderWidths adjusts each pair of border widths against the cache's size before the
    // corner rectangles are built from them.
    int wl = mask.WL, wt = mask.WT, wr = mask.WR, wb = mask.WB;
    FitBorderWidths(wl, wr, cache.Width());
    FitBorderWidths(wt, wb, cache.Height());
    int sw = tables.MaskStateWidth(control.BorderMask);
    int sh = tables.MaskStateHeight(control.BorderMask);
    if (sw <= 0 || sh <= 0) return;
    const Bitmap32& image = MaskImage(tables, mask);
    // State images lie side by side, so the state's frame starts sw × state to the right. With sw
    // 12 and state 1, x0 is R.Left + 12.
    int x0 = mask.R.Left + sw * state, y0 = mask.R.Top;
    int w = cache.Width(), h = cache.Height();
    struct Corner {
        int Bit;
        Rect Dest;
        Rect Source;
    };
    // Each corner takes the matching corner of the state frame. For a 50 × 20 cache with wr 4, wb
    // 3, sw 12, sh 10 and x0 12, the bottom-right destination is {46, 17, 50, 20} and its source
    // starts at (20, R.Top + 7).
    const Corner all[] = {
        {CornerTopLeft, Rect{0, 0, wl, wt}, Rect::FromSize(x0, y0, wl, wt)},
        {CornerBottomLeft, Rect{0, h - wb, wl, h}, Rect::FromSize(x0, y0 + sh - wb, wl, wb)},
        {CornerTopRight, Rect{w - wr, 0, w, wt}, Rect::FromSize(x0 + sw - wr, y0, wr, wt)},
        {CornerBottomRight, Rect{w - wr, h - wb, w, h},
         Rect::FromSize(x0 + sw - wr, y0 + sh - wb, wr, wb)},
    };
    for (const Corner& c : all) {
        // A corner whose width or height came out as 0 is skipped.
        if ((corners & c.Bit) == 0 || c.Dest.IsEmpty()) continue;
        // Masked images copy through their mask half and plain ones by key colour; both put the
        // parent background where the image leaves a hole.
        if (mask.MaskType != 0)
            CopyWithMask(c.Dest, c.Source, cache, mask, true, parentBackground, image);
        else
            CopyWithKey(cache, image, c.Dest.Left, true, parentBackground, KeyColor, c.Source,
                        c.Dest.Top);
    }
}

}  // namespace skin
