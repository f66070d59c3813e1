#include "platform/DefaultIcon.h"

namespace platform {

namespace {

// The picture, one letter per pixel: '#' the case, 'o' the screen, 'l' the screen's light
// corner, '|' the stand, '.' nothing.
constexpr const char* Picture[16] = {
    "................", "..#..........#..", "...#........#...", "....#......#....",
    "################", "#lloooooooooooo#", "#loooooooooooo##", "#oooooooooooooo#",
    "#oooooooooooooo#", "#oooooooooooooo#", "#oooooooooooooo#", "#oooooooooooooo#",
    "################", "......|..|......", "....########....", "................",
};

Pixel PixelOf(char c) {
    switch (c) {
        case '#': return 0xFF2E3440;
        case 'o': return 0xFF1E6FB8;
        case 'l': return 0xFF7FB8EC;
        case '|': return 0xFF4C566A;
        default: return 0x00000000;
    }
}

Bitmap32 DrawIcon() {
    Bitmap32 icon(16, 16, 0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) icon.SetPixel(x, y, PixelOf(Picture[y][x]));
    return icon;
}

}  // namespace

const Bitmap32& DefaultApplicationIcon() {
    static const Bitmap32 icon = DrawIcon();
    return icon;
}

}  // namespace platform
