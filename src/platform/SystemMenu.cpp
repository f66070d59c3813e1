/*
 * Builds the entries of a window's system menu from its style bits. SystemMenuLanguage picks "cs"
 * or "en" from the first non-empty locale variable, and that choice selects one of two text
 * tables. Each entry's Visible and Enabled flags are then derived from the frame bits and from
 * whether the window is minimized or maximized.
 */
#include "platform/SystemMenu.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "platform/Messages.h"

namespace platform {

namespace {

struct EntryTexts {
    const char* Restore;
    const char* Move;
    const char* Size;
    const char* Minimize;
    const char* Maximize;
    const char* Close;
};

constexpr EntryTexts English{"&Restore",  "&Move",     "&Size",
                             "Mi&nimize", "Ma&ximize", "&Close\tAlt+F4"};
constexpr EntryTexts Czech{"&Obnovit",
                           "&P\xC5\x99"
                           "esunout",
                           "&Velikost",
                           "&Minimalizovat",
                           "Ma&ximalizovat",
                           "&Zav\xC5\x99\xC3\xADt\tAlt+F4"};

const char* FirstSet(std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (const char* value = std::getenv(name); value && *value) return value;
    return "";
}

}  // namespace

std::string SystemMenuLanguage() {
    const std::string_view locale = FirstSet({"LC_ALL", "LC_MESSAGES", "LANG"});
    // Only the first two characters are compared, so "cs_CZ.UTF-8" gives "cs" and everything else
    // gives "en".
    return locale.substr(0, 2) == "cs" ? "cs" : "en";
}

std::vector<SystemMenuEntry> SystemMenuOf(std::uint32_t style) {
    if (!(style & WS_SYSMENU)) return {};
    const EntryTexts& t = SystemMenuLanguage() == "cs" ? Czech : English;
    const bool minimized = (style & WS_MINIMIZE) != 0;
    const bool maximized = (style & WS_MAXIMIZE) != 0;
    const bool sizeable = (style & WS_THICKFRAME) != 0;
    const bool canMinimize = (style & WS_MINIMIZEBOX) != 0;
    const bool canMaximize = (style & WS_MAXIMIZEBOX) != 0;
    // Every bit of WS_CAPTION must be set, not just one of them.
    const bool framed = (style & WS_CAPTION) == WS_CAPTION;
    // For a maximized, sizeable, captioned window with both boxes, Restore and Minimize are
    // enabled, while Move, Size and Maximize are disabled. The separator has command 0.
    return {
        {SC_RESTORE, t.Restore, framed, minimized || maximized},
        {SC_MOVE, t.Move, true, !maximized},
        {SC_SIZE, t.Size, sizeable, sizeable && !minimized && !maximized},
        {SC_MINIMIZE, t.Minimize, framed && canMinimize, canMinimize && !minimized},
        {SC_MAXIMIZE, t.Maximize, framed && canMaximize, canMaximize && !maximized},
        {0, "-", true, true},
        {SC_CLOSE, t.Close, true, true},
    };
}

}  // namespace platform
