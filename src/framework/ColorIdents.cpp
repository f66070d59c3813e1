/*
 * Provides the shared table of colour names for colour properties, built on the first call to
 * ColorIdents. Fixed colours are literal values in the 0x00BBGGRR layout, and clNone and clDefault
 * come from platform constants. The system colours are read through platform::SystemColor while
 * the table is being built.
 */
#include "framework/ColorIdents.h"

#include "platform/Color.h"

namespace framework {

namespace {
// Shorthand that keeps the system-colour rows short; each call asks the platform for the value of
// one colour index.
std::int64_t Sys(int index) { return platform::SystemColor(index); }
}  // namespace

// The function-local static is initialised once, even when first calls come from several threads,
// and every later call returns the same map. The system-colour values are therefore fixed at that
// first call. In the layout the header gives, red sits in the low byte, so clRed is 0x0000FF and
// clBlue 0xFF0000.
const IdentMap& ColorIdents() {
    // Aliases (clLtGray, clDkGray) come after the names the writer should prefer.
    static const IdentMap idents{
        {"clBlack", 0x000000},
        {"clMaroon", 0x000080},
        {"clGreen", 0x008000},
        {"clOlive", 0x008080},
        {"clNavy", 0x800000},
        {"clPurple", 0x800080},
        {"clTeal", 0x808000},
        {"clGray", 0x808080},
        {"clSilver", 0xC0C0C0},
        {"clRed", 0x0000FF},
        {"clLime", 0x00FF00},
        {"clYellow", 0x00FFFF},
        {"clBlue", 0xFF0000},
        {"clFuchsia", 0xFF00FF},
        {"clAqua", 0xFFFF00},
        {"clWhite", 0xFFFFFF},
        {"clMoneyGreen", 0xC0DCC0},
        {"clSkyBlue", 0xF0CAA6},
        {"clCream", 0xF0FBFF},
        {"clMedGray", 0xA4A0A0},
        {"clNone", platform::ColorNone},
        {"clDefault", platform::ColorDefault},
        {"clLtGray", 0xC0C0C0},
        {"clDkGray", 0x808080},
        {"clScrollBar", Sys(platform::COLOR_SCROLLBAR)},
        {"clBackground", Sys(platform::COLOR_BACKGROUND)},
        {"clActiveCaption", Sys(platform::COLOR_ACTIVECAPTION)},
        {"clInactiveCaption", Sys(platform::COLOR_INACTIVECAPTION)},
        {"clMenu", Sys(platform::COLOR_MENU)},
        {"clWindow", Sys(platform::COLOR_WINDOW)},
        {"clWindowFrame", Sys(platform::COLOR_WINDOWFRAME)},
        {"clMenuText", Sys(platform::COLOR_MENUTEXT)},
        {"clWindowText", Sys(platform::COLOR_WINDOWTEXT)},
        {"clCaptionText", Sys(platform::COLOR_CAPTIONTEXT)},
        {"clActiveBorder", Sys(platform::COLOR_ACTIVEBORDER)},
        {"clInactiveBorder", Sys(platform::COLOR_INACTIVEBORDER)},
        {"clAppWorkSpace", Sys(platform::COLOR_APPWORKSPACE)},
        {"clHighlight", Sys(platform::COLOR_HIGHLIGHT)},
        {"clHighlightText", Sys(platform::COLOR_HIGHLIGHTTEXT)},
        {"clBtnFace", Sys(platform::COLOR_BTNFACE)},
        {"clBtnShadow", Sys(platform::COLOR_BTNSHADOW)},
        {"clGrayText", Sys(platform::COLOR_GRAYTEXT)},
        {"clBtnText", Sys(platform::COLOR_BTNTEXT)},
        {"clInactiveCaptionText", Sys(platform::COLOR_INACTIVECAPTIONTEXT)},
        {"clBtnHighlight", Sys(platform::COLOR_BTNHIGHLIGHT)},
        {"cl3DDkShadow", Sys(platform::COLOR_3DDKSHADOW)},
        {"cl3DLight", Sys(platform::COLOR_3DLIGHT)},
        {"clInfoText", Sys(platform::COLOR_INFOTEXT)},
        {"clInfoBk", Sys(platform::COLOR_INFOBK)},
        {"clHotLight", Sys(platform::COLOR_HOTLIGHT)},
        {"clGradientActiveCaption", Sys(platform::COLOR_GRADIENTACTIVECAPTION)},
        {"clGradientInactiveCaption", Sys(platform::COLOR_GRADIENTINACTIVECAPTION)},
        {"clMenuHighlight", Sys(platform::COLOR_MENUHILIGHT)},
        {"clMenuBar", Sys(platform::COLOR_MENUBAR)},
    };
    // Returned by reference: every caller shares the one table, which lives until the program
    // ends.
    return idents;
}

}  // namespace framework
