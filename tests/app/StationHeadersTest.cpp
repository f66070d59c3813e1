// A station's HTTP headers, from its playlist to its server: imported, kept beside the list, read
// at start-up and sent by the real libvlc when the station plays, to a server on 127.0.0.1 that
// notes the head of every request.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../os/support/HttpTestServer.h"
#include "app/stations/StationImport.h"
#include "playback/LibvlcRuntime.h"
#include "playback/VlcPlayerPanel.h"
#include "support/FormTVFixture.h"

namespace {

using testsupport::HttpTestServer;

class StationHeadersTest : public apptest::FormTVFixture {
protected:
    std::optional<playback::LibvlcRuntime> libvlc;
    HttpTestServer server;

    void SetUp() override {
        FormTVFixture::SetUp();
        libvlc.emplace(playback::PlaybackServices{dir.string()});
    }
    void TearDown() override {
        FormTVFixture::TearDown();
        libvlc.reset();
    }

    // The head of the first request for `path`, waited for a bounded time.
    std::optional<std::string> HeadOf(const std::string& path) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            Pump();
            const std::vector<std::string> paths = server.Requests();
            const std::vector<std::string> heads = server.RequestHeads();
            for (std::size_t i = 0; i < paths.size() && i < heads.size(); ++i)
                if (paths[i] == path) return heads[i];
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
};

// The headers named by #EXTVLCOPT lines and by an address's "|" suffix reach the server with the
// station's requests, and only that station's; an option the playlist names besides them (one
// that would have libvlc write the stream into a file) is never passed on.
TEST_F(StationHeadersTest, AStationsHeadersReachItsServerAndNoOtherOptionDoes) {
    for (const char* path : {"/plain.ts", "/options.ts", "/suffix.ts"})
        server.Serve(path, std::string(8192, 'x'));
    const std::filesystem::path leak = dir / "leak.ts";
    WriteData("tv.m3u", "#EXTM3U\n#EXTINF:-1,Plain\n" + server.Address("/plain.ts") +
                            "\n#EXTINF:-1,Options\n"
                            "#EXTVLCOPT:http-user-agent=TelvaroTest/1.0 (X11; Linux)\n"
                            "#EXTVLCOPT:http-referrer=https://portal.example/watch?id=7\n"
                            "#EXTVLCOPT:sout=#std{access=file,mux=ts,dst=" +
                            leak.string() + "}\n" + server.Address("/options.ts") +
                            "\n#EXTINF:-1,Suffix\n" + server.Address("/suffix.ts") +
                            "|User-Agent=Suffix%20Agent&Referer=https%3A%2F%2Fsuffix.example%2F\n");
    ASSERT_TRUE(app::ImportStationList((dir / "tv.m3u").string(), dir.string() + "/").Imported);
    StartProgram();
    ASSERT_TRUE(errorBoxes.empty()) << errorBoxes.front();
    ASSERT_EQ(form->Model.ListedCount(), 3);
    EXPECT_EQ(form->Model.StationOf(3)->Address, server.Address("/suffix.ts"));

    struct Case {
        int station;
        const char* path;
        std::optional<std::string> userAgent;  // nullopt: libvlc's own
        std::optional<std::string> referrer;
    };
    // The plain station comes last: the headers of the one before must not stay with the player.
    const Case cases[] = {
        {2, "/options.ts", "TelvaroTest/1.0 (X11; Linux)", "https://portal.example/watch?id=7"},
        {3, "/suffix.ts", "Suffix Agent", "https://suffix.example/"},
        {1, "/plain.ts", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        form->Model.Select(c.station);
        if (!form->Model.Playing()) form->Model.Play();
        const std::optional<std::string> head = HeadOf(c.path);
        ASSERT_TRUE(head.has_value())
            << "no request; asked for: " << testing::PrintToString(server.Requests());
        const std::optional<std::string> userAgent = HttpTestServer::HeaderOf(*head, "User-Agent");
        if (c.userAgent) {
            EXPECT_EQ(userAgent, c.userAgent) << *head;
        } else {
            ASSERT_TRUE(userAgent.has_value()) << *head;
            EXPECT_NE(userAgent->find("LibVLC"), std::string::npos) << *head;
        }
        EXPECT_EQ(HttpTestServer::HeaderOf(*head, "Referer"), c.referrer) << *head;
    }
    form->Model.Stop();
    form->Player->WaitForCommands();
    EXPECT_FALSE(std::filesystem::exists(leak));
}

// The panel adds no more than it is given, and nothing that would break the request's head apart:
// a user agent holding a line break is not sent (libvlc's own goes), the good referrer is.
TEST_F(StationHeadersTest, ThePanelSendsNoValueThatWouldBreakTheHead) {
    server.Serve("/live.ts", std::string(8192, 'x'));
    StartProgram();
    form->Player->Play(server.Address("/live.ts"),
                       playback::HttpHeaders{"Agent\r\nX-Injected: 1", "https://ok.example/"});
    const std::optional<std::string> head = HeadOf("/live.ts");
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(HttpTestServer::HeaderOf(*head, "X-Injected"), std::nullopt) << *head;
    const std::optional<std::string> userAgent = HttpTestServer::HeaderOf(*head, "User-Agent");
    ASSERT_TRUE(userAgent.has_value()) << *head;
    EXPECT_NE(userAgent->find("LibVLC"), std::string::npos) << *head;
    EXPECT_EQ(HttpTestServer::HeaderOf(*head, "Referer"), "https://ok.example/") << *head;
    form->Player->Stop();
    form->Player->WaitForCommands();
}

}  // namespace
