#pragma once

// Which of libvlc's video outputs the player asks for. libvlc 3 prefers its OpenGL output
// wherever OpenGL exists at all, and on a machine without a graphics processor that OpenGL is a
// software rasteriser: it costs far more memory and processor time than the plain X11 (or
// XVideo) output, which only copies the picture to the X server. So the OpenGL path is taken
// only where a hardware renderer is likely, and the user can force either path.
//
// The rule, first match wins:
//   1. TELVARO_VIDEO_OUTPUT=gl|x11 in the environment;
//   2. VideoOutput=gl|x11 in the [Player] section of the program's INI store;
//   3. the machine: OpenGL when it has a GPU device node (/dev/dri/renderD*, /dev/nvidia0), the
//      X display is local, and software rendering is not forced (LIBGL_ALWAYS_SOFTWARE,
//      GALLIUM_DRIVER=llvmpipe|softpipe|swr); otherwise X11.
// "auto", an empty value or one we do not know leaves the choice to the next step.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace playback {

enum class VideoOutputMode { Auto, Gl, X11 };

// "gl", "x11" or "auto" in any case, blanks around ignored; anything else is no choice.
std::optional<VideoOutputMode> ParseVideoOutputMode(std::string_view text);

// What the machine tells about its OpenGL, read without loading OpenGL itself.
struct GraphicsFacts {
    bool GpuDeviceNode = false;
    bool LocalDisplay = false;
    bool SoftwareForced = false;
};
bool HasHardwareGl(const GraphicsFacts& facts);

// Reads the facts from the environment and from `deviceDirectory` (normally /dev).
GraphicsFacts ReadGraphicsFacts(const std::filesystem::path& deviceDirectory = "/dev");

// The output the rule above picks: Gl or X11, never Auto.
VideoOutputMode ChooseVideoOutput(std::string_view environmentValue, std::string_view storeValue,
                                  bool hardwareGl);

// The libvlc options that give `mode`. The OpenGL output is libvlc's own first choice and needs
// none. The X11 path cannot be named with --vout: binding the player to our window
// (libvlc_media_player_set_xwindow) sets the output back to "any". --no-xlib survives that: it
// rules out every output built on Xlib, which are the OpenGL ones, and leaves the XCB outputs,
// XVideo first where the server offers an adaptor, plain X11 otherwise.
std::vector<std::string> VideoOutputArguments(VideoOutputMode mode);

// Where the user's choice is stored, and the variable that overrides it. The store is the
// program's to read (its settings are no business of playback's): the owner of the player's
// runtime reads the value and hands it in (PlaybackServices::StoredVideoOutput).
inline constexpr const char* VideoOutputVariable = "TELVARO_VIDEO_OUTPUT";
inline constexpr const char* VideoOutputSection = "Player";
inline constexpr const char* VideoOutputKey = "VideoOutput";

// The whole rule for this process: its environment, the value its INI store holds and its
// machine.
VideoOutputMode VideoOutputForThisMachine(std::string_view storedValue);

}  // namespace playback
