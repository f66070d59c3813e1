#pragma once

#include "platform/Color.h"

namespace skin {

// The masked blend of the skins' image masks, shared by the routines that lay masked pictures
// and by the write-back of their denser renditions.

// One channel; blue rounds the amount it takes away upwards. Both without a branch on the
// sign, which the pixels make unpredictable: rounding the subtracted amount up is its ceiling
// whatever its sign, (amount + 255) >> 8; the other channels divide toward zero, which for a
// negative value is the ceiling too.
inline int MaskChannel(int s, int t, int m, bool roundUp) {
    int amount = (s - t) * m;  // what is subtracted from s, times 256
    if (roundUp) return s - ((amount + 255) >> 8);
    int added = (t - s) * m;
    return s + ((added + ((added >> 31) & 255)) >> 8);
}

// Per channel t := s + (t − s) × m ÷ 256; opaque gives alpha 255, else the target's stays.
inline platform::Pixel MaskPixel(platform::Pixel s, platform::Pixel t, platform::Pixel m,
                                 bool opaque) {
    auto channel = [](platform::Pixel p, int shift) { return int((p >> shift) & 0xFF); };
    int b = MaskChannel(channel(s, 0), channel(t, 0), channel(m, 0), true);
    int g = MaskChannel(channel(s, 8), channel(t, 8), channel(m, 8), false);
    int r = MaskChannel(channel(s, 16), channel(t, 16), channel(m, 16), false);
    platform::Pixel a = opaque ? 0xFF000000u : (t & 0xFF000000u);
    return a | (platform::Pixel(r) << 16) | (platform::Pixel(g) << 8) | platform::Pixel(b);
}

}  // namespace skin
