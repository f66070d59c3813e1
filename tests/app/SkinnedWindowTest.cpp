// The main window as the user sees it with the shipped skin: what is on the screen is the
// skin's face of every button and of the control panel.

#include <gtest/gtest.h>

#include <vector>

#include "skinctl/TsBitBtn.h"
#include "skinctl/TsPanel.h"
#include "support/FormTVFixture.h"

namespace {

using platform::Pixel;
using skinctl::TsBitBtn;

class SkinnedWindowTest : public apptest::FormTVFixture {
protected:
    std::vector<TsBitBtn*> Buttons() const {
        std::vector<TsBitBtn*> all(form->btnPreset + 1, form->btnPreset + 21);
        for (TsBitBtn* b : {form->btnMute, form->btnPrev, form->btnPlay, form->btnNext,
                            form->btnRatio, form->btnCheckUpdate})
            all.push_back(b);
        all.push_back(dynamic_cast<TsBitBtn*>(form->FindComponent("sBitBtn1")));
        return all;
    }
    Pixel Shown(const framework::TControl& c, int x, int y) {
        const platform::Point p = ScreenOf(c, x, y);
        return ScreenPixel(p.X, p.Y) & 0xFFFFFFu;
    }
    // A point of the glyph that is drawn while the point one down and right of it is not, so
    // that the glyph's pressed offset shows there.
    static platform::Point GlyphEdge(const framework::TBitmap& glyph) {
        const Pixel key = glyph.TransparentPixel() & 0xFFFFFFu;
        auto drawn = [&](int x, int y) {
            return (glyph.Pixels().GetPixel(x, y) & 0xFFFFFFu) != key;
        };
        for (int y = 0; y + 1 < glyph.Height(); ++y)
            for (int x = 0; x + 1 < glyph.Width(); ++x)
                if (drawn(x, y) && !drawn(x + 1, y + 1)) return {x, y};
        return {-1, -1};
    }
};

TEST_F(SkinnedWindowTest, EveryButtonAndTheControlPanelShowTheSkinsFaces) {
    StartProgram();
    ASSERT_TRUE(form->pnlControl->IsSkinned());
    const Pixel plainFace = testsupport::SysRgb(platform::COLOR_BTNFACE);
    const platform::Bitmap32 screen = backend->Screenshot();
    for (TsBitBtn* b : Buttons()) {
        ASSERT_NE(b, nullptr);
        SCOPED_TRACE(b->Name());
        ASSERT_TRUE(b->IsSkinned());
        ASSERT_NE(b->Face(), nullptr);
        int differences = 0, plain = 0;
        for (int y = 0; y < b->Height(); y += 2)
            for (int x = 0; x < b->Width(); x += 2) {
                const platform::Point p = ScreenOf(*b, x, y);
                const Pixel shown = screen.GetPixel(p.X, p.Y) & 0xFFFFFFu;
                differences += shown != (b->Face()->GetPixel(x, y) & 0xFFFFFFu);
                plain += shown == plainFace;
            }
        EXPECT_EQ(differences, 0);
        EXPECT_EQ(plain, 0);  // nothing of the grey platform button is left
    }
}

TEST_F(SkinnedWindowTest, MuteShowsItsGlyphPressedForAsLongAsTheSoundIsOff) {
    StartProgram();
    TsBitBtn& mute = *form->btnMute;
    const platform::Point edge = GlyphEdge(mute.Glyph());
    ASSERT_GE(edge.X, 0);
    const Pixel glyph = mute.Glyph().Pixels().GetPixel(edge.X, edge.Y) & 0xFFFFFFu;
    const platform::Point normal{16 + edge.X, 2 + edge.Y}, pressed{17 + edge.X, 3 + edge.Y};
    ASSERT_EQ(Shown(mute, normal.X, normal.Y), glyph);

    ClickAt(ScreenOf(mute, 5, 5));
    backend->MoveMouse(ScreenOf(*form->btnPlay, 5, 5));
    Advance(200);
    EXPECT_TRUE(form->Model.Muted());
    EXPECT_TRUE(mute.Down());
    EXPECT_EQ(Shown(mute, pressed.X, pressed.Y), glyph);
    EXPECT_NE(Shown(mute, normal.X, normal.Y), glyph);

    ClickAt(ScreenOf(mute, 5, 5));
    backend->MoveMouse(ScreenOf(*form->btnPlay, 5, 5));
    Advance(200);
    EXPECT_FALSE(form->Model.Muted());
    EXPECT_EQ(Shown(mute, normal.X, normal.Y), glyph);
    EXPECT_NE(Shown(mute, pressed.X, pressed.Y), glyph);
}

}  // namespace
