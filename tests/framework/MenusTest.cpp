/*
 * Drives a TPopupMenu through a headless window system; Popup does not return until the menu has
 * closed, which the checks after each call rely on. Each test first queues steps on a LoopScript
 * and starts it, then calls Popup. The steps run one per round inside the menu's own loop, where
 * they read the open TPopupMenuWindow, send keys or clicks, and record values for the checks after
 * Popup returns. The MenuTest fixture builds a shown form and a five-entry menu. Its item handlers
 * log captions and note whether a menu window still existed, and its OnPopup and OnClose handlers
 * count calls. Each scripted run is also checked for having needed the script's failsafe.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/ClassRegistry.h"
#include "framework/Exceptions.h"
#include "framework/FormReader.h"
#include "framework/Forms.h"
#include "framework/Menus.h"
#include "framework/PopupMenuWindow.h"
#include "support/HeadlessApp.h"
#include "support/LoopScript.h"

namespace {

using framework::TMenuItem;
using framework::TPopupMenu;
using framework::TPopupMenuWindow;
using platform::Point;
using platform::Rect;

// Drops the top byte so pixels compare by colour alone, e.g. 0xFF336699 becomes 0x336699.
platform::Pixel Rgb(platform::Pixel p) { return p & 0xFFFFFFu; }
// Resolves a system colour index to the pixel the screen holds for it, masked the same way, so
// expectations follow the headless platform's colours rather than fixed numbers.
platform::Pixel SysPixel(int index) {
    return Rgb(platform::ColorToPixel(platform::ResolveColor(platform::SystemColor(index))));
}

class MenuTest : public testsupport::HeadlessApp {
protected:
    framework::TForm* form = nullptr;
    TPopupMenu* menu = nullptr;
    // Captions of chosen items in the order their handlers ran; tests expect at most one entry per
    // run.
    std::vector<std::string> clicked;
    // Set by every item handler: true if a popup-class window, a current popup window or a showing
    // menu still existed; tests expect false, so handlers run only after the menu is gone.
    bool menuWindowAtClick = false;
    int popups = 0;
    int closes = 0;
    // Recorded by OnPopup; the first test expects false, so OnPopup fires before any menu window
    // is created.
    bool windowAtPopup = false;

    void SetUp() override {
        HeadlessApp::SetUp();
        // The form is shown and pumped before the menu exists, so it has a live handle and
        // activation that the first test checks is kept while the menu shows.
        form = new framework::TForm(app.get());
        form->SetBorderStyle(framework::TFormBorderStyle::bsSingle);
        form->SetBounds(100, 100, 300, 200);
        form->Show();
        Pump();
        menu = new TPopupMenu(form);
        menu->OnPopup = [this](framework::TObject*) {
            ++popups;
            windowAtPopup = TPopupMenuWindow::Current() != nullptr;
        };
        menu->OnClose = [this](framework::TObject*) { ++closes; };
        // Entry indexes 0 to 4 are fixed by this order: the '&' makes N the accelerator of entry
        // 0, "-" becomes the separator at entry 2, and entry 3 is disabled; the tests address
        // entries by these indexes.
        AddItem("&Nápověda");
        AddItem("Aktualizace");
        AddItem("-");
        AddItem("Zakázáno")->SetEnabled(false);
        AddItem("Ukončit");
    }

    // Creates the item owned by the form, wires a click handler that logs it, and appends it to
    // the given parent item or, by default, to the menu's top-level items.
    TMenuItem* AddItem(const std::string& caption, TMenuItem* parent = nullptr) {
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        // The item pointer is captured so the handler can check that the sender is this very item.
        item->OnClick = [this, item](framework::TObject* sender) {
            EXPECT_EQ(sender, item);
            clicked.push_back(item->Caption());
            menuWindowAtClick =
                AnyMenuWindow() || TPopupMenuWindow::Current() != nullptr || menu->IsShowing();
        };
        (parent ? parent : &menu->Items())->Add(item);
        return item;
    }

    // Scans the real top-level windows for the popup window class, so a leftover window is caught
    // even when Current() already reads null.
    bool AnyMenuWindow() {
        for (platform::WindowHandle h : ws->TopLevelWindows())
            if (ws->GetClassName(h) == TPopupMenuWindow::WindowClassName) return true;
        return false;
    }

    // A menu window that has not been closed yet (the object lives until Popup returns).
    static bool MenuOpen() {
        return TPopupMenuWindow::Current() != nullptr && !TPopupMenuWindow::Current()->IsClosed();
    }
    // Throws instead of returning null, so a step that runs with no menu open fails with a message
    // rather than dereferencing null.
    static TPopupMenuWindow& Open() {
        TPopupMenuWindow* w = TPopupMenuWindow::Current();
        if (!w) throw std::runtime_error("no menu is open");
        return *w;
    }
    // Screen point at (dx, dy) inside entry `index` of the open menu (default: its middle).
    Point InEntry(int index, int dx = -1, int dy = -1) { return InEntryOf(Open(), index, dx, dy); }
    // Entry bounds are in the menu's client coordinates; a negative dx or dy picks the middle. For
    // example, bounds {0, 20, 100, 40} with dx 4 and dy 2 give client point (4, 22), which is then
    // converted to screen. An index past the entries makes at() throw.
    Point InEntryOf(TPopupMenuWindow& w, int index, int dx = -1, int dy = -1) {
        Rect b = w.Entries().at(std::size_t(index)).Bounds;
        Point client{b.Left + (dx < 0 ? b.Width() / 2 : dx),
                     b.Top + (dy < 0 ? b.Height() / 2 : dy)};
        return ws->ClientToScreen(w.Handle(), client);
    }
    Rect MenuRect() { return ws->GetWindowRect(Open().Handle()); }
    void Key(std::uint32_t vk, const std::string& text = {}) { backend->PressKey(vk, text); }
};

// The first step records the open window's geometry, class, property, style, capture and pixels;
// the second presses Escape so Popup can return.
TEST_F(MenuTest, OpensAtThePointAsAPopupWindowTheSkinEngineCanFind) {
    testsupport::LoopScript script(*ws, *clock);
    Rect rect;
    std::string className;
    std::intptr_t menuProp = 0;
    std::uint32_t style = 0;
    bool captured = false, visible = false;
    std::vector<int> heights;
    platform::Pixel itemBack = 0, border = 0;
    script
        .Then([&] {
            TPopupMenuWindow& w = Open();
            rect = MenuRect();
            className = ws->GetClassName(w.Handle());
            menuProp = ws->GetProp(w.Handle(), TPopupMenuWindow::MenuProperty);
            style = ws->GetStyle(w.Handle());
            captured = ws->GetCapture() == w.Handle();
            visible = ws->IsWindowVisible(w.Handle());
            for (const auto& e : w.Entries()) heights.push_back(e.Bounds.Height());
            // A point 4 pixels in and 2 down in the first entry lies on its background, not its
            // text.
            Point p = InEntry(0, 4, 2);
            itemBack = Rgb(ScreenPixel(p.X, p.Y));
            border = Rgb(ScreenPixel(rect.Left, rect.Top));
        })
        .Then([&] { Key(platform::VK_ESCAPE); });
    script.Start();
    menu->Popup(200, 150);

    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_EQ(rect.TopLeft(), (Point{200, 150}));
    EXPECT_EQ(className, "#32768");
    EXPECT_EQ(menuProp, reinterpret_cast<std::intptr_t>(menu));
    EXPECT_TRUE(style & platform::WS_POPUP);
    EXPECT_NE(style & platform::WS_CAPTION, platform::WS_CAPTION);
    EXPECT_TRUE(captured);
    EXPECT_TRUE(visible);
    // Plain entries are 20 pixels tall and the separator 8, so 20 + 20 + 8 + 20 + 20 = 88.
    EXPECT_EQ(heights, (std::vector<int>{20, 20, 8, 20, 20}));
    EXPECT_EQ(rect.Height(), 88 + 2);  // the items and a 1-pixel frame
    EXPECT_EQ(itemBack, SysPixel(platform::COLOR_MENU));
    EXPECT_EQ(border, SysPixel(platform::COLOR_BTNHIGHLIGHT));
    // The form keeps its activation while the menu shows.
    EXPECT_EQ(ws->GetActiveWindow(), form->Handle());
    // OnPopup ran once, before any window existed, and OnClose ran once after Escape; the rest
    // checks the window, Current() and the capture are all released.
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(windowAtPopup);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(clicked.empty());
    EXPECT_FALSE(AnyMenuWindow());
    EXPECT_EQ(TPopupMenuWindow::Current(), nullptr);
    EXPECT_TRUE(platform::IsNull(ws->GetCapture()));
    EXPECT_FALSE(menu->IsShowing());
}

// Each case pops the menu at an anchor with an alignment and compares the window's top-left with a
// position computed from its measured size. paLeft puts the left edge on the anchor, paRight the
// right edge (400 - w), and paCenter the middle (400 - w / 2).
TEST_F(MenuTest, StandsByItsAlignmentAndIsMovedInsideTheScreen) {
    struct Case {
        Point Anchor;
        framework::TPopupAlignment Alignment;
        // Expected top-left from the menu's size (w, h) and the 1024x768 screen.
        std::function<Point(int w, int h)> Expected;
    };
    const std::vector<Case> cases = {
        {{400, 300},
         framework::TPopupAlignment::paLeft,
         [](int, int) {
             return Point{400, 300};
         }},
        {{400, 300},
         framework::TPopupAlignment::paRight,
         [](int w, int) {
             return Point{400 - w, 300};
         }},
        {{400, 300},
         framework::TPopupAlignment::paCenter,
         [](int w, int) {
             return Point{400 - w / 2, 300};
         }},
        // No room below the point: the menu opens above it.
        {{1020, 760},
         framework::TPopupAlignment::paLeft,
         [](int w, int h) {
             // At (1020, 760) the menu would overrun both screen edges: it is pushed left to end
             // at 1024 and opened upwards so its bottom sits on 760.
             return Point{1024 - w, 760 - h};
         }},
        {{-30, -40},
         framework::TPopupAlignment::paLeft,
         [](int, int) {
             // A point off the top-left corner is clamped to the screen origin.
             return Point{0, 0};
         }},
        {{5, 300},
         framework::TPopupAlignment::paRight,
         [](int, int) {
             // paRight at x = 5 would start at 5 - w, below zero, so the left edge is clamped to 0
             // while the top stays on the anchor.
             return Point{0, 300};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "anchor " << c.Anchor.X << "," << c.Anchor.Y);
        menu->SetAlignment(c.Alignment);
        // A fresh script per case, since each Popup call runs and ends its own loop.
        testsupport::LoopScript script(*ws, *clock);
        Rect rect;
        script.Then([&] { rect = MenuRect(); }).Then([&] { Key(platform::VK_ESCAPE); });
        script.Start();
        menu->Popup(c.Anchor.X, c.Anchor.Y);
        EXPECT_FALSE(script.FailsafeUsed());
        // A width over 40 makes sure the clamped cases really had to be moved.
        EXPECT_GT(rect.Width(), 40);
        EXPECT_EQ(rect.TopLeft(), c.Expected(rect.Width(), rect.Height()));
    }
}

TEST_F(MenuTest, ClickOnAnItemRunsOnlyItsHandlerAfterTheMenuIsGone) {
    testsupport::LoopScript script(*ws, *clock);
    // One click both chooses entry 1 and closes the menu, so no Escape step is needed.
    script.Then([&] { backend->Click(InEntry(1)); });
    script.Start();
    menu->Popup(200, 150);

    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_EQ(clicked, (std::vector<std::string>{"Aktualizace"}));
    EXPECT_FALSE(menuWindowAtClick);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(platform::IsNull(ws->GetCapture()));
}

// Each case either dismisses the menu without choosing or must leave it open; the second step
// records whether it is still open and, if so, presses Escape so Popup returns.
TEST_F(MenuTest, DismissingClicksAndDeadEntriesRunNothing) {
    int formPresses = 0;
    // Counts mouse-downs reaching the form; the dismissing click on the form must not arrive
    // there.
    form->OnMouseDown = [&](framework::TObject*, framework::TMouseButton, framework::TShiftState,
                            int, int) { ++formPresses; };
    struct Case {
        const char* Name;
        std::function<void()> Action;
        bool StaysOpen;
    };
    const std::vector<Case> cases = {
        {"click on the desktop",
         [&] {
             backend->Click(Point{20, 20});
         },
         false},
        {"click on the form beside the menu", [&] { backend->Click(ScreenOf(*form, 30, 30)); },
         false},
        {"right click outside",
         [&] {
             backend->Click(Point{900, 700}, platform::ButtonRight);
         },
         false},
        {"escape", [&] { Key(platform::VK_ESCAPE); }, false},
        {"click on the separator", [&] { backend->Click(InEntry(2)); }, true},
        {"click on the disabled item", [&] { backend->Click(InEntry(3)); }, true},
        {"enter with nothing highlighted", [&] { Key(platform::VK_RETURN); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testsupport::LoopScript script(*ws, *clock);
        bool openAfter = false;
        script.Then(c.Action).Then([&] {
            openAfter = MenuOpen();
            if (openAfter) Key(platform::VK_ESCAPE);
        });
        script.Start();
        menu->Popup(200, 150);
        EXPECT_FALSE(script.FailsafeUsed());
        EXPECT_EQ(openAfter, c.StaysOpen);
        EXPECT_TRUE(clicked.empty());
        EXPECT_FALSE(AnyMenuWindow());
    }
    // Across all cases, including the click on the form itself, the form saw no press.
    EXPECT_EQ(formPresses, 0);
}

// Sends key sequences to the open menu and checks which item each chooses, and that the form
// receives none of these keys while the menu shows.
TEST_F(MenuTest, KeyboardChoosesWhileTheFormKeepsItsFocus) {
    int formKeys = 0;
    form->OnKeyDown = [&](framework::TObject*, std::uint16_t&, framework::TShiftState) {
        ++formKeys;
    };
    using platform::VK_DOWN;
    using platform::VK_RETURN;
    using platform::VK_UP;
    struct Case {
        std::vector<std::pair<std::uint32_t, std::string>> Keys;
        std::vector<std::string> Expected;
    };
    const std::vector<Case> cases = {
        {{{VK_DOWN, ""}, {VK_RETURN, ""}}, {"&Nápověda"}},
        {{{VK_DOWN, ""}, {VK_DOWN, ""}, {VK_RETURN, ""}}, {"Aktualizace"}},
        // Up from nothing wraps to the last entry.
        {{{VK_UP, ""}, {VK_RETURN, ""}}, {"Ukončit"}},
        // The separator is stepped over; the disabled entry can be highlighted, not chosen.
        {{{VK_DOWN, ""},
          {VK_DOWN, ""},
          {VK_DOWN, ""},
          {VK_RETURN, ""},
          {VK_DOWN, ""},
          {VK_RETURN, ""}},
         {"Ukončit"}},
        // The accelerator letter, in either case.
        {{{'N', "N"}}, {"&Nápověda"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case ending " << c.Expected.front());
        clicked.clear();
        testsupport::LoopScript script(*ws, *clock);
        // One step per key, so each is handled in its own round; vk and text are copied because
        // the step runs after this loop iteration has moved on.
        for (const auto& [vk, text] : c.Keys)
            script.Then([&, vk = vk, text = text] { Key(vk, text); });
        script.Start();
        menu->Popup(200, 150);
        EXPECT_FALSE(script.FailsafeUsed());
        EXPECT_EQ(clicked, c.Expected);
    }
    // Every key in the cases went to the menu and none to the form.
    EXPECT_EQ(formKeys, 0);
    // The keys go back to the form once the menu is closed.
    Key(platform::VK_DOWN);
    Pump();
    EXPECT_EQ(formKeys, 1);
}

// Checks that moving the pointer makes the entry under it hot and paints it in the highlight
// colour, and that moving onto the separator leaves no hot entry.
TEST_F(MenuTest, HoverHighlightsTheEntryUnderThePointer) {
    testsupport::LoopScript script(*ws, *clock);
    int hotOverItem = -2, hotOverSeparator = -2;
    platform::Pixel hotBack = 0, otherBack = 0, hotBackAfter = 0;
    // Input is handled at the start of a round and painted at its end: look one step later.
    script.Then([&] { backend->MoveMouse(InEntry(1)); })
        .Then([] {})
        .Then([&] {
            hotOverItem = Open().HotIndex();
            Point p = InEntry(1, 4, 2);
            hotBack = Rgb(ScreenPixel(p.X, p.Y));
            p = InEntry(0, 4, 2);
            otherBack = Rgb(ScreenPixel(p.X, p.Y));
            backend->MoveMouse(InEntry(2));
        })
        .Then([] {})
        .Then([&] {
            // Over the separator nothing is hot, so entry 1 is repainted in the plain menu colour.
            hotOverSeparator = Open().HotIndex();
            Point p = InEntry(1, 4, 2);
            hotBackAfter = Rgb(ScreenPixel(p.X, p.Y));
            Key(platform::VK_ESCAPE);
        });
    script.Start();
    menu->Popup(200, 150);
    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_EQ(hotOverItem, 1);
    EXPECT_EQ(hotBack, SysPixel(platform::COLOR_HIGHLIGHT));
    EXPECT_EQ(otherBack, SysPixel(platform::COLOR_MENU));
    EXPECT_EQ(hotOverSeparator, -1);
    EXPECT_EQ(hotBackAfter, SysPixel(platform::COLOR_MENU));
}

// With owner drawing, each visible item sets its own size and paints itself. Entry 3 is hidden
// first, so four items are measured and drawn.
TEST_F(MenuTest, OwnerDrawAsksEachVisibleItemForItsSizeAndPainting) {
    menu->SetOwnerDraw(true);
    menu->Items().Item(3)->SetVisible(false);
    struct Drawn {
        Rect R;
        bool Selected;
    };
    std::map<std::string, int> measured;
    std::map<std::string, Drawn> lastDrawn;
    for (TMenuItem* item : menu->Items().Items()) {
        item->OnMeasureItem = [&, item](framework::TObject* sender, platform::Canvas&, int& w,
                                        int& h) {
            EXPECT_EQ(sender, item);
            EXPECT_GT(w, 0);  // the plain size comes in
            ++measured[item->Caption()];
            // Every item becomes 150 wide, the separator 10 tall and the others 30, so they stack
            // at 0-30, 30-60, 60-70 and 70-100.
            w = 150;
            h = item->IsLine() ? 10 : 30;
        };
        item->OnDrawItem = [&, item](framework::TObject*, platform::Canvas& canvas, Rect r,
                                     bool selected) {
            // Only the last paint of each item is kept, so Selected reflects the state after the
            // hover.
            lastDrawn[item->Caption()] = Drawn{r, selected};
            canvas.FillRect(r, selected ? platform::RGB(200, 0, 0) : platform::RGB(0, 0, 200));
        };
    }
    testsupport::LoopScript script(*ws, *clock);
    platform::Pixel selectedPixel = 0, plainPixel = 0;
    Rect rect;
    script.Then([&] { backend->MoveMouse(InEntry(1)); }).Then([] {}).Then([&] {
        rect = MenuRect();
        Point p = InEntry(1, 5, 5);
        selectedPixel = Rgb(ScreenPixel(p.X, p.Y));
        p = InEntry(0, 5, 5);
        plainPixel = Rgb(ScreenPixel(p.X, p.Y));
        Key(platform::VK_ESCAPE);
    });
    script.Start();
    menu->Popup(200, 150);
    EXPECT_FALSE(script.FailsafeUsed());

    // Four items are measured, and the hidden one never is.
    EXPECT_EQ(measured.size(), 4u);
    EXPECT_EQ(measured.count("Zakázáno"), 0u);
    ASSERT_EQ(lastDrawn.size(), 4u);
    EXPECT_EQ(lastDrawn["&Nápověda"].R, (Rect{0, 0, 150, 30}));
    EXPECT_EQ(lastDrawn["Aktualizace"].R, (Rect{0, 30, 150, 60}));
    EXPECT_EQ(lastDrawn["-"].R, (Rect{0, 60, 150, 70}));
    EXPECT_EQ(lastDrawn["Ukončit"].R, (Rect{0, 70, 150, 100}));
    EXPECT_TRUE(lastDrawn["Aktualizace"].Selected);
    EXPECT_FALSE(lastDrawn["&Nápověda"].Selected);
    // The items are 150 by 100; the window adds a 1-pixel frame on each side, giving 152 by 102.
    EXPECT_EQ(rect.Width(), 152);
    EXPECT_EQ(rect.Height(), 102);
    // The handler's fills read back through the masked screen: 200 red is 0xC80000 and 200 blue is
    // 0x0000C8.
    EXPECT_EQ(selectedPixel, 0xC80000u);
    EXPECT_EQ(plainPixel, 0x0000C8u);
}

// A right click on a control carrying the menu opens it at the click point and records that
// control as the popup component; the step then chooses entry 4.
TEST_F(MenuTest, RightClickOnAControlWithTheMenuOpensItThere) {
    auto* control = new framework::TCustomControl(form);
    control->SetBounds(10, 10, 100, 50);
    control->SetParent(form);
    control->SetPopupMenu(menu);
    Pump();
    Point at = ScreenOf(*control, 20, 20);

    testsupport::LoopScript script(*ws, *clock);
    Rect rect;
    framework::TComponent* forWhom = nullptr;
    script.Then([&] {
        rect = MenuRect();
        forWhom = menu->PopupComponent();
        backend->Click(InEntry(4));
    });
    script.Start();
    ClickAt(at, platform::ButtonRight);
    // The script is stopped before the second right click, which must open nothing and so would
    // leave no step to run.
    script.Stop();
    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_EQ(rect.TopLeft(), at);
    EXPECT_EQ(forWhom, control);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Ukončit"}));

    // A menu that does not pop up by itself stays shut.
    menu->SetAutoPopup(false);
    ClickAt(at, platform::ButtonRight);
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(AnyMenuWindow());
}

// A 100-tick window-system timer runs while the menu shows; six idle steps keep the menu open over
// several rounds before Escape.
TEST_F(MenuTest, TimersKeepTickingWhileTheMenuIsOpen) {
    int ticks = 0;
    ws->SetTimer(platform::NullWindow, 0, 100,
                 [&](platform::WindowHandle, std::uintptr_t) { ++ticks; });
    testsupport::LoopScript script(*ws, *clock, 50);
    int ticksWhileOpen = 0;
    for (int i = 0; i < 6; ++i) script.Then([] {});
    script.Then([&] {
        ticksWhileOpen = ticks;
        Key(platform::VK_ESCAPE);
    });
    script.Start();
    menu->Popup(200, 150);
    EXPECT_FALSE(script.FailsafeUsed());
    // At least three ticks landing while the menu was open shows the menu's loop goes on
    // dispatching timers.
    EXPECT_GE(ticksWhileOpen, 3);
}

TEST_F(MenuTest, ItemsReadFromADescriptionNestAndBindTheirHandlers) {
    framework::ClassRegistry registry;
    // The registry must know the menu classes before the description can create them.
    framework::RegisterMenuClasses(registry);
    auto* root = new framework::TForm(app.get());
    int helpClicks = 0;
    // The handler is registered by name on the root, so "OnClick = Help1Click" in the text binds
    // to it while reading.
    root->Methods().Add<void(framework::TObject*)>("Help1Click",
                                                   [&](framework::TObject*) { ++helpClicks; });
    framework::ReadComponentText(*root,
                                 "object Form1: TForm\n"
                                 "  object DropDownMenu: TPopupMenu\n"
                                 "    Alignment = paCenter\n"
                                 "    object Help1: TMenuItem\n"
                                 "      Caption = 'N'#225'pov'#283'da'\n"
                                 "      OnClick = Help1Click\n"
                                 "    end\n"
                                 "    object N1: TMenuItem\n"
                                 "      Caption = '-'\n"
                                 "    end\n"
                                 "    object More1: TMenuItem\n"
                                 "      Caption = 'V'#237'ce'\n"
                                 "      object Sub1: TMenuItem\n"
                                 "        Caption = 'Pod'\n"
                                 "      end\n"
                                 "    end\n"
                                 "  end\n"
                                 "end\n",
                                 registry);
    auto* read = dynamic_cast<TPopupMenu*>(root->FindComponent("DropDownMenu"));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Alignment(), framework::TPopupAlignment::paCenter);
    ASSERT_EQ(read->Items().Count(), 3);
    // The #-escapes in the quoted caption join into the accented caption, with no '&'.
    EXPECT_EQ(read->Items().Item(0)->Caption(), "Nápověda");
    EXPECT_TRUE(read->Items().Item(1)->IsLine());
    ASSERT_EQ(read->Items().Item(2)->Count(), 1);
    EXPECT_EQ(read->Items().Item(2)->Item(0)->Name(), "Sub1");
    // An index past the three top-level items throws EListError.
    EXPECT_THROW(read->Items().Item(3), framework::EListError);

    // An entry that holds sub-items is no choice of its own; the bound handler runs.
    testsupport::LoopScript script(*ws, *clock);
    bool openAfterParent = false;
    // Clicking entry 2, which holds a sub-item, only opens its sub-menu. Open() is then the
    // sub-menu, so the second click targets entry 0 of its parent window.
    script.Then([&] { backend->Click(InEntry(2)); }).Then([&] {
        // Its sub-menu is open now; the click goes to the first menu.
        openAfterParent = MenuOpen() && Open().ParentMenuWindow() != nullptr;
        backend->Click(InEntryOf(*Open().ParentMenuWindow(), 0));
    });
    script.Start();
    read->Popup(300, 300);
    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_TRUE(openAfterParent);
    EXPECT_EQ(helpClicks, 1);
}

// Entry 5 with two sub-items is added. Hovering it opens a sub-menu beside the parent, with its
// first entry level with entry 5. Left closes only the sub-menu, Right reopens it with entry 0
// hot, and Escape closes one level at a time.
TEST_F(MenuTest, SubMenusCascadeBesideTheirEntryAndCloseOneLevelAtATime) {
    TMenuItem* more = AddItem("Více");  // entry 5
    AddItem("Pod A", more);
    AddItem("Pod B", more);
    struct Case {
        Point Anchor;
        bool OnTheRight;  // the sub-menu stands right of its parent (else left of it)
    };
    // At x = 200 there is room to the right; at 1020 the parent is pushed to the screen's right
    // edge, so the sub-menu must open on its left.
    for (const Case& c : {Case{{200, 150}, true}, Case{{1020, 150}, false}}) {
        SCOPED_TRACE(c.Anchor.X);
        testsupport::LoopScript script(*ws, *clock);
        Rect parentRect, subRect;
        int parentEntryTop = 0, subEntryTop = 0, hotOnHover = -2, parentHot = -2;
        bool openAfterLeft = false, subAfterLeft = true, subHotAfterRight = false;
        bool openAfterEscape = false, subAfterEscape = true;
        script.Then([&] { backend->MoveMouse(InEntry(5)); })
            .Then([] {})
            .Then([&] {
                TPopupMenuWindow& sub = Open();
                ASSERT_NE(sub.ParentMenuWindow(), nullptr);
                TPopupMenuWindow& parent = *sub.ParentMenuWindow();
                parentRect = ws->GetWindowRect(parent.Handle());
                subRect = MenuRect();
                parentEntryTop = InEntryOf(parent, 5, 0, 0).Y;
                subEntryTop = InEntryOf(sub, 0, 0, 0).Y;
                hotOnHover = sub.HotIndex();
                parentHot = parent.HotIndex();
                // Left from the sub-menu goes back to the parent, which stays open.
                Key(platform::VK_LEFT);
            })
            .Then([&] {
                openAfterLeft = MenuOpen();
                subAfterLeft = Open().ParentMenuWindow() != nullptr;
                Key(platform::VK_RIGHT);
            })
            .Then([&] {
                subHotAfterRight = Open().ParentMenuWindow() != nullptr && Open().HotIndex() == 0;
                Key(platform::VK_ESCAPE);
            })
            .Then([&] {
                openAfterEscape = MenuOpen();
                // The first Escape closed only the sub-menu; the second, sent next, closes the
                // root and ends Popup.
                subAfterEscape = Open().ParentMenuWindow() != nullptr;
                Key(platform::VK_ESCAPE);
            });
        script.Start();
        menu->Popup(c.Anchor.X, c.Anchor.Y);

        EXPECT_FALSE(script.FailsafeUsed());
        if (c.OnTheRight)
            EXPECT_EQ(subRect.Left, parentRect.Right);
        else
            EXPECT_EQ(subRect.Right, parentRect.Left);
        EXPECT_EQ(subEntryTop, parentEntryTop);
        EXPECT_EQ(hotOnHover, -1);  // hovering opens it without choosing for the user
        EXPECT_EQ(parentHot, 5);
        EXPECT_TRUE(openAfterLeft);
        EXPECT_FALSE(subAfterLeft);
        EXPECT_TRUE(subHotAfterRight);
        EXPECT_TRUE(openAfterEscape);
        EXPECT_FALSE(subAfterEscape);
        EXPECT_TRUE(clicked.empty());
        EXPECT_FALSE(AnyMenuWindow());
        EXPECT_TRUE(platform::IsNull(ws->GetCapture()));
    }
}

// Three routes into the sub-menu of entry 5 must each run exactly one sub-item, with one OnClose
// for the whole chain and no menu window left when the handler runs.
TEST_F(MenuTest, ChoosingInASubMenuRunsItsItemOnceAndClosesTheWholeChain) {
    TMenuItem* more = AddItem("Více");  // entry 5
    AddItem("Pod A", more);
    AddItem("Pod B", more);
    using platform::VK_DOWN;
    using platform::VK_RETURN;
    using platform::VK_RIGHT;
    using platform::VK_UP;
    struct Case {
        const char* Name;
        std::vector<std::function<void()>> Steps;
        std::string Expected;
    };
    const std::vector<Case> cases = {
        {"pointer",
         {[&] { backend->MoveMouse(InEntry(5)); }, [] {}, [&] { backend->Click(InEntry(1)); }},
         "Pod B"},
        {"keys", {[&] { Key(VK_UP); }, [&] { Key(VK_RIGHT); }, [&] { Key(VK_RETURN); }}, "Pod A"},
        {"return on the entry",
         {[&] { Key(VK_UP); }, [&] { Key(VK_RETURN); }, [&] { Key(VK_DOWN); },
          [&] { Key(VK_RETURN); }},
         "Pod B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        clicked.clear();
        // OnClose counts are reset per case so each case must close exactly once.
        closes = 0;
        testsupport::LoopScript script(*ws, *clock);
        for (const auto& step : c.Steps) script.Then(step);
        script.Start();
        menu->Popup(200, 150);
        EXPECT_FALSE(script.FailsafeUsed());
        EXPECT_EQ(clicked, (std::vector<std::string>{c.Expected}));
        EXPECT_FALSE(menuWindowAtClick);
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(AnyMenuWindow());
        EXPECT_EQ(TPopupMenuWindow::Current(), nullptr);
        EXPECT_TRUE(platform::IsNull(ws->GetCapture()));
    }
}

// With every item hidden, Popup still fires OnPopup but shows no window and never fires OnClose.
TEST_F(MenuTest, AMenuWithNothingVisibleDoesNotOpen) {
    for (TMenuItem* item : menu->Items().Items()) item->SetVisible(false);
    testsupport::LoopScript script(*ws, *clock);  // only its failsafe, should a loop start
    script.Start();
    menu->Popup(200, 150);
    script.Stop();
    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(AnyMenuWindow());
}

}  // namespace
