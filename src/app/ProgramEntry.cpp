// Telvaro: a small, always-on-top player for live TV streams.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/environment/CommandLine.h"
#include "app/environment/DisplayScale.h"
#include "app/environment/ProgramDir.h"
#include "app/environment/UserDataDir.h"
#include "app/form/DesktopControls.h"
#include "app/form/Main.h"
#include "app/form/MainWindowClasses.h"
#include "app/stations/StationImport.h"
#include "framework/ClassRegistry.h"
#include "framework/Dialogs.h"
#include "os/AtomicFile.h"
#include "os/SessionSignals.h"
#include "os/Translation.h"
#include "platform/WindowSystem.h"
#include "platform/text/FontLibrary.h"
#include "platform/x11/X11Backend.h"
#include "playback/VideoOutput.h"
#include "playback/VlcPlayerPanel.h"
#include "services/IniFile.h"
#include "services/InstCtrl.h"
#include "services/InstanceChannel.h"
#include "services/ProgramFile.h"
#include "skin/SkinEngine.h"
#include "skin/SkinManager.h"

namespace {

// The video output the user chose in the program's INI store, the one the window position lives
// in ("telvaro.INI"). A store that cannot be read holds no choice: playing matters more than
// the setting.
std::string StoredVideoOutput() {
    const std::string storeName = services::ProgramStoreName();
    if (storeName.empty()) return "";
    try {
        const services::IniFile store(storeName);
        return store.ReadString(playback::VideoOutputSection, playback::VideoOutputKey, "");
    } catch (const std::exception&) {
        return "";
    }
}

// What libvlc is made ready with: the program's own directory and settings, and the list of
// the modules a run needed, kept in the user's cache folder.
playback::PlaybackServices LibvlcServices(const std::string& cacheDir) {
    playback::PlaybackServices services;
    services.StoredVideoOutput = StoredVideoOutput();
    if (!cacheDir.empty()) services.ModuleListPath = cacheDir + "libvlc-modules";
    return services;
}

// What a kill during a write left of the user's files and of the position store: the
// temporaries beside them. (The single-instance guard comes later; the age rule keeps a file
// another copy is writing at this moment.)
void RemoveLeftTemporaries(const std::string& dataDir) {
    for (const char* name : app::UserDataFiles) os::RemoveLeftTemporaries(dataDir + name);
    if (const std::string store = services::ProgramStoreName(); !store.empty())
        os::RemoveLeftTemporaries(services::IniFile::ResolvePath(store));
}

// A start that fails says why on stderr, and, started from the desktop where nobody reads
// stderr, in a message box too when there is a display to show one on.
void ShowStartFailure(const std::string& reason) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') return;
    try {
        platform::WindowSystem windowSystem(app::WithDeviceScale(platform::CreateX11Backend()));
        framework::TApplication application;
        application.SetTitle("Telvaro");
        framework::MessageDlgPos(std::string(os::Tr("Telvaro cannot start.")) + "\n\n" + reason,
                                 framework::TMsgDlgType::mtError, -1, -1);
    } catch (const std::exception&) {
        // No display after all (or none that works): stderr has said it.
    }
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // A playlist import only rewrites the station list: it needs no display and opens no
        // window, and it runs before the directory change so that a relative FILE is the
        // user's.
        const std::string shippedDir = app::ShippedDataDirectory(app::ExecutableDirectory());
        // Before any thread: it sets the process's environment and messages' locale.
        os::UseMessageLanguage(os::LanguageOfEnvironment(),
                               app::MessageCatalogDirectory(shippedDir));
        const std::string dataDir = app::UserDataDirectory(shippedDir);
        RemoveLeftTemporaries(dataDir);
        if (const std::optional<int> answered =
                app::AnswerCommandLine(std::vector<std::string>(argv + 1, argv + argc), dataDir))
            return *answered;
        if (argc >= 2 && std::string_view(argv[1]) == "--import")
            return app::RunImportCommand(std::vector<std::string>(argv + 2, argv + argc), dataDir);
        // A copy that runs already takes this start's playlist (or just comes to the front), and
        // this start ends there.
        const bool playlistArgument = argc == 2 && app::IsPlaylistName(argv[1]);
        const std::string channel =
            services::InstanceChannelName(services::TOneInstance::KeyOfThisProgram());
        if ((argc == 1 || playlistArgument) &&
            services::HandToRunningCopy(
                channel, {playlistArgument ? std::filesystem::absolute(argv[1]).string() : ""}) ==
                services::HandOver::Taken)
            return 0;
        // A playlist opened from the file manager (the desktop entry hands it over) becomes the
        // station list before the window loads it; the window says how that went.
        std::optional<app::ImportOutcome> opened;
        if (playlistArgument) opened = app::ImportStationList(argv[1], dataDir);
        // Like a desktop shortcut does, start in the program's own directory: the station list
        // may name the shipped test clip by its plain file name.
        if (chdir(shippedDir.c_str()) != 0) std::perror("telvaro: chdir");
        platform::WindowSystem windowSystem(app::WithDeviceScale(platform::CreateX11Backend()));
        // libvlc and the fonts get ready on helper threads while this one reads the form and
        // the skin, on a second core where there is one: the window is painted that much
        // sooner. They start after the X connection, which they would only slow down.
        const std::string cache = app::UserCacheDirectory();
        if (!cache.empty()) platform::FontLibrary::UseLocationCache(cache + "face-locations");
        // The panels the form reader makes take this runtime; it outlives them.
        playback::LibvlcRuntime libvlc(LibvlcServices(cache));
        libvlc.StartPreparing();
        std::jthread fontWarmUp(platform::FontLibrary::WarmUp);
        framework::TApplication application;
        application.SetTitle("Telvaro");
        skin::StartSkinEngine(
            std::vector<std::string>(argv + 1, argv + argc), [](const std::string& text) {
                framework::MessageDlgPos(text, framework::TMsgDlgType::mtInformation, -1, -1);
            });
        app::RegisterMainWindowClasses(framework::ClassRegistry::Default());
        // Logout, shutdown or a terminal's Ctrl+C close the window as its close box does: the
        // position and the presets are written and the program ends with 0.
        os::SessionSignals sessionSignals(
            [&windowSystem](std::function<void()> call) { windowSystem.PostCall(std::move(call)); },
            [&application](int) {
                if (framework::TCustomForm* form = application.MainForm())
                    form->Close();
                else
                    application.Terminate();
            });
        auto* form = application.CreateForm<app::TFormTV>();
        // Media keys and the desktop's sound menu; a session without a bus just goes without.
        app::DesktopControls desktopControls(*form);
        // Later starts of the program talk to this window from now on.
        services::InstanceListener laterStarts(
            channel,
            [&windowSystem](platform::LifeWatch owner, std::function<void()> call) {
                windowSystem.PostTo(std::move(owner), std::move(call));
            },
            [form](const services::InstanceRequest& request) {
                form->AnswerLaterStart(request.Playlist);
            });
        // Only once the start's own threads are made (see LibvlcRuntime).
        libvlc.StartLoadingModulesAhead();
        platform::SetDisplayLostHandler([form] { form->SaveForLostSession(); });
        if (opened)
            windowSystem.PostCall([outcome = *opened] {
                framework::MessageDlgPos(outcome.Message,
                                         outcome.Imported ? framework::TMsgDlgType::mtInformation
                                                          : framework::TMsgDlgType::mtWarning,
                                         -1, -1);
            });
        int code = application.Run();
        platform::SetDisplayLostHandler(nullptr);
        return code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "telvaro: %s\n", e.what());
        ShowStartFailure(e.what());
        return 1;
    }
}
