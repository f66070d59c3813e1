// Draws the pictures of the main window's layout with our own painting and text engine and
// writes them as Windows bitmaps: the product logo, the "Powered by libvlc" picture, the
// control panel's background and the glyphs of three buttons.
//
//   cmake --build <build> --target make_pictures &&
//     <build>/tools/make_pictures src/app/form/pictures data/TvIcons

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"
#include "platform/Canvas.h"

using platform::Bitmap32;
using platform::Canvas;
using platform::ColorRef;
using platform::Rect;
using platform::RGB;

namespace {

void Put16(std::vector<std::uint8_t>& b, unsigned v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A bottom-up BI_RGB bitmap of 24 or 32 bits per pixel.
void WriteBmp(const Bitmap32& image, int bits, const std::string& path) {
    int rowBytes = (image.Width() * bits / 8 + 3) & ~3;
    std::uint32_t pixelBytes = std::uint32_t(rowBytes * image.Height());
    std::vector<std::uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    Put32(b, 54 + pixelBytes);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, std::uint32_t(image.Width()));
    Put32(b, std::uint32_t(image.Height()));
    Put16(b, 1);
    Put16(b, unsigned(bits));
    Put32(b, 0);
    Put32(b, pixelBytes);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 0);
    Put32(b, 0);
    for (int y = image.Height() - 1; y >= 0; --y) {
        std::size_t start = b.size();
        for (int x = 0; x < image.Width(); ++x) {
            platform::Pixel p = image.GetPixel(x, y);
            b.push_back(std::uint8_t(p));
            b.push_back(std::uint8_t(p >> 8));
            b.push_back(std::uint8_t(p >> 16));
            if (bits == 32) b.push_back(std::uint8_t(p >> 24));
        }
        while (b.size() - start < std::size_t(rowBytes)) b.push_back(0);
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

void Text(Canvas& c, const std::string& text, Rect r, int height, bool bold, ColorRef color,
          unsigned flags = platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE) {
    platform::FontSpec f;
    f.Face = "Tahoma";
    f.Height = height;
    f.Bold = bold;
    c.SetFont(f);
    c.SetBkMode(platform::BackgroundMode::Transparent);
    c.SetTextColor(color);
    c.DrawText(text, r, flags | platform::DT_NOPREFIX);
}

Bitmap32 Logo(double scale) {
    Bitmap32 b = Bitmap32::ForLogicalSize(215, 134, scale);
    Canvas c(b);
    c.GradientFillRect(Rect{0, 0, 215, 134}, RGB(18, 22, 34), RGB(4, 5, 9), true);
    // A screen with a play mark: the product's sign.
    c.FillRect(Rect{20, 26, 86, 78}, RGB(40, 46, 62));
    c.FrameRect(Rect{20, 26, 86, 78}, RGB(255, 150, 80));
    c.Polygon({{44, 38}, {44, 66}, {68, 52}}, RGB(255, 150, 80), RGB(255, 150, 80));
    c.FillRect(Rect{44, 80, 62, 84}, RGB(255, 150, 80));
    Text(c, "Telvaro", Rect{92, 24, 212, 62}, 26, true, RGB(238, 221, 170));
    Text(c, "2.0 FREE", Rect{92, 60, 212, 84}, 15, false, RGB(255, 150, 80));
    Text(c, "Živé televizní vysílání", Rect{0, 96, 215, 116}, 11, false, RGB(170, 170, 170));
    return b;
}

Bitmap32 PoweredBy(double scale) {
    Bitmap32 b = Bitmap32::ForLogicalSize(215, 134, scale);
    Canvas c(b);
    c.GradientFillRect(Rect{0, 0, 215, 134}, RGB(6, 8, 14), RGB(30, 34, 48), true);
    // A traffic cone, the player library's emblem colours, drawn in our own simple way.
    c.Polygon({{107, 18}, {88, 82}, {126, 82}}, RGB(255, 136, 0), RGB(255, 136, 0));
    c.FillRect(Rect{96, 46, 119, 53}, RGB(250, 250, 250));
    c.FillRect(Rect{92, 64, 123, 71}, RGB(250, 250, 250));
    c.FillRect(Rect{80, 82, 135, 90}, RGB(255, 136, 0));
    Text(c, "Powered by libvlc", Rect{0, 96, 215, 118}, 15, true, RGB(238, 221, 170));
    return b;
}

Bitmap32 PanelTexture() {
    Bitmap32 b(454, 88);
    for (int y = 0; y < 88; ++y)
        for (int x = 0; x < 454; ++x) {
            // Brushed dark metal: a soft vertical shade with a faint fine grain.
            int shade = 38 - std::abs(y - 30) / 4 + int((x * 7 + y * 13) % 5) - 2;
            shade = std::max(10, std::min(60, shade));
            b.SetPixel(x, y,
                       0xFF000000u | std::uint32_t(shade) << 16 | std::uint32_t(shade) << 8 |
                           std::uint32_t(shade + 4));
        }
    return b;
}

// Glyphs on magenta: the button keys them by their bottom-left pixel. Light, for the dark
// faces of the skinned buttons.
Bitmap32 Loudspeaker(double scale) {
    Bitmap32 b = Bitmap32::ForLogicalSize(21, 21, scale, 0xFFFF00FFu);
    Canvas c(b);
    c.Polygon({{3, 8}, {7, 8}, {12, 3}, {12, 17}, {7, 12}, {3, 12}}, RGB(235, 232, 228),
              RGB(200, 196, 192));
    c.Line(14, 7, 16, 10, RGB(235, 232, 228));
    c.Line(16, 10, 14, 14, RGB(235, 232, 228));
    c.Line(16, 4, 19, 10, RGB(235, 232, 228));
    c.Line(19, 10, 16, 17, RGB(235, 232, 228));
    return b;
}

Bitmap32 Square(double scale) {
    Bitmap32 b = Bitmap32::ForLogicalSize(21, 21, scale, 0xFFFF00FFu);
    Canvas c(b);
    c.FrameRect(Rect{4, 4, 17, 17}, RGB(235, 232, 228));
    c.FrameRect(Rect{5, 5, 16, 16}, RGB(235, 232, 228));
    return b;
}

// The picture-format glyph: a 32-bit image with a soft alpha edge.
Bitmap32 Ratio(double scale) {
    Bitmap32 b = Bitmap32::ForLogicalSize(16, 16, scale, 0);
    Canvas c(b);
    for (const Rect& edge :
         {Rect{1, 3, 15, 4}, Rect{1, 12, 15, 13}, Rect{1, 3, 2, 13}, Rect{14, 3, 15, 13}})
        c.FillRectPixel(edge, 0xFFE8E4E0u);
    c.FillRectPixel(Rect{4, 7, 12, 9}, 0xC0D0CCC8u);
    return b;
}

// A station logo for a preset button: a rounded plate with the station's short name.
Bitmap32 StationLogo(const std::string& text, ColorRef plate, ColorRef ink, double scale) {
    Bitmap32 b = Bitmap32::ForLogicalSize(21, 21, scale, 0xFFFF00FFu);
    Canvas c(b);
    c.Ellipse(Rect{0, 0, 21, 21}, plate, plate);
    Text(c, text, Rect{0, 0, 21, 21}, 9, true, ink);
    return b;
}

}  // namespace

// Each picture at 1x, and its "@2x" twin drawn for twice the density (the program takes it on a
// high-density screen).
int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : ".";
    for (const double scale : {1.0, 2.0}) {
        const std::string twin = scale == 1.0 ? "" : "@2x";
        if (argc > 2) {
            std::string icons = argv[2];
            WriteBmp(StationLogo("TC", RGB(255, 150, 80), RGB(20, 20, 20), scale), 24,
                     icons + "/testcard" + twin + ".bmp");
            WriteBmp(StationLogo("BB", RGB(60, 120, 200), RGB(250, 250, 250), scale), 24,
                     icons + "/bipbop" + twin + ".bmp");
            WriteBmp(StationLogo("M", RGB(40, 160, 90), RGB(250, 250, 250), scale), 24,
                     icons + "/mux" + twin + ".bmp");
        }
        WriteBmp(Logo(scale), 24, dir + "/imgLOGO" + twin + ".bmp");
        WriteBmp(PoweredBy(scale), 24, dir + "/Image2" + twin + ".bmp");
        WriteBmp(Loudspeaker(scale), 24, dir + "/btnMute" + twin + ".bmp");
        WriteBmp(Square(scale), 24, dir + "/sBitBtn1" + twin + ".bmp");
        WriteBmp(Ratio(scale), 32, dir + "/btnRatio" + twin + ".bmp");
    }
    // The panel's brushed metal is a fine grain at any density.
    WriteBmp(PanelTexture(), 24, dir + "/Image1.bmp");
    std::printf("pictures written to %s\n", dir.c_str());
    return 0;
}
