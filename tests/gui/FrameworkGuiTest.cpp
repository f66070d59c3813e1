// The standard controls on a real X server, driven by xdotool as a user would drive them.

#include <gtest/gtest.h>

#include <atomic>

#include "framework/Buttons.h"
#include "framework/ComboBox.h"
#include "framework/Dialogs.h"
#include "framework/Menus.h"
#include "framework/PopupMenuWindow.h"
#include "support/GuiApp.h"

using namespace framework;
using platform::Point;

namespace {

// Each test gets a fresh main form, single-bordered and always on top, with a 461 × 389 client
// area at screen position (200, 150).
class FrameworkGuiTest : public guitest::GuiApp {
protected:
    TForm* form = nullptr;

    void SetUp() override {
        GuiApp::SetUp();
        // Returns early so that no form is built when the base setup has already failed fatally.
        if (HasFatalFailure()) return;
        form = new TForm(app.get());
        app->SetMainForm(form);
        form->SetBorderStyle(TFormBorderStyle::bsSingle);
        form->SetBorderIcons(biSystemMenu | biMinimize);
        form->SetFormStyle(TFormStyle::fsStayOnTop);
        form->SetCaption("Telvaro 2.0 FREE");
        form->SetLeft(200);
        form->SetTop(150);
        form->SetClientWidth(461);
        form->SetClientHeight(389);
    }
    void ShowForm() {
        form->Show();
        ASSERT_TRUE(PumpUntil([&] { return form->Showing(); }));
        // Pumps a further 200 ms after the form reports itself showing, before any synthetic input
        // is sent.
        PumpFor(200);
    }
    // Builds one xdotool command: the pointer move from At(p), then a click of button 1.
    static std::string Click(Point p) { return At(p) + " click 1"; }
};

TEST_F(FrameworkGuiTest, ClickingAButtonFiresItsOnClick) {
    auto* button = new TButton(form);
    button->SetParent(form);
    button->SetBounds(288, 64, 61, 25);
    button->SetCaption(">");
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    ShowForm();
    // The point (30, 12) lies near the middle of the 61 × 25 button.
    ASSERT_EQ(Xdotool(Click(button->ClientToScreen(Point{30, 12}))), 0);
    EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
    // Pumping another 100 ms and checking again catches a second, duplicate firing of OnClick.
    PumpFor(100);
    EXPECT_EQ(clicks, 1);
}

TEST_F(FrameworkGuiTest, ComboListOpensAndAPickFiresOnSelect) {
    auto* combo = new TComboBox(form);
    combo->SetParent(form);
    combo->SetBounds(4, 65, 153, 24);
    combo->SetStyle(TComboBoxStyle::csDropDownList);
    for (const char* name : {"Testovací obraz", "Stanice dvě", "Stanice tři"})
        combo->Items().Add(name);
    combo->SetItemIndex(0);
    int selects = 0;
    combo->OnSelect = [&](TObject*) { ++selects; };
    ShowForm();
    // x = 140 is near the right end of the 153-wide box, and the click there is expected to open
    // the list.
    ASSERT_EQ(Xdotool(Click(combo->ClientToScreen(Point{140, 12}))), 0);
    ASSERT_TRUE(PumpUntil([&] { return combo->DroppedDown(); }));
    TComboDropDown* list = combo->DropDownList();
    ASSERT_NE(list, nullptr);
    platform::Rect third = list->ItemRect(2);
    // Item 2 is the third entry; the click lands 10 pixels in from its left edge, at its vertical
    // middle.
    Point target = list->ClientToScreen(Point{third.Left + 10, third.Top + third.Height() / 2});
    ASSERT_EQ(Xdotool(Click(target)), 0);
    EXPECT_TRUE(PumpUntil([&] { return selects == 1; }));
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_FALSE(combo->DroppedDown());
}

TEST_F(FrameworkGuiTest, PopupMenuOpensAtAPointAndRunsTheChosenItem) {
    auto* menu = new TPopupMenu(form);
    std::vector<std::string> ran;
    for (const char* caption : {"Nápověda", "Aktualizace stanic", "O programu"}) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        item->OnClick = [&ran, caption](TObject*) { ran.push_back(caption); };
        menu->Items().Add(item);
    }
    ShowForm();
    Point at = form->ClientToScreen(Point{300, 20});
    // The menu runs its own modal loop; the click arrives while it runs.
    int itemTop = TPopupMenuWindow::ItemHeight;  // the second item
    // The click is scheduled 700 ms ahead because Popup blocks in its own loop until an item is
    // chosen.
    XdotoolLater(Click(Point{at.X + 30, at.Y + itemTop + TPopupMenuWindow::ItemHeight / 2 + 2}),
                 700);
    menu->Popup(at.X, at.Y);
    EXPECT_EQ(ran, (std::vector<std::string>{"Aktualizace stanic"}));
}

TEST_F(FrameworkGuiTest, MessageBoxIsModalAndTimersKeepTickingBehindIt) {
    ShowForm();
    std::atomic<int> ticks{0};
    bool formEnabledDuring = true;
    // A window-less 100 ms timer; the flag turns false at the first tick that finds the form
    // enabled and stays false.
    ws->SetTimer(platform::NullWindow, 0, 100, [&](platform::WindowHandle, std::uintptr_t) {
        ++ticks;
        formEnabledDuring = formEnabledDuring && ws->IsEnabled(form->Handle());
    });
    // Return, pressed 1.5 s later, is expected to close the dialog with mrOk.
    XdotoolLater("key Return", 1500);
    auto started = std::chrono::steady_clock::now();
    int result =
        MessageDlgPos("Seznam stanic byl aktualizován", TMsgDlgType::mtInformation, 300, 250);
    auto elapsed = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(result, mrOk);
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));  // it really waited for the key
    // At 100 ms per tick, at least 1000 ms of waiting leaves room for about ten ticks, so five
    // allows slack.
    EXPECT_GE(ticks.load(), 5);
    EXPECT_FALSE(formEnabledDuring);
    // Once the dialog has closed, the form must be enabled again.
    EXPECT_TRUE(ws->IsEnabled(form->Handle()));
}

}  // namespace
