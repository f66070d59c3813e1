// The main window's frame as the user sees it with the shipped skin: caption, icon and caption
// buttons painted by the skin, and a caption that answers the mouse the way it looks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "../framework/support/LoopScript.h"
#include "framework/Dialogs.h"
#include "framework/Label.h"
#include "framework/PopupMenuWindow.h"
#include "platform/Messages.h"
#include "playback/LibvlcRuntime.h"
#include "playback/VlcLibrary.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/ButtonAdapter.h"
#include "skinctl/ControlAdapter.h"
#include "skinctl/TitleBarPainter.h"
#include "skinctl/TitleItemFade.h"
#include "skinctl/TsSkinProvider.h"
#include "skinctl/TsSystemMenu.h"
#include "skinctl/TsTitleBar.h"
#include "support/FormTVFixture.h"
#include "support/PlayerAspect.h"

namespace {

using platform::Pixel;
using platform::Point;
using platform::Rect;
using skinctl::TsSkinProvider;

// Fixture for the skinned main window: StartSkinned records the form's skin provider and the
// window's screen rectangle, and the helpers turn window-relative points into screen points, ask
// the frame for hit codes and read pixels from the screen and from the provider's frame cache so
// the two can be compared.
class SkinnedFrameTest : public apptest::FormTVFixture {
protected:
    // Null until StartSkinned finds the provider; every helper below dereferences it.
    TsSkinProvider* provider = nullptr;
    // Read once at start; every window-to-screen conversion uses this origin, so the helpers
    // assume the window is not moved afterwards.
    Rect window;

    // Every test calls this first; it requires a provider that paints the frame itself before any
    // skinned geometry is read.
    void StartSkinned() {
        StartProgram();
        provider = TsSkinProvider::Of(*form);
        ASSERT_NE(provider, nullptr);
        ASSERT_TRUE(provider->PaintsFrame());
        // Taken only after the provider checks, so the rectangle is that of the skinned frame.
        window = ws->GetWindowRect(form->Handle());
    }
    // Adds the window origin: with the window at (100, 50), the window point (10, 12) becomes the
    // screen point (110, 62).
    Point Screen(Point inWindow) const {
        return {window.Left + inWindow.X, window.Top + inWindow.Y};
    }
    // Button rectangles are window-relative; the centre uses integer halves, so a button spanning
    // 200..221 is hit at x 210.
    Point CentreOf(int button) const {
        const Rect r = provider->Buttons()[std::size_t(button)].Rect;
        return Screen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
    // Sends the hit test synchronously with the screen point packed into lParam, just as the
    // platform would, and returns the frame's HT code.
    int HitAt(Point inWindow) {
        const Point s = Screen(inWindow);
        return int(ws->SendMessage(form->Handle(), platform::WM_NCHITTEST, 0,
                                   platform::MakeLParam(s.X, s.Y)));
    }
    // Masking with 0xFFFFFF drops the top byte so that only red, green and blue are compared.
    Pixel OnScreen(Point screen) { return ScreenPixel(screen.X, screen.Y) & 0xFFFFFFu; }
    // The cache holds the whole frame in window coordinates, so the screen point is shifted back
    // by the window origin; equal pixels mean the screen shows exactly what the provider painted.
    Pixel InCache(Point screen) const {
        return provider->FrameCache().GetPixel(screen.X - window.Left, screen.Y - window.Top) &
               0xFFFFFFu;
    }
};

// Activating the window again must not attach a second provider, and only close and minimise are
// offered.
TEST_F(SkinnedFrameTest, TheMainWindowGetsOneProviderWithCloseAndMinimiseOnly) {
    StartSkinned();
    ws->SetActiveWindow(form->Handle());
    Pump();
    EXPECT_EQ(TsSkinProvider::Of(*form), provider) << "activated again: still the same provider";
    int providers = 0;
    // Counts the form's components that are providers; the bool from the comparison adds 0 or 1.
    for (framework::TComponent* c : form->Components())
        providers += dynamic_cast<TsSkinProvider*>(c) != nullptr;
    EXPECT_EQ(providers, 1);
    const skinctl::CaptionButtons& b = provider->Buttons();
    EXPECT_TRUE(b[skinctl::cbClose].Visible);
    EXPECT_TRUE(b[skinctl::cbMinimize].Visible);
    EXPECT_FALSE(b[skinctl::cbMaximize].Visible);
    EXPECT_FALSE(b[skinctl::cbHelp].Visible);
    // Close at the right, minimise left of it.
    EXPECT_LT(b[skinctl::cbMinimize].Rect.Right, b[skinctl::cbClose].Rect.Left);
    // With a window 640 wide the close button ends at x 633: 4 for BIRIGHT and 3 for the border.
    EXPECT_EQ(b[skinctl::cbClose].Rect.Right, window.Width() - 4 - 3);  // BIRIGHT and the border
}

TEST_F(SkinnedFrameTest, HitTestingFollowsTheSkinnedCaptionNotThePlainOne) {
    StartSkinned();
    const int w = window.Width(), h = window.Height();
    const Rect close = provider->Buttons()[skinctl::cbClose].Rect;
    const Rect min = provider->Buttons()[skinctl::cbMinimize].Rect;
    const Rect icon = provider->Layout().Icon;
    // One probe: a label for the failure message, a window-relative point and the expected HT
    // code.
    struct Case {
        const char* Where;
        Point At;
        int Hit;
    };
    // The skinned button points sit 9 px inside their rectangles; the three "plain" points lie
    // where an unskinned frame would put its buttons, and must count as caption only.
    const Case cases[] = {
        {"close", {close.Left + 9, close.Top + 9}, platform::HTCLOSE},
        {"minimise", {min.Left + 9, min.Top + 9}, platform::HTMINBUTTON},
        {"icon", {icon.Left + 8, icon.Top + 8}, platform::HTSYSMENU},
        {"caption", {w / 2, 12}, platform::HTCAPTION},
        // The plain frame's buttons lie here, under the skinned caption: only caption.
        {"plain close, right of the skinned one", {w - 6, 8}, platform::HTCAPTION},
        {"plain maximise, between the skinned buttons", {min.Right, 12}, platform::HTCAPTION},
        {"plain minimise", {w - 3 - 2 - 36 - 9, 12}, platform::HTCAPTION},
        {"client", {w / 2, h / 2}, platform::HTCLIENT},
        {"left border", {1, h / 2}, platform::HTBORDER},
        {"outside", {w + 5, 12}, platform::HTNOWHERE},
    };
    // Each failure names its probe through Where, so one wrong code does not hide the others.
    for (const Case& c : cases) EXPECT_EQ(HitAt(c.At), c.Hit) << c.Where;
}

// Checks that the screen matches the cache, then that the close button's pixel changes from normal
// to hot to pressed as the pointer moves over it and the button is held.
TEST_F(SkinnedFrameTest, TheScreenShowsTheSkinnedFrameAndTheButtonsLightUnderThePointer) {
    StartSkinned();
    const Point close = CentreOf(skinctl::cbClose);
    const Point caption = Screen({window.Width() / 2, 4});
    EXPECT_EQ(OnScreen(close), InCache(close));
    EXPECT_EQ(OnScreen(caption), InCache(caption));
    // Caption pixels must not be the platform's active-caption colour, or the plain frame would be
    // showing.
    EXPECT_NE(OnScreen(caption), testsupport::SysRgb(platform::COLOR_ACTIVECAPTION));
    const Pixel normal = OnScreen(close);

    backend->MoveMouse(close);
    Pump();
    EXPECT_EQ(provider->HotElement(), platform::HTCLOSE);
    const Pixel hot = OnScreen(close);
    EXPECT_NE(hot, normal);
    backend->PressButton(platform::ButtonLeft);
    Pump();
    EXPECT_EQ(provider->PressedElement(), platform::HTCLOSE);
    const Pixel pressed = OnScreen(close);
    EXPECT_NE(pressed, hot);
    // Moving off, the button lets go of its pressed look; releasing there closes nothing.
    backend->MoveMouse(Screen({window.Width() / 2, 12}));
    Pump();
    EXPECT_EQ(OnScreen(close), normal);
    backend->ReleaseButton(platform::ButtonLeft);
    // Advance lets the release and anything it would trigger run before the checks that nothing
    // closed.
    Advance(50);
    EXPECT_FALSE(ws->QuitRequested());
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(provider->PressedElement(), 0);

    // A later press on the caption drags the window; it does not close it.
    backend->Click(Screen({window.Width() / 2, 12}));
    Advance(50);
    EXPECT_FALSE(ws->QuitRequested());
}

TEST_F(SkinnedFrameTest, ClosingByTheSkinnedCloseButton) {
    StartSkinned();
    backend->Click(CentreOf(skinctl::cbClose));
    Advance(50);
    EXPECT_TRUE(ws->QuitRequested());
}

// Records every frame presented while the caption text changes and checks one pixel row of the
// caption strip in each.
TEST_F(SkinnedFrameTest, ACaptionChangeNeverShowsThePlainCaption) {
    StartSkinned();
    const int y = 5;  // above the text, inside the caption strip
    int frames = 0, plainRows = 0, offCache = 0;
    // The hook runs on each presented surface; the captured counters are updated from inside it.
    backend->OnPresent = [&](platform::SurfaceId, const platform::Bitmap32& pixels,
                             const platform::Region&) {
        // Frames whose width differs from the main window belong to other windows and are skipped.
        if (pixels.Width() != window.Width()) return;  // another window
        ++frames;
        const platform::Bitmap32& cache = provider->FrameCache();
        const Pixel plain = testsupport::SysRgb(platform::COLOR_ACTIVECAPTION);
        // The first 30 and the last 60 columns are left out of the scan.
        for (int x = 30; x < window.Width() - 60; ++x) {
            const Pixel shown = pixels.GetPixel(x, y) & 0xFFFFFFu;
            plainRows += shown == plain;
            // Any pixel that differs from the provider's cache counts, so even a frame partly
            // painted by the plain caption is caught.
            offCache += shown != (cache.GetPixel(x, y) & 0xFFFFFFu);
        }
    };
    // Three caption changes, each pumped, give at least three presented frames.
    for (const char* caption : {"Telvaro - ČT1", "Telvaro", "Telvaro 2.0 FREE"}) {
        form->SetCaption(caption);
        Pump();
    }
    // The hook is cleared before the locals it captures go out of scope.
    backend->OnPresent = nullptr;
    EXPECT_GE(frames, 3);
    EXPECT_EQ(plainRows, 0);
    EXPECT_EQ(offCache, 0);
}

// A right click on the caption must open the provider's system menu with its top-left at the
// pointer.
TEST_F(SkinnedFrameTest, ARightClickOnTheCaptionOpensTheSystemMenuAtThePointer) {
    StartSkinned();
    const Point at = Screen({window.Width() / 2, 12});
    // The script runs its steps 20 ms apart while the program's loop is busy, so the menu can be
    // inspected while it is open.
    testsupport::LoopScript script(*ws, *clock, 20);
    bool open = false;
    Rect menuRect;
    // The empty first step gives the menu one round to appear before it is read.
    script.Then([] {}).Then([&] {
        open = provider->SystemMenu() && provider->SystemMenu()->IsShowing();
        if (auto* w = framework::TPopupMenuWindow::Current())
            menuRect = ws->GetWindowRect(w->Handle());
        // Escape dismisses the menu; the test then checks that nothing asked the program to quit.
        backend->PressKey(platform::VK_ESCAPE);
    });
    script.Start();
    backend->Click(at, platform::ButtonRight);
    Pump();
    EXPECT_TRUE(open);
    EXPECT_EQ(menuRect.TopLeft(), at);
    EXPECT_FALSE(ws->QuitRequested());
}

// Two clicks on the icon, the second from the script two steps later, must close the window.
TEST_F(SkinnedFrameTest, ADoubleClickOnTheIconClosesTheWindow) {
    StartSkinned();
    const Rect icon = provider->Layout().Icon;
    const Point at = Screen({icon.Left + 8, icon.Top + 8});
    testsupport::LoopScript script(*ws, *clock, 20);
    script.Then([] {}).Then([&] { backend->Click(at); });  // the second click, 40 ms later
    script.Start();
    backend->Click(at);
    // 100 ms covers both script steps, 40 ms, with time left for the close to run.
    Advance(100);
    EXPECT_TRUE(ws->QuitRequested());
}

// While MessageDlgPos blocks, the script reads the box's skinned state, presses the OK button,
// releases it outside the button and answers with Enter.
TEST_F(SkinnedFrameTest, TheInformationBoxIsSkinnedWithAHotOkButtonAndEnterClosesIt) {
    StartSkinned();
    testsupport::LoopScript script(*ws, *clock, 20);
    TsSkinProvider* boxProvider = nullptr;
    skinctl::TvlBtnWnd* ok = nullptr;
    // A value left at -1 shows that the step reading it never ran.
    int visibleButtons = 0, hotState = -1, pressedState = -1;
    bool iconShown = true;
    platform::ColorRef labelColour = 0;
    Pixel hotPixel = 0, pressedPixel = 0;
    Point okPoint;
    script.Then([] {})
        .Then([&] {
            auto* box = dynamic_cast<framework::TMessageForm*>(
                framework::FindWinControl(ws->GetActiveWindow()));
            // Leaves the step early when no box or no provider is found; the assertions after the
            // dialog report it.
            if (!box || !(boxProvider = TsSkinProvider::Of(*box))) return;
            for (const skinctl::CaptionButton& b : boxProvider->Buttons())
                visibleButtons += b.Visible;
            iconShown = !boxProvider->Layout().Icon.IsEmpty();
            labelColour = box->Message().Font().Color();
            if (boxProvider->ControlAdapter())
                ok = boxProvider->ControlAdapter()->AdapterOf(&box->OkButton());
            if (!ok) return;
            hotState = ok->VisualState();
            // The pixel watched on the OK button, in its client coordinates, is read hot here and
            // pressed in a later step.
            okPoint = box->OkButton().ClientToScreen({7, 12});
            hotPixel = OnScreen(okPoint);
            backend->MoveMouse(box->OkButton().ClientToScreen({10, 10}));
            backend->PressButton(platform::ButtonLeft);
        })
        .Then([] {})
        .Then([&] {  // one round for the press to show
            if (ok) pressedState = ok->VisualState();
            pressedPixel = OnScreen(okPoint);
            // Let go outside the button, then Enter answers the box.
            backend->MoveMouse({5, 5});
            backend->ReleaseButton(platform::ButtonLeft);
        })
        .Then([&] { backend->PressKey(platform::VK_RETURN); });
    script.Start();
    // Returns only once the box is answered, so every captured value is set by then.
    const int result =
        framework::MessageDlgPos("Telvaro 2.0", framework::TMsgDlgType::mtInformation, 100, 100);
    // The box must be ended by the scripted steps, not by the script's failsafe.
    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_EQ(result, framework::mrOk);
    ASSERT_NE(boxProvider, nullptr);
    EXPECT_EQ(visibleButtons, 1);  // only the small close button
    EXPECT_FALSE(iconShown);
    EXPECT_EQ(labelColour, skin::SkinGlobals::DefaultManager->Tables().GlobalFontColor());
    ASSERT_NE(ok, nullptr);
    // VisualState 1 is the hot face and 2 the pressed face.
    EXPECT_EQ(hotState, 1) << "the default button shows its hot face";
    EXPECT_EQ(pressedState, 2);
    EXPECT_NE(hotPixel, pressedPixel);
    EXPECT_NE(hotPixel, testsupport::SysRgb(platform::COLOR_BTNFACE));
}

// The error box must show neither a provider nor the skin's command handling.
TEST_F(SkinnedFrameTest, TheErrorBoxKeepsThePlainLook) {
    StartSkinned();
    testsupport::LoopScript script(*ws, *clock, 20);
    bool sawBox = false, skinned = true;
    script.Then([] {}).Then([&] {
        auto* box = dynamic_cast<framework::TMessageForm*>(
            framework::FindWinControl(ws->GetActiveWindow()));
        sawBox = box != nullptr;
        // Either a provider or skin command handling counts as skinned.
        if (box) skinned = TsSkinProvider::Of(*box) != nullptr || skin::HandlesSkinCommands(*box);
        backend->PressKey(platform::VK_RETURN);
    });
    script.Start();
    framework::ShowErrorBox("Soubor tvstations.txt nebyl nalezen.", "Telvaro");
    EXPECT_TRUE(sawBox);
    EXPECT_FALSE(skinned);
}

// Adds the caption's title bar, which must hold exactly two items, and a helper for an item's
// screen centre.
class CaptionItemsTest : public SkinnedFrameTest {
protected:
    skinctl::TsTitleBar* bar = nullptr;
    void StartWithItems() {
        StartSkinned();
        bar = provider->TitleBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->Items().Count(), 2);
    }
    Point ItemCentre(int i) const {
        const Rect r = bar->Item(i).Bounds;
        return Screen({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    }
};

// Item sizes come from measuring the caption text, and the items stand flush together 6 px left of
// minimise.
TEST_F(CaptionItemsTest, TheTwoMenuItemsAreSizedToTheirTextAndStandTogetherLeftOfMinimise) {
    StartWithItems();
    const skinctl::TvlTitleBarItem& format = bar->Item(0);
    const skinctl::TvlTitleBarItem& options = bar->Item(1);
    // Measured at load from the caption font: the stored 94 and 79 are gone.
    platform::Bitmap32 scratch(1, 1);
    platform::Canvas canvas(scratch);
    for (const skinctl::TvlTitleBarItem* item : {&format, &options}) {
        SCOPED_TRACE(item->Caption());
        const platform::Size content =
            skinctl::MeasureTitleBarItem(*item, canvas, skinctl::TitleBarItemFont());
        // Width is max(16, (4 + margin) * 2 + text width): with margin 2 and text 60 wide, 6 * 2 +
        // 60 gives 72.
        EXPECT_EQ(item->Width(), std::max(16, (4 + bar->ItemsMargin()) * 2 + content.Width));
        // Height is max(16, margin * 2 + text height): with margin 2 and text 13 high, 4 + 13
        // gives 17.
        EXPECT_EQ(item->Height(), std::max(16, bar->ItemsMargin() * 2 + content.Height));
    }
    EXPECT_NE(format.Width(), 94);
    EXPECT_NE(options.Width(), 79);
    EXPECT_EQ(format.Bounds.Right, options.Bounds.Left) << "no gap between the items";
    EXPECT_EQ(options.Bounds.Right, provider->Buttons()[skinctl::cbMinimize].Rect.Left - 6);
    // Items answer the hit test with 2000 plus their index.
    EXPECT_EQ(HitAt({options.Bounds.Left + 3, options.Bounds.Top + 3}), 2001);
    EXPECT_EQ(HitAt({format.Bounds.Left + 3, format.Bounds.Top + 3}), 2000);
    // On the screen the item is painted where it stands.
    const Point edge = Screen({options.Bounds.Left + 2, options.Bounds.Top + 8});
    EXPECT_EQ(OnScreen(edge), InCache(edge));
    // A pixel 30 px left of the item must differ, showing that the item, not the bare caption, is
    // painted there.
    EXPECT_NE(OnScreen(edge), OnScreen(Screen({options.Bounds.Left - 30, options.Bounds.Top + 8})))
        << "an item, not the bare caption";
}

// The hot look comes in a click-through layered window over the item whose opacity climbs in
// ten 12 ms steps; the frame under it keeps the normal look. Leaving through the window's edge
// ends the hot look within two steps, and it fades out the same way.
TEST_F(CaptionItemsTest, TheHotLookFadesInOverTheItemAndLeavingThroughTheWindowEdgeEndsIt) {
    StartWithItems();
    skinctl::TvlTitleBarItem& options = bar->Item(1);
    const Point edge = Screen({options.Bounds.Left + 2, options.Bounds.Top + 8});
    const Pixel normal = OnScreen(edge);
    backend->MoveMouse(ItemCentre(1));
    Pump();
    ASSERT_EQ(options.Hot, 1);
    ASSERT_TRUE(options.Fade().Showing());
    const platform::WindowHandle fade = options.Fade().Window();
    // The fade window covers the item exactly: its bounds shifted by the window origin.
    EXPECT_EQ(ws->GetWindowRect(fade), options.Bounds.Offset(window.Left, window.Top));
    const std::uint32_t ex = ws->GetExStyle(fade);
    EXPECT_TRUE((ex & platform::WS_EX_LAYERED) && (ex & platform::WS_EX_TRANSPARENT));
    // The point under the fade window still belongs to the form, so clicks pass through to the
    // frame.
    EXPECT_EQ(ws->WindowFromPoint(ItemCentre(1)), form->Handle()) << "click-through";
    EXPECT_EQ(OnScreen(edge), normal) << "fully transparent at first";

    std::vector<int> alphas;
    Pixel halfway = 0;
    // Ten 12 ms steps; the alpha is read after each, and the fifth step (alpha 125) gives the
    // halfway pixel.
    for (int step = 0; step < 10; ++step) {
        Advance(12, 12);
        alphas.push_back(ws->GetLayeredAlpha(fade));
        if (step == 4) halfway = OnScreen(edge);
    }
    // 25 per step, with the tenth step landing on 255.
    EXPECT_EQ(alphas, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200, 225, 255}));
    const Pixel hot = OnScreen(edge);
    EXPECT_NE(hot, normal);
    EXPECT_EQ(InCache(edge), normal) << "the frame keeps the normal look under the fade";
    // For each of blue, green and red the halfway pixel must lie between normal and hot, allowing
    // 1 for rounding.
    for (int shift : {0, 8, 16}) {
        const int a = int((normal >> shift) & 0xFF), b = int((hot >> shift) & 0xFF);
        const int mid = int((halfway >> shift) & 0xFF);
        EXPECT_GE(mid, std::min(a, b) - 1);
        EXPECT_LE(mid, std::max(a, b) + 1);
    }
    // Another 120 ms over the item must not end the hot look.
    Advance(120, 12);
    EXPECT_EQ(options.Hot, 1) << "still over the item: stays hot";

    // Out through the top edge of the window, straight from the item.
    backend->MoveMouse(Point{ItemCentre(1).X, window.Top - 3});
    // 24 ms is the two steps the hot look may take to end after the pointer leaves through the
    // edge.
    Advance(24, 12);
    EXPECT_EQ(options.Hot, 0);
    EXPECT_TRUE(options.Fade().FadingOut());
    // Another 120 ms lets the fade-out finish; its window is then destroyed.
    Advance(120, 12);
    EXPECT_FALSE(options.Fade().Showing());
    EXPECT_FALSE(ws->IsWindow(fade));
    EXPECT_EQ(OnScreen(edge), normal);
}

// Changing an item while the program runs sizes it again and repaints the caption with the
// items laid out anew.
TEST_F(CaptionItemsTest, ChangingAnItemResizesItAndTheCaptionIsPaintedAgain) {
    // Lengthening a caption must grow that item, keep both items flush against minimise and
    // repaint the caption to match the cache.
    StartWithItems();
    skinctl::TvlTitleBarItem& format = bar->Item(0);
    skinctl::TvlTitleBarItem& options = bar->Item(1);
    const int before = options.Width();
    options.SetCaption(options.Caption() + " programu");
    Pump();
    EXPECT_GT(options.Width(), before);
    EXPECT_EQ(options.Bounds.Right, provider->Buttons()[skinctl::cbMinimize].Rect.Left - 6);
    EXPECT_EQ(format.Bounds.Right, options.Bounds.Left);
    // Every third column from 10 px left of the first item to the right end of the second is
    // compared with the cache.
    for (int x = format.Bounds.Left - 10; x < options.Bounds.Right; x += 3) {
        const Point p = Screen({x, options.Bounds.Top + 8});
        ASSERT_EQ(OnScreen(p), InCache(p)) << x;
    }
    format.SetVisible(false);
    Pump();
    // With the first item hidden, the space left of the second item is plain caption again.
    EXPECT_EQ(HitAt({options.Bounds.Left - 5, options.Bounds.Top + 8}), platform::HTCAPTION);
    EXPECT_EQ(options.Bounds.Right, provider->Buttons()[skinctl::cbMinimize].Rect.Left - 6);
}

// A click opens the second item's menu below it; the item is painted pressed while the menu is
// open, and the sixth entry runs its action once.
TEST_F(CaptionItemsTest, OptionsOpensItsMenuUnderItselfDrawnPressedAndTheChosenEntryRunsOnce) {
    int boxes = 0;
    // Set before the program starts, so every message box the program shows is only counted here.
    services.MessageBox = [&](const std::string&, int, int) { ++boxes; };
    StartWithItems();
    const skinctl::TvlTitleBarItem& options = bar->Item(1);
    testsupport::LoopScript script(*ws, *clock, 20);
    Rect menuRect;
    int stateWhileOpen = -1;
    Pixel pressedPixel = 0;
    const Point edge = Screen({options.Bounds.Left + 2, options.Bounds.Top + 8});
    const Pixel normal = OnScreen(edge);
    script.Then([] {}).Then([&] {
        if (auto* w = framework::TPopupMenuWindow::Current())
            menuRect = ws->GetWindowRect(w->Handle());
        stateWhileOpen = options.PaintState();
        pressedPixel = OnScreen(edge);
        // "O programu", the sixth entry.
        for (int i = 0; i < 5; ++i) backend->PressKey(platform::VK_DOWN);
        backend->PressKey(platform::VK_DOWN);
        backend->PressKey(platform::VK_RETURN);
    });
    script.Start();
    backend->Click(ItemCentre(1));
    Pump();
    EXPECT_FALSE(script.FailsafeUsed());
    // The menu's top-left is the item's bottom-left corner on the screen.
    EXPECT_EQ(menuRect.TopLeft(), Screen({options.Bounds.Left, options.Bounds.Bottom}));
    EXPECT_EQ(stateWhileOpen, 2);
    EXPECT_NE(pressedPixel, normal);
    EXPECT_EQ(boxes, 1) << "the about box, once";
    // Once the menu is closed the item is painted normal and no longer pressed.
    EXPECT_EQ(options.PaintState(), 0);
    EXPECT_FALSE(options.Pressed);
}

// An item with a hint shows it beside the pointer while it is hot (the main window's own
// items have none).
TEST_F(CaptionItemsTest, AnItemWithAHintShowsItBesideThePointerWhileHot) {
    StartWithItems();
    skinctl::TvlTitleBarItem& options = bar->Item(1);
    backend->MoveMouse(ItemCentre(1));
    Pump();
    // Hot alone shows no hint while none has been set.
    EXPECT_FALSE(options.HintShowing()) << "no hint asked for";
    // Moving to the middle of the window ends the hot look, so the next move enters the item
    // again.
    backend->MoveMouse(Screen({window.Width() / 2, 40}));
    Pump();

    options.SetHint("Nastaven\u00ed programu");
    options.SetShowHint(true);
    backend->MoveMouse(ItemCentre(1));
    Pump();
    ASSERT_TRUE(options.HintShowing());
    platform::WindowHandle hint = platform::NullWindow;
    // Finds a visible hint window among the top-level windows; if there are several, the last one
    // wins.
    for (platform::WindowHandle h : ws->TopLevelWindows())
        if (ws->GetClassName(h) == "THintWindow" && ws->IsWindowVisible(h)) hint = h;
    ASSERT_FALSE(platform::IsNull(hint));
    // The hint stands 8 px right of and 16 px below the item's centre.
    EXPECT_EQ(ws->GetWindowRect(hint).TopLeft(),
              (Point{ItemCentre(1).X + 8, ItemCentre(1).Y + 16}));
    backend->MoveMouse(Screen({window.Width() / 2, 40}));
    Pump();
    EXPECT_FALSE(options.HintShowing());
}

// The picture-format item with the real player: each entry chosen with the mouse in the menu that
// opens under the item sets the player's aspect ratio, and the item clicks once per choice.
class CaptionMenusWithPlayerTest : public CaptionItemsTest {
protected:
    // Held in an optional so that it is built after the base SetUp and released after the base
    // TearDown.
    std::optional<playback::LibvlcRuntime> playbackServices;
    void SetUp() override {
        CaptionItemsTest::SetUp();
        // Built from the fixture's data directory.
        playbackServices.emplace(playback::PlaybackServices{dir.string()});
    }
    void TearDown() override {
        CaptionItemsTest::TearDown();
        playbackServices.reset();
    }
    std::string AspectRatio() { return apptest::PlayerAspectRatio(*form->Player); }
};

// Each choice is made with the mouse in the menu under the first item and checked against the
// player's aspect ratio.
TEST_F(CaptionMenusWithPlayerTest, ThePictureFormatEntriesSetThePlayersAspectRatio) {
    StartWithItems();
    ASSERT_NE(form->Player->MediaPlayer(), nullptr);
    skinctl::TvlTitleBarItem& format = bar->Item(0);
    int clicks = 0;
    format.OnClick = [&](framework::TObject*) { ++clicks; };
    // 16:9 is chosen twice so that returning to it from 4:3 is also checked.
    for (const std::string choice : {"16:9", "4:3", "16:9"}) {
        SCOPED_TRACE(choice);
        // The count is reset for each choice, so exactly one click is expected per choice.
        clicks = 0;
        testsupport::LoopScript script(*ws, *clock, 20);
        Point under;
        script.Then([] {}).Then([&] {
            auto* menu = framework::TPopupMenuWindow::Current();
            ASSERT_NE(menu, nullptr);
            under = ws->GetWindowRect(menu->Handle()).TopLeft();
            // Clicks the entry whose caption matches, at the centre of its bounds, converted from
            // the menu's client coordinates to the screen.
            for (const auto& entry : menu->Entries())
                if (entry.Item->Caption() == choice) {
                    const Rect r = entry.Bounds;
                    backend->Click(ws->ClientToScreen(
                        menu->Handle(), {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}));
                }
        });
        script.Start();
        backend->Click(ItemCentre(0));
        Pump();
        EXPECT_FALSE(script.FailsafeUsed());
        EXPECT_EQ(under, Screen({format.Bounds.Left, format.Bounds.Bottom}));
        EXPECT_EQ(AspectRatio(), choice);
        EXPECT_EQ(clicks, 1);
        // The item is painted normal again after each choice.
        EXPECT_EQ(format.PaintState(), 0);
    }
}

}  // namespace
