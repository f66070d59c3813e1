// The video panel on the headless window system with the real libvlc, loaded from a Program
// directory made for each test. Only audio is played here (a tone written by the test), so no
// video output is ever opened; the picture is checked by the GUI test under a real X server.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../os/support/HttpTestServer.h"
#include "framework/ClassRegistry.h"
#include "framework/Exceptions.h"
#include "framework/FormReader.h"
#include "framework/Forms.h"
#include "framework/PropertyTable.h"
#include "framework/support/HeadlessApp.h"
#include "playback/LibvlcModuleList.h"
#include "playback/LibvlcRuntime.h"
#include "playback/VlcLibrary.h"
#include "playback/VlcPlayerPanel.h"
#include "playback/support/SystemLibvlc.h"
#include "playback/support/ToneWav.h"

namespace {

namespace fs = std::filesystem;
using playback::LibvlcEvent;
using playback::LibvlcEventType;
using playback::PlayerState;
using playback::TVlcPlayer;

using playbacktest::SystemLibvlcPath;

void WriteTone(const fs::path& file, int seconds) {
    std::ofstream(file, std::ios::binary) << playbacktest::ToneWav(seconds);
}

std::vector<std::string> Repeat(const std::string& name, int times) {
    return std::vector<std::string>(std::size_t(times), name);
}

class VlcPlayerPanelTest : public testsupport::HeadlessApp {
protected:
    // This test's libvlc runtime: where libvlc comes from and who hears of the panels' calls.
    std::optional<playback::LibvlcRuntime> libvlc;
    fs::path root;
    fs::path programDir;
    fs::path previousDirectory;
    std::vector<std::string> calls;

    void SetUp() override {
        HeadlessApp::SetUp();
        previousDirectory = fs::current_path();
        root = fs::temp_directory_path() / ("telvaro-player-" + std::to_string(getpid()));
        fs::remove_all(root);
        programDir = root / "program";
        fs::create_directories(programDir);
        std::string systemLibvlc = SystemLibvlcPath();
        ASSERT_FALSE(systemLibvlc.empty()) << "libvlc is not installed";
        fs::create_symlink(systemLibvlc, programDir / playback::LibvlcFileName);
        WriteTone(root / "tone.wav", 5);
        libvlc.emplace(playback::PlaybackServices{programDir.string()});
    }

    void TearDown() override {
        HeadlessApp::TearDown();
        libvlc.reset();
        fs::current_path(previousDirectory);
        fs::remove_all(root);
    }

    // A shown form with a player on it, its window made and bound.
    TVlcPlayer* PlayerOnForm() {
        auto* form = new framework::TForm(app.get());
        form->SetBounds(10, 10, 400, 300);
        auto* player = new TVlcPlayer(form);
        EXPECT_NE(player->MediaPlayer(), nullptr)
            << "caption \"" << player->Caption() << "\", " << playback::LibvlcLoadError();
        player->SetParent(form);
        form->Show();
        Pump();
        return player;
    }

    // A player whose libvlc instance is made where sound counts as reachable (a server named,
    // if not there): libvlc then keeps its own choice of audio output.
    TVlcPlayer* PlayerWithSoundReachable() {
        const char* given = std::getenv("PULSE_SERVER");
        const std::optional<std::string> server =
            given ? std::optional<std::string>(given) : std::nullopt;
        ::setenv("PULSE_SERVER", ("unix:" + (root / "no-server").string()).c_str(), 1);
        TVlcPlayer* player = PlayerOnForm();
        if (server)
            ::setenv("PULSE_SERVER", server->c_str(), 1);
        else
            ::unsetenv("PULSE_SERVER");
        return player;
    }

    // Waits, a bounded time, for a condition that libvlc's threads make true, pumping the
    // window thread's messages meanwhile (the events reach their handlers there).
    bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    // The log is written on the player's thread too: it is read and restarted only once the
    // player has run everything asked of it.
    void StartLog(TVlcPlayer* player = nullptr) {
        if (player != nullptr) player->WaitForCommands();
        calls.clear();
        libvlc->Services().CallLog = &calls;
    }
    const std::vector<std::string>& CallsOf(TVlcPlayer* player) {
        player->WaitForCommands();
        return calls;
    }
    // Advances the window clock in steps, letting the player run what each step asked for.
    void AdvanceSettled(TVlcPlayer* player, unsigned ms, unsigned step) {
        for (unsigned done = 0; done < ms; done += step) {
            Advance(step, step);
            player->WaitForCommands();
        }
    }

    static std::string Mrl(const TVlcPlayer& player) {
        using GetMrl = char* (*)(playback::LibvlcMedia*);
        auto getMrl = reinterpret_cast<GetMrl>(playback::Libvlc().libvlc_media_get_mrl);
        char* mrl = getMrl(player.Media());
        std::string text = mrl != nullptr ? mrl : "";
        std::free(mrl);
        return text;
    }
    static int Volume(const TVlcPlayer& player) {
        using GetVolume = int (*)(playback::LibvlcMediaPlayer*);
        return reinterpret_cast<GetVolume>(playback::Libvlc().libvlc_audio_get_volume)(
            player.MediaPlayer());
    }
};

TEST_F(VlcPlayerPanelTest, ReadyPanelShowsTheVersionAndBindsItsNativeWindowOnce) {
    auto* form = new framework::TForm(app.get());
    form->SetBounds(10, 10, 400, 300);
    StartLog();
    // Made the way a form description makes it: owner first, parent later.
    auto* player = new TVlcPlayer(form);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libvlc_new"), 1);
    EXPECT_EQ(player->Caption(), playback::Libvlc().libvlc_get_version());
    EXPECT_TRUE(player->LastError().empty());
    EXPECT_NE(player->MediaPlayer(), nullptr);
    EXPECT_NE(player->EventManager(), nullptr);
    EXPECT_EQ(player->Media(), nullptr);
    EXPECT_EQ(player->GetState(), PlayerState::NothingSpecial);
    EXPECT_EQ(player->Color(), framework::clBlack);
    EXPECT_EQ(player->Width(), 320);
    EXPECT_EQ(player->Height(), 240);
    EXPECT_EQ(player->VideoWindow(), 0u) << "no window can exist before the panel has a parent";

    player->SetParent(form);
    form->Show();
    Pump();
    ASSERT_TRUE(player->HandleAllocated());
    std::uint64_t native = ws->NativeHandle(player->Handle());
    EXPECT_NE(native, 0u) << "the panel's window must be a native child window";
    EXPECT_EQ(player->VideoWindow(), native);

    player->Play((root / "tone.wav").string());
    player->SetBounds(0, 0, 200, 100);
    Pump();
    CallsOf(player);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libvlc_media_player_set_xwindow"), 1);
    EXPECT_EQ(ws->NativeHandle(player->Handle()), native);
}

// Panels made while libvlc is still being made ready do not wait for it: one opens on the
// window thread once the preparation ends, one that gets a command first opens then (waiting
// for the preparation), and one that is gone by then is left alone.
TEST_F(VlcPlayerPanelTest, PanelsMadeWhileLibvlcIsPreparedOpenWhenItIsReady) {
    auto count = [&](const char* call) { return std::count(calls.begin(), calls.end(), call); };
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    libvlc->Services().BeforeCall = [released](const std::string& name) {
        if (name == "libvlc_new") released.wait();
    };
    StartLog();
    libvlc->StartPreparing();

    auto* form = new framework::TForm(app.get());
    form->SetBounds(10, 10, 400, 300);
    auto* early = new TVlcPlayer(form);
    auto* commanded = new TVlcPlayer(form);
    auto* gone = new TVlcPlayer(form);
    early->SetParent(form);
    form->Show();
    Pump();
    for (TVlcPlayer* player : {early, commanded}) {
        EXPECT_EQ(player->MediaPlayer(), nullptr) << "made while libvlc was not ready";
        EXPECT_EQ(player->GetState(), PlayerState::NothingSpecial);
        EXPECT_EQ(player->Caption(), "");
    }
    EXPECT_EQ(early->VideoWindow(), 0u);
    delete gone;

    std::jthread releaser([&release] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        release.set_value();
    });
    commanded->SetVolume(50);
    EXPECT_NE(commanded->MediaPlayer(), nullptr) << "a command waits for the preparation";
    EXPECT_EQ(commanded->WantedVolume(), 50);
    // The listener stays: the player threads call it meanwhile, and it no longer holds anyone up.
    libvlc->WaitForPreparation();
    EXPECT_EQ(early->MediaPlayer(), nullptr) << "opens on the window thread, not the helper";

    Pump();
    ASSERT_NE(early->MediaPlayer(), nullptr);
    EXPECT_EQ(early->Caption(), playback::Libvlc().libvlc_get_version());
    EXPECT_EQ(early->VideoWindow(), ws->NativeHandle(early->Handle()));
    early->WaitForCommands();
    commanded->WaitForCommands();
    EXPECT_EQ(count("libvlc_new"), 1);
    EXPECT_EQ(count("libvlc_media_player_new"), 2);
    EXPECT_EQ(count("libvlc_retain"), 1) << "the first to open takes the prepared reference";
}

TEST_F(VlcPlayerPanelTest, PlayChoosesPathFormOnlyForAnExistingFile) {
    TVlcPlayer* player = PlayerOnForm();
    fs::create_directories(root / "folder");
    fs::current_path(root);
    struct Case {
        std::string Address;
        std::string Constructor;
        std::string Mrl;
    };
    const std::vector<Case> cases = {
        {(root / "tone.wav").string(), "libvlc_media_new_path",
         "file://" + (root / "tone.wav").string()},
        {"tone.wav", "libvlc_media_new_path", "file://" + (root / "tone.wav").string()},
        // Local names that are not a file still take the location form, spelled as a file
        // address (libvlc 3 mistakes a bare name for a network address and crashes on it).
        {(root / "folder").string(), "libvlc_media_new_location",
         "file://" + (root / "folder").string()},
        {(root / "missing.ts").string(), "libvlc_media_new_location",
         "file://" + (root / "missing.ts").string()},
        {"not here #1.ts", "libvlc_media_new_location",
         "file://" + root.string() + "/not%20here%20%231.ts"},
        {"http://127.0.0.1:9/live.ts", "libvlc_media_new_location", "http://127.0.0.1:9/live.ts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Address);
        StartLog(player);
        player->Play(c.Address);
        CallsOf(player);
        EXPECT_NE(std::find(calls.begin(), calls.end(), c.Constructor), calls.end());
        ASSERT_NE(player->Media(), nullptr);
        EXPECT_EQ(Mrl(*player), c.Mrl);
    }
}

TEST_F(VlcPlayerPanelTest, PlayTearsDownAndReopensEvenTheSameAddress) {
    TVlcPlayer* player = PlayerOnForm();
    std::string tone = (root / "tone.wav").string();
    // The media is made on the window thread before the player thread stops the old stream;
    // the player thread releases the media it replaces.
    StartLog(player);
    player->Play(tone);
    EXPECT_EQ(CallsOf(player), (std::vector<std::string>{
                                   "libvlc_media_new_path", "libvlc_media_player_stop",
                                   "libvlc_media_player_set_media", "libvlc_media_player_set_media",
                                   "libvlc_media_player_play"}));
    StartLog(player);
    player->Play(tone);
    EXPECT_EQ(CallsOf(player), (std::vector<std::string>{
                                   "libvlc_media_new_path", "libvlc_media_player_stop",
                                   "libvlc_media_player_set_media", "libvlc_media_release",
                                   "libvlc_media_player_set_media", "libvlc_media_player_play"}));
    EXPECT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }));
}

TEST_F(VlcPlayerPanelTest, PauseAsksLibvlcOnlyWhilePlaying) {
    TVlcPlayer* player = PlayerOnForm();
    auto paused = [&] {
        const std::vector<std::string>& log = CallsOf(player);
        return std::count(log.begin(), log.end(), "libvlc_media_player_pause");
    };
    StartLog();
    player->Pause();  // NothingSpecial
    EXPECT_EQ(paused(), 0);

    player->Play((root / "tone.wav").string());
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }));
    player->Pause();
    EXPECT_EQ(paused(), 1);
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Paused; }));

    // Paused is not Playing: a second stop press must not resume the stream.
    player->Pause();
    EXPECT_EQ(paused(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(player->GetState(), PlayerState::Paused);

    // Stopped (a stream that cannot be opened ends in Error or Ended): still nothing.
    player->Play((root / "missing.ts").string());
    ASSERT_TRUE(WaitFor([&] {
        PlayerState s = player->GetState();
        return s == PlayerState::Error || s == PlayerState::Ended || s == PlayerState::Stopped;
    }));
    player->Pause();
    EXPECT_EQ(paused(), 1);
}

TEST_F(VlcPlayerPanelTest, VolumeOutsideZeroTo200IsIgnored) {
    // Without sound the player's output is the silent one, which keeps no level to read back.
    TVlcPlayer* player = PlayerWithSoundReachable();
    struct Case {
        int Level;
        int Expected;
    };
    player->SetVolume(50);
    player->WaitForCommands();
    ASSERT_EQ(Volume(*player), 50) << "libvlc has no audio output to read the volume from";
    for (Case c : {Case{0, 0}, Case{201, 0}, Case{200, 200}, Case{-1, 200}, Case{137, 137}}) {
        SCOPED_TRACE(c.Level);
        StartLog(player);
        player->SetVolume(c.Level);
        bool passedOn = c.Level >= 0 && c.Level <= 200;
        EXPECT_EQ(CallsOf(player).size(), passedOn ? 1u : 0u);
        EXPECT_EQ(Volume(*player), c.Expected);
    }
}

TEST_F(VlcPlayerPanelTest, WithoutLibvlcInTheProgramDirectoryEveryCommandIsANoOp) {
    // libvlc is installed on this machine; only the Program directory lacks it.
    fs::create_directories(root / "empty");
    libvlc->Services().ProgramDirectory = (root / "empty").string();
    auto* form = new framework::TForm(app.get());
    StartLog();
    auto* player = new TVlcPlayer(form);
    player->SetParent(form);
    form->Show();
    Pump();
    EXPECT_EQ(player->Caption(), "libvlc_dynamic_dll_error");
    EXPECT_TRUE(player->LastError().empty());
    EXPECT_EQ(player->MediaPlayer(), nullptr);
    EXPECT_EQ(player->EventManager(), nullptr);

    player->Play((root / "tone.wav").string());
    player->Pause();
    player->SetAspectRatio("16:9");
    player->SetMute(true);
    player->SetVolume(100);
    EXPECT_EQ(player->GetState(), PlayerState::NothingSpecial);
    EXPECT_EQ(player->Media(), nullptr);
    delete player;
    EXPECT_TRUE(calls.empty()) << calls.front();
    EXPECT_TRUE(errorBoxes.empty());
}

TEST_F(VlcPlayerPanelTest, DestructionDetachesThenStopsThenReleasesInOrder) {
    TVlcPlayer* player = PlayerOnForm();
    player->Play((root / "tone.wav").string());
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }));
    int late = 0;
    player->OnMediaPlayerTimeChanged = [&](framework::TObject*, std::int64_t) { ++late; };
    StartLog(player);
    delete player;
    // The eighteen events of the window, then the panel's own listeners for new tracks and for
    // its first picture.
    std::vector<std::string> expected = Repeat("libvlc_event_detach", 20);
    for (const char* name :
         {"libvlc_media_player_stop", "libvlc_media_player_set_media",
          "libvlc_media_player_release", "libvlc_media_release", "libvlc_release"})
        expected.emplace_back(name);
    EXPECT_EQ(calls, expected);
    int seen = late;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Pump();  // a batch libvlc reported just before the detach finds no one
    EXPECT_EQ(late, seen) << "a handler ran after the panel was gone";
}

// A run that played writes down the modules libvlc had loaded when its last player went (one
// that played nothing writes nothing), and the next start loads those ahead once its first player
// has opened, before that player opens a stream.
TEST_F(VlcPlayerPanelTest, APlayedRunListsItsModulesAndTheNextPreparationLoadsThemAhead) {
    const fs::path list = root / "cache" / "libvlc-modules";
    libvlc->Services().ModuleListPath = list.string();
    delete PlayerOnForm();
    EXPECT_FALSE(fs::exists(list)) << "nothing was played";

    TVlcPlayer* player = PlayerOnForm();
    player->Play((root / "tone.wav").string());
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }));
    const std::string folder = playback::LoadedPluginFolder();
    ASSERT_FALSE(folder.empty());
    delete player;
    const std::vector<std::string> listed = playback::ReadModuleList(list.string(), folder);
    const std::string demuxer = folder + "/demux/libwav_plugin.so";
    EXPECT_NE(std::find(listed.begin(), listed.end(), demuxer), listed.end())
        << "the tone's demuxer is listed, among " << listed.size();
    std::vector<std::string> loaded = playback::LoadedModules(folder);
    ASSERT_EQ(std::count(loaded.begin(), loaded.end(), demuxer), 0)
        << "libvlc unloads its modules with its instance";

    libvlc->StartPreparing();
    libvlc->WaitForPreparation();
    libvlc->StartLoadingModulesAhead();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    loaded = playback::LoadedModules(folder);
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), demuxer), 0)
        << "no loading ahead before a player has opened";
    player = PlayerOnForm();
    EXPECT_TRUE(WaitFor([&] {
        loaded = playback::LoadedModules(folder);
        return std::find(loaded.begin(), loaded.end(), demuxer) != loaded.end();
    })) << "loaded ahead once the player opened";
    libvlc->Services().ModuleListPath.clear();
    delete player;
}

// libvlc takes any word that is not an option as a playlist item and goes probing it: given
// the Program directory, it would open and list that directory on its own threads.
TEST_F(VlcPlayerPanelTest, LibvlcGetsOnlyItsOptionsAndLeavesTheProgramDirectoryAlone) {
    playback::LoadLibvlc(programDir.string());
    ASSERT_TRUE(playback::LibvlcLoadError().empty()) << playback::LibvlcLoadError();
    int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, programDir.c_str(), IN_OPEN | IN_ACCESS), 0);
    auto* form = new framework::TForm(app.get());
    StartLog();
    auto player = std::make_unique<TVlcPlayer>(form);
    ASSERT_NE(player->MediaPlayer(), nullptr) << player->Caption();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libvlc_new"), 1);
    // The probing runs on libvlc's threads after libvlc_new has returned.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    alignas(inotify_event) char buffer[4096];
    int directoryOpened = 0;
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            if (event->len == 0 || event->name[0] == '\0') ++directoryOpened;
            p += sizeof(inotify_event) + event->len;
        }
    ::close(watch);
    EXPECT_EQ(directoryOpened, 0) << "libvlc opened the Program directory";
}

// A stream that never gets sound (here one that cannot be opened at all) must not keep the
// window thread retrying the audio settings for ever: the retry ends after its window.
TEST_F(VlcPlayerPanelTest, AudioRetryEndsAfterItsWindowOnAStreamWithoutSound) {
    // Only where sound is reachable is there anything to retry for.
    TVlcPlayer* player = PlayerWithSoundReachable();
    player->SetVolume(100);
    player->Play((root / "missing.avi").string());
    ASSERT_TRUE(player->AudioSettingsPending());
    StartLog(player);
    auto volumeCalls = [&] {
        return std::count(calls.begin(), calls.end(), "libvlc_audio_set_volume");
    };
    AdvanceSettled(player, TVlcPlayer::AudioRetryWindowMs - 1000, 20);
    EXPECT_GT(volumeCalls(), 10) << "retrying while an output may still come";
    AdvanceSettled(player, 1500, 20);
    calls.clear();
    AdvanceSettled(player, 5000, 20);
    EXPECT_EQ(volumeCalls(), 0) << "still retrying after the window";
    EXPECT_TRUE(player->AudioSettingsPending()) << "the level still waits for a later output";
    // The next stream opens a new window.
    player->Play((root / "missing.avi").string());
    StartLog(player);
    AdvanceSettled(player, 1000, 20);
    EXPECT_GT(volumeCalls(), 0);
}

// A level asked while the player thread is busy reaches the playing stream's output before a
// station change queued after it drops that output: the new stream's output must still get it.
TEST_F(VlcPlayerPanelTest, ALevelAskedBeforeAStationChangeStillWaitsForTheNextOutput) {
    TVlcPlayer* player = PlayerOnForm();
    player->Play((root / "tone.wav").string());
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }));
    player->WaitForCommands();  // the hook below is set while the player thread is idle
    std::mutex mutex;
    std::condition_variable released;
    bool hold = true;
    libvlc->Services().BeforeCall = [&](const std::string& name) {
        std::unique_lock lock(mutex);
        if (name == "libvlc_video_set_aspect_ratio")
            released.wait_for(lock, std::chrono::seconds(10), [&] { return !hold; });
    };
    player->SetAspectRatio("16:9");  // keeps the player thread busy
    player->SetVolume(100);
    player->Play((root / "missing.avi").string());
    {
        std::lock_guard lock(mutex);
        hold = false;
    }
    released.notify_all();
    player->WaitForCommands();
    libvlc->Services().BeforeCall = nullptr;
    EXPECT_TRUE(player->AudioSettingsPending())
        << "the level was counted as taken by the output the station change dropped";
}

TEST_F(VlcPlayerPanelTest, FurtherPlayersShareTheInstanceAndALaterOneOpensAFreshOne) {
    auto* form = new framework::TForm(app.get());
    StartLog();
    auto first = std::make_unique<TVlcPlayer>(form);
    auto second = std::make_unique<TVlcPlayer>(form);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libvlc_new"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libvlc_retain"), 1);
    EXPECT_EQ(second->Caption(), first->Caption());
    first.reset();
    second.reset();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libvlc_release"), 2);

    // The instance is gone with its last player: a new player must not retain it again.
    StartLog();
    auto third = std::make_unique<TVlcPlayer>(form);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libvlc_new"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libvlc_retain"), 0);
    EXPECT_NE(third->MediaPlayer(), nullptr);
}

// The handlers hear libvlc's events on the window thread, in libvlc's order: the stream opens
// before it plays, and a stop is reported after it.
TEST_F(VlcPlayerPanelTest, RealEventsArriveOnTheWindowThreadInLibvlcsOrder) {
    TVlcPlayer* player = PlayerOnForm();
    const auto windowThread = std::this_thread::get_id();
    std::vector<std::string> heard;
    bool elsewhere = false;
    std::int64_t lastTime = -1;
    auto note = [&](const char* what) {
        return [&heard, &elsewhere, windowThread, what](framework::TObject*) {
            if (std::this_thread::get_id() != windowThread) elsewhere = true;
            heard.emplace_back(what);
        };
    };
    player->OnMediaPlayerOpening = note("Opening");
    player->OnMediaPlayerPlaying = note("Playing");
    player->OnMediaPlayerStopped = note("Stopped");
    player->OnMediaPlayerTimeChanged = [&](framework::TObject* sender, std::int64_t time) {
        if (std::this_thread::get_id() != windowThread) elsewhere = true;
        if (sender == player) lastTime = time;
    };
    player->Play((root / "tone.wav").string());
    ASSERT_TRUE(WaitFor([&] { return lastTime > 0; })) << "no time report came";
    player->Stop();
    ASSERT_TRUE(WaitFor([&] { return !heard.empty() && heard.back() == "Stopped"; }));
    EXPECT_FALSE(elsewhere) << "a handler ran on libvlc's thread";
    auto at = [&](const char* what) {
        return std::find(heard.begin(), heard.end(), what) - heard.begin();
    };
    // (Play's own stop of the idle player may report a Stopped first.)
    EXPECT_LT(at("Opening"), at("Playing"));
    EXPECT_LT(at("Playing"), std::ssize(heard) - 1);
}

// A station change while a stream plays: the stop that ends the old stream takes its time in
// libvlc (here it is held until the test lets it go), and the window thread does not wait for
// it. The new stream still opens after the stop, and the handlers hear of it on the window
// thread.
TEST_F(VlcPlayerPanelTest, StationChangeReturnsWithoutWaitingForTheStop) {
    TVlcPlayer* player = PlayerOnForm();
    player->Play((root / "tone.wav").string());
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }));

    player->WaitForCommands();  // the hook below is set while the player thread is idle
    std::mutex mutex;
    std::condition_variable changed;
    bool holdStops = true;
    bool stopEntered = false;
    bool stopOnWindowThread = false;
    const auto windowThread = std::this_thread::get_id();
    libvlc->Services().BeforeCall = [&](const std::string& name) {
        if (name != "libvlc_media_player_stop") return;
        std::unique_lock lock(mutex);
        stopEntered = true;
        if (std::this_thread::get_id() == windowThread) stopOnWindowThread = true;
        changed.notify_all();
        // Bounded: were the window thread the one waiting here, the test would fail, not hang.
        changed.wait_for(lock, std::chrono::seconds(10), [&] { return !holdStops; });
    };
    int openings = 0;
    player->OnMediaPlayerOpening = [&](framework::TObject*) { ++openings; };

    // The new station is one that never plays, so the pause below can only find it opening or
    // failed, never playing.
    StartLog(player);
    player->Play((root / "missing.avi").string());
    player->SetVolume(120);
    ASSERT_EQ(player->GetState(), PlayerState::Playing) << "the old stream, still not stopped";
    player->Pause();
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return stopEntered; }));
        EXPECT_TRUE(holdStops) << "Play returned only after the stop was let go";
        holdStops = false;
    }
    changed.notify_all();
    EXPECT_FALSE(stopOnWindowThread);
    ASSERT_TRUE(WaitFor([&] { return openings > 0; })) << "the new stream never opened";
    const std::vector<std::string>& log = CallsOf(player);
    libvlc->Services().BeforeCall = nullptr;
    auto at = [&](const char* name) {
        return std::find(log.begin(), log.end(), name) - log.begin();
    };
    EXPECT_LT(at("libvlc_media_player_stop"), at("libvlc_media_player_play"));
    EXPECT_LT(at("libvlc_media_player_play"), at("libvlc_audio_set_volume"));
    EXPECT_EQ(std::count(log.begin(), log.end(), "libvlc_media_player_pause"), 0)
        << "the pause looked at the old stream's state, not at the new one's";
}

// The panel goes while its player thread still has a stop in hand and more commands queued:
// the destructor waits for them, then tears down; nothing is left running and no handler runs.
TEST_F(VlcPlayerPanelTest, DestroyingThePanelWithCommandsQueuedIsSafe) {
    TVlcPlayer* player = PlayerOnForm();
    player->Play((root / "tone.wav").string());
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }));

    player->WaitForCommands();  // the hook below is set while the player thread is idle
    std::mutex mutex;
    std::condition_variable changed;
    bool destroying = false;
    int stops = 0;
    libvlc->Services().BeforeCall = [&](const std::string& name) {
        std::unique_lock lock(mutex);
        // The destructor's first call: the panel is being destroyed.
        if (name == "libvlc_event_detach") {
            destroying = true;
            changed.notify_all();
        }
        if (name != "libvlc_media_player_stop") return;
        // The first stop is held until then.
        if (++stops == 1)
            changed.wait_for(lock, std::chrono::seconds(10), [&] { return destroying; });
    };
    int heard = 0;
    player->OnMediaPlayerStopped = [&](framework::TObject*) { ++heard; };
    player->OnMediaPlayerOpening = [&](framework::TObject*) { ++heard; };
    StartLog(player);
    player->Play((root / "tone.wav").string());
    player->Play((root / "missing.avi").string());
    player->SetAspectRatio("16:9");
    player->SetVolume(80);
    delete player;
    libvlc->Services().BeforeCall = nullptr;
    Pump();
    EXPECT_EQ(heard, 0) << "a handler ran for a panel being destroyed";
    // The close drops the commands still queued: the first Play's stop ran if the player thread
    // had taken it already, the second Play never runs, and the teardown is the end of it.
    EXPECT_GE(stops, 1);
    EXPECT_LE(stops, 2);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back(), "libvlc_release");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libvlc_media_player_release"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "libvlc_media_release"), 3)
        << "the two medias replaced, run or dropped, and the last one";
}

// --- the event callback, driven with events built here -------------------------------------------------

class PlayerEventCallbackTest : public VlcPlayerPanelTest {
protected:
    static LibvlcEvent Event(int type) {
        LibvlcEvent e{};
        e.Type = static_cast<LibvlcEventType>(type);
        return e;
    }
};

TEST_F(PlayerEventCallbackTest, EachTypeReachesItsHandlerWithTheTableArgument) {
    TVlcPlayer* player = PlayerOnForm();
    std::vector<std::string> got;
    auto note = [&](std::string what) { got.push_back(std::move(what)); };
    auto notify = [&](const char* name) {
        return [&got, player, name](framework::TObject* sender) {
            got.push_back(std::string(name) + (sender == player ? "" : " (wrong sender)"));
        };
    };
    player->OnMediaPlayerMediaChanged = notify("MediaChanged");
    player->OnMediaPlayerNothingSpecial = notify("NothingSpecial");
    player->OnMediaPlayerOpening = notify("Opening");
    player->OnMediaPlayerBuffering = notify("Buffering");
    player->OnMediaPlayerPlaying = notify("Playing");
    player->OnMediaPlayerPaused = notify("Paused");
    player->OnMediaPlayerStopped = notify("Stopped");
    player->OnMediaPlayerForward = notify("Forward");
    player->OnMediaPlayerBackward = notify("Backward");
    player->OnMediaPlayerEndReached = notify("EndReached");
    player->OnMediaPlayerEncounteredError = notify("EncounteredError");
    player->OnMediaPlayerTimeChanged = [&](framework::TObject*, std::int64_t t) {
        note("Time " + std::to_string(t));
    };
    player->OnMediaPlayerPositionChanged = [&](framework::TObject*, float p) {
        note("Position " + std::to_string(p));
    };
    player->OnMediaPlayerSeekableChanged = [&](framework::TObject*, bool v) {
        note(std::string("Seekable ") + (v ? "true" : "false"));
    };
    player->OnMediaPlayerPausableChanged = [&](framework::TObject*, bool v) {
        note(std::string("Pausable ") + (v ? "true" : "false"));
    };
    player->OnMediaPlayerTitleChanged = [&](framework::TObject*, std::int32_t t) {
        note("Title " + std::to_string(t));
    };
    player->OnMediaPlayerSnapshotTaken = [&](framework::TObject*, std::string name) {
        note("Snapshot " + name);
    };
    player->OnMediaPlayerLengthChanged = [&](framework::TObject*, std::int64_t t) {
        note("Length " + std::to_string(t));
    };

    for (int type = 256; type <= 266; ++type) {
        LibvlcEvent e = Event(type);
        TVlcPlayer::PlayerEventCallback(&e, player);
    }
    LibvlcEvent e = Event(267);
    e.U.TimeChanged.NewTime = 5'000'000'000'123;  // past 32 bits
    TVlcPlayer::PlayerEventCallback(&e, player);
    e = Event(268);
    e.U.PositionChanged.NewPosition = 0.25f;
    TVlcPlayer::PlayerEventCallback(&e, player);
    e = Event(269);
    e.U.SeekableChanged.NewSeekable = 2;
    TVlcPlayer::PlayerEventCallback(&e, player);
    e = Event(270);
    e.U.PausableChanged.NewPausable = 0;
    TVlcPlayer::PlayerEventCallback(&e, player);
    e = Event(271);
    e.U.TitleChanged.NewTitle = -3;
    TVlcPlayer::PlayerEventCallback(&e, player);
    std::string file = "/tmp/snap.png";
    e = Event(272);
    e.U.SnapshotTaken.FileName = file.data();
    TVlcPlayer::PlayerEventCallback(&e, player);
    e = Event(273);
    e.U.LengthChanged.NewLength = 90'000;
    TVlcPlayer::PlayerEventCallback(&e, player);
    EXPECT_TRUE(got.empty()) << "a handler ran on the reporting thread";

    Pump();
    EXPECT_EQ(got, (std::vector<std::string>{
                       "MediaChanged", "NothingSpecial", "Opening", "Buffering", "Playing",
                       "Paused", "Stopped", "Forward", "Backward", "EndReached", "EncounteredError",
                       "Time 5000000000123", "Position 25.000000", "Seekable true",
                       "Pausable false", "Title -3", "Snapshot /tmp/snap.png", "Length 90000"}));
}

TEST_F(PlayerEventCallbackTest, UnassignedOrForeignEventsDoNothing) {
    TVlcPlayer* player = PlayerOnForm();
    int calls = 0;
    player->OnMediaPlayerPlaying = [&](framework::TObject*) { ++calls; };
    // Every type with nothing assigned but Playing, a type either side of the range, and no panel.
    for (int type : {255, 256, 258, 262, 267, 268, 272, 273, 274, 0x200}) {
        LibvlcEvent e = Event(type);
        TVlcPlayer::PlayerEventCallback(&e, player);
    }
    LibvlcEvent playing = Event(260);
    TVlcPlayer::PlayerEventCallback(&playing, nullptr);
    Pump();
    EXPECT_EQ(calls, 0);
    TVlcPlayer::PlayerEventCallback(&playing, player);
    Pump();
    EXPECT_EQ(calls, 1);
}

// Reports made on another thread reach the window thread as batches: each batch is told once,
// time and position reports only by the latest of each, everything else as it came.
TEST_F(PlayerEventCallbackTest, ABatchIsDeliveredOnceWithOnlyTheLatestReportOfEachKind) {
    TVlcPlayer* player = PlayerOnForm();
    std::vector<std::string> got;
    player->OnMediaPlayerPlaying = [&](framework::TObject*) { got.emplace_back("Playing"); };
    player->OnMediaPlayerBuffering = [&](framework::TObject*) { got.emplace_back("Buffering"); };
    player->OnMediaPlayerTimeChanged = [&](framework::TObject*, std::int64_t t) {
        got.push_back("Time " + std::to_string(t));
    };
    player->OnMediaPlayerPositionChanged = [&](framework::TObject*, float p) {
        got.push_back("Position " + std::to_string(int(p)));
    };
    auto report = [](int type, double value) {
        LibvlcEvent e = Event(type);
        if (type == 267) e.U.TimeChanged.NewTime = std::int64_t(value);
        if (type == 268) e.U.PositionChanged.NewPosition = float(value);
        return e;
    };
    const std::vector<LibvlcEvent> batch = {report(267, 100),  report(268, 0.1), report(259, 0),
                                            report(267, 200),  report(260, 0),   report(267, 300),
                                            report(268, 0.25), report(267, 400)};
    std::thread libvlcThread([&] {
        for (const LibvlcEvent& e : batch) TVlcPlayer::PlayerEventCallback(&e, player);
    });
    libvlcThread.join();
    Pump();
    EXPECT_EQ(got, (std::vector<std::string>{"Buffering", "Playing", "Position 25", "Time 400"}));

    got.clear();
    for (int t = 1; t <= 50; ++t) {
        LibvlcEvent e = report(267, t);
        TVlcPlayer::PlayerEventCallback(&e, player);
    }
    Pump();
    Pump();
    EXPECT_EQ(got, std::vector<std::string>{"Time 50"}) << "fifty reports, one batch";
}

// A handler that throws is reported once, like any handler's error; the rest of its batch and
// the batches after it still arrive.
TEST_F(PlayerEventCallbackTest, AThrowingHandlerIsReportedOnceAndLaterEventsStillArrive) {
    TVlcPlayer* player = PlayerOnForm();
    int paused = 0;
    int playing = 0;
    player->OnMediaPlayerPlaying = [&](framework::TObject*) {
        ++playing;
        throw std::runtime_error("Playing failed");
    };
    player->OnMediaPlayerPaused = [&](framework::TObject*) { ++paused; };
    for (int type : {260, 261}) {
        LibvlcEvent e = Event(type);
        TVlcPlayer::PlayerEventCallback(&e, player);
    }
    Pump();
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(paused, 1) << "the event after the throwing handler was lost";
    ASSERT_EQ(errorBoxes.size(), 1u);
    EXPECT_NE(errorBoxes[0].find("Playing failed"), std::string::npos) << errorBoxes[0];

    LibvlcEvent e = Event(261);
    TVlcPlayer::PlayerEventCallback(&e, player);
    Pump();
    EXPECT_EQ(paused, 2);
    EXPECT_EQ(errorBoxes.size(), 1u);
}

// A form description places the player as the main window's does; what a plain panel has but
// the player does not show (a caption, a bevel, a click) is refused by the reader.
TEST_F(VlcPlayerPanelTest, ReadsFromAFormDescriptionAndRefusesWhatItDoesNotPublish) {
    framework::ClassRegistry registry;
    playback::RegisterPlayerClasses(registry);
    // Each read makes a form of its own, which needs a name of its own.
    int forms = 0;
    auto describe = [&forms](const std::string& line) {
        return "object Main" + std::to_string(++forms) +
               ": TForm\n  object Player: TVlcPlayer\n    " + line + "\n  end\nend\n";
    };

    auto* read = new framework::TForm(app.get());
    framework::ReadComponentText(*read, describe("Align = alClient\n    Color = clBlack"),
                                 registry);
    auto* placed = dynamic_cast<TVlcPlayer*>(read->FindComponent("Player"));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->Align(), framework::TAlign::alClient);
    EXPECT_EQ(placed->Color(), platform::ColorRef(0));

    for (const char* hidden : {"Caption", "BevelOuter", "Font", "OnClick"}) {
        auto* refused = new framework::TForm(app.get());
        const std::string line = std::string(hidden) + " = x";
        try {
            framework::ReadComponentText(*refused, describe(line), registry);
            ADD_FAILURE() << hidden << " was accepted";
        } catch (const framework::EReadError& e) {
            const std::string expected = std::string("Property ") + hidden + " does not exist";
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

TEST_F(VlcPlayerPanelTest, RegistersItsClassAndKeepsItsOwnSizeUntilDescribed) {
    framework::ClassRegistry registry;
    playback::RegisterPlayerClasses(registry);
    auto* form = new framework::TForm(app.get());
    framework::TComponent& made = registry.Create("TVlcPlayer", *form);
    auto* player = dynamic_cast<TVlcPlayer*>(&made);
    ASSERT_NE(player, nullptr);
    // A description that says nothing of the size keeps the player's own.
    const framework::PropertyInfo* width = player->Properties().Find("Width");
    ASSERT_NE(width, nullptr);
    EXPECT_FALSE(width->IsStored(*player));
    player->SetWidth(461);
    EXPECT_TRUE(width->IsStored(*player));
}

// What the stream-state model reads its reasons from: libvlc's own log, copied into the queue on
// libvlc's thread and heard on the window thread, for a closed port and a server answering 404;
// and the media's statistics, sampled once a window-clock second while a stream is open.
TEST_F(VlcPlayerPanelTest, TellsLibvlcsLogOfAFailedOpeningAndSamplesTheStatistics) {
    TVlcPlayer* player = PlayerOnForm();
    std::vector<std::string> log;
    int ended = 0;
    player->OnLogMessage = [&](framework::TObject*, const std::string& m) { log.push_back(m); };
    player->OnMediaPlayerEndReached = [&](framework::TObject*) { ++ended; };
    player->OnMediaPlayerEncounteredError = [&](framework::TObject*) { ++ended; };
    auto logged = [&](const char* part) {
        return std::any_of(log.begin(), log.end(), [part](const std::string& m) {
            return m.find(part) != std::string::npos;
        });
    };

    const int closedPort = testsupport::HttpTestServer::UnusedPort();
    player->Play("http://127.0.0.1:" + std::to_string(closedPort) + "/live.ts");
    EXPECT_TRUE(WaitFor([&] { return ended > 0; })) << "a closed port ends the input";
    EXPECT_TRUE(logged("Connection refused")) << testing::PrintToString(log);

    testsupport::HttpTestServer server;
    server.Set("/gone.ts", testsupport::HttpTestServer::Route{404, "not here"});
    log.clear();
    ended = 0;
    player->Play("http://" + server.Host() + "/gone.ts");
    EXPECT_TRUE(WaitFor([&] { return ended > 0; }));
    EXPECT_TRUE(logged("404")) << testing::PrintToString(log);
    EXPECT_FALSE(server.Requests().empty());

    std::vector<playback::MediaStatsSample> samples;
    player->OnStatsSampled = [&](framework::TObject*, const playback::MediaStatsSample& stats) {
        samples.push_back(stats);
    };
    player->Play((root / "tone.wav").string());
    EXPECT_TRUE(WaitFor([&] {
        AdvanceSettled(player, TVlcPlayer::StatsPeriodMs, TVlcPlayer::StatsPeriodMs);
        return !samples.empty() && samples.back().DemuxBytes > 0;
    })) << "samples: "
        << samples.size();
    player->Stop();
}

// A sound server that cannot be reached makes libvlc's audio output log "Connection refused",
// which once made the end of a file read as a station that cannot be reached. Only what the
// input logs is told; the input's own failures still are (the closed port above).
TEST_F(VlcPlayerPanelTest, TellsOnlyTheInputsLogNotTheSoundOutputs) {
    TVlcPlayer* player = PlayerWithSoundReachable();
    std::vector<std::string> log;
    int ended = 0;
    player->OnLogMessage = [&](framework::TObject*, const std::string& m) { log.push_back(m); };
    player->OnMediaPlayerEndReached = [&](framework::TObject*) { ++ended; };
    WriteTone(root / "short.wav", 1);
    player->Play((root / "short.wav").string());
    ASSERT_TRUE(WaitFor([&] { return ended > 0; })) << "the tone plays to its end";
    for (const std::string& message : log) {
        EXPECT_EQ(message.find("Connection refused"), std::string::npos) << message;
        EXPECT_EQ(message.find("audio output"), std::string::npos) << message;
    }
}

// --- measurement, run by bench/measure-stats-sampling.sh (not by the test command) -----------

double CpuSeconds(int who) {
    rusage usage{};
    ::getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What sampling the statistics costs, all threads together and the window thread alone: the
// window clock runs on a second at a time, as fast as the panel can go, once with a stream
// open (paused, so that libvlc itself is quiet) and sampled, once stopped, with nothing
// sampled; the difference is the samples'. Everything of a sample counts: the tick, the
// reading on the player thread, the answer's way back, its handler.
TEST_F(VlcPlayerPanelTest, DISABLED_MeasureTheCostOfSamplingTheStatistics) {
    constexpr int Rounds = 5000;
    TVlcPlayer* player = PlayerOnForm();
    long long samples = 0;
    player->OnStatsSampled = [&](framework::TObject*, const playback::MediaStatsSample&) {
        ++samples;
    };
    player->Play((root / "tone.wav").string());
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Playing; }));
    player->Pause();
    ASSERT_TRUE(WaitFor([&] { return player->GetState() == PlayerState::Paused; }));
    auto run = [&](double& process, double& window) {
        const double process0 = CpuSeconds(RUSAGE_SELF), window0 = CpuSeconds(RUSAGE_THREAD);
        for (int round = 0; round < Rounds; ++round) {
            Advance(TVlcPlayer::StatsPeriodMs, TVlcPlayer::StatsPeriodMs);
            player->WaitForCommands();
            Pump();
        }
        process = CpuSeconds(RUSAGE_SELF) - process0;
        window = CpuSeconds(RUSAGE_THREAD) - window0;
    };
    double sampledProcess = 0, sampledWindow = 0, quietProcess = 0, quietWindow = 0;
    run(sampledProcess, sampledWindow);
    const long long sampled = samples;
    player->Stop();
    player->WaitForCommands();
    run(quietProcess, quietWindow);
    EXPECT_GE(sampled, Rounds - 1);
    const double perSample = (sampledProcess - quietProcess) / double(sampled);
    const double windowPerSample = (sampledWindow - quietWindow) / double(sampled);
    std::printf(
        "%lld samples: %.1f us CPU each (the window thread's part %.1f us); one a second costs "
        "%.4f %% of a core\n",
        sampled, perSample * 1e6, windowPerSample * 1e6, perSample * 100.0);
}

}  // namespace
