// The playlist's logos in the window, fetched from a real loopback server: the presets show the
// fetched pictures' pixels once they arrive, a bitmap of the program's wins, a later start shows
// them from the cache with the server gone, the browser's rows show them before the number, the
// desktop is given the cached file, and closing during a stalled transfer ends at once.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../os/support/HttpTestServer.h"
#include "../skin/support/SkinFixtures.h"
#include "app/form/DesktopControls.h"
#include "app/form/StationBrowser.h"
#include "app/form/StationLogos.h"
#include "app/stations/StationDetails.h"
#include "skinctl/TsBitBtn.h"
#include "support/FormTVFixture.h"

namespace {

using testsupport::HttpTestServer;

constexpr platform::Pixel Green = 0xFF00C000u;
constexpr platform::Pixel Grey = 0xFFC8C8C8u;
constexpr platform::Pixel Red = 0xFFE00000u;

std::string Text(const skintest::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

class StationLogosTest : public apptest::FormTVFixture {
protected:
    HttpTestServer server;

    void SetUp() override {
        FormTVFixture::SetUp();
        services.DownloadTimeouts = {2000, 5000};
        server.Serve("/alpha.png", Text(skintest::EncodePng(platform::Bitmap32(64, 32, Green))));
        server.Serve("/beta.jpg", Text(skintest::EncodeJpeg(48, 48, 200)));
        server.Serve("/card.png", Text(skintest::EncodePng(platform::Bitmap32(8, 8, Red))));
        // Station 3 has a bitmap of the program's (TvIcons/testcard.bmp) and a playlist logo;
        // station 4 has neither.
        const std::vector<app::TPrg> stations = {{"http://127.0.0.1:1/a", "Alpha", "alpha"},
                                                 {"http://127.0.0.1:1/b", "Beta", "beta"},
                                                 {"testcard.avi", "Card", "testcard"},
                                                 {"http://127.0.0.1:1/d", "Delta", "delta"}};
        std::string list;
        for (const app::TPrg& s : stations)
            list += s.Address + "\r\n" + s.Name + "\r\n" + s.Logo + "\r\n";
        WriteData("tvstations.txt", list);
        std::vector<app::StationDetails> details(4);
        details[0].LogoAddress = server.Address("/alpha.png");
        details[1].LogoAddress = server.Address("/beta.jpg");
        details[2].LogoAddress = server.Address("/card.png");
        WriteData(app::StationDetailsName, app::StationDetailsText(stations, details, ""));
        std::string presets;
        for (int k = 1; k <= 20; ++k) presets += std::to_string(k <= 4 ? k : 1) + "\r\n";
        WriteData("mems.txt", presets);
    }

    app::PlaylistLogos& Logos() { return *form->Logos()->Playlist(); }

    // Real time: the transfers are real.
    void WaitForLogos() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!Logos().Idle() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            Pump();
        }
        ASSERT_TRUE(Logos().Idle()) << "the logos did not arrive in time";
        Pump();
    }

    // How many pixels of a screen area have the colour.
    int CountOnScreen(platform::Rect area, platform::Pixel colour) {
        const platform::Bitmap32 shot = backend->Screenshot();
        int count = 0;
        for (int y = area.Top; y < area.Bottom; ++y)
            for (int x = area.Left; x < area.Right; ++x)
                count += (shot.GetPixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
        return count;
    }
    int CountOnPreset(int k, platform::Pixel colour) {
        const skinctl::TsBitBtn& button = *form->btnPreset[k];
        const platform::Point origin = ScreenOf(button, 0, 0);
        return CountOnScreen(
            platform::Rect::FromSize(origin.X, origin.Y, button.Width(), button.Height()), colour);
    }

    long RequestsOf(const std::string& path) const {
        const auto requests = server.Requests();
        return std::count(requests.begin(), requests.end(), path);
    }
};

TEST_F(StationLogosTest, PresetsShowTheFetchedLogosOnceTheyArriveAndTheBitmapWins) {
    StartProgram();
    WaitForLogos();
    // The bar is 21 x 11 of the glyph, the grey square the whole 21 x 21.
    EXPECT_GE(CountOnPreset(1, Green), 21 * 11);
    EXPECT_GE(CountOnPreset(2, Grey), 21 * 21);
    EXPECT_EQ(CountOnPreset(1, Grey), 0);
    EXPECT_EQ(form->btnPreset[1]->Glyph().Width(), app::StationLogos::PresetSide);
    EXPECT_EQ(form->btnPreset[1]->Caption(), "") << "the logo shows alone, centred";
    // The program's bitmap wins, and the playlist's logo is not even fetched.
    EXPECT_EQ(CountOnPreset(3, Red), 0);
    EXPECT_EQ(form->btnPreset[3]->Glyph().PixelFormat(), framework::TPixelFormat::pf24bit);
    EXPECT_EQ(RequestsOf("/card.png"), 0);
    // A station without any logo shows its number.
    EXPECT_EQ(form->btnPreset[4]->Caption(), "4");
    EXPECT_TRUE(form->btnPreset[4]->Glyph().Empty());

    // Storing a station shows its logo at once, from memory.
    form->Model.Select(2);
    form->btnPreset1MouseDown(form->btnPreset[7], framework::TMouseButton::mbRight, {}, 1, 1);
    Pump();
    EXPECT_EQ(CountOnPreset(7, Grey), 21 * 21);
}

TEST_F(StationLogosTest, ALaterStartShowsTheCachedLogosWithTheServerGone) {
    StartProgram();
    WaitForLogos();
    delete form;
    form = nullptr;
    Pump();
    server.Remove("/alpha.png");
    server.Remove("/beta.jpg");
    const auto requestsBefore = server.Requests().size();

    StartProgram();
    // At the first paint, before anything could have been fetched.
    EXPECT_GE(CountOnPreset(1, Green), 21 * 11);
    EXPECT_GE(CountOnPreset(2, Grey), 21 * 21);
    WaitForLogos();
    EXPECT_EQ(server.Requests().size(), requestsBefore);
}

TEST_F(StationLogosTest, BrowserRowsShowTheLogoBeforeTheNumber) {
    StartProgram();
    WaitForLogos();
    app::TStationBrowser& browser = app::OpenStationBrowser(*form);
    Pump();
    const app::TStationBrowserView& view = browser.View();
    ASSERT_EQ(view.Shown(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    auto logoColumn = [&](int row) {
        const platform::Rect rect = view.RowRect(row);
        const platform::Point origin = ScreenOf(view, rect.Left + 2, rect.Top + 1);
        return platform::Rect::FromSize(origin.X, origin.Y, app::TStationBrowserView::LogoSide,
                                        app::TStationBrowserView::LogoSide);
    };
    // 64 x 32 into the row's 16: a bar of 16 x 8; the grey square fills it.
    EXPECT_GE(CountOnScreen(logoColumn(0), Green), 16 * 8 - 16);
    EXPECT_GE(CountOnScreen(logoColumn(1), Grey), 16 * 16 - 32);
    // The bitmap's row shows the bitmap, not the playlist's red.
    EXPECT_EQ(CountOnScreen(logoColumn(2), Red), 0);
    const platform::Bitmap32 shot = backend->Screenshot();
    const platform::Rect card = logoColumn(2), none = logoColumn(3);
    const platform::Pixel background = shot.GetPixel(none.Left, none.Top);
    EXPECT_EQ(CountOnScreen(none, background), 16 * 16) << "a row without a logo leaves it empty";
    EXPECT_LT(CountOnScreen(card, background), 16 * 16 / 2);
}

TEST_F(StationLogosTest, TheDesktopIsGivenTheCachedLogoWhereThereIsNoBitmap) {
    StartProgram();
    WaitForLogos();
    const std::string art = app::DesktopControls::StateOf(*form).ArtFile;
    EXPECT_TRUE(std::filesystem::is_regular_file(art)) << art;
    EXPECT_EQ(art,
              Logos().PictureFile(server.Address("/alpha.png"), app::StationLogos::PresetSide));
    form->Model.Select(3);
    EXPECT_EQ(app::DesktopControls::StateOf(*form).ArtFile,
              (dir / "TvIcons" / "testcard.bmp").string());
    form->Model.Select(4);
    EXPECT_EQ(app::DesktopControls::StateOf(*form).ArtFile, "");
}

TEST_F(StationLogosTest, ALongListFetchesWhatIsSeenFirstAndNotAllOfIt) {
    std::vector<app::TPrg> stations;
    std::vector<app::StationDetails> details;
    std::string list;
    for (int n = 1; n <= 5000; ++n) {
        const std::string id = std::to_string(n);
        stations.push_back({"http://127.0.0.1:1/" + id, "Station " + id, "s" + id});
        list += stations.back().Address + "\r\n" + stations.back().Name + "\r\n" +
                stations.back().Logo + "\r\n";
        details.emplace_back().LogoAddress = server.Address("/logo/" + id + ".png");
    }
    WriteData("tvstations.txt", list);
    WriteData(app::StationDetailsName, app::StationDetailsText(stations, details, ""));
    std::string presets;
    for (int k = 1; k <= 20; ++k) presets += std::to_string(4000 + k) + "\r\n";
    WriteData("mems.txt", presets);
    StartProgram();
    WaitForLogos();

    const auto requests = server.Requests();
    const app::PlaylistLogoSettings defaults;
    EXPECT_LE(requests.size(), 20 + 1 + defaults.MaxInTurn);
    // The presets' logos were asked for, although their stations are far down the list.
    for (int k = 1; k <= 20; ++k)
        EXPECT_EQ(RequestsOf("/logo/" + std::to_string(4000 + k) + ".png"), 1) << k;
    EXPECT_EQ(RequestsOf("/logo/1000.png"), 0);
}

TEST_F(StationLogosTest, ClosingDuringAStalledTransferEndsAtOnce) {
    services.DownloadTimeouts = {2000, 60000};
    server.Set("/alpha.png", {200, std::string(4000, 'x'), HttpTestServer::Mode::Stall});
    StartProgram();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (RequestsOf("/alpha.png") == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Pump();
    }
    ASSERT_EQ(RequestsOf("/alpha.png"), 1);
    EXPECT_EQ(form->btnPreset[1]->Caption(), "1") << "the number until the logo arrives";
    const auto before = std::chrono::steady_clock::now();
    form->Close();
    Pump();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_TRUE(ws->QuitRequested());
}

}  // namespace
