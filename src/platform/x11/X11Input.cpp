/*
 * Turns X keyboard input into the backend's terms: keysyms into key codes, modifier state into Mod
 * flags, and key events into UTF-8 text, plus a UTF-8 to Latin-1 conversion. VirtualKeyFromKeysym
 * handles contiguous keysym ranges by arithmetic and everything else by a linear search of a fixed
 * table. TextFromKeyEvent prefers the code point carried by a Unicode keysym and otherwise
 * re-encodes XLookupString's Latin-1 bytes as UTF-8.
 */
#include "platform/x11/X11Input.h"

#include <array>
#include <utility>

#include "platform/Backend.h"
#include "platform/text/Utf8.h"

namespace platform::x11 {

namespace {

struct NamedKey {
    KeySym Sym;
    std::uint32_t Vk;
};

// Several keysyms share one code (both Shift keys, both Alt and Meta keys, the keypad twins of the
// navigation keys); the search returns the first match.
constexpr std::array<NamedKey, 58> namedKeys{{
    {XK_BackSpace, 0x08},    {XK_Tab, 0x09},         {XK_ISO_Left_Tab, 0x09},
    {XK_Return, 0x0D},       {XK_KP_Enter, 0x0D},    {XK_Shift_L, 0x10},
    {XK_Shift_R, 0x10},      {XK_Control_L, 0x11},   {XK_Control_R, 0x11},
    {XK_Alt_L, 0x12},        {XK_Alt_R, 0x12},       {XK_Meta_L, 0x12},
    {XK_Meta_R, 0x12},       {XK_Pause, 0x13},       {XK_Caps_Lock, 0x14},
    {XK_Escape, 0x1B},       {XK_space, 0x20},       {XK_Prior, 0x21},
    {XK_Next, 0x22},         {XK_End, 0x23},         {XK_Home, 0x24},
    {XK_Left, 0x25},         {XK_Up, 0x26},          {XK_Right, 0x27},
    {XK_Down, 0x28},         {XK_Print, 0x2C},       {XK_Insert, 0x2D},
    {XK_Delete, 0x2E},       {XK_KP_Home, 0x24},     {XK_KP_End, 0x23},
    {XK_KP_Prior, 0x21},     {XK_KP_Next, 0x22},     {XK_KP_Left, 0x25},
    {XK_KP_Up, 0x26},        {XK_KP_Right, 0x27},    {XK_KP_Down, 0x28},
    {XK_KP_Insert, 0x2D},    {XK_KP_Delete, 0x2E},   {XK_KP_Multiply, 0x6A},
    {XK_KP_Add, 0x6B},       {XK_KP_Subtract, 0x6D}, {XK_KP_Decimal, 0x6E},
    {XK_KP_Divide, 0x6F},    {XK_Num_Lock, 0x90},    {XK_Scroll_Lock, 0x91},
    {XK_Super_L, 0x5B},      {XK_Super_R, 0x5C},     {XK_Menu, 0x5D},
    {XK_semicolon, 0xBA},    {XK_equal, 0xBB},       {XK_comma, 0xBC},
    {XK_minus, 0xBD},        {XK_period, 0xBE},      {XK_slash, 0xBF},
    {XK_grave, 0xC0},        {XK_bracketleft, 0xDB}, {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD},
}};

}  // namespace

std::uint32_t VirtualKeyFromKeysym(KeySym keysym) {
    // Lower-case letters map to the upper-case letter code, so XK_q gives 'Q'; upper-case letters
    // and digits already equal their ASCII codes.
    if (keysym >= XK_a && keysym <= XK_z) return std::uint32_t(keysym - XK_a + 'A');
    if (keysym >= XK_A && keysym <= XK_Z) return std::uint32_t(keysym);
    if (keysym >= XK_0 && keysym <= XK_9) return std::uint32_t(keysym);
    // Keypad digits map to 0x60 + digit (XK_KP_7 gives 0x67) and function keys to 0x70 + index
    // (XK_F5 gives 0x74).
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return std::uint32_t(keysym - XK_KP_0 + 0x60);
    if (keysym >= XK_F1 && keysym <= XK_F24) return std::uint32_t(keysym - XK_F1 + 0x70);
    for (const NamedKey& key : namedKeys)
        if (key.Sym == keysym) return key.Vk;
    // 0 means a key with no code; callers still receive the event.
    return 0;
}

// Only Shift, Control and Mod1 are carried over; lock bits and the other modifier masks are
// dropped.
unsigned ModifiersFromState(unsigned state) {
    unsigned mods = 0;
    if (state & ShiftMask) mods |= ModShift;
    if (state & ControlMask) mods |= ModControl;
    if (state & Mod1Mask) mods |= ModAlt;
    return mods;
}

std::string TextFromKeyEvent(XKeyEvent& event) {
    char buffer[32] = {};
    KeySym keysym = NoSymbol;
    int length = XLookupString(&event, buffer, sizeof buffer, &keysym, nullptr);
    std::string text;
    // Keysyms of the Unicode range carry their code point; XLookupString has no bytes for
    // them (it only speaks Latin-1).
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
        AppendUtf8(text, char32_t(keysym - 0x01000000));
        return text;
    }
    // Each byte is a Latin-1 code point and is re-encoded as UTF-8, so byte 0xE9 becomes two
    // bytes.
    for (int i = 0; i < length && i < int(sizeof buffer); ++i)
        AppendUtf8(text, static_cast<unsigned char>(buffer[i]));
    return text;
}

std::string Utf8ToLatin1(const std::string& text) {
    std::string out;
    // What Latin-1 has no letter for (a malformed sequence among it) shows as '?'.
    for (char32_t code : DecodeUtf8(text)) out += code < 0x100 ? char(code) : '?';
    return out;
}

}  // namespace platform::x11
