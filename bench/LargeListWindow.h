#pragma once

// The main window on the headless display with a station list as large as the largest IPTV
// playlists: imported from a playlist of `count` entries in twenty groups (names of all lengths,
// some Czech, every entry with a guide id and a logo address), in a program directory of its own
// (a copy of the built one). Used by the station browser's benchmark and the memory probe.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/form/Main.h"
#include "app/form/MainWindowClasses.h"
#include "app/stations/StationImport.h"
#include "framework/ClassRegistry.h"
#include "platform/DeviceScale.h"
#include "platform/ScaledBackend.h"
#include "platform/WindowSystem.h"
#include "platform/headless/HeadlessBackend.h"
#include "playback/VlcPlayerPanel.h"
#include "skin/SkinManager.h"

namespace benchsupport {

// guideAddress: the header's x-tvg-url, none when empty.
inline std::string LargePlaylist(int count, const std::string& guideAddress = {}) {
    static const char* const kinds[] = {"Zprávy", "Sport", "Filmy", "Dokumenty", "Hudba"};
    static const char* const words[] = {"Česká", "Nova",  "Kino",  "Déčko", "Regionální",
                                        "Prima", "Relax", "Music", "World", "Sport"};
    std::string text =
        guideAddress.empty() ? "#EXTM3U\n" : "#EXTM3U x-tvg-url=\"" + guideAddress + "\"\n";
    for (int i = 1; i <= count; ++i) {
        const int group = (i - 1) * 20 / count;
        const std::string n = std::to_string(i);
        std::string name = std::string(words[i % 10]) + " " + words[(i / 10) % 10] + " " + n;
        if (i % 4 == 0) name += " HD — with a long subtitle that no list shows whole";
        text += "#EXTINF:-1 tvg-id=\"s" + n + ".example\" tvg-name=\"" + name +
                "\" tvg-logo=\"http://logos.example/s" + n + ".png\" group-title=\"" +
                kinds[group % 5] + " " + std::to_string(group + 1) + "\"," + name +
                "\nhttp://tv.example/live/" + n + ".m3u8\n";
    }
    return text;
}

class LargeListWindow {
public:
    platform::HeadlessBackend* backend = nullptr;
    std::unique_ptr<platform::WindowSystem> ws;
    std::unique_ptr<framework::TApplication> app;
    app::TFormTV* form = nullptr;

    // count 0: the few stations the program ships with (an empty list is an error the window
    // reports at its start). A guide address makes the window fetch the guide for the stations.
    // scale: the display's device scale (the window draws scale × its logical size).
    explicit LargeListWindow(int count, const std::string& guideAddress = {}, double scale = 1.0) {
        static const bool registered = [] {
            app::RegisterMainWindowClasses(framework::ClassRegistry::Default());
            return true;
        }();
        (void)registered;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "telvaro-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        dir_ = pattern;
        std::filesystem::copy(TELVARO_PROGRAM_DIR, dir_,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::copy_symlinks);
        ::setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
        if (count > 0) Import(LargePlaylist(count, guideAddress));
        auto b = std::make_unique<platform::HeadlessBackend>(
            platform::ToDevice(platform::Size{1024, 768}, scale));
        backend = b.get();
        std::unique_ptr<platform::Backend> display = std::move(b);
        if (scale != 1.0)
            display = std::make_unique<platform::ScaledBackend>(std::move(display), scale);
        ws = std::make_unique<platform::WindowSystem>(std::move(display),
                                                      std::make_unique<platform::ManualClock>());
        app = std::make_unique<framework::TApplication>();
        app->SetTitle("Telvaro");
        app->ErrorBox = [](const std::string& text, const std::string&) {
            throw std::runtime_error(text);
        };
        services_.ProgramDir = dir_.string() + "/";
        form = app->CreateForm<app::TFormTV>(services_);
        form->Show();
        ws->ProcessPending();
    }
    ~LargeListWindow() {
        app.reset();
        ws.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    LargeListWindow(const LargeListWindow&) = delete;
    LargeListWindow& operator=(const LargeListWindow&) = delete;

    // A key as the user presses it, and everything it causes, painting included.
    void Press(std::uint32_t key, const std::string& text = {}, unsigned modifiers = 0) {
        backend->PressKey(key, text, modifiers);
        ws->ProcessPending();
    }

    // The peak resident memory of the import, in kB (0 when nothing was imported).
    long ImportPeakKb() const { return importPeakKb_; }

private:
    // In a process of its own, as `telvaro --import` does: what the window then holds is the
    // stations alone, not what reading the playlist left behind in this process's heap.
    void Import(const std::string& text) {
        const std::string playlist = (dir_ / "large.m3u").string();
        std::ofstream(playlist, std::ios::binary) << text;
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(app::ImportStationList(playlist, dir_.string() + "/").Imported ? 0 : 1);
        int status = 0;
        rusage usage{};
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            throw std::runtime_error("the playlist was not imported");
        importPeakKb_ = usage.ru_maxrss;
    }

    std::filesystem::path dir_;
    long importPeakKb_ = 0;
    app::ProgramServices services_;
};

}  // namespace benchsupport
