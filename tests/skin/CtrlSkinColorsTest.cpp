// The colours and commands a skinned control answers its children and its host with.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/Label.h"
#include "framework/Panel.h"
#include "framework/support/HeadlessApp.h"
#include "skin/CommonData.h"
#include "skin/CtrlSkinData.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "support/SkinFixtures.h"

namespace {

using skin::SkinCommand;

// Records the command and flag of every SkinCommand before the skin data sees it, so commands are
// logged even when Data.CommonMessage consumes them; only messages it does not consume reach
// TPanel::Dispatch.
class SkinnedPanel : public framework::TPanel {
public:
    explicit SkinnedPanel(framework::TComponent* owner)
        : TPanel(owner), Data(this, skin::KindPanel) {}
    void Dispatch(framework::TMessage& m) override {
        if (m.Msg == SkinCommand)
            Received.push_back({skin::SkinCommandOf(m.WParam), skin::SkinCommandFlag(m.WParam)});
        if (!Data.CommonMessage(m)) TPanel::Dispatch(m);
    }
    skin::TsCtrlSkinData Data;
    std::vector<std::pair<int, int>> Received;  // command, flag
};

// Each test gets a temporary skin folder "S" whose sections T0 to T100 share colour 0 and differ
// only in TRANSPARENCY. The skin globals are reset on both sides so no test inherits another's
// state.
class CtrlSkinColors : public testsupport::HeadlessApp {
protected:
    skintest::TempFolder skins;

    void SetUp() override {
        HeadlessApp::SetUp();
        skin::ResetSkinGlobals();
        std::filesystem::create_directories(skins.Path() / "S");
        skins.Write("S/Options.dat",
                    skintest::ToBytes("[GLOBALINFO]\nVERSION=7.5\n[PANEL]\nCOLOR=$123456\n"
                                      "[T0]\nCOLOR=0\n[T10]\nCOLOR=0\nTRANSPARENCY=10\n"
                                      "[T50]\nCOLOR=0\nTRANSPARENCY=50\n"
                                      "[T100]\nCOLOR=0\nTRANSPARENCY=100\n"));
    }
    void TearDown() override {
        HeadlessApp::TearDown();
        skin::ResetSkinGlobals();
    }

    // MessageBox is replaced by a no-op, and the manager is switched off while the directory and
    // name are set and only then switched on.
    std::unique_ptr<skin::TsSkinManager> Manager() {
        auto m = std::make_unique<skin::TsSkinManager>(nullptr);
        m->MessageBox = [](const std::string&, framework::TMsgDlgType) {};
        m->SetActive(false);
        m->SetSkinDirectory(skins.Path().string());
        m->SetSkinName("S");
        m->SetActive(true);
        return m;
    }
};

TEST_F(CtrlSkinColors, ControlColourRoundsAndCommand21MixesIn256ths) {
    auto manager = Manager();
    auto* form = new framework::TForm(app.get());
    auto* parent = new framework::TPanel(form);  // no skin: its own colour shows through
    parent->SetParent(form);
    // The parent's colour has 0xFF in its low byte and 0x02 in its fourth byte; the skinned
    // panel's own colour is 0 in every T section.
    parent->SetColor(0x020000FF);
    auto* panel = new SkinnedPanel(form);
    panel->SetParent(parent);
    form->Show();
    Pump();
    struct Case {
        const char* Section;
        platform::ColorRef Control;   // MixColors(parent, own, t / 100), halves to even
        platform::ColorRef Children;  // own + (parent - own) x t / 256
    };
    // T10 worked through: the control colour is 255 x 10 / 100 = 25.5, rounded to 26 (0x1A); the
    // colour for children is 255 x 10 / 256 = 9.96, truncated to 9. At T100 both give the parent's
    // colour with its fourth byte.
    const Case cases[] = {
        {"T0", 0x00000000, 0x00000000},
        {"T10", 0x0200001A, 0x00000009},  // 25.5 -> 26, the parent's fourth byte kept
        {"T50", 0x02000080, 0x00000031},  // 127.5 -> 128; 255 x 50 / 256 = 49
        {"T100", 0x020000FF, 0x020000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Section);
        panel->Data.SetSkinSection(c.Section);
        ASSERT_TRUE(panel->Data.IsSkinned());
        EXPECT_EQ(panel->Data.ControlColor(0), c.Control);
        EXPECT_EQ(panel->Data.ColorForChildren(), c.Children);
        // Asking for the background colour through the command answers the same value as
        // ColorForChildren.
        EXPECT_EQ(platform::ColorRef(
                      panel->Perform(SkinCommand, skin::SkinCommandWParam(skin::cmdGetBgColor))),
                  c.Children);
    }
}

TEST_F(CtrlSkinColors, MovingAControlThatDependsOnItsParentRedrawsIt) {
    auto* form = new framework::TForm(app.get());
    auto* panel = new SkinnedPanel(form);  // no skin at all: it always depends on the parent
    panel->SetParent(form);
    form->Show();
    Pump();
    // Cleared so that only commands caused by the move are compared.
    panel->Received.clear();
    panel->Perform(platform::WM_MOVE, 0, 0);
    // The move makes the control send itself cmdBackgroundChanged with flag 1, and it marks its
    // paint cache stale.
    EXPECT_EQ(panel->Received, (std::vector<std::pair<int, int>>{{skin::cmdBackgroundChanged, 1}}));
    EXPECT_TRUE(panel->Data.PaintCacheStale);
}

TEST_F(CtrlSkinColors, RemovingTheSkinResetsLabelsAndForgetsAManagerThatGoes) {
    auto defaultManager = Manager();
    auto own = Manager();  // not the default one: the control names it
    auto* form = new framework::TForm(app.get());
    auto* panel = new SkinnedPanel(form);
    panel->SetParent(form);
    auto* label = new framework::TLabel(form);
    label->SetParent(panel);
    // A colour that is not the default, so the reset to the system window-text colour can be seen.
    label->Font().SetColor(0x00123456);
    form->Show();
    Pump();
    // The control names its own manager explicitly, separate from the default one created first.
    panel->Data.SetSkinManager(own.get());
    panel->Data.SetSkinSection("PANEL");
    ASSERT_TRUE(panel->Data.IsSkinned());
    ASSERT_EQ(panel->Data.StoredSkinManager(), own.get());

    own.reset();  // its destructor removes the skin and tells every form
    // Once that manager is destroyed, the control holds no manager pointer, its section index is
    // -1 and the child label's font colour is back to the system value.
    EXPECT_EQ(panel->Data.StoredSkinManager(), nullptr);
    EXPECT_EQ(panel->Data.SectionIndex, -1);
    EXPECT_EQ(label->Font().Color(), platform::SystemColor(platform::COLOR_WINDOWTEXT));
}

}  // namespace
