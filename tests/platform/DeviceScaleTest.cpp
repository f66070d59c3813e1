// Drawing and input at a device scale: logical coordinates in, device pixels out.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Canvas.h"
#include "platform/DeviceScale.h"
#include "platform/ScaleChoice.h"
#include "platform/ScaledBackend.h"
#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessBackend.h"

using namespace platform;

namespace {

constexpr double kScales[] = {1.0, 1.25, 1.5, 1.75, 2.0};
constexpr Pixel kRed = 0xFFFF0000u;
constexpr Pixel kBlue = 0xFF0000FFu;
constexpr Pixel kBlack = 0xFF000000u;

TEST(DeviceScale, LogicalPixelsTileTheDevicePixelsWithoutGapOrOverlap) {
    for (double scale : kScales) {
        SCOPED_TRACE(scale);
        for (int l = -20; l < 40; ++l) {
            // Each logical pixel has at least one device pixel, its span starts where the
            // previous one ended, and every device pixel of it leads back to it.
            const int from = ToDevice(l, scale);
            const int to = ToDevice(l + 1, scale);
            ASSERT_GE(to - from, 1) << l;
            for (int d = from; d < to; ++d) ASSERT_EQ(ToLogical(d, scale), l) << d;
        }
        const Rect device = ToDevice(Rect{3, 4, 10, 9}, scale);
        EXPECT_EQ(ToLogicalCovering(device, scale), (Rect{3, 4, 10, 9}));
    }
}

TEST(ScaleChoice, TheFirstSourceThatNamesAScaleDecides) {
    struct Case {
        ScaleSources Sources;
        double Expected;
    };
    const std::vector<Case> cases = {
        {{}, 1.0},
        {{"2", "1.5", 144, "1"}, 2.0},  // TELVARO_SCALE over everything
        {{"", "1.5", 192, "2"}, 1.5},   // then the program's setting
        {{"", "150%", 0, ""}, 1.5},     // a percentage
        {{"", "auto", 192, "1"}, 2.0},  // "auto" leaves it to the desktop's dpi
        {{"", "", 144, "2"}, 1.5},      // Xft.dpi over GDK_SCALE
        {{"", "", 120, ""}, 1.25},      // 120 dpi
        {{"", "", 0, "2"}, 2.0},        // GDK_SCALE last
        {{"abc", "", 0, "2"}, 2.0},     // text that is not a scale is passed over
        {{"0", "-1", 0, ""}, 1.0},      // so are zero and negative scales
        {{"3", "", 0, ""}, 2.0},        // beyond the largest: the largest
        {{"0.5", "", 0, ""}, 1.0},      // below 1: 1
        {{" 1.4 ", "", 0, ""}, 1.5},    // snapped to a quarter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sources.Requested + "|" + c.Sources.Configured + "|" +
                     std::to_string(c.Sources.DesktopDpi) + "|" + c.Sources.GdkScale);
        EXPECT_EQ(ChooseDeviceScale(c.Sources), c.Expected);
    }
}

TEST(ScaleChoice, XftDpiIsReadFromTheResourceDatabase) {
    EXPECT_EQ(DesktopDpiOfResources("Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n"), 192);
    EXPECT_EQ(DesktopDpiOfResources("Xft.dpi: 144.0"), 144);
    EXPECT_EQ(DesktopDpiOfResources("*background: grey\n"), 0);
    EXPECT_EQ(DesktopDpiOfResources("Xft.dpi:\tlots\n"), 0);
    EXPECT_EQ(DesktopDpiOfResources("Xft.dpi:\t9999\n"), 0);
    EXPECT_EQ(DesktopDpiOfResources("Xft.dpix:\t192\n"), 0);
    EXPECT_EQ(DesktopDpiOfResources("Xft.dpi:\t96\nXft.dpi:\t192\n"), 192);  // the last wins
}

TEST(ScaledCanvas, FillsAndFramesCoverTheirLogicalAreaInDevicePixels) {
    for (double scale : kScales) {
        SCOPED_TRACE(scale);
        Bitmap32 target = Bitmap32::ForLogicalSize(20, 10, scale, kBlack);
        ASSERT_EQ(target.LogicalBounds(), (Rect{0, 0, 20, 10}));
        Canvas canvas(target);
        EXPECT_EQ(canvas.ClipBox(), (Rect{0, 0, 20, 10}));
        canvas.FillRect(Rect{2, 3, 7, 8}, RGB(255, 0, 0));
        const Rect device = ToDevice(Rect{2, 3, 7, 8}, scale);
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x)
                ASSERT_EQ(target.GetPixel(x, y), device.Contains(Point{x, y}) ? kRed : kBlack)
                    << x << "," << y;
    }
}

// A picture drawn in pieces side by side (a strip's frames, a border's sides) meets itself at
// every scale: no device pixel between the pieces is left unpainted and no piece shows a pixel
// of its neighbour in the picture.
TEST(ScaledCanvas, PiecesOfOnePictureMeetWithoutSeamOrBleed) {
    Bitmap32 strip(2, 1);
    strip.SetPixel(0, 0, kRed);
    strip.SetPixel(1, 0, kBlue);
    for (double scale : kScales) {
        SCOPED_TRACE(scale);
        Bitmap32 target = Bitmap32::ForLogicalSize(9, 3, scale, kBlack);
        Canvas canvas(target);
        canvas.StretchBlt(Rect{0, 0, 5, 3}, strip, Rect{0, 0, 1, 1});  // red, stretched
        canvas.StretchBlt(Rect{5, 0, 9, 3}, strip, Rect{1, 0, 2, 1});  // blue, stretched
        const int seam = ToDevice(5, scale);
        for (int y = 0; y < target.Height(); ++y)
            for (int x = 0; x < target.Width(); ++x)
                ASSERT_EQ(target.GetPixel(x, y), x < seam ? kRed : kBlue) << x << "," << y;
    }
}

TEST(ScaledCanvas, PicturesOfOtherScalesAreResampledAndOfTheSameScaleCopied) {
    // A 1x picture on a 2x canvas: every pixel becomes a 2x2 block.
    Bitmap32 checker(2, 2);
    checker.SetPixel(0, 0, kRed);
    checker.SetPixel(1, 0, kBlue);
    checker.SetPixel(0, 1, kBlue);
    checker.SetPixel(1, 1, kRed);
    Bitmap32 target = Bitmap32::ForLogicalSize(4, 4, 2.0, kBlack);
    Canvas(target).BitBlt(Rect{1, 1, 3, 3}, checker, Point{0, 0});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            Pixel want = kBlack;
            if (x >= 2 && x < 6 && y >= 2 && y < 6)
                want = ((x - 2) / 2 + (y - 2) / 2) % 2 == 0 ? kRed : kBlue;
            ASSERT_EQ(target.GetPixel(x, y), want) << x << "," << y;
        }

    // A picture made for 2x on a 2x canvas: copied pixel for pixel, its detail kept.
    Bitmap32 fine(4, 4, kBlue);
    fine.SetPixel(1, 2, kRed);
    fine.SetScale(2.0);
    Bitmap32 sharp = Bitmap32::ForLogicalSize(2, 2, 2.0, kBlack);
    Canvas(sharp).BitBlt(Rect{0, 0, 2, 2}, fine, Point{0, 0});
    EXPECT_EQ(sharp, fine);

    // And on a 1x canvas it is taken down to the logical size.
    Bitmap32 plain(2, 2, kBlack);
    Canvas(plain).BitBlt(Rect{0, 0, 2, 2}, fine, Point{0, 0});
    EXPECT_EQ(plain.GetPixel(0, 0), kBlue);
    EXPECT_EQ(plain.GetPixel(1, 1), kBlue);
}

// At a ratio that is no whole number a picture is resampled smoothly, never reaching past its
// own piece; at a whole ratio, and for colour keys, every pixel keeps its exact value.
TEST(ScaledCanvas, PicturesAreSmoothAtFractionalScalesAndExactAtWholeOnes) {
    Bitmap32 strip(3, 1);
    strip.SetPixel(0, 0, 0xFF000000u);
    strip.SetPixel(1, 0, 0xFFFFFFFFu);
    strip.SetPixel(2, 0, kRed);  // the next piece of the picture
    Bitmap32 fractional = Bitmap32::ForLogicalSize(2, 1, 1.5, kBlue);
    Canvas(fractional).StretchBlt(Rect{0, 0, 2, 1}, strip, Rect{0, 0, 2, 1});
    bool between = false;
    for (int x = 0; x < fractional.Width(); ++x) {
        const Pixel p = fractional.GetPixel(x, 0);
        EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF) << x;  // grey: nothing of the red piece
        if ((p & 0xFF) != 0 && (p & 0xFF) != 0xFF) between = true;
    }
    EXPECT_TRUE(between);

    Bitmap32 keyed = Bitmap32::ForLogicalSize(2, 1, 1.5, kBlue);
    Canvas(keyed).TransparentBlt(Rect{0, 0, 2, 1}, strip, Point{0, 0}, 0xFF000000u);
    for (int x = 0; x < keyed.Width(); ++x) {
        const Pixel p = keyed.GetPixel(x, 0);
        EXPECT_TRUE(p == kBlue || p == 0xFFFFFFFFu) << x;
    }

    Bitmap32 whole = Bitmap32::ForLogicalSize(2, 1, 2.0, kBlue);
    Canvas(whole).StretchBlt(Rect{0, 0, 2, 1}, strip, Rect{0, 0, 2, 1});
    EXPECT_EQ(whole.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(whole.GetPixel(1, 0), 0xFF000000u);
    EXPECT_EQ(whole.GetPixel(2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(whole.GetPixel(3, 0), 0xFFFFFFFFu);
}

// Text is laid out at the device size: about twice as many pixels tall at 2x (hinting rounds
// each size its own way) and not the 1x text doubled, while its logical measure stays that of
// the 1x text.
TEST(ScaledCanvas, TextIsDrawnAtTheDeviceSize) {
    struct Drawn {
        Bitmap32 Pixels;
        int Ink = 0;
        Size Extent;
    };
    auto draw = [](double scale) {
        Drawn d{Bitmap32::ForLogicalSize(120, 30, scale, kBlack), 0, Size{}};
        Canvas canvas(d.Pixels);
        FontSpec font;
        font.Face = "DejaVu Sans";
        font.Height = -12;
        canvas.SetFont(font);
        canvas.SetTextColor(RGB(255, 255, 255));
        canvas.SetBkMode(BackgroundMode::Transparent);
        canvas.TextOut(2, 2, "Hlg");
        int top = d.Pixels.Height(), bottom = -1;
        for (int y = 0; y < d.Pixels.Height(); ++y)
            for (int x = 0; x < d.Pixels.Width(); ++x)
                if (d.Pixels.GetPixel(x, y) != kBlack) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        d.Ink = bottom - top + 1;
        d.Extent = canvas.TextExtent("Hlg");
        return d;
    };
    const Drawn one = draw(1.0);
    const Drawn two = draw(2.0);
    EXPECT_GE(two.Ink, one.Ink * 3 / 2);
    EXPECT_LE(two.Ink, one.Ink * 2 + 2);
    EXPECT_NEAR(two.Extent.Width, one.Extent.Width, 2);
    EXPECT_NEAR(two.Extent.Height, one.Extent.Height, 1);
    // Doubled 1x text would repeat every pixel in the next column.
    bool finerThanDoubled = false;
    for (int y = 0; y < two.Pixels.Height() && !finerThanDoubled; ++y)
        for (int x = 0; x + 1 < two.Pixels.Width(); x += 2)
            if (two.Pixels.GetPixel(x, y) != two.Pixels.GetPixel(x + 1, y)) finerThanDoubled = true;
    EXPECT_TRUE(finerThanDoubled);
}

TEST(ScaledCanvas, ShapesAreRasterisedAtTheDeviceResolution) {
    // A filled circle at 2x is round at 2x: its edge steps are device pixels, not 2x2 blocks.
    Bitmap32 target = Bitmap32::ForLogicalSize(20, 20, 2.0, kBlack);
    Canvas(target).Ellipse(Rect{0, 0, 20, 20}, RGB(255, 0, 0), RGB(255, 0, 0));
    bool oddStep = false;
    for (int y = 0; y < target.Height(); ++y) {
        int first = -1;
        for (int x = 0; x < target.Width() && first < 0; ++x)
            if (target.GetPixel(x, y) == kRed) first = x;
        if (first >= 0 && first % 2 == 1) oddStep = true;
    }
    EXPECT_TRUE(oddStep);
}

struct ScaledWindowSystem : ::testing::Test {
    HeadlessBackend* display = nullptr;
    std::unique_ptr<WindowSystem> ws;

    void Start(double scale) {
        auto b = std::make_unique<HeadlessBackend>(Size{800, 600});
        display = b.get();
        ws = std::make_unique<WindowSystem>(std::make_unique<ScaledBackend>(std::move(b), scale),
                                            std::make_unique<ManualClock>());
    }
    void TearDown() override { ws.reset(); }

    WindowHandle Window(Rect bounds, ColorRef background, WindowHandle parent = NullWindow,
                        WndProcRef proc = nullptr) {
        CreateParams p;
        p.ClassName = IsNull(parent) ? "TestForm" : "TestChild";
        p.Style = IsNull(parent) ? (WS_POPUP | WS_VISIBLE) : (WS_CHILD | WS_VISIBLE);
        p.Bounds = bounds;
        p.Parent = parent;
        p.Background = background;
        p.Proc = std::move(proc);
        return ws->CreateWindow(p);
    }
};

TEST_F(ScaledWindowSystem, WindowsAreShownAtTheDeviceSizeAndClicksArriveInLogicalPixels) {
    Start(2.0);
    std::vector<Point> clicks;
    WindowHandle top = Window(Rect::FromSize(10, 20, 100, 50), RGB(0, 0, 255));
    Window(Rect::FromSize(30, 10, 20, 20), RGB(255, 0, 0), top,
           MakeWndProc([&](WindowHandle w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
               if (m == WM_LBUTTONDOWN) clicks.push_back(Point{GetXLParam(lp), GetYLParam(lp)});
               return WindowSystem::Current().DefWindowProc(w, m, wp, lp);
           }));
    ws->ProcessPending();
    EXPECT_EQ(ws->GetWindowRectLocal(top), Rect::FromSize(10, 20, 100, 50));
    const HeadlessBackend::SurfaceInfo* shown = display->Info(SurfaceId(1));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Params.Bounds, Rect::FromSize(20, 40, 200, 100));
    ASSERT_EQ(shown->Pixels.Width(), 200);
    ASSERT_EQ(shown->Pixels.Height(), 100);
    // The child covers device pixels 60..99 x 20..59 of the surface, all of them.
    EXPECT_EQ(shown->Pixels.GetPixel(60, 20), kRed);
    EXPECT_EQ(shown->Pixels.GetPixel(99, 59), kRed);
    EXPECT_EQ(shown->Pixels.GetPixel(59, 20), kBlue);
    EXPECT_EQ(shown->Pixels.GetPixel(100, 59), kBlue);

    // The display reports device pixels: (20 + 2 * 35, 40 + 2 * 15) is logical (35, 15) of the
    // window, (5, 5) of the child.
    display->Click(Point{20 + 71, 40 + 31});
    ws->ProcessPending();
    EXPECT_EQ(clicks, (std::vector<Point>{Point{5, 5}}));
    EXPECT_EQ(ws->GetBackend().ScreenSize(), (Size{400, 300}));
}

// Wherever a window stands, its surface is as large as the pixels the window system makes for
// it, at every scale: nothing of the surface is left without a picture.
TEST_F(ScaledWindowSystem, ASurfaceIsAsLargeAsItsPixelsWhereverItStands) {
    for (double scale : kScales) {
        SCOPED_TRACE(scale);
        Start(scale);
        for (int x : {0, 1, 2, 3}) {
            WindowHandle top = Window(Rect::FromSize(x, x, 3 + x, 5), RGB(0, 0, 255));
            ws->ProcessPending();
            const Bitmap32* pixels = ws->SurfacePixels(top);
            ASSERT_NE(pixels, nullptr);
            const HeadlessBackend::SurfaceInfo* shown =
                display->Info(display->StackingOrder().back());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->Params.Bounds.Width(), pixels->Width()) << x;
            EXPECT_EQ(shown->Params.Bounds.Height(), pixels->Height()) << x;
            ws->DestroyWindow(top);
        }
        ws.reset();
    }
}

}  // namespace
