// The drop-down combo box, driven through the headless display with real mouse and key input.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "framework/ComboBox.h"
#include "framework/FormReader.h"
#include "support/HeadlessApp.h"

namespace {

using framework::TComboBox;
using framework::TComboBoxStyle;
using framework::TComboDropDown;
using platform::Point;
using platform::Rect;

// Row height in pixels that every row position and list height below is worked out from; eight
// rows inside the one-pixel border make 8 * 16 + 2 = 130 pixels.
constexpr int ItemHeight = 16;

// System colors are resolved before conversion, so an expected color compares directly with a
// pixel read back from the headless screen.
platform::Pixel Px(platform::ColorRef c) {
    return platform::ColorToPixel(platform::ResolveColor(c));
}

// Each test builds its form and combo with MakeCombo and then drives them with real mouse and key
// input, pumping messages after each step.
class ComboBoxTest : public testsupport::HeadlessApp {
protected:
    framework::TForm* form = nullptr;
    TComboBox* combo = nullptr;
    // Handler calls in the order they fired; OnSelect also logs the index it sees at the moment it
    // runs.
    std::vector<std::string> events;

    // A borderless form at (formLeft, formTop) with a 150 x 22 combo at (10, 10) holding
    // `count` entries "Item 0", "Item 1", ...
    void MakeCombo(int count = 12, int formLeft = 100, int formTop = 100) {
        form = new framework::TForm(app.get());
        form->SetBorderStyle(framework::TFormBorderStyle::bsNone);
        form->SetBounds(formLeft, formTop, 300, 60);
        combo = new TComboBox(form);
        combo->SetParent(form);
        combo->SetBounds(10, 10, 150, 22);
        combo->SetStyle(TComboBoxStyle::csDropDownList);
        for (int i = 0; i < count; ++i) combo->AddItem("Item " + std::to_string(i));
        combo->OnChange = [this](framework::TObject*) { events.push_back("Change"); };
        combo->OnSelect = [this](framework::TObject*) {
            events.push_back("Select " + std::to_string(combo->ItemIndex()));
        };
        combo->OnDropDown = [this](framework::TObject*) { events.push_back("DropDown"); };
        combo->OnCloseUp = [this](framework::TObject*) { events.push_back("CloseUp"); };
        // Pump lets the newly shown form handle its pending messages before a test sends any
        // input.
        form->Show();
        Pump();
    }

    // Dereferences without a check, so this is valid only once the combo has created its list,
    // that is, after it first opens.
    TComboDropDown& List() { return *combo->DropDownList(); }
    Rect ListScreenRect() { return ws->GetWindowRect(List().Handle()); }
    Rect ComboScreenRect() { return ws->GetWindowRect(combo->Handle()); }
    // Screen point right in the list's row `row` (counted from the first row shown).
    Point ListRowPoint(int row) {
        // Row 2 maps to client y = 2 * 16 + 8 = 40; x 120 lies inside the list's 150-pixel width.
        return List().ClientToScreen(Point{120, row * ItemHeight + ItemHeight / 2});
    }
    void OpenByClick() {
        ClickAt(ScreenOf(*combo, 20, 11));
        // ASSERT_TRUE in a void helper ends only the helper on failure; the calling test carries
        // on.
        ASSERT_TRUE(combo->DroppedDown());
    }
    void Key(std::uint32_t vk, unsigned modifiers = 0) {
        // The key is sent with no text, then pumped so its messages are handled before the test
        // checks state.
        backend->PressKey(vk, {}, modifiers);
        Pump();
    }
};

TEST_F(ComboBoxTest, ClickOpensTheListAsAPopupJustBelowWithTheChoiceHighlighted) {
    // Twelve entries against the eight rows checked below, so the list opens with a scroll bar.
    MakeCombo();
    combo->SetItemIndex(2);
    OpenByClick();
    ASSERT_NE(combo->DropDownList(), nullptr);
    platform::WindowHandle list = List().Handle();
    Rect comboRect = ComboScreenRect();
    // Eight rows of 16 pixels inside a one-pixel border, as wide as the combo.
    EXPECT_EQ(ListScreenRect(),
              Rect::FromSize(comboRect.Left, comboRect.Bottom, 150, 8 * ItemHeight + 2));
    EXPECT_TRUE(ws->IsWindowVisible(list));
    // No parent plus WS_POPUP makes the list a top-level window, so it can reach past the
    // 60-pixel-high form.
    EXPECT_TRUE(platform::IsNull(ws->GetParent(list)));
    EXPECT_NE(ws->GetStyle(list) & platform::WS_POPUP, 0u);
    EXPECT_NE(ws->GetStyle(list) & platform::WS_CAPTION, platform::WS_CAPTION);
    // Holding the capture lets the list receive the click that lands outside it and closes it.
    EXPECT_EQ(ws->GetCapture(), list);
    EXPECT_TRUE(List().HasScrollBar());
    EXPECT_EQ(List().HotIndex(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"DropDown"}));

    Point hotRow = ListRowPoint(2);
    Point plainRow = ListRowPoint(4);
    EXPECT_EQ(ScreenPixel(hotRow.X, hotRow.Y),
              Px(platform::SystemColor(platform::COLOR_HIGHLIGHT)));
    EXPECT_EQ(ScreenPixel(plainRow.X, plainRow.Y),
              Px(platform::SystemColor(platform::COLOR_WINDOW)));

    // The highlight follows the mouse.
    backend->MoveMouse(plainRow);
    Pump();
    EXPECT_EQ(List().HotIndex(), 4);
    EXPECT_EQ(ScreenPixel(plainRow.X, plainRow.Y),
              Px(platform::SystemColor(platform::COLOR_HIGHLIGHT)));
}

TEST_F(ComboBoxTest, OpensAboveWhenTheScreenHasNoRoomBelow) {
    const int screenHeight = backend->ScreenSize().Height;
    // The combo's top is at screenHeight - 40 and its bottom at screenHeight - 18, leaving 18
    // pixels below, while three rows need 3 * 16 + 2 = 50.
    MakeCombo(3, 100, screenHeight - 50);
    OpenByClick();
    Rect comboRect = ComboScreenRect();
    Rect listRect = ListScreenRect();
    // Three entries: a list just as tall as they are, ending where the combo begins.
    EXPECT_EQ(listRect, Rect::FromSize(comboRect.Left, comboRect.Top - (3 * ItemHeight + 2), 150,
                                       3 * ItemHeight + 2));
    EXPECT_FALSE(List().HasScrollBar());
}

TEST_F(ComboBoxTest, ClickingAnEntryPicksItClosesTheListAndReportsOnce) {
    MakeCombo();
    OpenByClick();
    // Clearing drops the "DropDown" logged when the list opened, so only the pick's own events
    // remain.
    events.clear();
    ClickAt(ListRowPoint(3));
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 3);
    EXPECT_EQ(combo->Text(), "Item 3");
    // OnChange before OnSelect, both after the list has gone; OnSelect sees the new index.
    EXPECT_EQ(events, (std::vector<std::string>{"CloseUp", "Change", "Select 3"}));
    EXPECT_FALSE(ws->IsWindowVisible(List().Handle()));
    EXPECT_TRUE(platform::IsNull(ws->GetCapture()));

    // Picking the same entry again is still a pick, but no change.
    OpenByClick();
    events.clear();
    ClickAt(ListRowPoint(3));
    EXPECT_EQ(events, (std::vector<std::string>{"CloseUp", "Select 3"}));
}

TEST_F(ComboBoxTest, ClickingOutsideClosesWithoutPicking) {
    MakeCombo();
    combo->SetItemIndex(1);
    const std::vector<Point> outside = {
        Point{900, 700},           // the desktop
        ScreenOf(*form, 250, 30),  // the form beside the combo
        ScreenOf(*combo, 20, 11),  // the combo itself: a toggle, not a reopen
    };
    // Each case opens the list again, because the click before it closed the list.
    for (Point p : outside) {
        OpenByClick();
        // The pointer wanders over the list on its way out: highlighting is not picking.
        backend->MoveMouse(ListRowPoint(5));
        Pump();
        events.clear();
        ClickAt(p);
        // The point is printed so a failure names the case it came from.
        EXPECT_FALSE(combo->DroppedDown()) << p.X << "," << p.Y;
        EXPECT_EQ(combo->ItemIndex(), 1);
        EXPECT_EQ(events, (std::vector<std::string>{"CloseUp"})) << p.X << "," << p.Y;
        EXPECT_TRUE(platform::IsNull(ws->GetCapture()));
    }
}

TEST_F(ComboBoxTest, ReleasingTheOpeningPressOverAnEntryPicksIt) {
    MakeCombo();
    // One press opens the list and its release picks, with no second click in between.
    backend->MoveMouse(ScreenOf(*combo, 20, 11));
    backend->PressButton(platform::ButtonLeft);
    Pump();
    ASSERT_TRUE(combo->DroppedDown());
    backend->MoveMouse(ListRowPoint(6));
    backend->ReleaseButton(platform::ButtonLeft);
    Pump();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 6);
}

TEST_F(ComboBoxTest, SettingTheChoiceInCodeReportsNothing) {
    MakeCombo(5);
    combo->SetItemIndex(4);
    EXPECT_EQ(combo->Text(), "Item 4");
    // Five entries, so index 5 is one past the last.
    combo->SetItemIndex(5);  // past the end: nothing chosen
    EXPECT_EQ(combo->ItemIndex(), -1);
    EXPECT_EQ(combo->Text(), "");
    combo->SetComboText("Item 2");
    EXPECT_EQ(combo->ItemIndex(), 2);
    combo->Clear();
    EXPECT_EQ(combo->ItemIndex(), -1);
    // Nothing set from code fires a handler, so the log stays empty.
    EXPECT_TRUE(events.empty());
}

TEST_F(ComboBoxTest, KeyboardOpensMovesPicksAndCancels) {
    MakeCombo();
    combo->SetFocus();
    Pump();

    // Arrows on the closed combo pick the neighbour directly; at the ends nothing happens.
    Key(platform::VK_DOWN);
    EXPECT_EQ(combo->ItemIndex(), 0);
    Key(platform::VK_UP);
    EXPECT_EQ(events, (std::vector<std::string>{"Change", "Select 0"}));

    events.clear();
    Key(platform::VK_F4);
    ASSERT_TRUE(combo->DroppedDown());
    Key(platform::VK_DOWN);
    Key(platform::VK_DOWN);
    EXPECT_EQ(List().HotIndex(), 2);
    // While the list is open, arrows move only the highlight; Return makes it the choice.
    EXPECT_EQ(combo->ItemIndex(), 0);  // only highlighted so far
    Key(platform::VK_RETURN);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"DropDown", "CloseUp", "Change", "Select 2"}));

    events.clear();
    // Alt+Down opens the list, as F4 does.
    Key(platform::VK_DOWN, platform::ModAlt);
    ASSERT_TRUE(combo->DroppedDown());
    Key(platform::VK_END);
    EXPECT_EQ(List().HotIndex(), 11);
    // The last of twelve entries sits on the bottom row of eight: TopIndex 12 - 8 = 4.
    EXPECT_EQ(List().TopIndex(), 4);  // scrolled to show it
    Key(platform::VK_ESCAPE);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 2);
    EXPECT_EQ(events, (std::vector<std::string>{"DropDown", "CloseUp"}));
}

TEST_F(ComboBoxTest, OwnerDrawGetsTheEntryRectanglesAndStates) {
    MakeCombo();
    struct Call {
        int Index;
        Rect R;
        framework::TOwnerDrawState State;
    };
    std::vector<Call> calls;
    combo->SetStyle(TComboBoxStyle::csOwnerDrawFixed);
    combo->OnDrawItem = [&](framework::TWinControl* control, int index, Rect r,
                            framework::TOwnerDrawState state) {
        EXPECT_EQ(control, combo);
        calls.push_back({index, r, state});
        bool selected = (state & framework::odSelected) != 0;
        // Distinct fills for selected and other rows let the pixel checks below tell which state
        // each row was painted with.
        combo->Canvas().FillRect(r, selected ? platform::RGB(0, 128, 0) : platform::RGB(200, 0, 0));
    };
    combo->SetItemIndex(1);
    combo->Repaint();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().Index, 1);
    // With the list closed, the choice is painted in the combo's own edit area, flagged
    // odComboBoxEdit.
    EXPECT_EQ(calls.back().R, combo->EditRect());
    EXPECT_NE(calls.back().State & framework::odComboBoxEdit, 0);

    calls.clear();
    OpenByClick();
    // Rows of the list, left of the scroll bar, the highlighted one alone marked selected.
    const int rowWidth = 150 - 2 - TComboDropDown::ScrollBarWidth;
    std::set<int> seen;  // a row may be painted more than once
    for (const Call& c : calls) {
        if (c.State & framework::odComboBoxEdit) continue;
        seen.insert(c.Index);
        // Row rectangles are in the list's client coordinates; the list opens with entry 0 on the
        // first row, so y = index * 16.
        EXPECT_EQ(c.R, Rect::FromSize(0, c.Index * ItemHeight, rowWidth, ItemHeight)) << c.Index;
        EXPECT_EQ((c.State & framework::odSelected) != 0, c.Index == 1) << c.Index;
    }
    // Exactly the eight visible rows are drawn, none of entries 8 to 11.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    Point selectedRow = ListRowPoint(1);
    Point otherRow = ListRowPoint(0);
    EXPECT_EQ(ScreenPixel(selectedRow.X, selectedRow.Y), Px(platform::RGB(0, 128, 0)));
    EXPECT_EQ(ScreenPixel(otherRow.X, otherRow.Y), Px(platform::RGB(200, 0, 0)));
}

TEST_F(ComboBoxTest, WheelAndScrollBarScrollTheList) {
    MakeCombo();
    combo->SetItemIndex(10);
    OpenByClick();
    // Opening with entry 10 chosen scrolls so that it is the last of the eight rows shown: 10 - 8
    // + 1 = 3.
    EXPECT_EQ(List().TopIndex(), 3);  // the choice is shown on opening
    backend->MoveMouse(ListRowPoint(2));
    Pump();
    // Here one wheel step moves three rows: up from 3 to 0, down from 0 to 3, then down only to 4,
    // where the last page is reached.
    backend->Wheel(+1);
    Pump();
    EXPECT_EQ(List().TopIndex(), 0);
    backend->Wheel(-1);
    Pump();
    EXPECT_EQ(List().TopIndex(), 3);
    backend->Wheel(-1);
    Pump();
    EXPECT_EQ(List().TopIndex(), 4);  // the last page, no further
    EXPECT_TRUE(combo->DroppedDown());

    // The scroll bar's top arrow goes back a line; clicking it picks nothing.
    Rect bar = List().ScrollBarRect();
    // A point four pixels inside the bar's top corner, where its up arrow is.
    ClickAt(List().ClientToScreen(Point{bar.Left + 4, bar.Top + 4}));
    EXPECT_EQ(List().TopIndex(), 3);
    EXPECT_TRUE(combo->DroppedDown());
    EXPECT_EQ(combo->ItemIndex(), 10);
    // Rows are counted from the first one shown.
    ClickAt(ListRowPoint(0));
    EXPECT_EQ(combo->ItemIndex(), 3);
}

TEST_F(ComboBoxTest, TheListGoesWhenTheFormIsHiddenOrFreedWhileItIsOpen) {
    MakeCombo();
    OpenByClick();
    form->Hide();
    Advance(300);
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_FALSE(ws->IsWindowVisible(List().Handle()));
    EXPECT_TRUE(platform::IsNull(ws->GetCapture()));

    form->Show();
    Pump();
    OpenByClick();
    platform::WindowHandle list = List().Handle();
    // The combo goes with the form that owns it; the list handle was kept so its window can still
    // be checked.
    delete form;
    Pump();
    EXPECT_FALSE(ws->IsWindow(list));
    EXPECT_TRUE(platform::IsNull(ws->GetCapture()));
    // Input after the form went reaches nothing that is gone.
    ClickAt(Point{150, 150});
    // No error box appeared while the click was handled.
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(ComboBoxTest, DestroyingTheFormWindowWhileOpenDoesNotCrash) {
    MakeCombo();
    OpenByClick();
    platform::WindowHandle list = List().Handle();
    // Only the form's window is destroyed here, through the window system; the form object itself
    // is left in place.
    ws->DestroyWindow(form->Handle());
    Pump();
    EXPECT_FALSE(combo->DroppedDown());
    EXPECT_FALSE(ws->IsWindow(list));
    EXPECT_TRUE(platform::IsNull(ws->GetCapture()));
}

TEST_F(ComboBoxTest, ReadsItsEntriesAndChoiceFromADescription) {
    framework::ClassRegistry registry;
    framework::RegisterComboBoxClasses(registry);
    auto* root = new framework::TForm(app.get());
    framework::ReadComponentText(*root,
                                 "object Main: TForm\n"
                                 "  object comboStats: TComboBox\n"
                                 "    Style = csDropDownList\n"
                                 "    ItemHeight = 18\n"
                                 "    Items.Strings = (\n"
                                 "      'Jedna'\n"
                                 "      'Dv'#283)\n"
                                 "    ItemIndex = 1\n"
                                 "  end\n"
                                 "end\n",
                                 registry);
    // The combo is found on the root by the name the description gave it.
    auto* read = dynamic_cast<TComboBox*>(root->FindComponent("comboStats"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Style(), TComboBoxStyle::csDropDownList);
    EXPECT_EQ(read->ItemHeight(), 18);
    EXPECT_EQ(read->Items().Text(), "Jedna\r\nDv\xC4\x9B");
    EXPECT_EQ(read->ItemIndex(), 1);
    // The description sets no DropDownCount, so the default of 8 applies.
    EXPECT_EQ(read->DropDownCount(), 8);
}

}  // namespace
