// The programme guide in the main window: fetched from a loopback server named by the playlist's
// x-tvg-url, shown in the preset hints and the banner, kept in the cache for the next start, and
// a broken guide that leaves the previous one in place with its reason in the news panel.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "../os/support/HttpTestServer.h"
#include "app/form/DesktopControls.h"
#include "app/form/Shortcuts.h"
#include "app/form/StationBrowser.h"
#include "app/stations/GuideService.h"
#include "framework/Memo.h"
#include "guide/GuideCache.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsGuideBanner.h"
#include "support/FormTVFixture.h"

namespace {

using guide::UnixTime;
using testsupport::HttpTestServer;

std::string Gzip(const std::string& bytes) {
    z_stream z{};
    // Adding 16 to the 15-bit window makes zlib write a gzip header and trailer instead of a zlib
    // one, so the bytes are a real .gz file like the address the guide is served under.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the most one deflate can produce for this input, and 64 more bytes leave
    // room, so the single Z_FINISH call below ends the stream in one go.
    std::string out(deflateBound(&z, uLong(bytes.size())) + 64, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // Trims the buffer to the bytes deflate actually wrote.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Formats a time as an XMLTV timestamp in UTC; for example, 0 gives "19700101000000 +0000".
std::string GuideTime(UnixTime t) {
    const std::time_t time = std::time_t(t);
    std::tm utc{};
    gmtime_r(&time, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S +0000", &utc);
    return text;
}

// Channel and title go into the element as they are, without escaping, so callers pass text with
// no markup characters.
std::string Programme(const std::string& channel, UnixTime start, UnixTime stop,
                      const std::string& title) {
    return "<programme start=\"" + GuideTime(start) + "\" stop=\"" + GuideTime(stop) +
           "\" channel=\"" + channel + "\"><title>" + title + "</title></programme>\n";
}

// A title outside ASCII: "Čas na výlet".
const std::string BetaTitle =
    "\xC4\x8C"
    "as na v\xC3\xBD"
    "let";

UnixTime Now() { return UnixTime(std::time(nullptr)); }

// Each test gets a loopback server, a cache directory inside the fixture's directory, three
// stations with presets, and programme times anchored to the current minute.
class GuideTest : public apptest::FormTVFixture {
protected:
    HttpTestServer server;
    // Taken once when the fixture is built, so every programme time in a test shares one
    // reference.
    UnixTime now = Now();
    // Round to the minute, so the hint's clock texts are what the test computes.
    UnixTime newsStart = now / 60 * 60 - 3600;
    // With now at 10:30:25 the rounding gives 10:30, so the news runs 09:30 to 11:00 and the film
    // 11:00 to 12:30; because the rounded minute is never after now, the news is always on air and
    // the film always next.
    UnixTime newsStop = now / 60 * 60 + 1800;
    UnixTime filmStop = now / 60 * 60 + 7200;

    void SetUp() override {
        FormTVFixture::SetUp();
        ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        services.DownloadTimeouts = {2000, 5000};
        // Each station is three CRLF-ended lines; none of these addresses is the guide server's.
        WriteData("tvstations.txt",
                  "http://127.0.0.1:1/alpha\r\nAlpha\r\nalpha\r\n"
                  "http://127.0.0.1:1/beta\r\nBeta\r\nbeta\r\n"
                  "http://127.0.0.1:1/gamma\r\nGamma\r\ngamma\r\n");
        std::string presets;
        // Presets 1 to 3 hold stations 1 to 3, and the other seventeen hold station 1, for twenty
        // lines in all.
        for (int k = 1; k <= 20; ++k) presets += std::to_string(k <= 3 ? k : 1) + "\r\n";
        WriteData("mems.txt", presets);
        // The playlist's details point at the server's gzip address, so StartProgram fetches from
        // it.
        NameGuide(server.Address("/guide.xml.gz"));
    }

    // The playlist's header names `addresses` as its guide.
    void NameGuide(const std::string& addresses) {
        // Alpha carries a guide id and Beta a guide name, while Gamma carries neither, so Gamma
        // can match no channel of the guide.
        std::vector<app::TPrg> stations = {{"http://127.0.0.1:1/alpha", "Alpha", "alpha"},
                                           {"http://127.0.0.1:1/beta", "Beta", "beta"},
                                           {"http://127.0.0.1:1/gamma", "Gamma", "gamma"}};
        std::vector<app::StationDetails> details(3);
        details[0].GuideId = "alpha.tv";
        details[1].GuideName = "Beta HD";
        details[2].Group = "Other";
        WriteData(app::StationDetailsName, app::StationDetailsText(stations, details, addresses));
    }

    // Beta's channel id "b" is in no station's details, so Beta can only be matched through its
    // display name "Beta HD". Alpha gets two programmes back to back, and Beta gets one that spans
    // both.
    std::string GoodGuide() const {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tv>\n"
               "<channel id=\"alpha.tv\"><display-name>Alpha</display-name></channel>\n"
               "<channel id=\"b\"><display-name>Beta HD</display-name></channel>\n" +
               Programme("alpha.tv", newsStart, newsStop, "Evening News") +
               Programme("alpha.tv", newsStop, filmStop, "Late Film") +
               Programme("b", newsStart, filmStop, BetaTitle) + "</tv>\n";
    }

    // The tests read and seed the cache file here directly, under the cache root that SetUp points
    // at the fixture's directory.
    std::filesystem::path CacheFile() const {
        return dir / "cache" / "telvaro" / "guide" / app::GuideCacheName;
    }

    // Starts the window and waits (real time: the guide's thread is real) until the guide's work
    // is over.
    void StartAndWaitForGuide() {
        StartProgram();
        // Pumping between short sleeps lets the window run its pending work while the guide's
        // thread finishes. The 20-second deadline turns a hang into a failed assertion.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (form->Guide() != nullptr && form->Guide()->Busy() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            Pump();
        }
        // These checks after the loop tell a missing guide service apart from work that never
        // ended.
        ASSERT_NE(form->Guide(), nullptr);
        ASSERT_FALSE(form->Guide()->Busy()) << "the guide's work did not end";
        // One more pump, so the window has handled the guide's last result before the test looks
        // at it.
        Pump();
    }

    // Deleting the window and pumping lets the next StartProgram build a fresh one over the same
    // files, including the cache this run wrote.
    void EndProgram() {
        delete form;
        form = nullptr;
        Pump();
    }

    // The expected preset hint: station name, then the running programme with its start and stop,
    // then the next programme with its start. LocalClock is used so the text follows the machine's
    // time zone, the same way the window's text does.
    std::string AlphaHint() const {
        return "Alpha\nnow: " + app::LocalClock(newsStart) + "\xE2\x80\x93" +
               app::LocalClock(newsStop) + " Evening News\nnext: " + app::LocalClock(newsStop) +
               " Late Film";
    }

    // Gives an empty string when the panel is empty, so a comparison fails with readable text
    // instead of indexing past the end.
    std::string LastNewsLine() const {
        const framework::TStrings& lines = form->memoInfo->Lines();
        return lines.Count() == 0 ? std::string() : lines[lines.Count() - 1];
    }
};

TEST_F(GuideTest, AGzipGuideFromThePlaylistShowsInTheHintsAndStartsTheNextRunFromTheCache) {
    // The guide is served gzip-compressed at the address SetUp wrote into the playlist.
    server.Serve("/guide.xml.gz", Gzip(GoodGuide()));
    StartAndWaitForGuide();

    // Matched by tvg-id (Alpha) and by tvg-name against a display name (Beta); Gamma has none.
    EXPECT_EQ(form->btnPreset[1]->Hint(), AlphaHint());
    // Beta's one programme runs from news start to film stop and nothing follows it, so its hint
    // has no next line.
    EXPECT_EQ(form->btnPreset[2]->Hint(), "Beta\nnow: " + app::LocalClock(newsStart) +
                                              "\xE2\x80\x93" + app::LocalClock(filmStop) + " " +
                                              BetaTitle);
    // Gamma matches no channel, so its hint is its name alone.
    EXPECT_EQ(form->btnPreset[3]->Hint(), "Gamma");
    EXPECT_EQ(form->StationHint(1), AlphaHint());
    // The desktop's media widget shows what is on, by the station.
    const services::MediaPlayerState desktop = app::DesktopControls::StateOf(*form);
    EXPECT_EQ(desktop.Title, "Evening News");
    EXPECT_EQ(desktop.Artist, "Alpha");
    EXPECT_EQ(LastNewsLine(), form->GuideLine());
    form->LoadNews();  // as the update check does with new news
    EXPECT_EQ(LastNewsLine(), form->GuideLine()) << "the guide's line stays under new news";
    // Two stations, because Gamma got no programmes; only the prefix is checked, since the end
    // time follows.
    EXPECT_EQ(form->GuideLine().rfind("Programme guide: 2 stations, until ", 0), 0u)
        << form->GuideLine();

    // The key I shows the banner of the current station, and it goes after about four seconds.
    ASSERT_TRUE(app::RunShortcut(*form, *form, 'I', 0));
    Pump();
    const skinctl::TsGuideBanner* banner = form->GuideBanner();
    ASSERT_TRUE(banner->Visible());
    EXPECT_EQ(banner->Message(), "Alpha");
    EXPECT_EQ(banner->NowLine(), "now: " + app::LocalClock(newsStart) + "\xE2\x80\x93" +
                                     app::LocalClock(newsStop) + " Evening News");
    EXPECT_EQ(banner->NextLine(), "next: " + app::LocalClock(newsStop) + " Late Film");
    // Now lies strictly inside the news slot, as the rounding above ensures, so the progress is
    // neither at its start nor at its end.
    EXPECT_GT(banner->Progress(), 0.0);
    EXPECT_LT(banner->Progress(), 1.0);
    // The banner's bottom edge stays within the player's area.
    EXPECT_LE(banner->Top() + banner->Height(), form->Player->Top() + form->Player->Height());
    // More than four seconds pass on the fixture's clock.
    Advance(4200, 100);
    EXPECT_FALSE(banner->Visible());

    // A station change while playing shows the new station's banner.
    form->Model.Play();
    // Next moves from Alpha to Beta, the following station, while playing.
    form->Model.Next();
    Pump();
    EXPECT_TRUE(banner->Visible());
    EXPECT_EQ(banner->Message(), "Beta");
    // Beta has nothing after its one programme, so the banner shows no next line.
    EXPECT_EQ(banner->NextLine(), "");
    form->Model.Stop();
    Advance(4200, 100);
    EXPECT_FALSE(banner->Visible());

    // The station browser's guide view (F2) lists the station's programmes, the current one
    // marked and in view; the keys scroll it, and Escape brings the stations back.
    app::TStationBrowser& browser = app::OpenStationBrowser(*form);
    app::TStationBrowserView& view = browser.View();
    // A row's hint tells what its station shows now and next.
    const platform::Rect row = view.RowRect(view.TopRow());
    // Hovering 20 pixels into the top row, which is Alpha's row.
    backend->MoveMouse(view.ClientToScreen({row.Left + 20, row.Top + 5}));
    Pump();
    EXPECT_EQ(view.Hint(), AlphaHint());

    view.SetSelected(0);
    // VK_F1 + 1 is the F2 key, which opens the guide view for the selected station.
    ASSERT_TRUE(view.HandleKey(platform::VK_F1 + 1));
    ASSERT_TRUE(view.GuideShown());
    const std::vector<app::GuideListLine> lines = view.GuideLines();
    std::vector<std::string> texts;
    // The current programme is prefixed with "* " so that the expected strings can carry the mark.
    for (const auto& line : lines) texts.push_back((line.Current ? "* " : "") + line.Text);
    const std::string news = "* " + app::LocalClock(newsStart) + "\xE2\x80\x93" +
                             app::LocalClock(newsStop) + " Evening News";
    const std::string film =
        app::LocalClock(newsStop) + "\xE2\x80\x93" + app::LocalClock(filmStop) + " Late Film";
    // Exactly one match each: the programme is listed once, with no duplicate rows.
    ASSERT_EQ(std::count(texts.begin(), texts.end(), news), 1) << ::testing::PrintToString(texts);
    ASSERT_EQ(std::count(texts.begin(), texts.end(), film), 1) << ::testing::PrintToString(texts);
    EXPECT_TRUE(lines.front().Heading);
    EXPECT_EQ(lines.front().Text.rfind("Today, ", 0), 0u) << lines.front().Text;
    const int currentRow = int(std::find(texts.begin(), texts.end(), news) - texts.begin());
    // The view is scrolled no further than the current programme's row.
    EXPECT_LE(view.GuideTop(), currentRow);
    EXPECT_TRUE(view.HandleKey(platform::VK_HOME));
    EXPECT_EQ(view.GuideTop(), 0);
    // Escape leaves only the guide view: the browser stays open on its stations.
    EXPECT_TRUE(view.HandleKey(platform::VK_ESCAPE));
    EXPECT_FALSE(view.GuideShown());
    EXPECT_TRUE(browser.IsOpen());
    browser.CloseBrowser();
    Pump();

    // The cache holds it, and the fetched file is gone.
    ASSERT_TRUE(std::filesystem::exists(CacheFile()));
    // Only the cache file is left in the guide folder, so the downloaded file was removed after it
    // was read.
    for (const auto& entry : std::filesystem::directory_iterator(CacheFile().parent_path()))
        EXPECT_EQ(entry.path().filename(), app::GuideCacheName) << "left behind: " << entry.path();

    // The next start, with the server gone, shows the guide from the cache alone.
    EndProgram();
    // From now on the server answers 404, so any programme in the hints can only come from the
    // cache.
    server.Set("/guide.xml.gz", {404, "gone"});
    StartAndWaitForGuide();
    EXPECT_EQ(form->btnPreset[1]->Hint(), AlphaHint());
    EXPECT_EQ(form->GuideLine().rfind("Programme guide: 2 stations", 0), 0u) << form->GuideLine();
}

TEST_F(GuideTest, ABrokenGuideKeepsThePreviousOneAndSaysWhy) {
    const std::string good = GoodGuide();
    // Each case gives the server's answer for the guide address and a part of the reason the news
    // panel must show.
    const struct {
        const char* what;
        HttpTestServer::Route route;
        const char* reason;  // a part of the reason the panel gives
    } cases[] = {
        {"cut short", {200, Gzip(good).substr(0, Gzip(good).size() / 2)}, "did not arrive whole"},
        {"not XML", {200, "<html><body>Sorry</body>"}, "not an XMLTV guide"},
        {"not found", {404, "no such file"}, "404"},
        {"a guide for none of the stations",
         {200, "<tv><channel id=\"x\"><display-name>Other</display-name></channel>" +
                   Programme("x", newsStart, newsStop, "Elsewhere") + "</tv>"},
         "no programmes for any station"},
    };
    // The previous guide: a cache read thirteen hours ago, so due for a new reading.
    app::StationPlayer model;
    // The model is loaded from the same files as the window, so the station list has the same
    // order and index 0 is Alpha.
    model.SetPlaylistDetails(app::LoadStationDetails((dir / app::StationDetailsName).string()));
    model.LoadStations((dir / "tvstations.txt").string());
    const std::vector<guide::GuideStation> stations = app::GuideStationsOf(model);
    ASSERT_EQ(stations.size(), 3u);
    // Alpha gets one programme, "Old Show", from news start to film stop; the other two stations
    // get none.
    guide::GuideBuilder builder(stations.size());
    builder.Add(0, newsStart, filmStop, "Old Show", "");
    const guide::ProgrammeGuide previous = builder.Finish();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cache is seeded again for each case, so one case's outcome cannot reach the next.
        std::filesystem::create_directories(CacheFile().parent_path());
        ASSERT_TRUE(
            guide::SaveGuideCache(CacheFile().string(), previous, stations, now - 13 * 3600));
        // The cache's bytes before the run, kept to compare against afterwards.
        const std::string cached = [&] {
            std::ifstream in(CacheFile(), std::ios::binary);
            return std::string((std::istreambuf_iterator<char>(in)), {});
        }();
        server.Set("/guide.xml.gz", c.route);
        StartAndWaitForGuide();

        // Alpha's hint still comes from the old guide, whatever the broken guide held.
        EXPECT_EQ(form->btnPreset[1]->Hint(), "Alpha\nnow: " + app::LocalClock(newsStart) +
                                                  "\xE2\x80\x93" + app::LocalClock(filmStop) +
                                                  " Old Show");
        const std::string line = form->GuideLine();
        EXPECT_EQ(line.rfind("Programme guide not updated: ", 0), 0u) << line;
        EXPECT_NE(line.find("; the previous one is kept"), std::string::npos) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(LastNewsLine(), line);
        std::ifstream in(CacheFile(), std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), cached)
            << "the cache was replaced";
        // Each case ends its window, so the next case starts a fresh one.
        EndProgram();
    }
}

TEST_F(GuideTest, ClosingTheWindowEndsAStalledTransferAtOnce) {
    // A valid gzip guide followed by a megabyte of padding, served in the server's Stall mode.
    server.Set("/guide.xml.gz",
               {200, Gzip(GoodGuide()) + std::string(1 << 20, 'x'), HttpTestServer::Mode::Stall});
    // The second timeout is raised far above the three seconds the test allows, so only the
    // window's close, and not a timeout, can end the transfer.
    services.DownloadTimeouts = {2000, 60000};
    StartProgram();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until the guide line reports that the fetch is under way, so the close below happens
    // mid-transfer.
    while (form->GuideLine().find("fetching") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        Pump();
    }
    ASSERT_NE(form->GuideLine().find("fetching"), std::string::npos) << form->GuideLine();
    const auto before = std::chrono::steady_clock::now();
    EndProgram();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
}

TEST(GuideAddresses, ArePartedByCommasAndWhiteSpace) {
    using V = std::vector<std::string>;
    // An empty header gives no addresses, and a single address comes back unchanged.
    EXPECT_EQ(app::SplitGuideAddresses(""), V{});
    EXPECT_EQ(app::SplitGuideAddresses("http://a/x.xml.gz"), V{"http://a/x.xml.gz"});
    // Empty pieces between commas are dropped, tabs and spaces also separate addresses, and a
    // local path is kept alongside the web addresses.
    EXPECT_EQ(app::SplitGuideAddresses(" http://a/1,http://b/2 ,, /home/u/g.xml\thttp://c/3 "),
              (V{"http://a/1", "http://b/2", "/home/u/g.xml", "http://c/3"}));
}

}  // namespace
