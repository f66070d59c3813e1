/*
 * Works out the scale the windows are drawn at. Scale text as a user writes it goes through
 * ParseScale, which snaps it with NearestScale to a multiple of kStep between the smallest and
 * largest scale. DesktopDpiOfResources pulls Xft.dpi out of X resource text. ChooseDeviceScale
 * tries the sources in a fixed order and takes the first usable one.
 */
#include "platform/ScaleChoice.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace platform {

namespace {

constexpr double kStep = 0.25;
constexpr double kBaseDpi = 96.0;

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

}  // namespace

double NearestScale(double wanted) {
    if (!std::isfinite(wanted)) return kSmallestScale;
    // For example, 1.4 / 0.25 = 5.6 rounds to 6, giving 1.5. For 3.0 the result is 3.0, which the
    // clamp brings down to 2.
    const double snapped = std::round(wanted / kStep) * kStep;
    return std::clamp(snapped, kSmallestScale, kLargestScale);
}

std::optional<double> ParseScale(std::string_view text) {
    text = Trimmed(text);
    const bool percent = !text.empty() && text.back() == '%';
    if (percent) text = Trimmed(text.substr(0, text.size() - 1));
    if (text.empty()) return std::nullopt;
    double value = 0;
    // The number must use up all the trimmed text, so "1.5x" gives nothing. "150%" parses as 150
    // and then becomes 1.5.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (percent) value /= 100.0;
    if (!std::isfinite(value) || value <= 0) return std::nullopt;
    return NearestScale(value);
}

int DesktopDpiOfResources(std::string_view resources) {
    constexpr std::string_view kName = "Xft.dpi";
    int dpi = 0;
    while (!resources.empty()) {
        const std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
        line = Trimmed(line);
        // Only lines that start with the name are read. Blanks may stand between the name and the
        // colon, and the value must lie between 24 and 960.
        if (line.substr(0, kName.size()) != kName) continue;
        line = Trimmed(line.substr(kName.size()));
        if (line.empty() || line.front() != ':') continue;
        line = Trimmed(line.substr(1));
        double value = 0;
        const auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // The last entry wins, as in the resource manager.
        if (error == std::errc() && stop == line.data() + line.size() && value >= 24 &&
            value <= 960)
            dpi = int(std::lround(value));
    }
    return dpi;
}

double ChooseDeviceScale(const ScaleSources& sources) {
    if (auto requested = ParseScale(sources.Requested)) return *requested;
    // Text such as "auto" fails to parse, so the choice falls through to the desktop.
    if (auto configured = ParseScale(sources.Configured)) return *configured;
    // For example, 144 / 96 = 1.5.
    if (sources.DesktopDpi > 0) return NearestScale(sources.DesktopDpi / kBaseDpi);
    if (auto gdk = ParseScale(sources.GdkScale)) return *gdk;
    return kSmallestScale;
}

}  // namespace platform
