// Draws the program's desktop icon: a television with the product's orange play sign on its
// screen, as PNG files of the sizes desktops ask for and as an SVG of the same shapes.
//
//   cmake --build <build> --target make_icons && <build>/tools/make_icons packaging/icons
//
// Every shape is described once, on a 256-unit square; the PNGs are rasterised from those
// descriptions with 4 × 4 samples a pixel, the SVG is written from the same numbers.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"

namespace {

using platform::Bitmap32;
using platform::Pixel;

struct Colour {
    double R, G, B;
};

// A shape's inside test on the 256-unit square, and its colour at a point (gradients).
struct Shape {
    std::function<bool(double x, double y)> Inside;
    std::function<Colour(double x, double y)> Fill;
    std::string Svg;
};

std::string Hex(const Colour& c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", int(std::lround(c.R)), int(std::lround(c.G)),
                  int(std::lround(c.B)));
    return text;
}

bool InRoundedRect(double x, double y, double left, double top, double right, double bottom,
                   double radius) {
    if (x < left || x > right || y < top || y > bottom) return false;
    const double cx = std::clamp(x, left + radius, right - radius);
    const double cy = std::clamp(y, top + radius, bottom - radius);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

Shape RoundedRect(double left, double top, double right, double bottom, double radius,
                  Colour colour) {
    char svg[200];
    std::snprintf(svg, sizeof svg,
                  "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>",
                  left, top, right - left, bottom - top, radius, Hex(colour).c_str());
    return {
        [=](double x, double y) { return InRoundedRect(x, y, left, top, right, bottom, radius); },
        [=](double, double) { return colour; }, svg};
}

// The screen: a rounded rectangle lit from above.
Shape Screen(double left, double top, double right, double bottom, double radius, Colour upper,
             Colour lower) {
    char svg[400];
    std::snprintf(svg, sizeof svg,
                  "<defs><linearGradient id=\"screen\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
                  "<stop offset=\"0\" stop-color=\"%s\"/>"
                  "<stop offset=\"1\" stop-color=\"%s\"/></linearGradient></defs>"
                  "<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" "
                  "fill=\"url(#screen)\"/>",
                  Hex(upper).c_str(), Hex(lower).c_str(), left, top, right - left, bottom - top,
                  radius);
    return {
        [=](double x, double y) { return InRoundedRect(x, y, left, top, right, bottom, radius); },
        [=](double, double y) {
            const double t = std::clamp((y - top) / (bottom - top), 0.0, 1.0);
            return Colour{upper.R + (lower.R - upper.R) * t, upper.G + (lower.G - upper.G) * t,
                          upper.B + (lower.B - upper.B) * t};
        },
        svg};
}

// A triangle given by three corners (any winding).
Shape Triangle(double x0, double y0, double x1, double y1, double x2, double y2, Colour colour) {
    auto side = [](double ax, double ay, double bx, double by, double px, double py) {
        return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
    };
    char svg[200];
    std::snprintf(svg, sizeof svg, "<polygon points=\"%g,%g %g,%g %g,%g\" fill=\"%s\"/>", x0, y0,
                  x1, y1, x2, y2, Hex(colour).c_str());
    return {[=](double x, double y) {
                const double a = side(x0, y0, x1, y1, x, y), b = side(x1, y1, x2, y2, x, y),
                             c = side(x2, y2, x0, y0, x, y);
                return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0);
            },
            [=](double, double) { return colour; }, svg};
}

std::vector<Shape> Television() {
    const Colour body{29, 36, 48}, edge{70, 82, 100}, orange{240, 138, 60};
    return {
        RoundedRect(104, 196, 152, 222, 4, body),  // neck
        RoundedRect(72, 214, 184, 232, 9, body),   // foot
        RoundedRect(12, 32, 244, 206, 26, edge),   // rim
        RoundedRect(16, 36, 240, 202, 23, body),   // cabinet
        Screen(30, 50, 226, 188, 12, Colour{54, 128, 204}, Colour{16, 58, 104}),
        Triangle(104, 84, 104, 154, 164, 119, orange),  // play
    };
}

Bitmap32 Rasterise(const std::vector<Shape>& shapes, int size) {
    constexpr int Samples = 4;
    const double unit = 256.0 / size;
    Bitmap32 icon(size, size, 0);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            double r = 0, g = 0, b = 0, a = 0;  // premultiplied sums over the samples
            for (int sy = 0; sy < Samples; ++sy)
                for (int sx = 0; sx < Samples; ++sx) {
                    const double x = (px + (sx + 0.5) / Samples) * unit;
                    const double y = (py + (sy + 0.5) / Samples) * unit;
                    Colour c{0, 0, 0};
                    bool covered = false;
                    for (const Shape& shape : shapes)
                        if (shape.Inside(x, y)) {
                            c = shape.Fill(x, y);
                            covered = true;
                        }
                    if (!covered) continue;
                    r += c.R;
                    g += c.G;
                    b += c.B;
                    a += 1;
                }
            if (a == 0) continue;
            const auto channel = [&](double sum) { return Pixel(std::lround(sum / a)); };
            const Pixel alpha = Pixel(std::lround(a * 255 / (Samples * Samples)));
            icon.SetPixel(px, py, alpha << 24 | channel(r) << 16 | channel(g) << 8 | channel(b));
        }
    return icon;
}

std::string SvgOf(const std::vector<Shape>& shapes) {
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
        "viewBox=\"0 0 256 256\">\n";
    for (const Shape& shape : shapes) svg += "  " + shape.Svg + "\n";
    return svg + "</svg>\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<Shape> shapes = Television();
    try {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
            platform::SavePng(Rasterise(shapes, size),
                              folder + "/telvaro-" + std::to_string(size) + ".png");
        std::ofstream(folder + "/telvaro.svg") << SvgOf(shapes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
