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

const Colour Body{29, 36, 48}, Edge{70, 82, 100}, LightEdge{150, 164, 186}, Orange{240, 138, 60};

// The large sizes, described on the 256-unit square. The stand has a light edge, so that it
// shows on a dark panel too.
std::vector<Shape> Television() {
    const Colour body = Body, edge = Edge, orange = Orange;
    return {
        RoundedRect(98, 190, 158, 226, 8, LightEdge),   // neck's edge
        RoundedRect(66, 208, 190, 238, 13, LightEdge),  // foot's edge
        RoundedRect(104, 196, 152, 222, 4, body),       // neck
        RoundedRect(72, 214, 184, 232, 9, body),        // foot
        RoundedRect(12, 32, 244, 206, 26, edge),        // rim
        RoundedRect(16, 36, 240, 202, 23, body),        // cabinet
        Screen(30, 50, 226, 188, 12, Colour{54, 128, 204}, Colour{16, 58, 104}),
        Triangle(104, 84, 104, 154, 164, 119, orange),  // play
    };
}

// The small sizes, drawn on their own pixel grid (`size` units): every edge of the cabinet, the
// screen and the stand on a pixel boundary, a one-pixel light rim, and the play sign as large as
// the screen allows, so that 16 pixels still read as a television with a play sign instead of a
// blur of the large drawing.
std::vector<Shape> SmallTelevision(int size) {
    const double s = size;
    const double rimTop = std::round(s * 0.125), rimBottom = std::round(s * 0.8125);
    const double screenTop = rimTop + 2, screenBottom = rimBottom - 2;
    const double middleX = s / 2, middleY = (screenTop + screenBottom) / 2;
    const double half = (screenBottom - screenTop) / 2 - 1;  // the play sign's half height
    const double footTop = s - std::max(2.0, std::round(s * 0.125));
    const double footSide = std::round(s * 0.25);
    return {
        RoundedRect(middleX - 2, rimBottom - 1, middleX + 2, footTop + 1, 0, LightEdge),
        RoundedRect(footSide, footTop, s - footSide, s, 0, LightEdge),
        RoundedRect(middleX - 1, rimBottom - 1, middleX + 1, footTop + 1, 0, Body),
        RoundedRect(footSide + 1, footTop + 1, s - footSide - 1, s, 0, Body),
        RoundedRect(0, rimTop, s, rimBottom, s / 8, LightEdge),
        RoundedRect(1, rimTop + 1, s - 1, rimBottom - 1, s / 10, Body),
        Screen(2, screenTop, s - 2, screenBottom, 0, Colour{54, 128, 204}, Colour{16, 58, 104}),
        Triangle(middleX - half * 0.9, middleY - half, middleX - half * 0.9, middleY + half,
                 middleX + half * 1.3, middleY, Orange),
    };
}

// `design` is the size of the square the shapes are described on.
Bitmap32 Rasterise(const std::vector<Shape>& shapes, int size, int design = 256) {
    constexpr int Samples = 4;
    const double unit = double(design) / size;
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
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const Bitmap32 icon =
                size <= 24 ? Rasterise(SmallTelevision(size), size, size) : Rasterise(shapes, size);
            platform::SavePng(icon, folder + "/telvaro-" + std::to_string(size) + ".png");
        }
        std::ofstream(folder + "/telvaro.svg") << SvgOf(shapes);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_icons: %s\n", e.what());
        return 1;
    }
    return 0;
}
