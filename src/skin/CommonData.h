#pragma once

#include <string>
#include <string_view>

#include "skin/SkinTables.h"

namespace skin {

// The skin engine's window message; the command sits in the high word of wParam.
constexpr unsigned SkinCommand = 0xA100;

// The commands a skinned window understands.
enum SkinCommandId : int {
    cmdNewSkin = 1,
    cmdRemoveSkin = 2,
    cmdRefresh = 3,
    cmdGetFormProvider = 4,
    cmdIsHandled = 7,
    cmdSetInUpdate = 8,
    cmdUrgentPainting = 9,
    cmdIsUpdating = 10,
    cmdPartlyVisible = 11,
    cmdRepaintCurrentSection = 13,
    cmdSetSection = 15,
    cmdPrepareRefresh = 16,
    cmdInvalidateCache = 17,
    cmdVaryingBackground = 19,
    cmdBackgroundChanged = 20,
    cmdGetBgColor = 21,
    cmdSetPartlyVisible = 22,
    cmdComposeFace = 23,  // a skinned button composes its face now
    cmdDropRegion = 24,   // a skinned button forgets its window region
    cmdGetSectionIndex = 26,
    cmdMouseEnterActive = 29,
    cmdMouseLeaveActive = 30,
    cmdBeginUpdate = 31,
    cmdClearCache = 33,
    cmdBackgroundRequest = 34,
    cmdIsPlainBackground = 36,
    cmdGetCommonData = 37,
    cmdSetPrintTarget = 38,
    cmdGetApplication = 60,
    cmdTitleBarChanged = 62,
};

// Control kinds of this program's skinned windows.
enum ControlKind : int {
    KindUnknown = 0,
    KindComboBox = 3,
    KindPanel = 51,
    KindBitBtn = 94,
    KindGauge = 161,
    KindSkinProvider = 224,
};

// Kinds that take their colours from the skin and repaint their frame on focus and hover.
bool IsEditKind(int kind);
// Kinds that do not mark themselves as under the mouse.
bool IsContainerKind(int kind);
// Kinds that get no glow when the mouse enters.
bool IsNoGlowKind(int kind);

// The section a control of this kind uses when none is set; other kinds use their class name.
std::string DefaultSectionForKind(int kind, std::string_view className);

// A section name as controls store it: upper case, "UNKNOWN" for an empty one.
std::string NormalizeSectionName(std::string_view name);

// BackgroundKind bits of a section: 4 for an image, and by the first gradient segment's mode
// 2 (vertical), 1 (horizontal) or 3 (triangles) when the gradient shows.
int BackgroundKindOf(const TsGeneralData& section);

}  // namespace skin
