#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/Panel.h"
#include "framework/support/HeadlessApp.h"
#include "platform/Color.h"
#include "skin/BackgroundRequest.h"
#include "skin/CommonData.h"
#include "skin/CtrlSkinData.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "support/SkinFixtures.h"

namespace {

using platform::Bitmap32;
using platform::Pixel;
using platform::Rect;
using skin::BackgroundRequest;

constexpr platform::ColorRef PlainColor = 0x302010;  // as the skin writes it: 3153936

// Real windows on the headless display: a form, a skinned panel on it (the parent that is
// asked) and a plain panel inside that (the child that asks).
class BackgroundRequestTest : public testsupport::HeadlessApp {
protected:
    skintest::TempFolder skins;
    std::unique_ptr<skin::TsSkinManager> manager;
    framework::TForm* form = nullptr;
    framework::TPanel* parent = nullptr;
    framework::TPanel* child = nullptr;
    std::unique_ptr<skin::TsCommonData> parentSkin;

    void SetUp() override {
        HeadlessApp::SetUp();
        skin::ResetSkinGlobals();
        std::filesystem::create_directories(skins.Path() / "Test");
        skins.Write("Test/Options.dat",
                    skintest::ToBytes("[GLOBALINFO]\r\nVERSION=7.5\r\n"
                                      "[PLAIN]\r\nCOLOR=3153936\r\n"
                                      "[PAINTED]\r\nCOLOR=255\r\nIMAGEPERCENT=50\r\n"
                                      "[GLASS]\r\nCOLOR=255\r\nTRANSPARENCY=50\r\n"
                                      "[CLEAR]\r\nTRANSPARENCY=100\r\n"));
        manager = std::make_unique<skin::TsSkinManager>(nullptr);
        manager->MessageBox = [](const std::string&, framework::TMsgDlgType) {};
        manager->SetActive(false);
        manager->SetSkinDirectory(skins.Path().string());
        manager->SetSkinName("Test");
        manager->SetActive(true);

        form = new framework::TForm(app.get());
        form->SetBounds(0, 0, 300, 200);
        form->SetColor(0x0000AA);
        parent = NewPanel(form, Rect::FromSize(20, 10, 200, 150));
        child = NewPanel(parent, Rect::FromSize(5, 7, 40, 30));
        form->Show();
        Pump();
        parentSkin = Skin(parent, "PLAIN");
    }

    void TearDown() override {
        HeadlessApp::TearDown();  // the panels go first: their window procedures use the data
        parentSkin.reset();
        manager.reset();
        skin::ResetSkinGlobals();
    }

    framework::TPanel* NewPanel(framework::TWinControl* owner, Rect bounds) {
        auto* panel = new framework::TPanel(form);
        panel->SetParent(owner);
        panel->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
        return panel;
    }

    // Makes the panel skin-aware with the section, as the skinned control classes do.
    std::unique_ptr<skin::TsCommonData> Skin(framework::TPanel* panel, const std::string& section) {
        auto data = std::make_unique<skin::TsCommonData>(panel, skin::KindPanel);
        data->SetSkinManager(manager.get());
        data->SetSkinSection(section);
        skin::TsCommonData* raw = data.get();
        auto previous = panel->WindowProc;
        panel->WindowProc = [raw, previous](framework::TMessage& m) {
            if (!raw->CommonMessage(m)) previous(m);
        };
        return data;
    }

    // A cache whose pixels tell where they lie: x in blue, y in green.
    static Bitmap32 CoordinateCache(int width, int height) {
        Bitmap32 cache(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                cache.SetPixel(x, y, 0xFF000000u | Pixel(y) << 8 | Pixel(x));
        return cache;
    }

    BackgroundRequest RequestOf(framework::TControl& c) {
        BackgroundRequest r;
        r.X = c.Left();
        r.Y = c.Top();
        r.Rect = Rect{0, 0, c.Width(), c.Height()};
        return r;
    }
};

TEST_F(BackgroundRequestTest, ParentWithAPaintedCacheAnswersItsBitmapAtTheChildsPlace) {
    parentSkin->SetSkinSection("PAINTED");
    parentSkin->PaintCache = CoordinateCache(200, 150);
    parentSkin->PaintCacheStale = false;
    BackgroundRequest r = RequestOf(*child);
    skin::AskParentBackground(r, *parent, false);
    ASSERT_EQ(r.Kind, skin::AnswerBitmap);
    EXPECT_EQ(r.Bitmap, &*parentSkin->PaintCache);

    // What the child paints with then shows exactly the parent's pixels under it.
    skin::BackgroundInfo back = skin::BackgroundOfRequest(r);
    EXPECT_TRUE(back.Ready);
    EXPECT_EQ(back.FillColor, skin::KeyColor);
    Bitmap32 own(40, 30);
    skin::PutBackground(own, own.Bounds(), back);
    EXPECT_EQ(own.GetPixel(0, 0), 0xFF000000u | 7u << 8 | 5u);
    EXPECT_EQ(own.GetPixel(39, 29), 0xFF000000u | 36u << 8 | 44u);

    // Asked to paint, it copies the same pixels onto the child's device context.
    Bitmap32 dcTarget(40, 30, 0);
    platform::Canvas dc(dcTarget);
    r = RequestOf(*child);
    r.DC = &dc;
    skin::AskParentBackground(r, *parent, true);
    EXPECT_EQ(r.Kind, skin::AnswerBitmap);
    EXPECT_EQ(dcTarget.GetPixel(0, 0), own.GetPixel(0, 0));
    EXPECT_EQ(dcTarget.GetPixel(39, 29), own.GetPixel(39, 29));
}

TEST_F(BackgroundRequestTest, PlainParentAnswersItsColourAndPaintsItWhenAsked) {
    BackgroundRequest r = RequestOf(*child);
    skin::AskParentBackground(r, *parent, false);
    ASSERT_EQ(r.Kind, skin::AnswerColor);
    EXPECT_EQ(r.Color, PlainColor);
    skin::BackgroundInfo back = skin::BackgroundOfRequest(r);
    EXPECT_FALSE(back.Ready);
    EXPECT_EQ(back.Bitmap, nullptr);
    EXPECT_EQ(back.FillColor, PlainColor);
    EXPECT_EQ(back.X, 5);
    EXPECT_EQ(back.Y, 7);

    Bitmap32 dcTarget(40, 30, 0);
    platform::Canvas dc(dcTarget);
    r = RequestOf(*child);
    r.Rect = Rect{0, 0, 10, 10};
    r.DC = &dc;
    skin::AskParentBackground(r, *parent, true);
    EXPECT_EQ(r.Kind, skin::AnswerColor);
    EXPECT_EQ(dcTarget.GetPixel(9, 9), 0xFF000000u | skin::ColorAsPixel(PlainColor));
    EXPECT_EQ(dcTarget.GetPixel(10, 10), 0u);  // outside the wanted area
}

TEST_F(BackgroundRequestTest, ParentThatHasNotPaintedYetSaysNotReady) {
    struct Case {
        const char* Section;
        bool EmptyCache;  // else no cache at all
        int Kind;
        platform::ColorRef Color;
        bool MarksUpdating;  // an empty cache of a half-transparent parent: it repaints
    };
    const Case cases[] = {
        {"PAINTED", false, skin::AnswerNotReady, 0, false},
        {"PAINTED", true, skin::AnswerNotReady, 0, false},
        {"GLASS", true, skin::AnswerNotReady, 0, true},
        // A half-transparent parent without any cache has no colour of its own to give.
        {"GLASS", false, skin::AnswerColor, skin::KeyColor, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Section) + (c.EmptyCache ? " empty cache" : " no cache"));
        parentSkin->SetSkinSection(c.Section);
        parentSkin->PaintCache.reset();
        if (c.EmptyCache) parentSkin->PaintCache.emplace();
        parentSkin->InUpdate = false;
        BackgroundRequest r = RequestOf(*child);
        skin::AskParentBackground(r, *parent, false);
        EXPECT_EQ(r.Kind, c.Kind);
        if (c.Kind == skin::AnswerColor) {
            EXPECT_EQ(r.Color, c.Color);
        }
        EXPECT_FALSE(skin::BackgroundOfRequest(r).Ready);
        EXPECT_EQ(parentSkin->InUpdate, c.MarksUpdating);
    }
}

TEST_F(BackgroundRequestTest, TransparentParentPassesTheRequestUpWithItsPlaceAdded) {
    // The clear panel has nothing of its own to show: its parent, the plain form, is asked,
    // and the offset grows by the panel's place in the form.
    parentSkin->SetSkinSection("CLEAR");
    BackgroundRequest r = RequestOf(*child);
    skin::AskParentBackground(r, *parent, false);
    EXPECT_EQ(r.Kind, skin::AnswerColor);
    EXPECT_EQ(r.Color, 0x0000AAu);
    EXPECT_EQ(r.X, 5 + 20);
    EXPECT_EQ(r.Y, 7 + 10);

    // Once it has painted, its own cache answers.
    parentSkin->PaintCache = CoordinateCache(200, 150);
    parentSkin->PaintCacheStale = false;
    r = RequestOf(*child);
    skin::AskParentBackground(r, *parent, false);
    EXPECT_EQ(r.Kind, skin::AnswerBitmap);
    EXPECT_EQ(r.X, 5);
    EXPECT_EQ(r.Y, 7);
}

TEST_F(BackgroundRequestTest, ParentThatKnowsNoRequestsGivesItsColourOrErasesIntoTheDC) {
    auto* inner = NewPanel(form, Rect::FromSize(10, 20, 30, 30));
    Pump();
    BackgroundRequest r = RequestOf(*inner);
    skin::AskParentBackground(r, *form, false);
    EXPECT_EQ(r.Kind, skin::AnswerColor);
    EXPECT_EQ(r.Color, 0x0000AAu);

    // Painting: the form erases its background into the child's DC, shifted to its place
    // and clipped to the wanted area.
    Bitmap32 dcTarget(30, 30, 0);
    platform::Canvas dc(dcTarget);
    r = RequestOf(*inner);
    r.Rect = Rect{0, 0, 20, 20};
    r.DC = &dc;
    skin::AskParentBackground(r, *form, true);
    EXPECT_EQ(r.Kind, skin::AnswerNone);
    EXPECT_EQ(dcTarget.GetPixel(0, 0) & 0xFFFFFF, skin::ColorAsPixel(0x0000AA));
    EXPECT_EQ(dcTarget.GetPixel(19, 19) & 0xFFFFFF, skin::ColorAsPixel(0x0000AA));
    EXPECT_EQ(dcTarget.GetPixel(20, 20), 0u);
    EXPECT_EQ(dc.Origin(), platform::Point{});  // the DC is given back as it was

    // Known only by its window, a parent without an answer falls back to the skin's colour.
    r = RequestOf(*inner);
    skin::AskParentBackground(r, inner->Handle(), false);
    EXPECT_EQ(r.Kind, skin::AnswerColor);
    EXPECT_EQ(r.Color, manager->Tables().GlobalColor());
    // ...and a skinned one answers as it does to its controls.
    r = RequestOf(*child);
    skin::AskParentBackground(r, parent->Handle(), false);
    EXPECT_EQ(r.Kind, skin::AnswerColor);
    EXPECT_EQ(r.Color, PlainColor);
}

}  // namespace
