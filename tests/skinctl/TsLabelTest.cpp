/*
 * Tests skinned labels on the shared skinned-controls fixture. Each test builds a label through
 * NewLabel, pumps so it paints, then reads the screenshot through Colours to see which colours the
 * label's rectangle shows. The cases cover three things: disabled text blending into a white panel
 * behind it, text colour following the skin section or the label's own colour and reverting when
 * the skin is switched off, and a web label's hover colour and its opening of an address through
 * the replaceable static Opener hook.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/Panel.h"
#include "skinctl/TsLabel.h"
#include "support/SkinnedControls.h"

namespace {

using platform::Pixel;
using skinctl::TsLabel;
using namespace skinctltest;

class TsLabelTest : public SkinnedControlsTest {
protected:
    // A template, so the same setup serves TsLabel and TsWebLabel; autosize is off so the 80 x 20
    // bounds stay fixed and the colour scan covers a known area.
    template <typename L>
    L* NewLabel(framework::TWinControl* parent, const std::string& caption) {
        auto* label = new L(form);
        label->SetParent(parent);
        label->SetBounds(5, 5, 80, 20);
        label->SetAutoSize(false);
        label->Font().SetHeight(-16);
        label->SetCaption(caption);
        Pump();
        return label;
    }
    // Every colour the label's rectangle shows.
    std::set<Pixel> Colours(const framework::TControl& c) {
        // One screenshot serves the whole scan; each label pixel is mapped to the screen with
        // ScreenOf, and its alpha is forced to 0xFF so colours compare whatever alpha the
        // screenshot holds.
        const platform::Bitmap32 screen = backend->Screenshot();
        std::set<Pixel> seen;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x) {
                const platform::Point p = ScreenOf(c, x, y);
                seen.insert(screen.GetPixel(p.X, p.Y) | 0xFF000000u);
            }
        return seen;
    }
};

// Disabled under a skin, black text on white is written in 0.4 x black + 0.6 x white.
TEST_F(TsLabelTest, DisabledTextFadesIntoWhatLiesBehind) {
    auto* white = new framework::TPanel(form);
    white->SetParent(form);
    white->SetBounds(10, 140, 200, 50);
    white->SetColor(framework::clWhite);
    auto* label = NewLabel<TsLabel>(white, "MMMM");
    label->SetUseSkinColor(false);
    label->Font().SetColor(framework::clBlack);
    label->SetEnabled(false);
    Pump();
    const std::set<Pixel> seen = Colours(*label);
    // 0.4 x 0x00 + 0.6 x 0xFF = 153 = 0x99 in each channel, so the faded text is 0xFF999999; the
    // check below looks only at the low byte, which is enough for greys.
    EXPECT_TRUE(seen.count(0xFF999999u)) << "no pixel in the faded grey";
    for (Pixel p : seen) EXPECT_GE(p & 0xFF, 0x99u) << std::hex << p;  // nothing darker
}

// The text takes the colour of the section behind it, unless the label keeps its own; without
// the skin, a label that followed the skin writes in the window-text colour.
TEST_F(TsLabelTest, TextColourFollowsTheSectionBehindOrTheDesignedColour) {
    auto* follows = NewLabel<TsLabel>(panel, "MMMM");
    follows->Font().SetColor(0x0000FF);
    auto* keeps = NewLabel<TsLabel>(panel, "MMMM");
    keeps->SetTop(40);
    keeps->SetUseSkinColor(false);
    keeps->Font().SetColor(0x0000FF);
    Pump();
    // The follower asked for 0x0000FF but the panel's skin section gives green, so TextColor
    // reports 0x00FF00; the keeper's 0x0000FF has red in its low byte and shows on screen as
    // 0xFFFF0000.
    EXPECT_EQ(follows->TextColor(), 0x00FF00u);
    EXPECT_TRUE(Colours(*follows).count(0xFF00FF00u));
    EXPECT_TRUE(Colours(*follows).count(PanelPixel)) << "the label is transparent";
    EXPECT_TRUE(Colours(*keeps).count(0xFFFF0000u));

    // Switching the skin off resets the follower's font colour to clWindowText, while the keeper
    // retains its own 0x0000FF.
    manager->SetActive(false);
    Pump();
    EXPECT_EQ(follows->Font().Color(), framework::clWindowText);
    EXPECT_EQ(keeps->Font().Color(), 0x0000FFu);
    EXPECT_TRUE(Colours(*keeps).count(0xFFFF0000u));
}

TEST_F(TsLabelTest, WebLabelShowsTheSkinsHoverColourAndOpensOnThePress) {
    std::vector<std::string> opened;
    // Opener is static and replaces the real opening: it records the address and reports success,
    // and it is reset to nullptr at the end so it does not outlast this test.
    skinctl::TsWebLabel::Opener = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    auto* link = NewLabel<skinctl::TsWebLabel>(panel, "MMMM");
    MoveTo(*link, 10, 10);
    EXPECT_TRUE(link->MouseAbove());
    EXPECT_TRUE(Colours(*link).count(0xFF0000FFu)) << "hover text not in the skin's TCTOP colour";
    ClickAt(ScreenOf(*link, 10, 10));
    EXPECT_TRUE(opened.empty());  // no address: nothing happens

    link->SetURL("https://example.org/");
    // With an address set, the opening happens on the press; the release is made away over the
    // panel, and the count staying at 1 shows the release does not open it again.
    backend->PressButton(platform::ButtonLeft);
    Pump();
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/"});  // on the press
    backend->MoveMouse(ScreenOf(*panel, 150, 100));
    backend->ReleaseButton(platform::ButtonLeft);
    Pump();
    EXPECT_EQ(opened.size(), 1u);
    MoveTo(*panel, 160, 100);
    EXPECT_FALSE(link->MouseAbove());
    skinctl::TsWebLabel::Opener = nullptr;
}

}  // namespace
