// The real program on a high-density screen (a private X server of 2560 × 1600): at scale 2,
// asked for by TELVARO_SCALE or by the desktop's font resolution (Xft.dpi 192 on a server
// started at 192 dpi), the window covers twice its size in device pixels, and the pointer's
// device positions reach the controls under them: each preset clicked at its device pixels
// tunes its own station. And every device pixel of the window is painted: the window at 2, 1.75
// and 1.5, read back from the screen, has no edge (a seam between tiles, a gap left unpainted)
// sharper than the window at 1 has at the same logical place, text aside.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/support/StreamServer.h"
#include "platform/DeviceScale.h"
#include "support/RunningProgram.h"

namespace {

namespace fs = std::filesystem;
using platform::Bitmap32;
using platform::Point;
using platform::Rect;

const char* const LargeScreen = "2560x1600x24";
constexpr int PresetCount = 20;

// Where the client area begins in the window (logical, the frame included).
Point ClientOffset() {
    using namespace platform;
    const FrameLayout f =
        ComputeFrameLayout(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, WS_EX_TOPMOST,
                           Size{461 + 6, 389 + 6 + SystemMetrics{}.CaptionHeight}, SystemMetrics{});
    return {f.Client.Left, f.Client.Top};
}

// Preset k (1..20) in the client area, as the window's description places it.
Rect PresetBounds(int k) {
    return Rect::FromSize(180 + 28 * ((k - 1) % 10), 296 + (k <= 10 ? 8 : 36), 25, 25);
}

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A program whose twenty presets hold twenty stations, each its own path on a local stream
// server; nothing is opened ahead of time, so every request there is a tune.
class HiDpiGuiTest : public guitest::RunningProgramTest {
public:
    static void SetUpTestSuite() { StartServer({LargeScreen, 0}); }

protected:
    std::unique_ptr<apptest::StreamServer> server;

    void SetUp() override {
        RunningProgramTest::SetUp();
        if (HasFatalFailure()) return;
        // Only what each test asks for chooses the scale.
        ::unsetenv("TELVARO_SCALE");
        ::unsetenv("GDK_SCALE");
        server = std::make_unique<apptest::StreamServer>(
            ReadAll(fs::path(TELVARO_PROGRAM_DIR) / "testcard.avi"));
    }
    void TearDown() override {
        RunningProgramTest::TearDown();
        server.reset();
    }

    static std::string Station(int k) { return "/s" + std::to_string(k); }

    // Starts the program with twenty stations on the twenty presets and waits for its window.
    void StartWithPresets(const std::vector<std::string>& extraEnv) {
        fs::create_directories(fs::path(config.Path()) / "telvaro");
        std::ofstream(fs::path(config.Path()) / "telvaro" / "telvaro.INI", std::ios::binary)
            << "[Player]\r\nWarmStations=0\r\n";
        StartProgram(
            [&](const fs::path& copy) {
                std::ofstream stations(copy / "tvstations.txt", std::ios::binary);
                std::ofstream mems(copy / "mems.txt", std::ios::binary);
                for (int k = 1; k <= PresetCount; ++k) {
                    stations << server->Url(Station(k)) << "\r\nStation " << k << "\r\nnone\r\n";
                    mems << k << "\r\n";
                }
            },
            extraEnv);
        ASSERT_TRUE(WaitForMainWindow());
    }

    // Clicks the device pixel of the screen at which a logical point of the client area lies,
    // for a window at `window` (device pixels) drawn at `scale`.
    void ClickAt(const Rect& window, double scale, Point logical) {
        const Point offset = ClientOffset();
        const Point device =
            platform::ToDevice(Point{logical.X + offset.X, logical.Y + offset.Y}, scale);
        PointerAt({window.Left + device.X, window.Top + device.Y}, "click 1", 100);
    }

    // Clicks every preset at device pixels and expects the station it holds to be opened. The
    // odd ones are clicked at their middle, the even ones at the last device column that is
    // still theirs (a logical position rounded rather than truncated would miss them).
    void ExpectEveryPresetTunesWhereClicked(const Rect& window, double scale) {
        ClickAt(window, scale, {PresetBounds(1).Left + 12, PresetBounds(1).Top + 12});
        ClickAt(window, scale, {288 + 30, 296 + 64 + 12});  // play: station 1 opens
        ASSERT_TRUE(guitest::WaitFor([&] { return server->Requests(Station(1)) == 1; }, 15000))
            << "playing did not open the first station";
        auto click = [&](int k) {
            const Rect b = PresetBounds(k);
            if (k % 2 == 1) {
                ClickAt(window, scale, {b.Left + 12, b.Top + 12});
                return;
            }
            // The rightmost device column of the button, in the middle of its height.
            const Point offset = ClientOffset();
            const int right = platform::ToDevice(b.Right + offset.X, scale) - 1;
            const int middle = platform::ToDevice(b.Top + 12 + offset.Y, scale);
            PointerAt({window.Left + right, window.Top + middle}, "click 1", 100);
        };
        for (int k = 2; k <= PresetCount; ++k) {
            SCOPED_TRACE(testing::Message() << "preset " << k);
            click(k);
            EXPECT_TRUE(guitest::WaitFor([&] { return server->Requests(Station(k)) == 1; }, 10000))
                << "preset " << k << " did not tune its station";
        }
        // None was opened by a click meant for another.
        for (int k = 2; k <= PresetCount; ++k) EXPECT_EQ(server->Requests(Station(k)), 1) << k;
        click(1);
        EXPECT_TRUE(guitest::WaitFor([&] { return server->Requests(Station(1)) == 2; }, 10000))
            << "preset 1 did not tune its station";
    }
};

TEST_F(HiDpiGuiTest, AtScaleTwoTheWindowIsTwiceAsLargeAndEachPresetClickedTunesItsStation) {
    StartWithPresets({"TELVARO_SCALE=2"});
    const Rect window = WindowNamed(Title);
    EXPECT_EQ(window.Width(), 934);
    EXPECT_EQ(window.Height(), 834);
    EXPECT_EQ(window.Left, 2 * WindowOrigin.X);
    EXPECT_EQ(window.Top, 2 * WindowOrigin.Y);
    ExpectEveryPresetTunesWhereClicked(window, 2.0);
    EXPECT_TRUE(program->Running());
}

// The same server at 192 dpi with the desktop's Xft.dpi, as a desktop scaled to 200 % sets it,
// and no word from the environment.
class XftDpiGuiTest : public HiDpiGuiTest {
public:
    static void SetUpTestSuite() { StartServer({LargeScreen, 192}); }
};

TEST_F(XftDpiGuiTest, TheDesktopsFontResolutionOf192ScalesTheWindowTwice) {
    // What xrdb -merge leaves on the root window.
    ASSERT_TRUE(guitest::RunCommand(
        "xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER 'Xft.dpi: 192'"));
    StartWithPresets({});
    const Rect window = WindowNamed(Title);
    EXPECT_EQ(window.Width(), 934);
    EXPECT_EQ(window.Height(), 834);
    ExpectEveryPresetTunesWhereClicked(window, 2.0);
    EXPECT_TRUE(program->Running());
}

// --- the seam check ---------------------------------------------------------------------------

// Where text is drawn (logical, in the window with its frame): text is laid out anew at each
// scale, so its edges need not fall where they fell at 1. The borders around it stay checked.
// And the two places that change by themselves: the clock, and the gauge's sweeping light.
std::vector<Rect> TextAreas() {
    std::vector<Rect> areas = {
        Rect{36, 2, 200, 23},  // caption: the title
        // The caption items "Poměr stran" and "Možnosti", laid out from their texts' widths:
        // they may stand a logical pixel or two elsewhere.
        Rect{236, 0, 418, 21},
    };
    const Point c = ClientOffset();
    const std::vector<Rect> client = {
        Rect::FromSize(228, 4, 190, 24),       // "Aktualizace stanic"
        Rect::FromSize(236, 36, 209, 29),      // the update button's caption
        Rect::FromSize(228, 80, 190, 24),      // "Novinky a informace"
        Rect::FromSize(234, 110, 213, 173),    // the news
        Rect::FromSize(10, 296 + 2, 155, 62),  // the date and the clock (they change, too)
        Rect::FromSize(7, 296 + 68, 130, 18),  // the station's name in the list box
        Rect::FromSize(164, 296 + 4, 9, 85),   // the volume gauge (its light sweeps)
        // The product logo and the "Powered by libvlc" picture: their texts and shapes are
        // drawn anew for twice the density, with edges of their own (their borders stay checked).
        Rect::FromSize(6, 8, 215, 134).Inflate(-2, -2),
        Rect::FromSize(6, 156, 215, 134).Inflate(-2, -2),
    };
    for (const Rect& r : client) areas.push_back(r.Offset(c.X, c.Y));
    // The presets' faces: the shipped stations' logos on the first three, which at 2 come from
    // larger pictures with sharper edges than their 1× copies have, and the numbers.
    for (int k = 1; k <= PresetCount; ++k)
        areas.push_back(
            PresetBounds(k).Inflate(k <= 3 ? -1 : -5, k <= 3 ? -1 : -5).Offset(c.X, c.Y));
    // "<<", ">", ">>", and the mute and stop glyphs (drawn anew for twice the density)
    for (const Rect& b :
         {Rect::FromSize(236, 296 + 64, 53, 25), Rect::FromSize(288, 296 + 64, 61, 25),
          Rect::FromSize(348, 296 + 64, 53, 25), Rect::FromSize(180, 296 + 64, 53, 25),
          Rect::FromSize(404, 296 + 64, 53, 25)})
        areas.push_back(b.Inflate(-4, -4).Offset(c.X, c.Y));
    return areas;
}

int Difference(platform::Pixel a, platform::Pixel b) {
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

// The sharpest edge the 1× picture has within one logical pixel of (x, y): the largest
// difference between two neighbouring pixels of the 3 × 3 block around it.
class EdgeMap {
public:
    explicit EdgeMap(const Bitmap32& picture) : width_(picture.Width()), height_(picture.Height()) {
        std::vector<int> own(std::size_t(width_ * height_), 0);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x) {
                int& d = own[std::size_t(y * width_ + x)];
                if (x + 1 < width_)
                    d = std::max(d, Difference(picture.GetPixel(x, y), picture.GetPixel(x + 1, y)));
                if (y + 1 < height_)
                    d = std::max(d, Difference(picture.GetPixel(x, y), picture.GetPixel(x, y + 1)));
            }
        sharpest_.assign(own.size(), 0);
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
                        int& s = sharpest_[std::size_t(y * width_ + x)];
                        s = std::max(s, own[std::size_t(ny * width_ + nx)]);
                    }
    }
    int At(int x, int y) const {
        x = std::clamp(x, 0, width_ - 1);
        y = std::clamp(y, 0, height_ - 1);
        return sharpest_[std::size_t(y * width_ + x)];
    }

private:
    int width_, height_;
    std::vector<int> sharpest_;
};

struct SeamReport {
    int checked = 0;
    int sharper = 0;
    Rect where;  // the smallest rectangle that holds the sharper ones (device pixels)
    std::string firstOnes;
};

// Every device pixel of `scaled` against its right and bottom neighbours: no difference larger
// than the 1× picture's sharpest edge at that logical place, plus `tolerance`.
SeamReport FindSeams(const Bitmap32& one, const Bitmap32& scaled, double scale, int tolerance) {
    const EdgeMap edges(one);
    std::vector<Rect> text = TextAreas();
    std::vector<bool> textual(std::size_t(one.Width() * one.Height()), false);
    for (const Rect& r : text)
        for (int y = std::max(0, r.Top - 1); y < std::min(one.Height(), r.Bottom + 1); ++y)
            for (int x = std::max(0, r.Left - 1); x < std::min(one.Width(), r.Right + 1); ++x)
                textual[std::size_t(y * one.Width() + x)] = true;
    SeamReport report;
    std::ostringstream first;
    for (int y = 0; y < scaled.Height(); ++y)
        for (int x = 0; x < scaled.Width(); ++x) {
            const int lx = platform::ToLogical(x, scale), ly = platform::ToLogical(y, scale);
            if (lx >= one.Width() || ly >= one.Height()) continue;
            if (textual[std::size_t(ly * one.Width() + lx)]) continue;
            const platform::Pixel here = scaled.GetPixel(x, y);
            for (const Point n : {Point{x + 1, y}, Point{x, y + 1}}) {
                if (n.X >= scaled.Width() || n.Y >= scaled.Height()) continue;
                const int nx = platform::ToLogical(n.X, scale),
                          ny = platform::ToLogical(n.Y, scale);
                const int allowed = std::max(edges.At(lx, ly), edges.At(nx, ny)) + tolerance;
                const int d = Difference(here, scaled.GetPixel(n.X, n.Y));
                ++report.checked;
                if (d <= allowed) continue;
                const Rect pixel = Rect::FromSize(x, y, 1, 1);
                report.where = report.sharper == 0 ? pixel
                                                   : Rect{std::min(report.where.Left, x),
                                                          std::min(report.where.Top, y),
                                                          std::max(report.where.Right, x + 1),
                                                          std::max(report.where.Bottom, y + 1)};
                if (++report.sharper <= 12)
                    first << "\n  device " << x << "," << y << " against " << n.X << "," << n.Y
                          << " (logical " << lx << "," << ly << "): " << d << " > " << allowed;
            }
        }
    report.firstOnes = first.str();
    return report;
}

class SeamGuiTest : public HiDpiGuiTest {
protected:
    // The window as the screen shows it with the pointer away, of the program started at this
    // scale with settings of its own (a first start), and closed again.
    Bitmap32 WindowAt(const std::string& scale) {
        if (!fs::exists(dir / "telvaro"))
            fs::copy(TELVARO_PROGRAM_DIR, dir.Path(),
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const servicetest::TempDir settings;
        program = std::make_unique<servicetest::ChildProcess>(
            dir / "telvaro", std::vector<std::string>{},
            std::vector<std::string>{"XDG_CONFIG_HOME=" + settings.Path(),
                                     "XDG_CACHE_HOME=" + settings.Path(),
                                     "TELVARO_SCALE=" + scale});
        if (!screen) screen = platform::CreateX11Backend();
        EXPECT_TRUE(WaitForMainWindow());
        PointerAt({0, 0}, {}, 1500);  // the first paint and the skin's fades settle
        Bitmap32 picture = GrabScreen(WindowNamed(Title));
        program->Kill(SIGTERM);
        EXPECT_TRUE(program->Wait(10000)) << "the program did not end";
        program.reset();
        return picture;
    }
};

// A difference of 24 out of 255 more than the 1× picture shows passes: the scaled pictures are
// filtered, and text hinted at another size moves an anti-aliased edge by a pixel. At 1.75 and
// 1.5 the window's corner (419, 123) falls between device pixels, so the pixels made for the
// window and the window the display shows must still be the same size.
TEST_F(SeamGuiTest, AtTwoAndBetweenNoEdgeIsSharperThanAtOneExceptAlongText) {
    const Bitmap32 one = WindowAt("1");
    ASSERT_EQ(one.Width(), 467);
    ASSERT_EQ(one.Height(), 417);
    for (const double scale : {2.0, 1.75, 1.5}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        std::ostringstream name;
        name << scale;
        const Bitmap32 scaled = WindowAt(name.str());
        // As many pixels as its logical size makes, wherever it stands.
        ASSERT_EQ(scaled.Width(), platform::ToDevice(467, scale));
        ASSERT_EQ(scaled.Height(), platform::ToDevice(417, scale));
        const SeamReport report = FindSeams(one, scaled, scale, 24);
        EXPECT_GT(report.checked, scaled.Width() * scaled.Height() / 2);
        EXPECT_EQ(report.sharper, 0)
            << "edges sharper than at 1 within device pixels " << report.where.Left << ","
            << report.where.Top << " to " << report.where.Right << "," << report.where.Bottom << ":"
            << report.firstOnes;

        // The check sees a seam: one device row left with garbage across the flat panel between
        // the two pictures, 120 logical pixels long.
        Bitmap32 seamed = scaled;
        const Point c = ClientOffset();
        const int row = platform::ToDevice(c.Y + 149, scale);
        for (int x = platform::ToDevice(c.X + 20, scale); x < platform::ToDevice(c.X + 140, scale);
             ++x)
            seamed.SetPixel(x, row, 0xFFFF00FFu);
        EXPECT_GE(FindSeams(one, seamed, scale, 24).sharper, 2 * 120 * scale);
    }
}

// --- text at the device's resolution -----------------------------------------------------------

// Of the edges between neighbouring device pixels in an area of a 2× picture, the share that lies
// inside a logical pixel (between the two device pixels of one): none when the area was drawn
// at 1 and doubled, about half for text laid out at 2.
double ShareOfEdgesInsideLogicalPixels(const Bitmap32& picture, const Rect& device) {
    int inside = 0, all = 0;
    for (int y = device.Top; y < device.Bottom; ++y)
        for (int x = device.Left; x < device.Right; ++x) {
            const platform::Pixel p = picture.GetPixel(x, y) & 0xFFFFFF;
            if (x + 1 < device.Right && p != (picture.GetPixel(x + 1, y) & 0xFFFFFF)) {
                ++all;
                inside += x % 2 == 0;
            }
            if (y + 1 < device.Bottom && p != (picture.GetPixel(x, y + 1) & 0xFFFFFF)) {
                ++all;
                inside += y % 2 == 0;
            }
        }
    return all == 0 ? 0.0 : double(inside) / all;
}

// Text is laid out at the device's size, not drawn at 1 and enlarged: in the window, and in the
// "Možnosti" menu opened from its caption item.
TEST_F(HiDpiGuiTest, AtTwoTextIsDrawnAtTheDevicesResolution) {
    StartProgram({}, {"TELVARO_SCALE=2"});
    ASSERT_TRUE(WaitForMainWindow());
    PointerAt({0, 0}, {}, 1500);
    const Rect window = WindowNamed(Title);
    ASSERT_EQ(window.Width(), 934);
    const Bitmap32 picture = GrabScreen(window);
    const Point c = ClientOffset();
    struct Area {
        const char* what;
        Rect logical;  // in the window, frame included
    };
    const Area areas[] = {
        {"the caption's title", Rect{44, 4, 150, 21}},
        {"the update button's caption", Rect::FromSize(250, 42, 180, 16).Offset(c.X, c.Y)},
        {"the news", Rect::FromSize(234, 110, 200, 80).Offset(c.X, c.Y)},
        {"the date", Rect::FromSize(54, 299, 95, 15).Offset(c.X, c.Y)},
        {"the station's name in the list box", Rect::FromSize(8, 366, 110, 16).Offset(c.X, c.Y)},
        {"preset 4's number", PresetBounds(4).Inflate(-5, -5).Offset(c.X, c.Y)},
        {"the previous button's caption", Rect::FromSize(250, 364, 24, 16).Offset(c.X, c.Y)},
    };
    for (const Area& a : areas)
        EXPECT_GT(ShareOfEdgesInsideLogicalPixels(picture, platform::ToDevice(a.logical, 2.0)), 0.1)
            << a.what << " is drawn at 1 and doubled";

    // The menu's entries lie under the item, from 14 logical pixels below the caption.
    const Rect entries =
        Rect::FromSize(window.Left + 2 * 370, window.Top + 2 * 30, 2 * 110, 2 * 140);
    const Bitmap32 before = GrabScreen(entries);
    PointerAt({window.Left + 2 * 376, window.Top + 2 * 10}, "click 1", 800);
    const Bitmap32 menu = GrabScreen(entries);
    ASSERT_FALSE(Same(before, menu)) << "the caption item clicked at device pixels opened no menu";
    EXPECT_GT(ShareOfEdgesInsideLogicalPixels(menu, menu.Bounds()), 0.1)
        << "the menu's entries are drawn at 1 and doubled";
    ASSERT_TRUE(guitest::RunCommand("xdotool key Escape"));
    EXPECT_TRUE(program->Running());
}

}  // namespace
