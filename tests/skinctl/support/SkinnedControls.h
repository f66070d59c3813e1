/*
 * Gives skinned-control tests a headless form whose skin is fully known. SetUp writes a skin
 * description and its images into a temporary folder, points a fresh skin manager at it, and then
 * builds a form with a borderless skinned panel. Tests add skinned buttons to that panel, give
 * them glyphs, move the mouse over them and compare screen pixels against the constants declared
 * here. TearDown destroys the controls before the manager, then resets the skin globals so the
 * next test starts clean.
 */
#pragma once

// A form on the headless display with a small skin of our own (every colour known), a
// skinned panel on it, and helpers to put skinned controls on the panel and read their pixels.

#include <filesystem>
#include <memory>
#include <string>

#include "../../framework/support/HeadlessApp.h"
#include "../../skin/support/SkinFixtures.h"
#include "framework/Forms.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsPanel.h"

namespace skinctltest {

// The skin's colours as the description writes them (0x00BBGGRR) and as pixels show them.
constexpr platform::ColorRef ButtonColour = 0x302010, ButtonHotColour = 0x605040;
constexpr platform::ColorRef PanelColour = 0x102030;
// The same colour in two byte orders: ButtonColour 0x302010 is R 0x10, G 0x20, B 0x30 as
// 0x00BBGGRR, so the screen shows it as 0xFF102030 in 0xAARRGGBB.
constexpr platform::Pixel ButtonPixel = 0xFF102030, ButtonHotPixel = 0xFF405060;
constexpr platform::Pixel PanelPixel = 0xFF302010;
constexpr platform::ColorRef FormColour = 0x0000AA;
constexpr platform::Pixel GaugePixel = 0xFF000000, BarPixel = 0xFFFF0000;

inline std::string TestSkinDescription() {
    // Sections that name a PARENTCLASS take that section's values and override only the keys they
    // list. The three FADE sections give a zero, a one and a negative FADINGITERATIONS value.
    return "[GLOBALINFO]\r\nVERSION=7.5\r\nTCTOP=$FF0000\r\n"
           "[BUTTON]\r\nCOLOR=$302010\r\nHOTCOLOR=$605040\r\nSTATES=3\r\nFONTCOLOR=$FFFFFF\r\n"
           "HOTFONTCOLOR=$00FFFF\r\nFADINGENABLED=1\r\nFADINGITERATIONS=5\r\nSHOWFOCUS=1\r\n"
           "[FADE0]\r\nPARENTCLASS=BUTTON\r\nFADINGITERATIONS=0\r\n"
           "[FADE1]\r\nPARENTCLASS=BUTTON\r\nFADINGITERATIONS=1\r\n"
           "[FADENEG]\r\nPARENTCLASS=BUTTON\r\nFADINGITERATIONS=-3\r\n"
           "[BUTTON_HUGE]\r\nPARENTCLASS=BUTTON\r\nBORDERSMASK=!HUGE.BMP!1!0!0!3!3!3!3!1\r\n"
           "[PANEL]\r\nCOLOR=$102030\r\nFONTCOLOR=$00FF00\r\nSTATES=1\r\n"
           "[GLASSPANEL]\r\nPARENTCLASS=PANEL\r\nTRANSPARENCY=50\r\n"
           "[CLEARPANEL]\r\nPARENTCLASS=PANEL\r\nTRANSPARENCY=100\r\n"
           "[GRADPANEL]\r\nPARENTCLASS=PANEL\r\nGRADIENTPERCENT=100\r\n"
           "GRADIENTDATA=255;16711680;100;0;0\r\n"
           "[GAUGE]\r\nCOLOR=$000000\r\nSTATES=1\r\n"
           "[PROGRESSH]\r\nCOLOR=$0000FF\r\nSTATES=1\r\n"
           "[SHAPEDBAR]\r\nPARENTCLASS=PROGRESSH\r\nLRGN=!CLEAR.PNG!1!0!0\r\n"
           "[COMBOBOX]\r\nCOLOR=$202020\r\nHOTCOLOR=$303030\r\nSTATES=2\r\n"
           "GLYPHMASK=!ARROW.BMP!3!0!2\r\n"
           "[SELECTION]\r\nCOLOR=$0080FF\r\nSTATES=1\r\n";
}

// The combo's arrow: three 5 x 5 states, red, green and blue.
constexpr platform::Pixel ArrowPixels[3] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
inline platform::Bitmap32 ArrowImage() {
    platform::Bitmap32 image(15, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 15; ++x) image.SetPixel(x, y, ArrowPixels[x / 5]);
    return image;
}
constexpr platform::Pixel SelectionPixel = 0xFFFF8000;

// A 9 x 9 border image whose corners each lose three key-coloured pixels.
inline platform::Bitmap32 CutCornerBorder() {
    platform::Bitmap32 image(9, 9, 0xFF808080);
    const platform::Pixel key = 0xFFFF00FF;
    for (int cx : {0, 8})
        for (int cy : {0, 8}) {
            // dx and dy step inward from the corner. For the corner (8, 0), the key goes at (8,
            // 0), (7, 0) and (8, 1).
            const int dx = cx == 0 ? 1 : -1, dy = cy == 0 ? 1 : -1;
            image.SetPixel(cx, cy, key);
            image.SetPixel(cx + dx, cy, key);
            image.SetPixel(cx, cy + dy, key);
        }
    return image;
}

class SkinnedControlsTest : public testsupport::HeadlessApp {
protected:
    skintest::TempFolder skins;
    std::unique_ptr<skin::TsSkinManager> manager;
    framework::TForm* form = nullptr;
    skinctl::TsPanel* panel = nullptr;

    void SetUp() override {
        HeadlessApp::SetUp();
        skin::ResetSkinGlobals();
        std::filesystem::create_directories(skins.Path() / "Test");
        // Every file is written before the manager is activated, because activation loads the skin
        // from this folder.
        skins.Write("Test/Options.dat", skintest::ToBytes(TestSkinDescription()));
        skins.Write("Test/HUGE.BMP", skintest::EncodeBmp24(CutCornerBorder()));
        skins.Write("Test/ARROW.BMP", skintest::EncodeBmp24(ArrowImage()));
        skins.Write("Test/CLEAR.PNG", skintest::EncodePng(platform::Bitmap32(4, 4, 0)));
        // The MessageBox handler is replaced with one that does nothing, so no dialog can stop a
        // headless run.
        manager = std::make_unique<skin::TsSkinManager>(nullptr);
        manager->MessageBox = [](const std::string&, framework::TMsgDlgType) {};
        // The manager is inactive while the folder and the name are set. Activating it afterwards
        // loads the skin with both values in place.
        manager->SetActive(false);
        manager->SetSkinDirectory(skins.Path().string());
        manager->SetSkinName("Test");
        manager->SetActive(true);

        form = new framework::TForm(app.get());
        form->SetBounds(0, 0, 300, 200);
        form->SetColor(FormColour);
        panel = new skinctl::TsPanel(form);
        panel->SetParent(form);
        panel->SetBounds(10, 10, 200, 120);
        // With no outer bevel, the panel's pixels show only the skin's colour, which lets tests
        // compare them against PanelPixel.
        panel->SetBevelOuter(framework::TBevelCut::bvNone);
        form->Show();
        Pump();
    }

    void TearDown() override {
        HeadlessApp::TearDown();  // the controls go first: they ask the manager as they go
        manager.reset();
        skin::ResetSkinGlobals();
    }

    skinctl::TsBitBtn* NewButton(platform::Rect bounds, const std::string& caption = {},
                                 const std::string& section = "BUTTON") {
        auto* button = new skinctl::TsBitBtn(form);
        button->SetParent(panel);
        // The section must name one in TestSkinDescription, such as BUTTON_HUGE or FADE0. The
        // default is the plain BUTTON section.
        button->SkinData().SetSkinSection(section);
        button->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        button->SetCaption(caption);
        // Pumping lets the new button paint before the caller reads its pixels.
        Pump();
        return button;
    }

    // A square glyph of one colour, 24-bit; its bottom-left pixel is white, the key, so that
    // one pixel is drawn as nothing.
    static void SolidGlyph(skinctl::TsBitBtn& button, int size, platform::Pixel colour) {
        platform::Bitmap32 pixels(size, size, colour);
        pixels.SetPixel(0, size - 1, 0xFFFFFFFF);
        button.Glyph().LoadFromBmp(skintest::EncodeBmp24(pixels));
    }

    platform::Pixel ShownPixel(const framework::TControl& c, int x, int y) {
        // ScreenOf maps the control-local point to screen coordinates. Setting the top byte to
        // 0xFF makes the alpha opaque, so the result can be compared with opaque constants like
        // ButtonPixel.
        return ScreenPixel(ScreenOf(c, x, y).X, ScreenOf(c, x, y).Y) | 0xFF000000u;
    }
    void MoveTo(const framework::TControl& c, int x, int y) {
        // Pumping after the move lets the control handle the mouse and repaint in its hot state
        // before pixels are read.
        backend->MoveMouse(ScreenOf(c, x, y));
        Pump();
    }
};

}  // namespace skinctltest
