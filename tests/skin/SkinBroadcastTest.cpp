/*
 * Checks that skin commands reach forms, controls, registered provider forms and visible dialog
 * adapter windows, and in what order. It also checks which commands a skin manager sends when it
 * is switched on and off, and how a control's skin data tracks its section and answers commands.
 * The fixture replaces each control's WindowProc with a recorder, so the list of commands received
 * shows both delivery and order. The skin globals are reset around each test, because the provider
 * and adapter lists set up here live in globals.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Buttons.h"
#include "framework/Label.h"
#include "framework/Panel.h"
#include "framework/support/HeadlessApp.h"
#include "platform/WindowSystem.h"
#include "skin/CommonData.h"
#include "skin/CtrlSkinData.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinCommandPayload.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "support/SkinFixtures.h"

namespace {

using skin::SkinCommand;
using skin::SkinCommandOf;

// Every control records the skin commands that reach it, whichever way they come.
class SkinBroadcastTest : public testsupport::HeadlessApp {
protected:
    // Each entry is the control's name, a colon and the command number, e.g. "Panel:3".
    std::vector<std::string> received;

    void SetUp() override {
        HeadlessApp::SetUp();
        // Clears ProviderForms and DialogAdapters that an earlier test may have filled.
        skin::ResetSkinGlobals();
    }
    void TearDown() override {
        HeadlessApp::TearDown();
        // Resets again after teardown so registrations made by this test do not reach the next
        // one.
        skin::ResetSkinGlobals();
    }

    // Wraps the existing WindowProc. Skin commands are handled here and never passed on; every
    // other message goes to the previous procedure. Recording must happen after the control is
    // shown, or the wrapper would be installed on a procedure that is replaced later.
    void Record(framework::TControl* control, bool handlesCommands = false) {
        auto previous = control->WindowProc;
        control->WindowProc = [this, control, previous, handlesCommands](framework::TMessage& m) {
            if (m.Msg == SkinCommand) {
                const int command = SkinCommandOf(m.WParam);
                // The answer 1 to cmdIsHandled is sent only when handlesCommands is set. Per the
                // expectations below, the plain button does not give this answer, so it gets no
                // commands.
                if (command == skin::cmdIsHandled && handlesCommands) {
                    m.Result = 1;
                    return;
                }
                // cmdIsHandled queries are left out of the log, so it holds only commands actually
                // delivered.
                if (command != skin::cmdIsHandled)
                    received.push_back(control->Name() + ":" + std::to_string(command));
                return;
            }
            previous(m);
        };
    }
};

TEST_F(SkinBroadcastTest, CommandReachesEveryFormAndControlInTheThreePasses) {
    auto* first = new framework::TForm(app.get());
    first->SetName("First");
    auto* panel = new framework::TPanel(first);
    panel->SetName("Panel");
    panel->SetParent(first);
    auto* label = new framework::TLabel(first);
    label->SetName("Label");
    label->SetParent(panel);  // a control without a window, inside a windowed one
    auto* plainButton = new framework::TButton(first);
    plainButton->SetName("Plain");
    plainButton->SetParent(first);
    auto* skinnedButton = new framework::TButton(first);
    skinnedButton->SetName("Skinned");
    skinnedButton->SetParent(first);
    auto* second = new framework::TForm(app.get());
    second->SetName("Second");
    auto* provided = new framework::TForm(app.get());
    provided->SetName("Provided");
    for (framework::TForm* f : {first, second, provided}) f->Show();
    // Pumping lets the forms' windows finish showing before the recorders are installed.
    Pump();
    Record(first);
    Record(panel, true);
    Record(label);
    Record(plainButton);  // has a window and ignores skin commands: left alone
    Record(skinnedButton, true);
    Record(second);
    Record(provided, true);  // answers for itself, so only the provider pass reaches it
    // It is registered after Record, so the provider pass reaches the recording wrapper.
    skin::SkinGlobals::ProviderForms.push_back(provided);

    std::vector<std::string> adapterSeen;
    // The adapter window logs only the command number and leaves everything else to the default
    // procedure.
    auto proc =
        platform::MakeWndProc([&](platform::WindowHandle h, platform::UINT msg, platform::WPARAM wp,
                                  platform::LPARAM lp) -> platform::LRESULT {
            if (msg == SkinCommand) adapterSeen.push_back(std::to_string(SkinCommandOf(wp)));
            return ws->DefWindowProc(h, msg, wp, lp);
        });
    platform::CreateParams params;
    params.Bounds = platform::Rect{0, 0, 50, 50};
    params.Proc = proc;
    platform::WindowHandle shown = ws->CreateWindow(params);
    ws->ShowWindow(shown, true);
    // This second adapter is never shown, so the single "3" below shows that hidden adapters are
    // skipped.
    platform::WindowHandle hidden = ws->CreateWindow(params);
    skin::SkinGlobals::DialogAdapters = {shown, hidden};

    // The expectations show cmdRefresh arriving as command 3 everywhere.
    skin::BroadcastSkinCommand(skin::cmdRefresh, 0);
    // Forms of the application from the last created to the first, each followed by its
    // controls; then the provider forms; then the visible adapters.
    EXPECT_EQ(received, (std::vector<std::string>{"Second:3", "First:3", "Panel:3", "Label:3",
                                                  "Skinned:3", "Provided:3"}));
    EXPECT_EQ(adapterSeen, std::vector<std::string>{"3"});
    // These windows were created directly through ws, so the test destroys them itself.
    ws->DestroyWindow(shown);
    ws->DestroyWindow(hidden);
}

TEST_F(SkinBroadcastTest, ManagerAppliesRefreshesAndRemovesThroughTheBroadcast) {
    skintest::TempFolder skins;
    std::filesystem::create_directories(skins.Path() / "S");
    // Just enough of a description for the manager to load a skin with one section.
    skins.Write("S/Options.dat",
                skintest::ToBytes("[GLOBALINFO]\nVERSION=7.5\n[BUTTON]\nCOLOR=255\n"));
    auto* form = new framework::TForm(app.get());
    form->SetName("Form");
    form->Show();
    Pump();
    Record(form);
    skin::TsSkinManager manager(nullptr);
    // Switching off a freshly made manager already broadcasts, which is why the log is cleared
    // before activation.
    manager.SetActive(false);
    manager.SetSkinDirectory(skins.Path().string());
    manager.SetSkinName("S");
    received.clear();  // switching the new manager off told the form already
    manager.SetActive(true);
    // Activation sends three commands in this order: 1, then 16, then 3.
    EXPECT_EQ(received, (std::vector<std::string>{"Form:1", "Form:16", "Form:3"}));
    EXPECT_TRUE(manager.HookInstalled());
    received.clear();
    manager.SetActive(false);
    EXPECT_EQ(received, std::vector<std::string>{"Form:2"});
    // The hook is present only while the manager is active.
    EXPECT_FALSE(manager.HookInstalled());
}

// A control of our own that carries skin data and lets it handle the common messages.
class SkinnedPanel : public framework::TPanel {
public:
    // The skin data is tied to this panel and to the panel kind, which decides its default
    // section.
    explicit SkinnedPanel(framework::TComponent* owner)
        : TPanel(owner), Data(this, skin::KindPanel) {}
    void Dispatch(framework::TMessage& m) override {
        // CommonMessage returns true when it has consumed the message; anything else goes to the
        // ordinary panel dispatch.
        if (!Data.CommonMessage(m)) TPanel::Dispatch(m);
    }
    skin::TsCtrlSkinData Data;
};

TEST_F(SkinBroadcastTest, SkinDataFollowsSectionsAndAnswersCommands) {
    skintest::TempFolder skins;
    std::filesystem::create_directories(skins.Path() / "S");
    skins.Write("S/Options.dat",
                skintest::ToBytes(
                    "[GLOBALINFO]\nVERSION=7.5\n[BUTTON]\nCOLOR=255\n[PANEL]\nCOLOR=65280\n"));
    skin::TsSkinManager manager(nullptr);
    manager.SetActive(false);
    manager.SetSkinDirectory(skins.Path().string());
    manager.SetSkinName("S");
    auto* form = new framework::TForm(app.get());
    auto* panel = new SkinnedPanel(form);
    panel->SetParent(form);
    form->Show();
    Pump();
    // Without a default section and an active skin, the index is -1.
    EXPECT_EQ(panel->Data.SectionIndex, -1);
    panel->Data.DefaultSection();
    EXPECT_EQ(panel->Data.SkinSection(), "PANEL");
    // The section name alone is not enough; the index is filled in only when the manager becomes
    // active.
    manager.SetActive(true);  // cmdNewSkin updates the indexes
    EXPECT_EQ(panel->Data.SectionIndex, manager.Tables().FindSection("PANEL"));
    EXPECT_TRUE(panel->Data.IsSkinned(true));
    // 65280 is the COLOR value from the [PANEL] section of the description above.
    EXPECT_EQ(panel->Data.ColorForChildren(), 65280u);

    panel->Data.SetSkinSection("button");
    // Section names are stored in upper case, so "button" is read back as "BUTTON".
    EXPECT_EQ(panel->Data.SkinSection(), "BUTTON");
    int index = -2;
    // cmdGetSectionIndex writes through the pointer carried in LParam and returns 1. The -2
    // starting value shows that the write happened.
    EXPECT_EQ(panel->Perform(SkinCommand, skin::SkinCommandWParam(skin::cmdGetSectionIndex),
                             skin::SkinCommandLParam<skin::cmdGetSectionIndex>(&index)),
              1);
    EXPECT_EQ(index, manager.Tables().FindSection("BUTTON"));
    EXPECT_EQ(panel->Perform(SkinCommand, skin::SkinCommandWParam(skin::cmdIsHandled)), 1);

    panel->Data.SetSkinSection("");
    // An empty name is stored as "UNKNOWN", which has no section, so the index drops to -1 and the
    // control counts as unskinned.
    EXPECT_EQ(panel->Data.SkinSection(), "UNKNOWN");
    EXPECT_EQ(panel->Data.SectionIndex, -1);
    EXPECT_FALSE(panel->Data.IsSkinned());

    // The value 1 travels in WParam next to the command. Setting the flag returns 0, while the
    // later cmdIsUpdating query answers 1.
    EXPECT_EQ(panel->Perform(SkinCommand, skin::SkinCommandWParam(skin::cmdSetInUpdate, 1)), 0);
    EXPECT_TRUE(panel->Data.InUpdate);
    EXPECT_EQ(panel->Perform(SkinCommand, skin::SkinCommandWParam(skin::cmdIsUpdating)), 1);

    // Published as a sub-object, so descriptions can write SkinData.SkinSection = 'BUTTON'.
    const framework::PropertyInfo* section = panel->Data.Properties().Find("SkinSection");
    ASSERT_NE(section, nullptr);
    // Setting the value through the property accessor upper-cases it just as SetSkinSection does.
    section->As<framework::ValueAccessor<std::string>>().Set(panel->Data, "gauge");
    EXPECT_EQ(panel->Data.SkinSection(), "GAUGE");
    EXPECT_NE(panel->Data.Properties().Find("HUEOffset"), nullptr);
}

}  // namespace
