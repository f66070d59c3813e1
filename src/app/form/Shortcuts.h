#pragma once

#include <cstdint>

namespace framework {
class TWinControl;
}

namespace app {

class TFormTV;

// The main window's keyboard shortcuts, which press the window's own controls for the user:
//
//   Space               play / stop              Up, Down        volume a step up / down
//   Left, Page Up       previous station         M               mute on / off
//   Right, Page Down    next station             F               full screen on / off
//   1 .. 9, 0           presets 1 .. 10          Escape          leave full screen
//   Ctrl+F, F3          the station browser      I               what the station shows
//   Ctrl+I              the stream's information (Escape closes it before leaving full screen)
//
// and a double click on the video switches full screen too. The control that has the keyboard
// keeps the keys it works with: a focused button is pressed by Space and Enter, the station list
// moves with the arrows, Page Up/Down, Home and End, finds a station by the letters typed (all
// but M, F and I, which stay the window's) and takes every key while it is open, the news text
// scrolls with the arrows and pages. Every other key goes to the window. Keys held with Ctrl or Alt
// are never shortcuts, and Tab always moves the focus.

// Rows of the volume gauge that one press of Up or Down moves (the gauge is 85 rows high).
constexpr int GaugeRowsPerVolumeStep = 5;

// Gives the window and every windowed control on it the shortcuts.
void InstallShortcuts(TFormTV& form);

// Runs the shortcut of a key pressed while `focused` has the keyboard, unless that control
// keeps the key; true when a shortcut ran.
bool RunShortcut(TFormTV& form, const framework::TWinControl& focused, std::uint16_t key,
                 unsigned modifiers);

}  // namespace app
