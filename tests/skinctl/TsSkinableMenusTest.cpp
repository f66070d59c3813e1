/*
 * Tests the skinned painting of pop-up menus. Each test writes a small skin to a temporary folder,
 * activates it through a skin manager, then opens a menu in a headless app and reads screen
 * pixels, entry bounds, window styles and window regions. The fixture owns the skin folder, the
 * manager, a shown form and a pop-up menu. A test adds items, calls SkinPopupMenu, and passes
 * RunMenu a list of steps that run in order inside the menu's blocking loop; the last step must
 * close the menu. Values are captured into locals during the steps and asserted only after Popup
 * returns.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../framework/support/HeadlessApp.h"
#include "../framework/support/LoopScript.h"
#include "../skin/support/SkinFixtures.h"
#include "framework/Menus.h"
#include "framework/PopupMenuWindow.h"
#include "skin/PaintPixels.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/PopupMenuAdapter.h"
#include "skinctl/SkinnedMenus.h"
#include "skinctl/TsSkinableMenus.h"

namespace {

using framework::TMenuItem;
using framework::TPopupMenu;
using framework::TPopupMenuWindow;
using platform::Pixel;
using platform::Point;
using platform::Rect;
using skinctl::TsSkinableMenus;

// The menu skin's colours as pixels show them (RGB).
constexpr Pixel FacePixel = 0x102030, IconLinePixel = 0x505050, BorderPixel = 0x808080;
constexpr Pixel HotPixel = 0xFF8000, CheckPixel = 0xFF0000, HotCheckPixel = 0x00FF00;

std::string MenuSkinDescription() {
    // Skin colours are written as $BBGGRR, the reverse byte order of Pixel's RGB: $302010 is
    // FacePixel 0x102030 and $0080FF is HotPixel 0xFF8000. One test replaces the exact
    // "[MENUITEM]...TRANSPARENCY=100" text below, so those lines must stay byte for byte as they
    // are.
    return "[GLOBALINFO]\r\nVERSION=7.5\r\nCHECK=!CHECK.BMP!2!0!0\r\n"
           "[MAINMENU]\r\nCOLOR=$302010\r\nSTATES=1\r\n"
           "BORDERSMASK=!MENUBORDER.BMP!1!0!0!3!3!3!3!1\r\n"
           // Normal entries see-through: the menu behind them shows, icon column and all.
           "[MENUITEM]\r\nCOLOR=$302010\r\nTRANSPARENCY=100\r\nFONTCOLOR=$FFFFFF\r\n"
           "STATES=2\r\nHOTTRANSPARENCY=0\r\n"
           "HOTCOLOR=$0080FF\r\nHOTFONTCOLOR=$000000\r\n"
           "[ICOLINE]\r\nCOLOR=$505050\r\nSTATES=1\r\n";
}

// A 9 x 9 grey border whose corners each lose three key-coloured pixels.
platform::Bitmap32 CutCornerBorder() {
    // Starts fully opaque in the border colour; the 0xFF000000 alpha keeps the grey solid once
    // encoded.
    platform::Bitmap32 image(9, 9, 0xFF000000u | BorderPixel);
    for (int cx : {0, 8})
        for (int cy : {0, 8}) {
            // dx and dy point from the corner toward the image's inside. For corner (8, 0), dx =
            // -1 and dy = 1, so the pixels cut are (8,0), (7,0) and (8,1), an L-shaped notch.
            const int dx = cx == 0 ? 1 : -1, dy = cy == 0 ? 1 : -1;
            for (Point p : {Point{cx, cy}, Point{cx + dx, cy}, Point{cx, cy + dy}})
                image.SetPixel(p.X, p.Y, 0xFFFF00FF);
        }
    return image;
}

// Two 10 x 10 check-mark states: red, then green for a highlighted entry.
platform::Bitmap32 CheckImage() {
    // The two states sit side by side, so the image is 20 wide: x 0 to 9 is the first state, x 10
    // to 19 the second.
    platform::Bitmap32 image(20, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            image.SetPixel(x, y, 0xFF000000u | (x < 10 ? CheckPixel : HotCheckPixel));
    return image;
}

// Screen and bitmap pixels carry an alpha byte; masking it off lets them compare equal to the RGB
// constants above.
Pixel Rgb(Pixel p) { return p & 0xFFFFFFu; }

class SkinnedMenuTest : public testsupport::HeadlessApp {
protected:
    // Each skin is a subfolder of this temporary folder. "Menus" is written in SetUp, and one test
    // adds more.
    skintest::TempFolder skins;
    std::unique_ptr<skin::TsSkinManager> manager;
    framework::TForm* form = nullptr;
    TPopupMenu* menu = nullptr;
    // Captions of clicked items, in click order, filled by the OnClick handler that AddItem
    // installs.
    std::vector<std::string> clicked;

    void SetUp() override {
        HeadlessApp::SetUp();
        // Globals are reset before the manager is built, so state left by an earlier test cannot
        // leak into this skin.
        skin::ResetSkinGlobals();
        std::filesystem::create_directories(skins.Path() / "Menus");
        // The skin files must exist before UseSkin activates the skin, because activation reads
        // them from disk.
        skins.Write("Menus/Options.dat", skintest::ToBytes(MenuSkinDescription()));
        skins.Write("Menus/MENUBORDER.BMP", skintest::EncodeBmp24(CutCornerBorder()));
        skins.Write("Menus/CHECK.BMP", skintest::EncodeBmp24(CheckImage()));
        manager = std::make_unique<skin::TsSkinManager>(nullptr);
        // A no-op message box keeps skin-loading messages from blocking the headless run.
        manager->MessageBox = [](const std::string&, framework::TMsgDlgType) {};
        UseSkin(skins.Path().string(), "Menus");

        form = new framework::TForm(app.get());
        form->SetBounds(100, 100, 300, 200);
        form->Show();
        // The form is shown and pumped before the menu is created, so the menu has an owner
        // already on screen.
        Pump();
        menu = new TPopupMenu(form);
    }

    void TearDown() override {
        // The base app is torn down before the manager is released; the globals are reset last so
        // the next test starts clean.
        HeadlessApp::TearDown();
        manager.reset();
        skin::ResetSkinGlobals();
    }

    void UseSkin(const std::string& directory, const std::string& name) {
        // Deactivating first means the new directory and name take effect when the skin is
        // activated again. SetUp uses this, and so do tests that switch skins mid-test.
        manager->SetActive(false);
        manager->SetSkinDirectory(directory);
        manager->SetSkinName(name);
        manager->SetActive(true);
    }

    TMenuItem* AddItem(const std::string& caption, TMenuItem* parent = nullptr) {
        // The item is owned by the form and appended either under `parent` or to the menu's
        // top-level items.
        auto* item = new TMenuItem(form);
        item->SetCaption(caption);
        item->OnClick = [this, item](framework::TObject*) { clicked.push_back(item->Caption()); };
        (parent ? parent : &menu->Items())->Add(item);
        return item;
    }

    static TPopupMenuWindow& Open() {
        TPopupMenuWindow* w = TPopupMenuWindow::Current();
        // Throwing turns a step that runs after the menu has closed into a clear failure instead
        // of a null dereference.
        if (!w) throw std::runtime_error("no menu is open");
        return *w;
    }
    // The whole window on screen, frame included, unlike entry bounds, which are client
    // coordinates.
    Rect MenuRect() { return ws->GetWindowRect(Open().Handle()); }
    // Screen point of (dx, dy) inside entry `index` of the open menu.
    Point InEntry(int index, int dx, int dy) {
        // at() throws on an index past the open menu's entries.
        Rect b = Open().Entries().at(std::size_t(index)).Bounds;
        return ws->ClientToScreen(Open().Handle(), Point{b.Left + dx, b.Top + dy});
    }
    Pixel EntryPixel(int index, int dx, int dy) {
        Point p = InEntry(index, dx, dy);
        return Rgb(ScreenPixel(p.X, p.Y));
    }
    Rect EntryBounds(int index) { return Open().Entries().at(std::size_t(index)).Bounds; }

    // Opens the menu, runs the steps inside its loop (the last one should close it).
    void RunMenu(std::vector<std::function<void()>> steps) {
        // The script is registered and started before Popup because Popup blocks in its own loop;
        // the steps run on later turns of that loop. An empty step [] {} gives the menu one turn
        // to react to a mouse move before pixels are read.
        testsupport::LoopScript script(*ws, *clock);
        for (auto& step : steps) script.Then(std::move(step));
        script.Start();
        menu->Popup(200, 150);
        // The script must not have needed its failsafe, which holds only if the steps closed the
        // menu themselves.
        EXPECT_FALSE(script.FailsafeUsed());
    }
    void Key(std::uint32_t vk) { backend->PressKey(vk); }
};

// ---- measuring ------------------------------------------------------------------------

TEST_F(SkinnedMenuTest, EntriesAreMeasuredFromMarginsGlyphAndText) {
    // The painter is a shared singleton, so the Margin changed below is restored at the end of the
    // test.
    TsSkinableMenus& painter = TsSkinableMenus::Instance();
    platform::Bitmap32 scratch(1, 1);
    platform::Canvas canvas(scratch);
    // Measures text the same way the entry text is laid out, with the entry font and an 800-pixel
    // width so none of these captions wrap.
    auto textSize = [&](const std::string& text) {
        canvas.SetFont(TsSkinableMenus::EntryFont());
        Rect r{0, 0, 800, 0};
        canvas.DrawText(text, r,
                        platform::DT_CALCRECT | platform::DT_EXPANDTABS | platform::DT_WORDBREAK |
                            platform::DT_NOCLIP);
        return platform::Size{r.Width(), r.Height()};
    };
    struct Case {
        std::string Caption;
        int Margin;
        int ExpectedHeight;  // -1: text height + 2 margins + 2
    };
    // Entries with text are 16 + 2 × margin + 2 high: 22 at margin 2 and 26 at margin 4. A bare
    // "-" is a 2-pixel separator at any margin, while "-Nadpis-" is sized by its text.
    const std::vector<Case> cases = {
        {"O programu", 2, 22},  // 16-pixel glyph + 2 x 2 + 2: the smallest normal entry
        {"O programu", 4, 26},     {"-", 2, 2}, {"-", 6, 2}, {"-Nadpis-", 2, -1},
        {"Zavřít\tAlt+F4", 2, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Caption + " margin " + std::to_string(c.Margin));
        painter.Margin = c.Margin;
        TMenuItem item(nullptr);
        item.SetCaption(c.Caption);
        const platform::Size size = painter.MeasureItem(item, canvas);
        const platform::Size text = textSize(c.Caption);
        // Width is two 16-pixel glyph slots + text + 3 margins + 8; at margin 2 that is text width
        // + 46.
        EXPECT_EQ(size.Width, 2 * 16 + text.Width + 3 * c.Margin + 8);
        EXPECT_EQ(size.Height,
                  c.ExpectedHeight >= 0 ? c.ExpectedHeight : text.Height + 2 * c.Margin + 2);
    }
    // Restores the default that the later tests' pixel offsets assume.
    painter.Margin = 2;
}

// ---- the open menu ----------------------------------------------------------------------

TEST_F(SkinnedMenuTest, AnOpenMenuShowsTheSkinsFaceIconColumnAndFrameFromItsFirstFrame) {
    AddItem("Nápověda");
    AddItem("O programu");
    skinctl::SkinPopupMenu(*menu);
    std::map<platform::SurfaceId, platform::Bitmap32> firstFrames;
    backend->OnPresent = [&](platform::SurfaceId id, const platform::Bitmap32& pixels,
                             const platform::Region&) { firstFrames.try_emplace(id, pixels); };
    Rect rect, client;
    std::vector<int> heights;
    bool adapted = false, layered = true;
    std::optional<platform::Region> shape;
    platform::SurfaceId surface{};
    Pixel border = 0, iconLine = 0, face = 0, leftOfColumn = 0, rightOfColumn = 0;
    RunMenu({[&] {
        TPopupMenuWindow& w = Open();
        rect = MenuRect();
        client = ws->GetClientArea(w.Handle());
        for (const auto& e : w.Entries()) heights.push_back(e.Bounds.Height());
        adapted = skinctl::IsPopupMenuAdapted(w.Handle());
        layered = (ws->GetExStyle(w.Handle()) & platform::WS_EX_LAYERED) != 0;
        shape = ws->GetWindowRegion(w.Handle());
        surface = ws->SurfaceOf(w.Handle());
        // The frame is 3 pixels wide, so x + 1 is frame, x + 3 is the first client column, x + 3 +
        // 25 is the icon column's last pixel and x + 3 + 26 is already the face.
        border = Rgb(ScreenPixel(rect.Left + 1, rect.Top + 10));
        leftOfColumn = Rgb(ScreenPixel(rect.Left + 3, rect.Top + 10));
        iconLine = Rgb(ScreenPixel(rect.Left + 3 + 25, rect.Top + 10));
        rightOfColumn = Rgb(ScreenPixel(rect.Left + 3 + 26, rect.Top + 10));
        face = Rgb(ScreenPixel(rect.Right - 5, rect.Top + 10));
        Key(platform::VK_ESCAPE);
    }});
    // The handler captures locals of this test, so it is cleared before they go out of scope.
    backend->OnPresent = nullptr;

    EXPECT_TRUE(adapted);
    EXPECT_EQ(heights, (std::vector<int>{22, 22}));
    // A 3-pixel frame around the entries, drawn from the skin's border image.
    EXPECT_EQ(client, Rect::FromSize(3, 3, rect.Width() - 6, 44));
    EXPECT_EQ(rect.Height(), 44 + 6);
    EXPECT_EQ(border, BorderPixel);
    // The icon column: margin + glyph + spacing wide, inside the skin's 3-pixel border.
    EXPECT_EQ(TsSkinableMenus::Instance().SkinBorderWidth(), 3);
    EXPECT_EQ(leftOfColumn, IconLinePixel);
    EXPECT_EQ(iconLine, IconLinePixel);
    EXPECT_EQ(rightOfColumn, FacePixel);
    EXPECT_EQ(face, FacePixel);
    // The border image's key-coloured corners are cut off the window.
    ASSERT_TRUE(shape.has_value());
    // The window corners map onto the border image's notches. (0, 0) is corner pixel (0, 0), and
    // (W - 1, H - 2) matches the bottom-right notch's (8, 7). (2, 2) lies inside the frame and
    // stays in the shape.
    EXPECT_FALSE(shape->Contains(Point{0, 0}));
    EXPECT_FALSE(shape->Contains(Point{rect.Width() - 1, rect.Height() - 2}));
    EXPECT_TRUE(shape->Contains(Point{2, 2}));
    // Opaque and not layered, and already skinned in the first picture it ever showed.
    EXPECT_FALSE(layered);
    ASSERT_TRUE(firstFrames.count(surface));
    const platform::Bitmap32& first = firstFrames.at(surface);
    EXPECT_EQ(Rgb(first.GetPixel(1, 10)), BorderPixel);
    EXPECT_EQ(Rgb(first.GetPixel(rect.Width() - 5, 10)), FacePixel);
    // The background goes with the window.
    EXPECT_FALSE(TsSkinableMenus::Instance().HasPopupBackgrounds());
}

// A menu opacity below full makes the menu layered at that opacity from its first picture: the
// screen shows the menu's face mixed with what lies under it.
TEST_F(SkinnedMenuTest, AMenuOpacityBelowFullShowsTheMenuLayeredFromItsFirstPicture) {
    AddItem("Nápověda");
    skinctl::SkinPopupMenu(*menu);
    // Opacity 128 of 255 is set before the menu opens, so the first picture already uses it.
    manager->MenuSupport().SetAlphaBlend(128);
    int alpha = -1;
    bool layered = false;
    Pixel shown = 0;
    Point at;
    RunMenu({[&] {
        TPopupMenuWindow& w = Open();
        layered = (ws->GetExStyle(w.Handle()) & platform::WS_EX_LAYERED) != 0;
        alpha = ws->GetLayeredAlpha(w.Handle());
        at = Point{MenuRect().Right - 5, MenuRect().Top + 10};
        shown = Rgb(ScreenPixel(at.X, at.Y));
        Key(platform::VK_ESCAPE);
    }});
    // Read after the menu has closed, the same point shows what lay beneath it.
    const Pixel under = Rgb(ScreenPixel(at.X, at.Y));
    EXPECT_TRUE(layered);
    EXPECT_EQ(alpha, 128);
    for (int shift : {0, 8, 16}) {
        const int face = int((FacePixel >> shift) & 0xFF), back = int((under >> shift) & 0xFF);
        // Per channel (blue, green, red for shifts 0, 8, 16): face × 128/255 + under × 127/255,
        // within 2 for rounding.
        EXPECT_NEAR(int((shown >> shift) & 0xFF), (face * 128 + back * 127) / 255, 2) << shift;
    }
}

TEST_F(SkinnedMenuTest, HotSeparatorCheckedAndDisabledEntriesFollowTheSkin) {
    AddItem("Nápověda")->SetChecked(true);   // 0
    AddItem("-");                            // 1
    AddItem("Zakázáno")->SetEnabled(false);  // 2
    AddItem("Ukončit");                      // 3
    skinctl::SkinPopupMenu(*menu);
    // The painter's own event draws a white mark into every entry: the disabled one fades it.
    const Rect mark{40, 2, 44, 4};
    // The hook runs on the shared singleton, so it is cleared after the menu closes.
    TsSkinableMenus::Instance().OnDrawItem = [&](TMenuItem*, platform::Canvas& canvas,
                                                 skinctl::TMenuEntryKind kind, bool, Rect) {
        // Only normal entries get the 4 × 2 white mark at (40, 2); separators are left alone.
        if (kind == skinctl::TMenuEntryKind::Normal) canvas.FillRect(mark, 0xFFFFFF);
    };
    int width = 0;
    Pixel hotFar = 0, coldFar = 0, check = 0, hotCheck = 0;
    Pixel lineStart = 0, beforeLine = 0, lineEnd = 0, afterLine = 0, belowLine = 0;
    Pixel enabledMark = 0, disabledMark = 0;
    int separatorHeight = 0;
    // First the mouse hovers entry 3 to make it hot; after a turn the pixels are read. Then the
    // mouse moves to entry 0, so the checked entry's hot check can be read after another turn.
    RunMenu({[&] { backend->MoveMouse(InEntry(3, 60, 5)); }, [] {},
             [&] {
                 width = EntryBounds(3).Width();
                 hotFar = EntryPixel(3, width - 3, 2);
                 coldFar = EntryPixel(0, width - 3, 2);
                 check = EntryPixel(0, 4 + 5, EntryBounds(0).Height() / 2);
                 separatorHeight = EntryBounds(1).Height();
                 // The separator line runs from client x 28 to width - 13 inclusive, so x 27 and
                 // width - 12 must still show the face, as must the row below it.
                 beforeLine = EntryPixel(1, 27, 0);
                 lineStart = EntryPixel(1, 28, 0);
                 lineEnd = EntryPixel(1, width - 13, 0);
                 afterLine = EntryPixel(1, width - 12, 0);
                 belowLine = EntryPixel(1, 28, 1);
                 enabledMark = EntryPixel(3, mark.Left, mark.Top);
                 disabledMark = EntryPixel(2, mark.Left, mark.Top);
                 backend->MoveMouse(InEntry(0, 60, 5));
             },
             [] {},
             [&] {
                 hotCheck = EntryPixel(0, 4 + 5, EntryBounds(0).Height() / 2);
                 Key(platform::VK_ESCAPE);
             }});
    TsSkinableMenus::Instance().OnDrawItem = nullptr;

    EXPECT_EQ(hotFar, HotPixel);
    EXPECT_EQ(coldFar, FacePixel);
    EXPECT_EQ(check, CheckPixel);
    EXPECT_EQ(hotCheck, HotCheckPixel);
    // Without a "DIVIDERV" image: a line in the shadow colour from right of the icon column.
    const Pixel shadow = testsupport::SysRgb(platform::COLOR_BTNSHADOW);
    EXPECT_EQ(separatorHeight, 2);
    EXPECT_EQ(beforeLine, FacePixel);
    EXPECT_EQ(lineStart, shadow);
    EXPECT_EQ(lineEnd, shadow);
    EXPECT_EQ(afterLine, FacePixel);
    EXPECT_EQ(belowLine, FacePixel);
    // 0.4 x white + 0.6 x the face (0x10, 0x20, 0x30), channel by channel.
    EXPECT_EQ(enabledMark, 0xFFFFFFu);
    // Red 0.4 × 255 + 0.6 × 0x10 ≈ 112 = 0x70, green ≈ 121 = 0x79, blue ≈ 131 = 0x83.
    EXPECT_EQ(disabledMark, 0x707983u);
    // Only mouse moves and Escape happened, so no entry was chosen.
    EXPECT_TRUE(clicked.empty());
}

// Every entry wears the "MENUITEM" look of its state over the pop-up's background: an opaque
// normal look covers the icon column, a see-through one lets it show.
TEST_F(SkinnedMenuTest, NormalEntriesWearTheMenuItemSectionsNormalLook) {
    constexpr Pixel OwnPixel = 0x00FF00;
    struct Case {
        const char* Name;
        std::string MenuItem;  // what follows the section's name
        Pixel Column, Far;     // a normal entry in the icon column and at its right end
    };
    const std::vector<Case> cases = {
        {"Opaque", "COLOR=$00FF00\r\n", OwnPixel, OwnPixel},
        {"SeeThrough", "COLOR=$00FF00\r\nTRANSPARENCY=100\r\n", IconLinePixel, FacePixel},
    };
    AddItem("Nápověda");
    AddItem("O programu");
    skinctl::SkinPopupMenu(*menu);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string description = MenuSkinDescription();
        // find must locate this exact text; if it returned npos, replace would throw.
        const std::string section = "[MENUITEM]\r\nCOLOR=$302010\r\nTRANSPARENCY=100\r\n";
        description.replace(description.find(section), section.size(),
                            "[MENUITEM]\r\n" + c.MenuItem);
        // Each case gets its own skin folder with only a description and a border; nothing is
        // checked, so no check image is needed.
        std::filesystem::create_directories(skins.Path() / c.Name);
        skins.Write(std::string(c.Name) + "/Options.dat", skintest::ToBytes(description));
        skins.Write(std::string(c.Name) + "/MENUBORDER.BMP",
                    skintest::EncodeBmp24(CutCornerBorder()));
        UseSkin(skins.Path().string(), c.Name);
        Pixel column = 0, far = 0, hotColumn = 0;
        RunMenu({[&] { backend->MoveMouse(InEntry(1, 60, 5)); }, [] {},
                 [&] {
                     column = EntryPixel(0, 10, 2);
                     far = EntryPixel(0, EntryBounds(0).Width() - 3, 2);
                     // In both cases a hot entry is opaque in the hot colour across the icon
                     // column.
                     hotColumn = EntryPixel(1, 10, 2);
                     Key(platform::VK_ESCAPE);
                 }});
        EXPECT_EQ(column, c.Column);
        EXPECT_EQ(far, c.Far);
        EXPECT_EQ(hotColumn, HotPixel);
    }
}

TEST_F(SkinnedMenuTest, SystemMenuEntriesShowTheSymbolOfTheirCommand) {
    // Tests set this name and give each item an SC_ command as its tag; that is how the menu's
    // entries are set up as system-menu commands here.
    menu->SetName("vlSysMenu1234");
    struct Case {
        const char* Caption;
        std::int64_t Command;
        bool Symbol;
    };
    const std::vector<Case> cases = {{"Obnovit", platform::SC_RESTORE, true},
                                     {"Přesunout", platform::SC_MOVE, false},
                                     {"Minimalizovat", platform::SC_MINIMIZE, true},
                                     {"Maximalizovat", platform::SC_MAXIMIZE, true},
                                     {"Zavřít\tAlt+F4", platform::SC_CLOSE, true}};
    for (const Case& c : cases) AddItem(c.Caption)->SetTag(c.Command);
    skinctl::SkinPopupMenu(*menu);
    std::vector<int> ink;
    std::vector<std::vector<Pixel>> cells;
    RunMenu({[&] {
        // One screenshot serves for all entries. White pixels are counted in client x 4 to 19 over
        // each entry's full height; SC_MOVE is expected to have none.
        const platform::Bitmap32 screen = backend->Screenshot();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const int h = EntryBounds(int(i)).Height();
            std::vector<Pixel> cell;
            int white = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 4; x < 20; ++x) {
                    const Point p = InEntry(int(i), x, y);
                    cell.push_back(Rgb(screen.GetPixel(p.X, p.Y)));
                    white += cell.back() == 0xFFFFFFu;
                }
            ink.push_back(white);
            cells.push_back(cell);
        }
        Key(platform::VK_ESCAPE);
    }});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].Caption);
        EXPECT_EQ(ink[i] > 0, cases[i].Symbol);
        // Each command its own symbol.
        for (std::size_t j = 0; j < i; ++j) {
            if (cases[i].Symbol && cases[j].Symbol) {
                EXPECT_NE(cells[i], cells[j]);
            }
        }
    }
}

// ---- hooking ------------------------------------------------------------------------------

TEST_F(SkinnedMenuTest, AnItemsOwnHandlersStayAndOnlyTheSkinsAreTakenBack) {
    TMenuItem* own = AddItem("Vlastní");
    TMenuItem* plain = AddItem("Obyčejná");
    TMenuItem* sub = AddItem("Pod", plain);
    int ownDraws = 0;
    own->OnDrawItem = [&](framework::TObject*, platform::Canvas&, Rect, bool) { ++ownDraws; };
    skinctl::SkinPopupMenu(*menu);
    EXPECT_TRUE(menu->OwnerDraw());
    // `own` had a draw handler but no measure handler, so the skin supplied only the measure
    // handler.
    EXPECT_TRUE(own->OnMeasureItem.Assigned());  // it had none: the skin's
    EXPECT_TRUE(plain->OnDrawItem.Assigned());
    EXPECT_TRUE(sub->OnDrawItem.Assigned() && sub->OnMeasureItem.Assigned());
    RunMenu({[&] { Key(platform::VK_ESCAPE); }});
    // The item's own draw handler still ran, so skinning left it in place.
    EXPECT_GE(ownDraws, 1);

    // Taking the skin back removes only the handlers the skin installed; the item's own draw
    // handler stays.
    skinctl::UnskinPopupMenu(*menu);
    EXPECT_TRUE(own->OnDrawItem.Assigned());
    EXPECT_FALSE(own->OnMeasureItem.Assigned());
    EXPECT_FALSE(plain->OnDrawItem.Assigned() || plain->OnMeasureItem.Assigned());
    EXPECT_FALSE(sub->OnDrawItem.Assigned() || sub->OnMeasureItem.Assigned());
    // Taken back twice, or from a menu the skin never had, nothing else goes.
    skinctl::UnskinPopupMenu(*menu);
    EXPECT_TRUE(own->OnDrawItem.Assigned());

    // Without the skin's handlers the entries have the plain size again.
    manager->SetSkinnedPopups(false);
    std::vector<int> heights;
    RunMenu({[&] {
        for (const auto& e : Open().Entries()) heights.push_back(e.Bounds.Height());
        Key(platform::VK_ESCAPE);
    }});
    EXPECT_EQ(heights,
              (std::vector<int>{TPopupMenuWindow::ItemHeight, TPopupMenuWindow::ItemHeight}));
}

TEST_F(SkinnedMenuTest, WithSkinnedPopupsOffOrNoSkinMenusKeepTheSystemLook) {
    AddItem("Nápověda");
    AddItem("-");
    struct Case {
        const char* Name;
        std::function<void()> Setting;
    };
    const std::vector<Case> cases = {
        {"skinned pop-ups off", [&] { manager->SetSkinnedPopups(false); }},
        {"no skin", [&] { manager->SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Settings accumulate over the cases: the "no skin" case also runs with skinned pop-ups
        // already off, since nothing turns them back on.
        c.Setting();
        skinctl::SkinPopupMenu(*menu);
        std::vector<int> heights;
        bool adapted = true;
        Pixel border = 0;
        RunMenu({[&] {
            for (const auto& e : Open().Entries()) heights.push_back(e.Bounds.Height());
            adapted = skinctl::IsPopupMenuAdapted(Open().Handle());
            // The frame's top-left pixel of an unskinned menu is in the system highlight colour.
            border = Rgb(ScreenPixel(MenuRect().Left, MenuRect().Top));
            Key(platform::VK_ESCAPE);
        }});
        EXPECT_FALSE(menu->OwnerDraw());
        EXPECT_FALSE(adapted);
        EXPECT_EQ(heights, (std::vector<int>{TPopupMenuWindow::ItemHeight,
                                             TPopupMenuWindow::SeparatorHeight}));
        EXPECT_EQ(border, testsupport::SysRgb(platform::COLOR_BTNHIGHLIGHT));
    }
}

TEST_F(SkinnedMenuTest, ASubMenuOfASkinnedMenuIsSkinnedAndChoosesOnce) {
    AddItem("Nápověda");
    TMenuItem* format = AddItem("Poměr stran");
    AddItem("4:3", format);
    AddItem("16:9", format);
    skinctl::SkinPopupMenu(*menu);
    bool subAdapted = false;
    Pixel subFace = 0;
    // Hovering entry 1 opens its submenu, after which Current, and so Open, returns the submenu
    // window.
    RunMenu({[&] { backend->MoveMouse(InEntry(1, 60, 5)); }, [] {},
             [&] {
                 subAdapted =
                     Open().ParentMenuWindow() && skinctl::IsPopupMenuAdapted(Open().Handle());
                 subFace = Rgb(ScreenPixel(MenuRect().Right - 5, MenuRect().Top + 10));
                 // Entry 1 of the submenu is "16:9"; clicking it closes both menus.
                 backend->Click(InEntry(1, 60, 5));
             }});
    EXPECT_TRUE(subAdapted);
    EXPECT_EQ(subFace, FacePixel);
    // The clicked list holds "16:9" once and nothing else, so the choice fired a single click.
    EXPECT_EQ(clicked, (std::vector<std::string>{"16:9"}));
}

// ---- the shipped skin ------------------------------------------------------------------------

// The program's options menu in the shipped skin, with one entry highlighted; the picture is
// left in the build folder for a look.
TEST_F(SkinnedMenuTest, TheOptionsMenuInTheShippedSkin) {
    // Switches from the fixture's test skin to the skin shipped in the program's data folder.
    UseSkin(std::string(TELVARO_TEST_DATA_DIR) + "/../../data/Skins", "BlackBox");
    ASSERT_TRUE(TsSkinableMenus::Manager());
    for (const char* caption : {"Nápověda", "Aktualizace stanic", "Aktualizace programu",
                                "Stránky programu", "O programu", "-", "Ukončit program"})
        AddItem(caption);
    // Entry 1 is disabled so the picture also shows a disabled entry.
    menu->Items().Item(1)->SetEnabled(false);
    skinctl::SkinPopupMenu(*menu);
    // The shipped skin must have a "MENUITEM" section for this test to mean anything.
    const int hot = manager->Tables().FindSection("MENUITEM");
    ASSERT_GE(hot, 0);
    std::vector<int> heights;
    Pixel hotCentre = 0, coldCentre = 0, iconColumn = 0;
    RunMenu({[&] { backend->MoveMouse(InEntry(4, 60, 5)); }, [] {},
             [&] {
                 for (const auto& e : Open().Entries()) heights.push_back(e.Bounds.Height());
                 // The grab includes 8 pixels around the menu so the frame's edges show in the
                 // saved picture.
                 platform::SavePng(backend->GrabScreen(MenuRect().Inflate(8, 8)),
                                   std::string(TELVARO_BINARY_DIR) + "/menu-blackbox.png");
                 hotCentre = EntryPixel(4, EntryBounds(4).Width() - 6, EntryBounds(4).Height() / 2);
                 coldCentre =
                     EntryPixel(3, EntryBounds(3).Width() - 6, EntryBounds(3).Height() / 2);
                 iconColumn = EntryPixel(0, 10, 2);
                 Key(platform::VK_ESCAPE);
             }});
    // Five 22-pixel entries, a 2-pixel separator, then one more entry.
    EXPECT_EQ(heights, (std::vector<int>{22, 22, 22, 22, 22, 2, 22}));
    EXPECT_NE(hotCentre, coldCentre);
    // Normal entries are see-through in the shipped skin: the icon column shows through them.
    const int column = manager->Tables().FindSection("ICOLINE");
    ASSERT_GE(column, 0);
    // A see-through normal entry shows the "ICOLINE" colour in the icon column, converted from the
    // skin's colour to a pixel.
    EXPECT_EQ(iconColumn,
              Rgb(skin::ColorAsPixel(manager->Tables().Sections[std::size_t(column)].Color)));
}

}  // namespace
