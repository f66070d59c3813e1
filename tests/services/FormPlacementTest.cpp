/*
 * Tests the window placement service: a saved position is restored when the main window is shown,
 * and the window's position is saved to an INI store when it closes. Each test builds one or more
 * PlacementRun objects, which are whole program runs, over the same store file in the fixture's
 * temporary directory. A run that must save before the next one reads is put in its own block, so
 * its destruction ends it first. The tests check what the next run restores, the store's exact
 * lines, and what reaches the error box.
 */
#include "services/FormPlacement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/FormReader.h"
#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessBackend.h"
#include "services/IniFile.h"
#include "services/ServiceClasses.h"
#include "services/support/TempDir.h"

namespace {

using framework::TCustomForm;
using platform::Rect;
using platform::Size;
using services::IniFile;
using services::TFormPlacement;
using servicetest::ReadFile;
using servicetest::WriteFile;

// The main window's class: the store's section is named after it.
class TFormTV : public framework::TForm {
public:
    using framework::TForm::TForm;
    // The expected store section "[TFormTV]" comes from this name, so it must stay as it is.
    std::string ClassName() const override { return "TFormTV"; }
};

// A program run: a headless screen of a given size, the application, and the main window
// read from its description with a placement that stores in the test's directory.
class PlacementRun {
public:
    // Sets up a screen of the given size with a manual clock, then reads the form text: the window
    // sits at 100,50 with a 300 by 200 client area, and holds a placement that saves only
    // fpPosition to the given store. The border style can be set so that cases can check sizeable
    // windows.
    PlacementRun(Size screen, const std::string& store,
                 const std::string& borderStyle = "bsSingle") {
        ws = std::make_unique<platform::WindowSystem>(
            std::make_unique<platform::HeadlessBackend>(screen),
            std::make_unique<platform::ManualClock>());
        app = std::make_unique<framework::TApplication>();
        app->SetTitle("Telvaro");
        // Error texts are collected, not shown, so tests can check that there are none or that
        // exactly one came with a given message.
        app->ErrorBox = [this](const std::string& text, const std::string&) {
            errorBoxes.push_back(text);
        };
        // The registry must know the service classes before the text is read, so that the reader
        // can create the TFormPlacement the text names.
        services::RegisterServiceClasses(registry);
        form = new TFormTV(app.get());
        framework::ReadComponentText(*form,
                                     "object FormTV: TFormTV\n"
                                     "  Left = 100\n"
                                     "  Top = 50\n"
                                     "  BorderStyle = " +
                                         borderStyle +
                                         "\n"
                                         "  ClientWidth = 300\n"
                                         "  ClientHeight = 200\n"
                                         "  Position = poDesigned\n"
                                         "  object FormPlacement1: TFormPlacement\n"
                                         "    IniFileName = '" +
                                         store +
                                         "'\n"
                                         "    Options = [fpPosition]\n"
                                         "  end\n"
                                         "end\n",
                                     registry);
        // This gives null if the component is missing or of another type; the first test asserts
        // that it is not null.
        placement = dynamic_cast<TFormPlacement*>(form->FindComponent("FormPlacement1"));
    }
    // The application owns the form and goes first. The form is then destroyed, and can save from
    // its destroy event, while the window system it uses still exists.
    ~PlacementRun() {
        app.reset();
        ws.reset();
    }

    // Pending work is processed so that the backend's rectangle shows the restored position before
    // WindowRect reads it.
    void Show() {
        form->Show();
        ws->ProcessPending();
    }
    Rect WindowRect() { return ws->GetWindowRect(form->Handle()); }
    // Keeps the current width and height and changes only the position.
    void MoveTo(int left, int top) {
        form->SetBounds(left, top, form->Width(), form->Height());
        ws->ProcessPending();
    }

    framework::ClassRegistry registry;
    std::unique_ptr<platform::WindowSystem> ws;
    std::unique_ptr<framework::TApplication> app;
    std::vector<std::string> errorBoxes;
    TFormTV* form = nullptr;
    TFormPlacement* placement = nullptr;
};

class FormPlacementTest : public ::testing::Test {
protected:
    servicetest::TempDir dir;
    // Declared after dir, so the temporary directory is built before this path is made from it.
    std::string store = dir / "telvaro.INI";
};

// No store exists yet, so the window opens at the described 100,50 and nothing is written until it
// closes. The close writes nine keys: each position key twice, once under the screen size
// "1024x768" and once plain. Visible=0 records that the window was closed.
TEST_F(FormPlacementTest, FirstStartOpensAsDescribedAndTheCloseWritesTheNineKeys) {
    PlacementRun run({1024, 768}, store);
    ASSERT_NE(run.placement, nullptr);
    run.Show();
    Rect r = run.WindowRect();
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Top, 50);
    EXPECT_FALSE(std::filesystem::exists(store));

    run.form->Close();
    run.ws->ProcessPending();
    std::string pos = "100,50," + std::to_string(r.Right) + "," + std::to_string(r.Bottom);
    EXPECT_EQ(ReadFile(store),
              "[TFormTV]\n"
              "FormVersion=0\n"
              "Flags=0\n"
              "ShowCmd=1\n"
              "PixelsPerInch=96\n"
              "MinMaxPos(1024x768)=-1,-1,-1,-1\n"
              "MinMaxPos=-1,-1,-1,-1\n"
              "NormPos(1024x768)=" +
                  pos +
                  "\n"
                  "NormPos=" +
                  pos +
                  "\n"
                  "Visible=0\n");
    EXPECT_TRUE(run.errorBoxes.empty());
}

// The first run is in its own block, so it has saved and is gone before the second one reads the
// store.
TEST_F(FormPlacementTest, TheNextStartOpensWhereTheWindowWasClosed) {
    {
        PlacementRun first({1024, 768}, store);
        first.Show();
        first.MoveTo(412, 333);
        first.form->Close();
    }
    PlacementRun second({1024, 768}, store);
    second.Show();
    EXPECT_EQ(second.WindowRect().TopLeft(), (platform::Point{412, 333}));
    EXPECT_EQ(second.form->Left(), 412);
    EXPECT_EQ(second.form->Top(), 333);
}

// At 1280x1024 there is no key for that size yet, so the plain NormPos (200,150) is used. Closing
// there writes that size's key and the plain key as 900,700, and leaves the 1024x768 key as it
// was.
TEST_F(FormPlacementTest, AnotherScreenSizeUsesTheLastPositionSavedAtAnySize) {
    {
        PlacementRun small({1024, 768}, store);
        small.Show();
        small.MoveTo(200, 150);
        small.form->Close();
    }
    {
        PlacementRun large({1280, 1024}, store);
        large.Show();
        EXPECT_EQ(large.WindowRect().TopLeft(), (platform::Point{200, 150}));
        large.MoveTo(900, 700);
        large.form->Close();
    }
    IniFile ini(store);
    // Only the first eight characters, left and top, are compared, because right and bottom depend
    // on the window's size.
    EXPECT_EQ(ini.ReadString("TFormTV", "NormPos(1024x768)", "").substr(0, 8), "200,150,");
    EXPECT_EQ(ini.ReadString("TFormTV", "NormPos(1280x1024)", "").substr(0, 8), "900,700,");
    EXPECT_EQ(ini.ReadString("TFormTV", "NormPos", "").substr(0, 8), "900,700,");
    // Back at the first size, that size's own position wins over the last one.
    PlacementRun again({1024, 768}, store);
    again.Show();
    EXPECT_EQ(again.WindowRect().TopLeft(), (platform::Point{200, 150}));
}

struct StoredCase {
    const char* Name;
    const char* BorderStyle;
    const char* Entries;  // lines of the [TFormTV] section
    Rect Expected;        // width/height of 0: the window's own size at that place
};

// Each case writes a fresh section, reads it at 1024x768, and shows the window. Fixed borders take
// only left and top. A sizeable window whose right edge is not past its left falls back whole to
// the described 100,50. A word that cannot be read keeps the current value, so "x,200" gives
// 100,200. A PixelsPerInch other than 96, or a lower FormVersion, makes the stored position be
// ignored.
TEST_F(FormPlacementTest, StoredPositionsAreReadByTheRules) {
    const StoredCase cases[] = {
        {"plain position", "bsSingle", "NormPos=300,200,620,430", {300, 200, 0, 0}},
        {"a space for the first comma", "bsSingle", "NormPos=300 200,620,430", {300, 200, 0, 0}},
        {"spaces and commas together", "bsSingle", "NormPos= 300 , 200 ,620,430", {300, 200, 0, 0}},
        {"another size is ignored", "bsSingle", "NormPos=300,200,900,900", {300, 200, 0, 0}},
        {"fixed border: a bad right edge does not matter",
         "bsSingle",
         "NormPos=300,200,10,10",
         {300, 200, 0, 0}},
        {"sizeable: size restored", "bsSizeable", "NormPos=300,200,700,500", {300, 200, 700, 500}},
        {"sizeable: right equal to left", "bsSizeable", "NormPos=300,200,300,500", {100, 50, 0, 0}},
        {"sizeable: right left of left", "bsSizeable", "NormPos=300,200,250,500", {100, 50, 0, 0}},
        {"bad word falls back to the current value",
         "bsSingle",
         "NormPos=x,200,620,430",
         {100, 200, 0, 0}},
        {"missing words fall back", "bsSingle", "NormPos=300", {300, 50, 0, 0}},
        {"per-resolution key first",
         "bsSingle",
         "NormPos(1024x768)=10,20,30,40\nNormPos=300,200,620,430",
         {10, 20, 0, 0}},
        {"empty per-resolution key",
         "bsSingle",
         "NormPos(1024x768)=\nNormPos=300,200,620,430",
         {300, 200, 0, 0}},
        {"another density",
         "bsSingle",
         "PixelsPerInch=120\nNormPos=300,200,620,430",
         {100, 50, 0, 0}},
        {"a newer layout version",
         "bsSingle",
         "FormVersion=3\nNormPos=300,200,620,430",
         {300, 200, 0, 0}},
        {"an older layout version",
         "bsSingle",
         "FormVersion=-1\nNormPos=300,200,620,430",
         {100, 50, 0, 0}},
        {"nothing stored", "bsSingle", "Flags=0", {100, 50, 0, 0}},
        {"off the screen: brought back", "bsSingle", "NormPos=5000,4000,5320,4230", {0, 0, 0, 0}},
    };
    // SCOPED_TRACE puts the case name on each failure. Width and height are read before Show: they
    // are the window's own size, used where Expected gives none.
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFile(store, std::string("[TFormTV]\n") + c.Entries + "\n");
        PlacementRun run({1024, 768}, store, c.BorderStyle);
        int width = run.form->Width(), height = run.form->Height();
        run.Show();
        Rect r = run.WindowRect();
        Rect expected = c.Expected;
        // A Right of 0 means "the form's own size at that place"; for example, the plain position
        // case becomes a rectangle at 300,200 with the form's size from before Show.
        if (expected.Right == 0)
            expected = Rect::FromSize(expected.Left, expected.Top, width, height);
        // A window stored at 5000,4000 is brought back so that its bottom-right corner meets the
        // 1024 by 768 screen corner.
        if (std::string(c.Name).starts_with("off the screen"))
            expected = Rect::FromSize(1024 - width, 768 - height, width, height);
        EXPECT_EQ(r, expected);
        EXPECT_EQ(run.form->BoundsRect(), expected);
        EXPECT_TRUE(run.errorBoxes.empty());
    }
}

// A closed window saves Visible=0. A run that ends without Close saves from the destroy event,
// with Visible=1, the moved position and the same nine keys.
TEST_F(FormPlacementTest, VisibleTellsACloseFromADestroy) {
    {
        PlacementRun closed({1024, 768}, store);
        closed.Show();
        closed.form->Close();
    }
    EXPECT_EQ(IniFile(store).ReadString("TFormTV", "Visible", ""), "0");
    {
        // Ended without being asked to close: saved from its destroy event.
        PlacementRun ended({1024, 768}, store);
        ended.Show();
        ended.MoveTo(222, 111);
    }
    IniFile ini(store);
    EXPECT_EQ(ini.ReadString("TFormTV", "Visible", ""), "1");
    EXPECT_EQ(ini.ReadString("TFormTV", "NormPos", "").substr(0, 8), "222,111,");
    EXPECT_EQ(ini.ReadSection("TFormTV").size(), 9u);
}

// Closing a window that was never shown writes no store at all.
TEST_F(FormPlacementTest, AWindowNeverShownIsNeverSaved) {
    {
        PlacementRun run({1024, 768}, store);
        run.form->Close();
    }
    EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(FormPlacementTest, TheFormsOwnHandlersStillRunInTheirPlace) {
    std::vector<std::string> calls;
    bool allowClose = false;
    {
        PlacementRun run({1024, 768}, store);
        delete run.placement;  // this run's form gets a placement of its own below
        run.form->OnShow = [&](framework::TObject*) {
            calls.push_back(run.form->Left() == 333 ? "show: restored" : "show");
        };
        run.form->OnCloseQuery = [&](framework::TObject*, bool& canClose) {
            calls.push_back("closequery");
            canClose = allowClose;
        };
        run.form->OnDestroy = [&](framework::TObject*) { calls.push_back("destroy"); };
        // Registers "Saved" by name, so that "OnSavePlacement = Saved" in the text read below
        // binds to this handler.
        run.form->Methods().Add("Saved",
                                std::function<void(framework::TObject*)>(
                                    [&](framework::TObject*) { calls.push_back("saved"); }));
        // The position 333,44 is stored before the second placement is read, so the form's show
        // handler can tell a restore from a plain show by Left being 333.
        WriteFile(store, "[TFormTV]\nNormPos=333,44,0,0\n");
        framework::ReadComponentText(*run.form,
                                     "object FormTV: TFormTV\n"
                                     "  object FormPlacement2: TFormPlacement\n"
                                     "    IniFileName = '" +
                                         store +
                                         "'\n"
                                         "    Options = [fpPosition]\n"
                                         "    OnSavePlacement = Saved\n"
                                         "  end\n"
                                         "end\n",
                                     run.registry);
        run.Show();
        run.form->Close();  // refused by the form: nothing saved
        EXPECT_EQ(IniFile(store).ReadSection("TFormTV").size(), 1u);
        allowClose = true;
        run.form->Close();
        EXPECT_EQ(IniFile(store).ReadSection("TFormTV").size(), 9u);
    }
    // Restore before the form's show handler; save after its close query; nothing more to
    // save when the form is destroyed after a save.
    EXPECT_EQ(calls, (std::vector<std::string>{"show: restored", "closequery", "closequery",
                                               "saved", "destroy"}));
}

// With the placement deleted before the form's own OnShow is set, that handler runs exactly once
// and no store is written.
TEST_F(FormPlacementTest, DeletingThePlacementGivesTheEventsBack) {
    PlacementRun run({1024, 768}, store);
    int shows = 0;
    framework::TNotifyEvent own;
    own = [&](framework::TObject*) { ++shows; };
    delete run.placement;
    run.form->OnShow = own;
    run.Show();
    EXPECT_EQ(shows, 1);
    EXPECT_FALSE(std::filesystem::exists(store));
}

TEST_F(FormPlacementTest, StoreErrorsGoToTheErrorBoxAndTheWindowStillOpens) {
    // Opening the store must fail, so the restore fails.
    std::filesystem::create_directory(store);  // the store's name is taken by a directory
    PlacementRun run({1024, 768}, store);
    run.Show();
    EXPECT_TRUE(run.form->Showing());
    ASSERT_EQ(run.errorBoxes.size(), 1u);
    // The failed restore gives exactly one error box with this exact text, and the window is still
    // shown.
    EXPECT_EQ(run.errorBoxes[0], "Cannot open file \"" + store + "\". Not a regular file.");
    // The failed restore counts as none: closing saves nothing and shows nothing more.
    run.form->Close();
    EXPECT_FALSE(run.form->Showing());
    EXPECT_EQ(run.errorBoxes.size(), 1u);
}

// A placement created on a form gets the options fpState and fpPosition, is active, and takes its
// section from the owner's ClassName. The store file name asserted is the one this test program
// expects. On a plain component that is not a form, the options are 0.
TEST_F(FormPlacementTest, DefaultsFollowTheOwner) {
    PlacementRun run({1024, 768}, store);
    TFormPlacement onForm(run.form);
    EXPECT_EQ(onForm.Options(), services::fpState | services::fpPosition);
    EXPECT_TRUE(onForm.Active());
    EXPECT_EQ(onForm.StoreSection(), "TFormTV");
    EXPECT_EQ(onForm.StoreFileName(), "services_FormPlacementTest.INI");
    framework::TComponent plain(nullptr);
    TFormPlacement onComponent(&plain);
    EXPECT_EQ(onComponent.Options(), 0);
}

}  // namespace
