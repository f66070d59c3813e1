// The station browser on the headless display, over the real main window: opened with the keys,
// searched by typing, its groups chosen, and a station tuned through the model.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/form/StationBrowser.h"
#include "app/stations/M3uPlaylist.h"
#include "app/stations/StationImport.h"
#include "framework/Menus.h"
#include "platform/text/Utf8.h"
#include "skinctl/TsComboBox.h"
#include "support/FormTVFixture.h"

namespace {

using app::TStationBrowser;
using app::TStationBrowserView;

constexpr int StationCount = 3000;
constexpr int GroupCount = 20;

// A playlist as large IPTV lists come: groups in turn, long names, some of them not ASCII.
std::string LargePlaylist() {
    static const char* const kinds[] = {"Zprávy", "Sport", "Filmy", "Dokumenty", "Hudba"};
    std::string text = "#EXTM3U x-tvg-url=\"http://guide.example/epg.xml\"\n";
    for (int i = 1; i <= StationCount; ++i) {
        const int group = (i - 1) * GroupCount / StationCount;
        std::string name = i % 7 == 0 ? "Česká stanice " : "Station ";
        name += std::to_string(i);
        if (i % 5 == 0)
            name +=
                " — a very long name, longer than any row of the station browser shows whole: cut "
                "short with an ellipsis, HD";
        text += "#EXTINF:-1 tvg-id=\"s" + std::to_string(i) + "\" group-title=\"" +
                kinds[group % 5] + " " + std::to_string(group + 1) + "\"," + name +
                "\nhttp://tv.example/" + std::to_string(i) + ".m3u8\n";
    }
    return text;
}

class StationBrowserTest : public apptest::FormTVFixture {
protected:
    void SetUp() override {
        FormTVFixture::SetUp();
        WriteData("large.m3u", LargePlaylist());
        ASSERT_TRUE(
            app::ImportStationList((dir / "large.m3u").string(), dir.string() + "/").Imported);
        StartProgram();
    }
    TStationBrowser* Browser() {
        return dynamic_cast<TStationBrowser*>(form->FindComponent("StationBrowser"));
    }
    void Type(const std::string& text) {
        backend->PressKey(0, text);
        Pump();
    }
    void Press(std::uint32_t key, unsigned modifiers = 0) {
        backend->PressKey(key, {}, modifiers);
        Pump();
    }
};

TEST_F(StationBrowserTest, CtrlFOpensItOverTheVideoAndTypingThenEnterTunes) {
    form->comboStats->SetFocus();
    Press('F', platform::ModControl);
    TStationBrowser* browser = Browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->IsOpen());
    TStationBrowserView& view = browser->View();
    EXPECT_TRUE(view.Focused());
    EXPECT_EQ(ws->GetWindowRect(browser->Handle()),
              platform::Rect::FromSize(form->Player->ClientToScreen({0, 0}).X,
                                       form->Player->ClientToScreen({0, 0}).Y, 461, 297));
    EXPECT_EQ(view.Shown().size(), std::size_t(StationCount));
    EXPECT_EQ(view.Groups().size(), std::size_t(GroupCount));

    Type("ceska stanice 7");  // "Česká stanice 7", 70..79, 700..799, 7000.. as far as they go
    ASSERT_FALSE(view.Shown().empty());
    for (std::int32_t station : view.Shown()) EXPECT_EQ(station % 7, 0) << station;
    EXPECT_EQ(view.Shown().front(), 7);
    Press(platform::VK_DOWN);
    const std::int32_t picked = view.Shown()[1];
    Press(platform::VK_RETURN);
    EXPECT_EQ(form->Model.Current(), picked);
    EXPECT_TRUE(form->Model.Playing());
    EXPECT_FALSE(browser->IsOpen());
    EXPECT_EQ(form->comboStats->ItemIndex(), picked - 1);
    EXPECT_TRUE(form->comboStats->Focused());

    // F3 opens it again, on the station that plays, with the search cleared.
    Press(platform::VK_F1 + 2);
    ASSERT_TRUE(browser->IsOpen());
    EXPECT_TRUE(view.Typed().empty());
    ASSERT_GE(view.Selected(), 0);
    EXPECT_EQ(view.Shown()[std::size_t(view.Selected())], picked);
    Press(platform::VK_ESCAPE);
    EXPECT_FALSE(browser->IsOpen());
    EXPECT_EQ(form->Model.Current(), picked);
    // The "Možnosti" menu's first entry opens it too.
    auto* entry = dynamic_cast<framework::TMenuItem*>(form->FindComponent("FindStation1"));
    ASSERT_NE(entry, nullptr);
    entry->Click();
    Pump();
    EXPECT_TRUE(browser->IsOpen());
}

TEST_F(StationBrowserTest, KeysMoveTheSelectionAndChooseGroups) {
    TStationBrowserView& view = app::OpenStationBrowser(*form).View();
    Pump();
    const int page = view.VisibleRows() - 1;
    ASSERT_GT(page, 5);
    Press(platform::VK_HOME);
    EXPECT_EQ(view.Selected(), 0);
    Press(platform::VK_NEXT);
    EXPECT_EQ(view.Selected(), page);  // the last row in sight
    EXPECT_EQ(view.TopRow(), 0);
    Press(platform::VK_NEXT);
    EXPECT_EQ(view.Selected(), 2 * page);
    EXPECT_EQ(view.TopRow(), 2 * page - view.VisibleRows() + 1);  // the selection stays in sight
    Press(platform::VK_END);
    EXPECT_EQ(view.Selected(), StationCount - 1);
    Press(platform::VK_DOWN);
    EXPECT_EQ(view.Selected(), StationCount - 1);
    Press(platform::VK_PRIOR);
    EXPECT_EQ(view.Selected(), StationCount - 1 - page);

    Press(platform::VK_RIGHT);  // the first group: stations 1..150
    EXPECT_EQ(view.Group(), 0);
    EXPECT_EQ(view.Shown().size(), std::size_t(StationCount / GroupCount));
    EXPECT_EQ(view.Shown().back(), StationCount / GroupCount);
    Press(platform::VK_LEFT);
    Press(platform::VK_LEFT);  // round to the last group
    EXPECT_EQ(view.Group(), GroupCount - 1);
    EXPECT_EQ(view.Shown().front(), StationCount - StationCount / GroupCount + 1);
    Type("xyz no such station");
    EXPECT_TRUE(view.Shown().empty());
    EXPECT_EQ(view.Selected(), -1);
    Press(platform::VK_RETURN);  // nothing to tune: nothing happens
    EXPECT_EQ(form->Model.Current(), 1);
    for (int i = 0; i < 19; ++i) Press(platform::VK_BACK);
    EXPECT_TRUE(view.Typed().empty());
    EXPECT_EQ(view.Shown().size(), std::size_t(StationCount / GroupCount));
}

TEST_F(StationBrowserTest, LongNamesAreCutToTheRowWithAnEllipsisAndShownWholeInTheHint) {
    TStationBrowserView& view = app::OpenStationBrowser(*form).View();
    Pump();
    const std::string name = form->Model.StationOf(5)->Name;
    const int width = view.RowRect(0).Width() - 60;
    const std::string fitted = view.Fitted(name, width);
    ASSERT_NE(fitted, name);
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "\xE2\x80\xA6");
    EXPECT_EQ(name.rfind(fitted.substr(0, fitted.size() - 3), 0), 0u);
    platform::Bitmap32 scratch(1, 1);
    platform::Canvas canvas(scratch);
    canvas.SetFont(view.RowFont);
    EXPECT_LE(canvas.TextExtent(fitted).Width, width);
    EXPECT_EQ(view.Fitted("Station 1", width), "Station 1");
    // A name cut inside a letter of two bytes keeps the letter whole.
    const std::string czech = "Česká stanice ČČČČČČČČČČČČČČČČČČČČČČČČČČČČČČČČ";
    const std::string cut = view.Fitted(czech, 90);
    EXPECT_TRUE(platform::IsValidUtf8(cut)) << cut;

    // The hint over a row whose name is cut names the station whole.
    Type("station 5 —");
    ASSERT_FALSE(view.Shown().empty());
    const platform::Rect row = view.RowRect(view.TopRow());
    backend->MoveMouse(view.ClientToScreen({row.Left + 20, row.Top + 5}));
    Pump();
    EXPECT_EQ(view.Hint(), form->Model.StationOf(view.Shown().front())->Name);
    // And the hint window shows it after the pause.
    Advance(600);
    EXPECT_TRUE(app->HintVisible());
    EXPECT_EQ(app->HintControl(), &view);
}

// A double click on a row tunes, a click on the group choice steps through the groups.
TEST_F(StationBrowserTest, TheMouseChoosesGroupsAndTunesWithADoubleClick) {
    TStationBrowser& browser = app::OpenStationBrowser(*form);
    TStationBrowserView& view = browser.View();
    Pump();
    const platform::Rect group = view.GroupRect();
    ClickAt(view.ClientToScreen({group.Right - 10, group.Top + 5}));
    EXPECT_EQ(view.Group(), 0);
    clock->Advance(1000);
    const platform::Rect third = view.RowRect(view.TopRow() + 2);
    const platform::Point at = view.ClientToScreen({third.Left + 30, third.Top + 5});
    ClickAt(at);
    EXPECT_EQ(view.Selected(), view.TopRow() + 2);
    EXPECT_TRUE(browser.IsOpen());
    ClickAt(at);
    EXPECT_FALSE(browser.IsOpen());
    EXPECT_EQ(form->Model.Current(), 3);
}

}  // namespace
