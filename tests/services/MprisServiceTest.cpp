// The player on a private session bus: what a remote control reads and what its calls do.

#include "services/MprisService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/support/PrivateSessionBus.h"

namespace {

using services::MediaPlayerState;
using services::MprisService;

constexpr const char* Name = "org.mpris.MediaPlayer2.telvarotest";
constexpr const char* Path = "/org/mpris/MediaPlayer2";
constexpr const char* Player = "org.mpris.MediaPlayer2.Player";

// Stands in for the window thread: calls wait here until the test runs them.
struct WindowThread {
    std::mutex Mutex;
    std::vector<std::function<void()>> Calls;
    platform::PostToWindowThread Poster() {
        return [this](platform::LifeWatch owner, std::function<void()> call) {
            std::lock_guard<std::mutex> lock(Mutex);
            Calls.push_back([owner, call] {
                if (owner.Alive()) call();
            });
        };
    }
    // Runs what arrived within a second; how many calls ran.
    int RunArrived() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        for (;;) {
            std::vector<std::function<void()>> calls;
            {
                std::lock_guard<std::mutex> lock(Mutex);
                calls.swap(Calls);
            }
            for (auto& call : calls) call();
            if (!calls.empty() || std::chrono::steady_clock::now() > deadline)
                return int(calls.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST(MprisService, WithoutASessionBusThePlayerRunsOnUnconnected) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    WindowThread window;
    MprisService service("Telvaro", "telvaro", "telvarotest", {}, window.Poster());
    EXPECT_FALSE(service.Connected());
    EXPECT_FALSE(service.Problem().empty());
    service.Update(MediaPlayerState{});  // harmless
}

TEST(MprisService, ARemoteControlReadsTheStateAndItsCallsRunOnTheWindowThreadOnce) {
    servicetest::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running()) << "no dbus-daemon";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    WindowThread window;
    int next = 0, playPause = 0;
    double volume = -1;
    services::MediaPlayerCommands commands;
    commands.Skip = [&](int stations) { next += stations; };
    commands.PlayPause = [&] { ++playPause; };
    commands.SetVolume = [&](double v) { volume = v; };
    MprisService service("Telvaro", "telvaro", "telvarotest", commands, window.Poster());
    ASSERT_TRUE(service.Connected()) << service.Problem();

    MediaPlayerState state;
    state.PlaybackStatus = MediaPlayerState::Status::Playing;
    state.Volume = 0.3;
    state.Station = 2;
    state.Title = "Stanice dvě";
    service.Update(state);
    EXPECT_NE(bus.Property(Name, Path, "org.mpris.MediaPlayer2", "Identity").find("\"Telvaro\""),
              std::string::npos);
    EXPECT_NE(bus.Property(Name, Path, Player, "PlaybackStatus").find("\"Playing\""),
              std::string::npos);
    EXPECT_NE(bus.Property(Name, Path, Player, "Volume").find("double 0.3"), std::string::npos);
    const std::string metadata = bus.Property(Name, Path, Player, "Metadata");
    EXPECT_NE(metadata.find("Stanice dvě"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("/org/telvaro/station/2"), std::string::npos) << metadata;

    bool ok = false;
    bus.Send(std::string("--dest=") + Name + " " + Path + " " + Player + ".Next", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(next, 0) << "ran on the bus thread";
    EXPECT_EQ(window.RunArrived(), 1);
    EXPECT_EQ(next, 1);
    // What this player does not offer is refused, not silently dropped.
    const std::string refused =
        bus.Send(std::string("--dest=") + Name + " " + Path + " " + Player + ".Stop", &ok);
    EXPECT_FALSE(ok) << refused;
    // A volume beyond the range behaves like the nearest valid one.
    bus.Send(std::string("--dest=") + Name + " " + Path +
                 " org.freedesktop.DBus.Properties.Set string:" + Player +
                 " string:Volume variant:double:1.7",
             &ok);
    EXPECT_TRUE(ok);
    window.RunArrived();
    EXPECT_EQ(volume, 1.0);
    EXPECT_EQ(playPause, 0);
}

// A burst of Next and Previous that arrives before the window thread takes the first: one call
// reaches it, with the stations summed, and the next burst starts afresh.
TEST(MprisService, ABurstOfNextIsOneStationChange) {
    servicetest::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running()) << "no dbus-daemon";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    WindowThread window;
    std::vector<int> skips;
    services::MediaPlayerCommands commands;
    commands.Skip = [&](int stations) { skips.push_back(stations); };
    MprisService service("Telvaro", "telvaro", "telvarotest", commands, window.Poster());
    ASSERT_TRUE(service.Connected()) << service.Problem();
    auto call = [&](const char* method) {
        bool ok = false;
        bus.Send(std::string("--dest=") + Name + " " + Path + " " + Player + "." + method, &ok);
        EXPECT_TRUE(ok) << method;
    };
    for (int i = 0; i < 6; ++i) call("Next");
    call("Previous");
    EXPECT_EQ(window.RunArrived(), 1);
    call("Previous");
    call("Previous");
    EXPECT_EQ(window.RunArrived(), 1);
    EXPECT_EQ(skips, (std::vector<int>{5, -2}));
}

// What a remote control reads is always UTF-8, whatever the station list holds: a name in 8-bit
// text, a NUL, an address and a logo file with any bytes. Metadata and GetAll answer, and an
// empty logo or address is left out.
TEST(MprisService, MetadataIsUtf8WhateverTheStationHolds) {
    servicetest::PrivateSessionBus bus;
    ASSERT_TRUE(bus.Running()) << "no dbus-daemon";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.Address().c_str(), 1);
    WindowThread window;
    MprisService service("Telvaro", "telvaro", "telvarotest", {}, window.Poster());
    ASSERT_TRUE(service.Connected()) << service.Problem();

    MediaPlayerState state;
    state.Station = 3;
    state.Title = std::string(
        "\xC8T 1 \xE8"
        "esky\0rest",
        15);  // Windows-1250 "ČT 1 česky"
    state.Url = "http://example.test/\xE8t1";
    state.ArtFile = "/tmp/logo \xE8.bmp";
    service.Update(state);
    std::string metadata = bus.Property(Name, Path, Player, "Metadata");
    EXPECT_NE(metadata.find("/org/telvaro/station/3"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("\"\xEF\xBF\xBDT 1 \xEF\xBF\xBD"
                            "esky\""),
              std::string::npos)
        << metadata;
    EXPECT_NE(metadata.find("xesam:url"), std::string::npos) << metadata;
    EXPECT_NE(metadata.find("file:///tmp/logo%20%E8.bmp"), std::string::npos) << metadata;
    bool ok = false;
    const std::string all = bus.Send(std::string("--dest=") + Name + " " + Path +
                                         " org.freedesktop.DBus.Properties.GetAll string:" + Player,
                                     &ok);
    EXPECT_TRUE(ok) << all;
    EXPECT_NE(all.find("PlaybackStatus"), std::string::npos) << all;

    state.Url.clear();
    state.ArtFile.clear();
    service.Update(state);
    metadata = bus.Property(Name, Path, Player, "Metadata");
    EXPECT_NE(metadata.find("xesam:title"), std::string::npos) << metadata;
    EXPECT_EQ(metadata.find("xesam:url"), std::string::npos) << metadata;
    EXPECT_EQ(metadata.find("mpris:artUrl"), std::string::npos) << metadata;
    EXPECT_EQ(metadata.find("xesam:comment"), std::string::npos) << metadata;

    // What is on and what the stream does come as lists of one text each, as the widgets read
    // them.
    state.Title = "Zprávy";
    state.Artist = "ČT 1";
    state.Comment = "Reconnecting (2)\xE2\x80\xA6 Host not found";
    service.Update(state);
    metadata = bus.Property(Name, Path, Player, "Metadata");
    const std::size_t artist = metadata.find("\"xesam:artist\"");
    ASSERT_NE(artist, std::string::npos) << metadata;
    const std::size_t name = metadata.find("string \"ČT 1\"", artist);
    ASSERT_NE(name, std::string::npos) << metadata;
    EXPECT_LT(metadata.find("array [", artist), name) << "a list of artists: " << metadata;
    EXPECT_NE(metadata.find("string \"Reconnecting (2)… Host not found\"",
                            metadata.find("\"xesam:comment\"")),
              std::string::npos)
        << metadata;
}

}  // namespace
