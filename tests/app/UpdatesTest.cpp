// The station-list update, the update check, the about box and the menu actions of the main
// window, against a real HTTP server on 127.0.0.1.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../framework/support/LoopScript.h"
#include "../os/support/HttpTestServer.h"
#include "framework/Dialogs.h"
#include "framework/Label.h"
#include "framework/Memo.h"
#include "framework/Menus.h"
#include "framework/Panel.h"
#include "framework/StringList.h"
#include "framework/Timer.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsLabel.h"
#include "support/FormTVFixture.h"

namespace {

using testsupport::HttpTestServer;

const std::string ListUpdated = "Seznam stanic byl úspěšně aktualizován";
const std::string UpdateFailed = "Update aktualizace se nezdařil, zkuste opakovat akci později";
const std::string NewStations =
    "rtsp://one.test/live\r\nJedna\r\none\r\nrtsp://two.test/live\r\nDva\r\ntwo\r\n";
const std::string NewNews = "Nové zprávy\r\nDruhý řádek\r\n";

struct Box {
    std::string Text;
    int X, Y;
    int ListCountWhenShown;  // how many stations the list box held while the box was open
};

class UpdatesTest : public apptest::FormTVFixture {
protected:
    HttpTestServer server;
    std::vector<Box> boxes;
    std::vector<std::string> opened;
    std::string oldMarker, oldStations, oldNews;

    void SetUp() override {
        FormTVFixture::SetUp();
        services.ServerHost = server.Host();
        services.MessageBox = [this](const std::string& text, int x, int y) {
            boxes.push_back({text, x, y, form->comboStats->Items().Count()});
        };
        services.OpenAddress = [this](const std::string& address) { opened.push_back(address); };
        oldMarker = ReadData("update.txt");
        oldStations = ReadData("tvstations.txt");
        oldNews = ReadData("info.txt");
    }

    // Files beside `name` whose names begin with it: a fetched file that was neither put in
    // place nor removed.
    std::vector<std::string> LeftBeside(const std::string& name) const {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::string file = entry.path().filename().string();
            if (file != name && file.rfind(name, 0) == 0) left.push_back(file);
        }
        return left;
    }

    // The server's files for a changed marker; the station list as given.
    void ServeNewUpdate(HttpTestServer::Route stations) {
        server.Serve("/files/update.txt", "2026-12-24\r\nignored second line\r\n");
        server.Serve("/files/info.txt", NewNews);
        server.Set("/files/tvstations.txt", std::move(stations));
    }

    // Presses the check button and lets the deferral timer run the check.
    void RunCheckByClick() {
        ClickAt(ScreenOf(*form->btnCheckUpdate, 20, 10));
        ASSERT_EQ(form->btnCheckUpdate->Caption(), "Čekejte prosím ...");
        ASSERT_TRUE(form->TimerUPDATE->Enabled());
        Advance(1000);
    }

    framework::TMenuItem& MenuItem(const std::string& name) {
        auto* item = dynamic_cast<framework::TMenuItem*>(form->FindComponent(name));
        if (!item) throw std::runtime_error("no menu item " + name);
        return *item;
    }
};

TEST_F(UpdatesTest, UnchangedMarkerFetchesNothingElse) {
    server.Serve("/files/update.txt", "2026-12-01\r\n");
    StartProgram();
    EXPECT_FALSE(form->pnlUpdate->Visible());
    RunCheckByClick();

    EXPECT_EQ(form->lblUPDATE->Caption(), "Žádná nová aktualizace není k dispozici");
    EXPECT_TRUE(form->pnlUpdate->Visible());
    EXPECT_FALSE(form->btnCheckUpdate->Visible());
    EXPECT_FALSE(form->TimerUPDATE->Enabled());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errorBoxes.empty());
    // Once per click: later ticks fetch nothing more.
    Advance(3000);
    EXPECT_EQ(server.Requests(), std::vector<std::string>{"/files/update.txt"});
}

// A list the user imported is the user's: the check still brings the news and the marker, the
// menu's update fetches nothing, and the notice says the list was kept.
TEST_F(UpdatesTest, AnImportedListIsKeptByTheCheckAndByTheMenu) {
    ServeNewUpdate({200, NewStations});
    WriteData("tvstations.imported", "/home/user/tv.m3u\n");
    StartProgram();
    RunCheckByClick();

    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"/files/update.txt", "/files/info.txt"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Text.find("zůstal beze změny"), std::string::npos) << boxes[0].Text;
    EXPECT_EQ(ReadData("tvstations.txt"), oldStations);
    EXPECT_EQ(ReadData("update.txt"), "2026-12-24\r\nignored second line\r\n");
    EXPECT_EQ(form->lblUPDATE->Caption(), "Aktualizace byla dokončena");

    MenuItem("Update1").Click();
    EXPECT_EQ(server.Requests().size(), 2u) << "the menu fetched the server's list";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].Text, boxes[0].Text);
    EXPECT_EQ(ReadData("tvstations.txt"), oldStations);
    EXPECT_TRUE(errorBoxes.empty());
}

// Whatever replaces the list keeps the one it replaces.
TEST_F(UpdatesTest, TheServersListReplacesTheOldOneOnlyAfterABackup) {
    ServeNewUpdate({200, NewStations});
    StartProgram();
    RunCheckByClick();
    EXPECT_EQ(ReadData("tvstations.txt"), NewStations);
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "backups"))
        kept.push_back(ReadData("backups/" + entry.path().filename().string()));
    EXPECT_EQ(kept, std::vector<std::string>{oldStations});
}

TEST_F(UpdatesTest, UnreachableServerSaysNothingAndKeepsTheFiles) {
    services.ServerHost = "127.0.0.1:" + std::to_string(HttpTestServer::UnusedPort());
    StartProgram();
    RunCheckByClick();

    EXPECT_EQ(form->lblUPDATE->Caption(), "Station Update");
    EXPECT_TRUE(form->pnlUpdate->Visible());
    EXPECT_FALSE(form->btnCheckUpdate->Visible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errorBoxes.empty());
    EXPECT_EQ(ReadData("update.txt"), oldMarker);
}

TEST_F(UpdatesTest, ChangedMarkerFetchesNewsThenStationsAndSelectsTheFirst) {
    ServeNewUpdate({200, NewStations});
    StartProgram();
    form->comboStats->SetItemIndex(2);
    form->Model.Select(3);
    RunCheckByClick();

    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/files/update.txt", "/files/info.txt",
                                                           "/files/tvstations.txt"}));
    EXPECT_EQ(form->memoInfo->Lines().List(),
              (std::vector<std::string>{"Nové zprávy", "Druhý řádek"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, ListUpdated);
    EXPECT_EQ(boxes[0].ListCountWhenShown, 3);  // the list is read after the box is dismissed
    EXPECT_EQ(form->comboStats->Items().List(), (std::vector<std::string>{"Jedna", "Dva"}));
    EXPECT_EQ(form->comboStats->ItemIndex(), 0);
    EXPECT_EQ(form->Model.Current(), 1);
    EXPECT_EQ(form->Model.Stations()[1].Address, "rtsp://one.test/live");
    EXPECT_EQ(form->lblUPDATE->Caption(), "Aktualizace byla dokončena");
    EXPECT_FALSE(form->btnCheckUpdate->Visible());
    EXPECT_EQ(ReadData("update.txt"), "2026-12-24\r\nignored second line\r\n");
    EXPECT_EQ(ReadData("tvstations.txt"), NewStations);
    EXPECT_TRUE(errorBoxes.empty());
}

// The marker is replaced only once the station list is in place, so the next check tries
// again; a list the program cannot read counts as a failed fetch and never replaces the old one.
TEST_F(UpdatesTest, ChangedMarkerWithAFailingStationListKeepsTheOldListAndTheOldMarker) {
    struct Case {
        const char* Name;
        HttpTestServer::Route Stations;
    } cases[] = {
        {"not found", {404, "<html>Not Found</html>"}},
        {"truncated body", {200, NewStations, HttpTestServer::Mode::Truncate}},
        {"never answers", {200, NewStations, HttpTestServer::Mode::Hang}},
        {"not a station list", {200, "rtsp://one.test/live\r\nJedna\r\n"}},
        {"empty", {200, ""}},
    };
    services.DownloadTimeouts = {400, 400};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteData("update.txt", oldMarker);
        WriteData("info.txt", oldNews);
        boxes.clear();
        ServeNewUpdate(c.Stations);
        StartProgram();
        RunCheckByClick();

        EXPECT_EQ(form->memoInfo->Lines().List(),
                  (std::vector<std::string>{"Nové zprávy", "Druhý řádek"}));
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, UpdateFailed);
        EXPECT_EQ(form->lblUPDATE->Caption(),
                  "Aktualizace nebyla dokončena, zkuste opakovat akci později");
        EXPECT_EQ(ReadData("update.txt"), oldMarker);
        EXPECT_EQ(ReadData("tvstations.txt"), oldStations);
        EXPECT_EQ(LeftBeside("update.txt"), std::vector<std::string>{});
        EXPECT_EQ(LeftBeside("tvstations.txt"), std::vector<std::string>{});
        EXPECT_EQ(form->comboStats->Items().Count(), 3);
        EXPECT_TRUE(errorBoxes.empty());
        // The window runs on: the clock ticks again after the failed fetch.
        Advance(1000);
        EXPECT_NE(form->lblTIME->Caption(), "time");
        delete form;
        form = nullptr;
    }

    // The next run's check finds the marker still changed and completes the update.
    ServeNewUpdate({200, NewStations});
    boxes.clear();
    StartProgram();
    RunCheckByClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, ListUpdated);
    EXPECT_EQ(form->lblUPDATE->Caption(), "Aktualizace byla dokončena");
    EXPECT_EQ(ReadData("update.txt"), "2026-12-24\r\nignored second line\r\n");
    EXPECT_EQ(ReadData("tvstations.txt"), NewStations);
}

// The transfers run beside the window: it answers input while the server stalls half-way
// through a file, and closing it then ends the transfer at once with every file as it was.
TEST_F(UpdatesTest, TheWindowAnswersDuringATransferAndClosingCancelsIt) {
    server.Serve("/files/update.txt", "2026-12-24\r\n");
    server.Set("/files/info.txt",
               {200, NewNews + std::string(64 * 1024, 'x'), HttpTestServer::Mode::Stall});
    server.Serve("/files/tvstations.txt", NewStations);
    StartProgram();
    auto files = [&] {
        std::map<std::string, std::string> contents;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            std::ostringstream bytes;
            bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
            contents[entry.path().filename().string()] = bytes.str();
        }
        return contents;
    };
    const auto before = files();

    bool mutedDuringTransfer = false;
    std::chrono::steady_clock::time_point closedAt;
    std::thread user([&] {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto requested = [&] {
            auto r = server.Requests();
            return std::find(r.begin(), r.end(), "/files/info.txt") != r.end();
        };
        while (!requested() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ws->PostCall([&] { backend->Click(ScreenOf(*form->btnMute, 20, 12)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ws->PostCall([&] {
            mutedDuringTransfer = form->Model.Muted();
            closedAt = std::chrono::steady_clock::now();
            form->Close();
        });
    });
    RunCheckByClick();  // returns when the check has ended
    auto ended = std::chrono::steady_clock::now();
    user.join();
    Pump();  // the quit the close posted

    EXPECT_TRUE(mutedDuringTransfer) << "the window did not answer during the transfer";
    EXPECT_TRUE(ws->QuitRequested());
    EXPECT_LT(ended - closedAt, std::chrono::seconds(1));
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(errorBoxes.empty());
    EXPECT_EQ(files(), before);
    EXPECT_EQ(server.Requests(),
              (std::vector<std::string>{"/files/update.txt", "/files/info.txt"}));
}

TEST_F(UpdatesTest, AFailedNewsFetchIsNotReportedAndTheStationsStillCome) {
    server.Serve("/files/update.txt", "2026-12-24\r\n");
    server.Serve("/files/tvstations.txt", NewStations);  // no info.txt: 404
    StartProgram();
    RunCheckByClick();

    EXPECT_EQ(form->memoInfo->Lines()[0], "Telvaro & Programs News");  // the start-up news
    EXPECT_EQ(ReadData("info.txt"), oldNews);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, ListUpdated);
    EXPECT_EQ(form->lblUPDATE->Caption(), "Aktualizace byla dokončena");
}

TEST_F(UpdatesTest, ACheckThatRaisesIsReportedOnceAndCanBeTriedAgain) {
    struct Case {
        const char* Name;
        bool RemoveLocalMarker;
        std::string ServedMarker, ServedStations, Error;
    } cases[] = {
        {"missing local marker", true, "2026-12-24\r\n", NewStations,
         "Cannot open file \"" + (dir / "update.txt").string() + "\". No such file or directory."},
        {"empty fetched marker", false, "", NewStations, "List index out of bounds (0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteData("update.txt", oldMarker);
        WriteData("tvstations.txt", oldStations);
        if (c.RemoveLocalMarker) std::filesystem::remove(dir / "update.txt");
        server.Serve("/files/update.txt", c.ServedMarker);
        server.Serve("/files/info.txt", NewNews);
        server.Serve("/files/tvstations.txt", c.ServedStations);
        errorBoxes.clear();
        StartProgram();
        RunCheckByClick();
        Advance(5000);  // later ticks start nothing

        ASSERT_EQ(errorBoxes.size(), 1u);
        EXPECT_EQ(errorBoxes[0], c.Error);
        EXPECT_FALSE(form->TimerUPDATE->Enabled());
        EXPECT_TRUE(form->btnCheckUpdate->Visible());
        EXPECT_EQ(form->btnCheckUpdate->Caption(), "Zkontrolovat novou aktualizaci");
        EXPECT_EQ(form->lblUPDATE->Caption(), "Station Update");
        EXPECT_EQ(form->Model.Current(), 1);
        EXPECT_EQ(LeftBeside("update.txt"), std::vector<std::string>{});
        delete form;
        form = nullptr;
    }
}

TEST_F(UpdatesTest, MenuStationUpdateReloadsTheListOrReportsTheFailure) {
    struct Case {
        const char* Name;
        HttpTestServer::Route Stations;
        bool Ok;
    } cases[] = {
        {"served", {200, NewStations}, true},
        {"not found", {404, "<html>Not Found</html>"}, false},
        {"truncated body", {200, NewStations, HttpTestServer::Mode::Truncate}, false},
        {"never answers", {200, NewStations, HttpTestServer::Mode::Hang}, false},
        {"not a station list", {200, "rtsp://one.test/live\r\nJedna\r\n"}, false},
        // A list over 64 MB is refused as soon as the server announces its size.
        {"over 64 MB", {200, std::string(64 * 1024 * 1024 + 1, 'x')}, false},
    };
    services.DownloadTimeouts = {400, 400};
    StartProgram();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteData("tvstations.txt", oldStations);
        form->LoadStations();
        form->comboStats->SetItemIndex(2);
        form->Model.Select(3);
        boxes.clear();
        server.Set("/files/tvstations.txt", c.Stations);

        MenuItem("Update1").Click();

        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, c.Ok ? ListUpdated : UpdateFailed);
        EXPECT_EQ(ReadData("tvstations.txt"), c.Ok ? NewStations : oldStations);
        EXPECT_EQ(LeftBeside("tvstations.txt"), std::vector<std::string>{});
        EXPECT_EQ(form->comboStats->Items().Count(), c.Ok ? 2 : 3);
        EXPECT_EQ(form->comboStats->ItemIndex(), c.Ok ? 0 : 2);
        EXPECT_EQ(form->Model.Current(), c.Ok ? 1 : 3);
        EXPECT_TRUE(errorBoxes.empty());
        Advance(1000);
        EXPECT_NE(form->lblTIME->Caption(), "time");  // the window runs on
    }
    // The information panel was never used: the menu does not touch it.
    EXPECT_TRUE(form->btnCheckUpdate->Visible());
    EXPECT_EQ(server.Requests().size(), 6u);
}

// The news panel shows at most the first 256 KB of the news: whole lines when there are
// breaks, then a line saying the rest was left out. The same holds at every start, for news
// of any size the server once sent.
namespace news {

constexpr std::size_t Shown = 256 * 1024;
const std::string CutNote = "… (zbytek textu byl vynechán)";

// Numbered lines of 99 bytes and a break, up to `size` bytes.
std::string Lines(std::size_t size) {
    std::string text;
    for (int n = 0; text.size() < size; ++n) {
        std::string line = "Zpráva " + std::to_string(n) + " ";
        line.resize(99, '-');
        text += line + "\r\n";
    }
    text.resize(size);
    return text;
}

}  // namespace news

TEST_F(UpdatesTest, TheNewsPanelShowsTheFirst256KilobytesOfTheNewsFile) {
    // "a" then "ž"s: the limit falls between the two bytes of a letter.
    std::string letters = "a";
    while (letters.size() <= news::Shown) letters += "ž";
    // 2595 whole lines of 101 bytes fit in the limit.
    const std::string wholeLines = news::Lines(2595 * 101);
    struct Case {
        const char* Name;
        std::string News;
        // The lines the memo shows before the note (the whole file when nothing is cut).
        std::string Kept;
        bool Cut;
    } cases[] = {
        {"just at the limit", news::Lines(news::Shown), news::Lines(news::Shown), false},
        {"one byte past the limit", news::Lines(news::Shown + 1), wholeLines, true},
        {"50 MB of lines", news::Lines(50 * 1024 * 1024), wholeLines, true},
        // No break at all: the cut keeps whole UTF-8 sequences, never half of one.
        {"one line of two-byte letters", letters, letters.substr(0, news::Shown - 1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteData("info.txt", c.News);
        StartProgram();
        std::vector<std::string> expected = framework::SplitLines(c.Kept);
        if (c.Cut) expected.push_back(news::CutNote);
        EXPECT_EQ(form->memoInfo->Lines().List(), expected);
        EXPECT_TRUE(errorBoxes.empty());
        delete form;
        form = nullptr;
    }
}

// News the server sends over the limit still arrives whole in info.txt (the next start reads it
// again), while the panel shows its head.
TEST_F(UpdatesTest, LongNewsFromTheServerIsShownCut) {
    const std::string longNews = news::Lines(1024 * 1024);
    server.Serve("/files/update.txt", "2026-12-24\r\n");
    server.Serve("/files/info.txt", longNews);
    server.Serve("/files/tvstations.txt", NewStations);
    StartProgram();
    RunCheckByClick();
    EXPECT_EQ(ReadData("info.txt"), longNews);
    const std::vector<std::string>& lines = form->memoInfo->Lines().List();
    ASSERT_EQ(lines.size(), 2596u);
    EXPECT_EQ(lines.front(), longNews.substr(0, 99));
    EXPECT_EQ(lines.back(), news::CutNote);
    EXPECT_EQ(form->lblUPDATE->Caption(), "Aktualizace byla dokončena");
}

TEST_F(UpdatesTest, BoxesStandAtTheirOffsetsFromTheWindowMiddle) {
    server.Serve("/files/tvstations.txt", NewStations);
    StartProgram();
    // The rule takes the window's outer size, frame and caption included.
    ASSERT_GT(form->Height(), form->ClientHeight());
    struct Case {
        int Left, Top;
    } cases[] = {{419, 123}, {0, 0}, {-300, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Left) + "," + std::to_string(c.Top));
        form->SetBounds(c.Left, c.Top, form->Width(), form->Height());
        boxes.clear();
        MenuItem("Update1").Click();
        MenuItem("About1").Click();
        ASSERT_EQ(boxes.size(), 2u);
        // Truncating division: for Left -300 and an odd width, -300 + W/2 rounds toward zero.
        EXPECT_EQ(boxes[0].X, c.Left + form->Width() / 2 - 40);
        EXPECT_EQ(boxes[0].Y, c.Top + form->Height() / 2 - 160);
        EXPECT_EQ(boxes[1].X, c.Left + form->Width() / 2 - 100);
        EXPECT_EQ(boxes[1].Y, c.Top + form->Height() / 2 - 100);
    }
}

TEST_F(UpdatesTest, AboutTextByteForByte) {
    StartProgram();
    MenuItem("About1").Click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Telvaro 2.0\r\r\rstr\xC3\xA1nky programu:\rhttp://" + server.Host() +
                                 "/\r\rkontaktn\xC3\xAD email:\rinfo@telvaro.example");
}

TEST_F(UpdatesTest, TheRealBoxHasTheTitleNoIconAndItsPlace) {
    services.MessageBox = app::ProgramServices().MessageBox;  // the real one
    StartProgram();
    form->SetBounds(419, 123, form->Width(), form->Height());
    std::string caption, text;
    platform::Rect bounds;
    framework::TMsgDlgType type = framework::TMsgDlgType::mtError;
    testsupport::LoopScript script(*ws, *clock);
    script.Then([&] {
        for (platform::WindowHandle h : ws->TopLevelWindows()) {
            auto* control = reinterpret_cast<framework::TWinControl*>(ws->GetUserData(h));
            if (auto* box = dynamic_cast<framework::TMessageForm*>(control)) {
                caption = box->Caption();
                text = box->Message().Caption();
                bounds = box->BoundsRect();
                type = box->DialogType();
                box->SetModalResult(framework::mrOk);
            }
        }
    });
    script.Start();
    MenuItem("About1").Click();

    EXPECT_FALSE(script.FailsafeUsed());
    EXPECT_EQ(caption, "Telvaro");
    EXPECT_EQ(type, framework::TMsgDlgType::mtCustom);
    EXPECT_EQ(text.substr(0, 14), "Telvaro 2.0\r\r\r");
    EXPECT_EQ(bounds.Left, 419 + form->Width() / 2 - 100);
    EXPECT_EQ(bounds.Top, 123 + form->Height() / 2 - 100);
}

TEST_F(UpdatesTest, MenuPagesOpenOnTheProgramServer) {
    StartProgram();
    MenuItem("Help1").Click();
    MenuItem("Aktualizaceprogramu1").Click();
    MenuItem("HomePage1").Click();
    std::string base = "http://" + server.Host() + "/";
    EXPECT_EQ(opened,
              (std::vector<std::string>{base + "help.php", base + "freeupdate/update.php", base}));
    EXPECT_TRUE(server.Requests().empty());  // the browser fetches them, not we
}

TEST_F(UpdatesTest, EndProgramClosesThroughFormClose) {
    StartProgram();
    form->Model.SetPreset(2, 3);
    MenuItem("Ukonitprogram1").Click();
    Pump();
    EXPECT_TRUE(ws->QuitRequested());
    EXPECT_EQ(form->Player, nullptr);
    EXPECT_EQ(ReadData("mems.txt").substr(0, 6), "1\r\n3\r\n");
}

}  // namespace
