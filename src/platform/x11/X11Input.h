#pragma once

// Private to the X11 backend (see X11Display.h).

#include <cstdint>
#include <string>

#include "platform/x11/X11Display.h"

namespace platform::x11 {

// The VK_* code of a key, from the keysym of its unshifted level: letters and digits as their
// upper-case ASCII, the named keys as their usual codes; 0 for keys we have no code for.
std::uint32_t VirtualKeyFromKeysym(KeySym keysym);

// ModShift/ModControl/ModAlt from the state field of a pointer or key event.
unsigned ModifiersFromState(unsigned state);

// The text a key press types, as UTF-8 (empty for keys that type nothing).
std::string TextFromKeyEvent(XKeyEvent& event);

// Latin-1 for WM_NAME: characters outside it become '?'.
std::string Utf8ToLatin1(const std::string& text);

}  // namespace platform::x11
