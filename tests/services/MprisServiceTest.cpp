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
    commands.Next = [&] { ++next; };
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
        bus.Send(std::string("--dest=") + Name + " " + Path + " " + Player + ".Previous", &ok);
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

}  // namespace
