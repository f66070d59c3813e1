#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Where the device scale may come from, strongest first.
struct ScaleSources {
    std::string Requested;   // TELVARO_SCALE: this program's own variable
    std::string Configured;  // the program's setting; empty or "auto" leaves it to the desktop
    int DesktopDpi = 0;      // the desktop's font resolution (Xft.dpi); 0 when it names none
    std::string GdkScale;    // GDK_SCALE, the whole-number scale other desktop programs follow
};

// The scales the window is drawn at.
inline constexpr double kSmallestScale = 1.0;
inline constexpr double kLargestScale = 2.0;

// The nearest of 1, 1.25, 1.5, 1.75 and 2 to a wanted scale.
double NearestScale(double wanted);
// A scale as a user writes it ("2", "1.5", "150%"); nothing for text that is not one.
std::optional<double> ParseScale(std::string_view text);
// Xft.dpi of an X resource database as the root window carries it ("Xft.dpi:\t192" lines);
// 0 when it is not there or not a sensible number.
int DesktopDpiOfResources(std::string_view resources);
// The first source that names a usable scale decides; 96 dpi is 1, 144 is 1.5, 192 is 2.
double ChooseDeviceScale(const ScaleSources& sources);

}  // namespace platform
