// Which forms get a skinned frame, and what the frame does with the window around it.

#include <gtest/gtest.h>

#include "framework/Dialogs.h"
#include "framework/Exceptions.h"
#include "framework/Label.h"
#include "skin/SkinGlobals.h"
#include "skinctl/FormSkinning.h"
#include "skinctl/TsSkinProvider.h"
#include "support/SkinnedControls.h"

namespace {

using skinctl::TsSkinProvider;

// The test skin with a frame: a red-blue form section cut at the corners and a caption strip.
class SkinnedFormTest : public testsupport::HeadlessApp {
protected:
    skintest::TempFolder skins;
    std::unique_ptr<skin::TsSkinManager> manager;

    // Globals are reset before InstallFormSkinning so state from an earlier test cannot leak in;
    // the Frame skin adds a two-state FORM section bordered by the corner-cut image and a
    // two-state FORMTITLE section with COLOR $00AA00 and HOTCOLOR $AA0000.
    void SetUp() override {
        HeadlessApp::SetUp();
        skin::ResetSkinGlobals();
        skinctl::InstallFormSkinning();
        std::filesystem::create_directories(skins.Path() / "Frame");
        skins.Write(
            "Frame/Options.dat",
            skintest::ToBytes(skinctltest::TestSkinDescription() +
                              "[FORM]\r\nCOLOR=$0000AA\r\nSTATES=2\r\n"
                              "BORDERSMASK=!HUGE.BMP!1!0!0!3!3!3!3!1\r\n"
                              "[FORMTITLE]\r\nCOLOR=$00AA00\r\nHOTCOLOR=$AA0000\r\nSTATES=2\r\n"));
        skins.Write("Frame/HUGE.BMP", skintest::EncodeBmp24(skinctltest::CutCornerBorder()));
        skins.Write("Frame/ARROW.BMP", skintest::EncodeBmp24(skinctltest::ArrowImage()));
        skins.Write("Frame/CLEAR.PNG", skintest::EncodePng(platform::Bitmap32(4, 4, 0)));
        manager = std::make_unique<skin::TsSkinManager>(nullptr);
        // Any message the manager would show goes nowhere, so nothing waits on a dialog during the
        // headless run.
        manager->MessageBox = [](const std::string&, framework::TMsgDlgType) {};
        // The directory and name are set while the manager is inactive, and the final
        // SetActive(true) loads the Frame skin from the temporary folder.
        manager->SetActive(false);
        manager->SetSkinDirectory(skins.Path().string());
        manager->SetSkinName("Frame");
        manager->SetActive(true);
    }
    // The forms, made with the app as owner, are torn down before the manager that skinned them,
    // and the globals are reset afterwards for the next test.
    void TearDown() override {
        HeadlessApp::TearDown();
        manager.reset();
        skin::ResetSkinGlobals();
    }

    // Activating through the window system and pumping matters because a provider is created at a
    // form's first activation; the tag lets a test give the form one of the helper tags.
    framework::TForm* ShownForm(std::int64_t tag = 0) {
        auto* form = new framework::TForm(app.get());
        form->SetTag(tag);
        form->SetBorderStyle(framework::TFormBorderStyle::bsSingle);
        form->SetBounds(50, 50, 300, 200);
        form->Show();
        ws->SetActiveWindow(form->Handle());
        Pump();
        return form;
    }
    // This counts every TsSkinProvider among the form's components, so a duplicate shows up even
    // where Of would return only one of them.
    int Providers(framework::TCustomForm& form) {
        int n = 0;
        for (framework::TComponent* c : form.Components())
            n += dynamic_cast<TsSkinProvider*>(c) != nullptr;
        return n;
    }
};

TEST_F(SkinnedFormTest, AFormGetsItsProviderOnceAtItsFirstActivation) {
    framework::TForm* form = ShownForm();
    ASSERT_NE(TsSkinProvider::Of(*form), nullptr);
    EXPECT_TRUE(TsSkinProvider::Of(*form)->CreatedAutomatically());
    EXPECT_FALSE(TsSkinProvider::Of(*form)->UseGlobalColor());
    framework::TForm* other = ShownForm();
    // Activating the first form again must not add a second provider; the count checks below prove
    // each form still has exactly one.
    ws->SetActiveWindow(form->Handle());
    Pump();
    EXPECT_EQ(Providers(*form), 1);
    EXPECT_EQ(Providers(*other), 1);
}

TEST_F(SkinnedFormTest, HelperTagsKeepThePlainFrame) {
    // -98 and 0xFFFFFF9E share their low 32 bits and -1 has every bit set, so all three carry
    // every bit of 0xFFFFFF9E; -99 ends in 0x9D, lacks bit 0x2, and is therefore skinned.
    for (std::int64_t tag : {std::int64_t(-98), std::int64_t(-1), std::int64_t(0xFFFFFF9E)}) {
        SCOPED_TRACE(tag);
        framework::TForm* form = ShownForm(tag);
        EXPECT_EQ(TsSkinProvider::Of(*form), nullptr);
    }
    EXPECT_NE(TsSkinProvider::Of(*ShownForm(-99)), nullptr) << "a tag missing one of the bits";
}

TEST_F(SkinnedFormTest, MessageFormsFollowTheDialogRuleAndOtherFormsTheFormRule) {
    struct Case {
        skin::TvlSkinningRules Rules;
        bool FormSkinned, MessageSkinned;
    };
    // The rules are a bit set indexed by srStdForms and srStdDialogs: a plain TForm follows the
    // form bit and a TMessageForm the dialog bit, and 0 skins neither.
    const Case cases[] = {
        {skin::AllSkinningRules, true, true},
        {1u << skin::srStdForms, true, false},
        {1u << skin::srStdDialogs, false, true},
        {0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Rules));
        manager->SetSkinningRules(c.Rules);
        EXPECT_EQ(TsSkinProvider::Of(*ShownForm()) != nullptr, c.FormSkinned);
        auto* box =
            new framework::TMessageForm(app.get(), "Zpráva", framework::TMsgDlgType::mtInformation);
        box->Show();
        ws->SetActiveWindow(box->Handle());
        Pump();
        EXPECT_EQ(TsSkinProvider::Of(*box) != nullptr, c.MessageSkinned);
    }
}

TEST_F(SkinnedFormTest, AMessageLabelKeepsItsColourWhenTheSkinHasNoTextColour) {
    // A skin without its global section has no text colour: the key colour stands for none.
    std::filesystem::create_directories(skins.Path() / "Bare");
    skins.Write("Bare/Options.dat", skintest::ToBytes("[FORM]\r\nCOLOR=$0000AA\r\nSTATES=1\r\n"
                                                      "[BUTTON]\r\nCOLOR=$302010\r\nSTATES=3\r\n"));
    manager->SetSkinName("Bare");
    // KeyColor as the global font colour means the skin has none, so the message label is made
    // transparent over the skinned face but its font colour is left as it was.
    ASSERT_EQ(manager->Tables().GlobalFontColor(), skin::KeyColor);
    auto* box =
        new framework::TMessageForm(app.get(), "Zpráva", framework::TMsgDlgType::mtInformation);
    const platform::ColorRef own = box->Message().Font().Color();
    box->Show();
    ws->SetActiveWindow(box->Handle());
    Pump();
    ASSERT_NE(TsSkinProvider::Of(*box), nullptr);
    EXPECT_TRUE(box->Message().Transparent());
    EXPECT_EQ(box->Message().Font().Color(), own);
}

// The system error box gets no provider even though the Frame skin is active and the rules are
// left as SetUp made them.
TEST_F(SkinnedFormTest, TheSystemErrorBoxIsNeverSkinned) {
    auto* box =
        new framework::TSystemMessageBox(app.get(), "Chyba", framework::TMsgDlgType::mtError);
    box->Show();
    ws->SetActiveWindow(box->Handle());
    Pump();
    EXPECT_EQ(TsSkinProvider::Of(*box), nullptr);
}

TEST_F(SkinnedFormTest, AProviderBelongsOnAFormOnly) {
    framework::TComponent owner(nullptr);
    // The provider's constructor itself throws EAbort when its owner is not a form, so no provider
    // object ever exists.
    try {
        TsSkinProvider provider(&owner);
        FAIL() << "made a provider for a component that is not a form";
    } catch (const framework::EAbort& e) {
        EXPECT_STREQ(e.what(), "TsSkinProvider component may be used with forms only!");
    }
}

TEST_F(SkinnedFormTest, AProviderMadeOnPurposeReplacesTheAutomaticOneAndASecondOneDoesNothing) {
    framework::TForm* form = ShownForm();
    // A provider made on purpose takes the automatic one's place, since the count stays at 1; a
    // further one is marked Inert and Of keeps answering with the first.
    auto* own = new TsSkinProvider(form);
    EXPECT_EQ(TsSkinProvider::Of(*form), own);
    EXPECT_EQ(Providers(*form), 1);
    auto* second = new TsSkinProvider(form);
    EXPECT_TRUE(second->Inert());
    EXPECT_EQ(TsSkinProvider::Of(*form), own);
}

TEST_F(SkinnedFormTest, TheFrameShapesTheWindowUntilTheSkinGoes) {
    framework::TForm* form = ShownForm();
    TsSkinProvider* provider = TsSkinProvider::Of(*form);
    ASSERT_TRUE(provider->PaintsFrame());
    const auto& region = ws->GetWindowRegion(form->Handle());
    ASSERT_TRUE(region.has_value());
    EXPECT_FALSE(region->Contains({0, 0})) << "the corner is cut";
    EXPECT_TRUE(region->Contains({150, 100}));
    // The caption strip shows the first (active) look of its section.
    const platform::Rect window = ws->GetWindowRect(form->Handle());
    // Masked to 24 bits, the caption pixel must be FORMTITLE's COLOR $00AA00, the first look,
    // while the form is active.
    EXPECT_EQ(ScreenPixel(window.Left + 150, window.Top + 6) & 0xFFFFFFu, 0x00AA00u);

    // Without the skin the provider stops painting the frame and removes the window region, so the
    // caption no longer shows green.
    manager->SetActive(false);
    Pump();
    EXPECT_FALSE(provider->PaintsFrame());
    EXPECT_FALSE(ws->GetWindowRegion(form->Handle()).has_value());
    EXPECT_NE(ScreenPixel(window.Left + 150, window.Top + 6) & 0xFFFFFFu, 0x00AA00u);
}

TEST_F(SkinnedFormTest, TheCaptionStripShowsTheSecondLookWhileTheWindowIsInTheBackground) {
    framework::TForm* form = ShownForm();
    // The second form is activated last, which puts the first in the background; it is moved to
    // 400,400 so it does not cover the first form's caption at 150,6.
    framework::TForm* front = ShownForm();
    front->SetBounds(400, 400, 100, 100);
    Pump();
    const platform::Rect window = ws->GetWindowRect(form->Handle());
    EXPECT_FALSE(TsSkinProvider::Of(*form)->FormActive());
    // The background look takes FORMTITLE's HOTCOLOR $AA0000, whose bytes appear reversed on
    // screen as 0x0000AA.
    EXPECT_EQ(ScreenPixel(window.Left + 150, window.Top + 6) & 0xFFFFFFu, 0x0000AAu);
}

}  // namespace
