// Watches the volume gauge of a running Telvaro on the X display from the outside: grabs the
// gauge's rectangle every few milliseconds and prints the times at which the sweep light
// starts to cross the bar, and the periods between them.
//
//   SweepProbe <left> <top> <seconds>     (the gauge's rectangle on the screen: 9 × 85)

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/Backend.h"
#include "platform/x11/X11Backend.h"

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: SweepProbe <left> <top> <seconds>\n");
        return 2;
    }
    const platform::Rect gauge =
        platform::Rect::FromSize(std::atoi(argv[1]), std::atoi(argv[2]), 9, 85);
    const double seconds = std::atof(argv[3]);
    auto display = platform::CreateX11Backend();
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    // The light shows as the brightest pixel of the bar's middle column being brighter than
    // the bar is at rest; a crossing starts when it appears after a quiet stretch.
    auto brightness = [&] {
        const platform::Bitmap32 shot = display->GrabScreen(gauge);
        int best = 0;
        for (int y = 0; y < shot.Height(); ++y) {
            const platform::Pixel p = shot.GetPixel(4, y);
            best = std::max(best, int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF));
        }
        return best;
    };
    const int rest = brightness();
    std::vector<double> onsets;
    bool lit = false;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        const bool now = brightness() > rest + 30;
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        if (now && !lit) onsets.push_back(t);
        lit = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    for (std::size_t i = 0; i < onsets.size(); ++i) {
        std::printf("light at %.3f s", onsets[i]);
        if (i > 0) std::printf("   period %.3f s", onsets[i] - onsets[i - 1]);
        std::printf("\n");
    }
    return onsets.size() >= 2 ? 0 : 1;
}
