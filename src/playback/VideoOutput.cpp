/*
 * Decides between libvlc's OpenGL and X11 video outputs from an environment variable, a stored
 * setting and facts read from a device directory and the environment. Text is normalised with
 * Lowered, and Environment makes an unset variable look the same as an empty one.
 * ReadGraphicsFacts gathers three facts, HasHardwareGl requires all of them, and ChooseVideoOutput
 * applies the precedence of environment, then store, then machine. VideoOutputForThisMachine
 * chains these for the running process.
 */
#include "playback/VideoOutput.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <system_error>

namespace playback {

namespace {

// Trims blanks at both ends, then lowercases: "  X11\n" gives "x11", and a text of only blanks
// gives "". The unsigned char casts keep isspace and tolower defined for bytes above 127.
std::string Lowered(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first])) != 0) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1])) != 0) --last;
    std::string lowered(text.substr(first, last - first));
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable comes back as "", so the checks below treat unset and empty alike.
    return value != nullptr ? value : "";
}

// Mesa's reading of a yes/no variable: unset, empty, "0", "false", "n" and "no" are no.
bool IsSet(const std::string& value) {
    std::string v = Lowered(value);
    // Any other non-empty value counts as yes, for example "1", "yes" or "2".
    return !v.empty() && v != "0" && v != "false" && v != "n" && v != "no";
}

bool IsSoftwareRasteriser(const std::string& driver) {
    std::string d = Lowered(driver);
    // The name is trimmed and lowercased first, so "LLVMpipe" counts. An unset GALLIUM_DRIVER
    // reads as "" and does not.
    return d == "llvmpipe" || d == "softpipe" || d == "swr";
}

// ":0", "unix:0" and a socket path are on this machine; "host:10.0" (a forwarded display) sends
// every OpenGL call over the network, the worst of both paths.
bool IsLocalDisplay(const std::string& display) {
    // rfind with position 0 is a prefix test. An empty or unset DISPLAY counts as not local, which
    // leads to the X11 output.
    return !display.empty() &&
           (display.front() == ':' || display.front() == '/' || display.rfind("unix:", 0) == 0);
}

bool HasGpuDeviceNode(const std::filesystem::path& deviceDirectory) {
    std::error_code error;
    // The error_code overloads never throw, and any error counts as no device node.
    if (std::filesystem::exists(deviceDirectory / "nvidia0", error)) return true;
    std::filesystem::directory_iterator it(deviceDirectory / "dri", error);
    if (error) return false;
    for (const auto& entry : it) {
        // A name such as renderD128 matches. A directory holding only card0 gives false.
        if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
    }
    return false;
}

}  // namespace

std::optional<VideoOutputMode> ParseVideoOutputMode(std::string_view text) {
    std::string word = Lowered(text);
    if (word == "gl") return VideoOutputMode::Gl;
    if (word == "x11") return VideoOutputMode::X11;
    if (word == "auto") return VideoOutputMode::Auto;
    return std::nullopt;
}

bool HasHardwareGl(const GraphicsFacts& facts) {
    return facts.GpuDeviceNode && facts.LocalDisplay && !facts.SoftwareForced;
}

GraphicsFacts ReadGraphicsFacts(const std::filesystem::path& deviceDirectory) {
    GraphicsFacts facts;
    facts.GpuDeviceNode = HasGpuDeviceNode(deviceDirectory);
    facts.LocalDisplay = IsLocalDisplay(Environment("DISPLAY"));
    facts.SoftwareForced = IsSet(Environment("LIBGL_ALWAYS_SOFTWARE")) ||
                           IsSoftwareRasteriser(Environment("GALLIUM_DRIVER"));
    return facts;
}

VideoOutputMode ChooseVideoOutput(std::string_view environmentValue, std::string_view storeValue,
                                  bool hardwareGl) {
    for (std::string_view asked : {environmentValue, storeValue}) {
        std::optional<VideoOutputMode> mode = ParseVideoOutputMode(asked);
        // Auto and unparsable text both fall through to the next source. For example, environment
        // "auto" with store "gl" gives Gl.
        if (mode && *mode != VideoOutputMode::Auto) return *mode;
    }
    // For example, two empty values with hardwareGl false give X11.
    return hardwareGl ? VideoOutputMode::Gl : VideoOutputMode::X11;
}

std::vector<std::string> VideoOutputArguments(VideoOutputMode mode) {
    // Gl and Auto both get an empty list.
    if (mode == VideoOutputMode::X11) return {"--no-xlib"};
    return {};
}

VideoOutputMode VideoOutputForThisMachine(std::string_view storedValue) {
    // The facts are read afresh from /dev on every call, with no caching.
    return ChooseVideoOutput(Environment(VideoOutputVariable), storedValue,
                             HasHardwareGl(ReadGraphicsFacts()));
}

}  // namespace playback
