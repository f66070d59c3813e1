// The main window as the program builds it: its layout and its start-up and shutdown.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/Memo.h"
#include "playback/VlcPlayerPanel.h"
#include "services/FormPlacement.h"
#include "services/IniFile.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsGauge.h"
#include "skinctl/TsLabel.h"
#include "skinctl/TsPanel.h"
#include "support/FormTVFixture.h"

namespace {

using apptest::FormTVFixture;

class FormTVTest : public FormTVFixture {
protected:
    // What the screen shows where the control is, row by row.
    std::vector<platform::Pixel> OnScreen(const framework::TControl& control) {
        const platform::Point corner = control.ClientToScreen({0, 0});
        const platform::Bitmap32 screen = backend->Screenshot();
        std::vector<platform::Pixel> pixels;
        for (int y = 0; y < control.Height(); ++y)
            for (int x = 0; x < control.Width(); ++x)
                pixels.push_back(screen.GetPixel(corner.X + x, corner.Y + y));
        return pixels;
    }
};

TEST_F(FormTVTest, NormalStartShowsTheLayoutWithTheFirstStation) {
    StartProgram();
    EXPECT_TRUE(errorBoxes.empty()) << errorBoxes.front();
    EXPECT_EQ(ws->GetText(form->Handle()), "Telvaro 2.0 FREE");
    EXPECT_EQ(ws->GetClientRect(form->Handle()), platform::Rect(0, 0, 461, 389));
    EXPECT_TRUE(backend->Info(ws->SurfaceOf(form->Handle()))->StayOnTop);
    EXPECT_EQ(form->comboStats->ItemIndex(), 0);
    EXPECT_EQ(form->comboStats->Text(), "Testovací obraz");
    EXPECT_EQ(form->gaugeVolume->Progress(), 30);
    EXPECT_EQ(form->btnPlay->Caption(), ">");
    EXPECT_NE(form->lblDATE->Caption(), "date") << "the clock shows from the first paint";
    EXPECT_NE(form->lblTIME->Caption(), "time");
    EXPECT_FALSE(form->btnMute->Down());
    EXPECT_EQ(form->Model.Current(), 1);
    EXPECT_EQ(form->Model.Volume(), 30);
    EXPECT_TRUE(form->Model.RatioToggle());
    EXPECT_FALSE(form->Model.Muted());
    EXPECT_EQ(form->Model.Stations().size(), 4u);
    EXPECT_EQ(form->memoInfo->Lines()[0], "Telvaro & Programs News");
    EXPECT_GT(form->memoInfo->Lines().Count(), 1);
    // Presets: stations with a logo keep their layout text, the others show their number.
    EXPECT_EQ(form->btnPreset[1]->Tag(), 1);
    EXPECT_EQ(form->btnPreset[1]->Caption(), "1");
    EXPECT_FALSE(form->btnPreset[1]->Glyph().Empty());
    EXPECT_EQ(form->btnPreset[1]->Hint(), "Testovací obraz");
    EXPECT_EQ(form->btnPreset[4]->Caption(), "0");
    EXPECT_TRUE(form->btnPreset[4]->Glyph().Empty());
}

// Every button can be reached by the mouse: each lies whole inside its parent, and the middle of
// each one finds that very button on the screen (neighbours may share an edge, but none hides
// another).
TEST_F(FormTVTest, EveryButtonLiesInsideItsPanelAndIsFoundAtItsMiddle) {
    StartProgram();
    std::vector<framework::TWinControl*> buttons = {form->btnPrev, form->btnPlay,  form->btnNext,
                                                    form->btnMute, form->btnRatio, form->sBitBtn1};
    for (int k = 1; k <= 20; ++k) buttons.push_back(form->btnPreset[k]);
    for (framework::TWinControl* b : buttons) {
        ASSERT_NE(b->Parent(), nullptr) << b->Name();
        const platform::Rect bounds = b->BoundsRect();
        EXPECT_FALSE(bounds.IsEmpty()) << b->Name();
        EXPECT_EQ(bounds.Intersect(b->Parent()->ClientRect()), bounds) << b->Name();
        const platform::Point middle = ScreenOf(*b, bounds.Width() / 2, bounds.Height() / 2);
        EXPECT_EQ(ws->WindowFromPoint(middle), b->Handle()) << b->Name();
    }
}

// The volume gauge fills from the bottom: against the empty gauge, 30 % changes the bottom 30 %
// of its rows on the screen and nothing above them.
TEST_F(FormTVTest, VolumeGaugeFillsFromTheBottom) {
    StartProgram();
    skinctl::TsGauge& gauge = *form->gaugeVolume;
    auto shownColumn = [&] {
        const platform::Bitmap32 screen = backend->Screenshot();
        std::vector<platform::Pixel> column;
        for (int y = 0; y < gauge.Height(); ++y) {
            const platform::Point p = gauge.ClientToScreen({gauge.Width() / 2, y});
            column.push_back(screen.GetPixel(p.X, p.Y));
        }
        return column;
    };
    gauge.SetProgress(0);
    Pump();
    const std::vector<platform::Pixel> empty = shownColumn();
    gauge.SetProgress(30);
    Pump();
    const std::vector<platform::Pixel> filled = shownColumn();

    const int height = gauge.Height();
    const int fillTop = height - height * 30 / 100;
    int changedInFill = 0, changedAbove = 0;
    for (int y = 0; y < height; ++y)
        if (filled[std::size_t(y)] != empty[std::size_t(y)])
            ++(y >= fillTop ? changedInFill : changedAbove);
    EXPECT_EQ(changedAbove, 0) << "the top rows stay empty";
    EXPECT_GE(changedInFill, height - fillTop - 2) << "the bottom rows are filled";
}

TEST_F(FormTVTest, MissingStationListStopsStartUpAtThatStep) {
    std::filesystem::remove(dir / "tvstations.txt");
    StartProgram();
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0], "Cannot open file \"" + (dir / "tvstations.txt").string() +
                                 "\". No such file or directory.");
    EXPECT_EQ(form->comboStats->Items().Count(), 0);
    EXPECT_EQ(form->btnPreset[7]->Caption(), "7");  // presets not loaded
    EXPECT_EQ(form->gaugeVolume->Progress(), 47);   // the layout position
    EXPECT_EQ(form->memoInfo->Lines().Count(), 1);  // the layout text
    EXPECT_TRUE(form->Showing());
}

TEST_F(FormTVTest, MissingNewsLeavesTheLayoutTextAndEverythingElseWorks) {
    std::filesystem::remove(dir / "info.txt");
    StartProgram();
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_EQ(errorBoxes[0], "Cannot open file \"" + (dir / "info.txt").string() +
                                 "\". No such file or directory.");
    EXPECT_EQ(form->memoInfo->Lines().Text(), "Telvaro & Programs News");
    EXPECT_EQ(form->gaugeVolume->Progress(), 30);
    EXPECT_EQ(form->btnPreset[1]->Tag(), 1);
}

TEST_F(FormTVTest, PresetFileErrorsStopAtTheirLine) {
    struct Case {
        std::string mems, error;
    } cases[] = {
        {"1\r\n2\r\n", "List index out of bounds (2)"},
        {"1\r\nabc\r\n", "'abc' is not a valid integer value."},
    };
    for (const Case& c : cases) {
        WriteData("mems.txt", c.mems);
        errorBoxes.clear();
        StartProgram();
        ASSERT_EQ(errorBoxes.size(), 1u) << c.mems;
        EXPECT_EQ(errorBoxes[0], c.error);
        EXPECT_EQ(form->btnPreset[1]->Tag(), 1);
        EXPECT_EQ(form->btnPreset[1]->Hint(), "");  // no pass after the numbers ran
        delete form;
        form = nullptr;
    }
}

TEST_F(FormTVTest, ClosingWritesThePresetsWithCrLfKeepingExtraLines) {
    std::string mems;
    for (int k = 1; k <= 25; ++k) mems += std::to_string(k <= 20 ? k % 4 : 100 + k) + "\n";
    WriteData("mems.txt", mems);
    StartProgram();
    form->Model.SetPreset(5, 3);
    form->Close();
    Pump();
    EXPECT_TRUE(ws->QuitRequested());
    std::string written = ReadData("mems.txt");
    EXPECT_EQ(written.substr(0, 12), "1\r\n2\r\n3\r\n0\r\n");
    EXPECT_NE(written.find("3\r\n2\r\n3\r\n0\r\n1\r\n"), std::string::npos);  // presets 5..9
    EXPECT_NE(written.find("121\r\n122\r\n123\r\n124\r\n125\r\n"), std::string::npos);
    EXPECT_EQ(form->Player, nullptr);  // the player was released first
}

}  // namespace

namespace {

TEST_F(FormTVTest, FullScreenButtonGivesTheVideoTheScreenAndEscapeReturns) {
    StartProgram();
    platform::Rect windowed = ws->GetWindowRect(form->Handle());
    ClickAt(ScreenOf(*form->sBitBtn1, 20, 12));
    ASSERT_TRUE(form->FullScreen());
    platform::Size screen = backend->ScreenSize();
    EXPECT_EQ(ws->GetWindowRect(form->Handle()), platform::Rect(0, 0, screen.Width, screen.Height));
    EXPECT_EQ(form->Player->BoundsRect(), platform::Rect(0, 0, screen.Width, screen.Height));
    EXPECT_FALSE(form->pnlControl->Visible());
    backend->PressKey(platform::VK_ESCAPE);
    Pump();
    EXPECT_FALSE(form->FullScreen());
    EXPECT_EQ(ws->GetWindowRect(form->Handle()), windowed);
    EXPECT_EQ(ws->GetClientRect(form->Handle()), platform::Rect(0, 0, 461, 389));
    EXPECT_TRUE(form->pnlControl->Visible());
    EXPECT_EQ(form->Player->BoundsRect(), platform::Rect(0, 0, 461, 297));
}

// Closing while the video fills the screen stores where the window stands normally.
TEST_F(FormTVTest, ClosingInFullScreenStoresTheNormalPosition) {
    StartProgram();
    auto* placement =
        dynamic_cast<services::TFormPlacement*>(form->FindComponent("FormPlacement1"));
    ASSERT_NE(placement, nullptr);
    const std::string store = (dir / "placement.INI").string();
    placement->SetIniFileName(store);
    form->SetBounds(200, 150, form->Width(), form->Height());
    platform::Rect windowed = ws->GetWindowRect(form->Handle());
    ClickAt(ScreenOf(*form->sBitBtn1, 20, 12));
    ASSERT_TRUE(form->FullScreen());
    form->Close();
    Pump();
    ASSERT_TRUE(ws->QuitRequested());
    services::IniFile ini(store);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%d,%d,%d,%d", windowed.Left, windowed.Top,
                  windowed.Right, windowed.Bottom);
    EXPECT_EQ(ini.ReadString("TFormTV", "NormPos", ""), expected);
}

// The keyboard reaches every control in the layout's tab order, both ways round, and works
// what it reaches: Enter and Space press a button, the arrows move in the station list.
TEST_F(FormTVTest, TabWalksTheLayoutOrderAndKeysWorkTheFocusedControl) {
    StartProgram();
    std::vector<framework::TWinControl*> expected = {form->memoInfo, form->btnCheckUpdate,
                                                     form->btnPreset[8], form->comboStats};
    for (int k : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14})
        expected.push_back(form->btnPreset[k]);
    expected.push_back(form->btnPlay);
    for (int k = 15; k <= 20; ++k) expected.push_back(form->btnPreset[k]);
    expected.insert(expected.end(),
                    {form->btnPrev, form->btnNext, form->sBitBtn1, form->btnMute, form->btnRatio});

    auto focusedName = [&] {
        for (framework::TComponent* c : form->Components())
            if (auto* w = dynamic_cast<framework::TWinControl*>(c); w != nullptr && w->Focused())
                return w->Name();
        return std::string("(none)");
    };
    auto press = [&](std::uint32_t key, unsigned modifiers = 0) {
        const char* text = key == platform::VK_TAB ? "\t" : key == platform::VK_SPACE ? " " : "";
        backend->PressKey(key, text, modifiers);
        Pump();
    };
    for (framework::TWinControl* c : expected) {
        press(platform::VK_TAB);
        ASSERT_EQ(focusedName(), c->Name());
    }
    press(platform::VK_TAB);
    EXPECT_EQ(focusedName(), expected.front()->Name()) << "round again from the start";
    press(platform::VK_TAB, platform::ModShift);
    EXPECT_EQ(focusedName(), expected.back()->Name()) << "Shift+Tab goes back";
    press(platform::VK_TAB, platform::ModShift);
    EXPECT_EQ(focusedName(), "btnMute");

    // The focused button shows it: its picture differs from the one it has unfocused.
    form->btnPrev->SetFocus();
    Pump();
    auto picture = [&] { return OnScreen(*form->btnPlay); };
    auto unfocused = picture();
    form->btnPlay->SetFocus();
    Pump();
    EXPECT_NE(picture(), unfocused) << "focus is not shown on the play button";

    press(platform::VK_RETURN);
    EXPECT_EQ(form->btnPlay->Caption(), "ll") << "Enter presses the focused button";
    press(platform::VK_SPACE);
    EXPECT_EQ(form->btnPlay->Caption(), ">") << "Space presses it too";

    form->comboStats->SetFocus();
    Pump();
    press(platform::VK_DOWN);
    EXPECT_EQ(form->comboStats->ItemIndex(), 1);
    EXPECT_EQ(form->Model.Current(), 2) << "the arrow selects as the user's pick does";
    press(platform::VK_UP);
    EXPECT_EQ(form->Model.Current(), 1);
}

// A quick click on the play button of the skinned window: the stream is asked for at once (the
// caption turns in the same round), the button keeps its pressed picture on the screen for the
// 30 ms flash while the window goes on, and then goes back.
TEST_F(FormTVTest, QuickClickOnPlayActsAtOnceAndFlashesThePressedButton) {
    StartProgram();
    const platform::Point middle =
        form->btnPlay->ClientToScreen({form->btnPlay->Width() / 2, form->btnPlay->Height() / 2});
    auto picture = [&] { return OnScreen(*form->btnPlay); };
    backend->MoveMouse(middle);
    Advance(300);
    ClickAt(middle);
    EXPECT_EQ(form->btnPlay->Caption(), "ll") << "the click waited for the flash";
    const auto flashed = picture();
    Advance(20);
    EXPECT_EQ(picture(), flashed) << "the pressed picture stays for the flash";
    Advance(300);
    const auto after = picture();
    EXPECT_NE(after, flashed) << "the button never came back from its pressed picture";
}

}  // namespace
