#include "playback/LibvlcRuntime.h"

#include <filesystem>
#include <utility>

#include "platform/WindowSystem.h"
#include "playback/AudioOutput.h"
#include "playback/LibvlcModuleList.h"
#include "playback/VideoOutput.h"
#include "playback/VlcLibrary.h"

namespace playback {

namespace {

// Window thread only: see Current().
LibvlcRuntime* current = nullptr;

}  // namespace

#define VLC(name) Note(Libvlc().name, #name)

LibvlcRuntime::LibvlcRuntime(PlaybackServices services)
    : services_(std::move(services)), previous_(current) {
    // A relative directory is read against the current one at the time the runtime is made.
    if (!services_.ProgramDirectory.empty())
        services_.ProgramDirectory = std::filesystem::absolute(services_.ProgramDirectory).string();
    ForgetLibvlc();
    current = this;
}

LibvlcRuntime::~LibvlcRuntime() {
    if (modulesAhead_.joinable()) {
        modulesAhead_.request_stop();
        modulesAhead_.join();
    }
    WaitForPreparation();
    life_.End();
    ReleasePrepared();
    ForgetLibvlc();
    current = previous_;
}

LibvlcRuntime* LibvlcRuntime::Current() {
    if constexpr (platform::CheckThreads) {
        if (current != nullptr)
            platform::ExpectWindowThread(current->windowThread_, "LibvlcRuntime::Current");
    }
    return current;
}

void LibvlcRuntime::NoteCall(const char* name) {
    if (services_.BeforeCall) services_.BeforeCall(name);
    if (std::vector<std::string>* log = services_.CallLog) {
        std::lock_guard lock(callLogMutex_);
        log->emplace_back(name);
    }
}

// --- the shared instance -------------------------------------------------------------------------

// Makes the instance with the options for this machine. libvlc keeps the reason of a failure
// for the thread that asked, so only a player's own attempt can report it. Under instanceMutex_.
LibvlcInstance* LibvlcRuntime::NewInstance() {
    // Options only: libvlc 3 takes any other word as a playlist item, and would probe the
    // Program directory as a disc, list it and scan it for album art before returning.
    std::vector<std::string> options = {"-I", "dummy"};
    for (std::string& option :
         VideoOutputArguments(VideoOutputForThisMachine(services_.StoredVideoOutput)))
        options.push_back(std::move(option));
    hasSound_ = SoundReachable();
    for (std::string& option : AudioOutputArguments(hasSound_))
        options.push_back(std::move(option));
    std::vector<const char*> arguments;
    for (const std::string& option : options) arguments.push_back(option.c_str());
    return VLC(libvlc_new)(static_cast<int>(arguments.size()), arguments.data());
}

// Under instanceMutex_, with no instance.
LibvlcReference LibvlcRuntime::MakeInstance() {
    LibvlcReference reference;
    LoadLibvlc(services_.ProgramDirectory);
    if (!LibvlcLoadError().empty()) {
        reference.LibraryMissing = true;
        return reference;
    }
    instance_ = NewInstance();
    if (instance_ != nullptr) {
        reference.Instance = instance_;
        ++holders_;
    }
    const char* error = VLC(libvlc_errmsg)();
    reference.NewInstanceError = error != nullptr ? error : "";
    return reference;
}

LibvlcReference LibvlcRuntime::Acquire() {
    std::lock_guard lock(instanceMutex_);
    if (instance_ == nullptr) return MakeInstance();
    LibvlcReference reference;
    reference.Instance = instance_;
    if (preparedReference_) {
        // The reference taken ahead becomes this player's, and so does the media player.
        preparedReference_ = false;
        reference.MediaPlayer = std::exchange(preparedMediaPlayer_, nullptr);
    } else {
        VLC(libvlc_retain)(instance_);
        ++holders_;
    }
    return reference;
}

void LibvlcRuntime::Release(LibvlcInstance* instance) {
    std::lock_guard lock(instanceMutex_);
    if (instance == nullptr || instance != instance_ || Libvlc().libvlc_release == nullptr) return;
    if (holders_ == 1) NoteModulesLoaded();
    VLC(libvlc_release)(instance_);
    if (--holders_ == 0) instance_ = nullptr;
}

// The last instance is about to go: libvlc still has its modules loaded, and the list is
// written when they differ from the one read (or it was too old to be read).
void LibvlcRuntime::NoteModulesLoaded() {
    const std::string& path = services_.ModuleListPath;
    if (path.empty() || !mediaOpened_) return;
    const std::string folder = LoadedPluginFolder();
    const std::vector<std::string> loaded = LoadedModules(folder);
    if (!loaded.empty() && loaded != ReadModuleList(path, folder)) WriteModuleList(path, loaded);
}

// --- the preparation -----------------------------------------------------------------------------

void LibvlcRuntime::StartPreparing() {
    WaitForPreparation();
    {
        // Marked before the thread runs: the window thread never loads libvlc itself while a
        // helper is about to.
        std::lock_guard lock(preparationMutex_);
        preparing_ = true;
        playerOpened_ = false;
    }
    preparation_ = std::jthread([this] {
        Prepare();
        EndPreparation();
    });
}

void LibvlcRuntime::WaitForPreparation() {
    if (preparation_.joinable()) preparation_.join();
}

void LibvlcRuntime::Prepare() {
    std::lock_guard lock(instanceMutex_);
    if (instance_ != nullptr) return;
    LoadLibvlc(services_.ProgramDirectory);
    if (!LibvlcLoadError().empty()) return;
    instance_ = NewInstance();
    if (instance_ == nullptr) return;
    ++holders_;
    preparedReference_ = true;
    preparedMediaPlayer_ = VLC(libvlc_media_player_new)(instance_);
}

// Whatever happened, the players waiting are told: one that finds no instance tries itself
// and reports why.
void LibvlcRuntime::EndPreparation() {
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard lock(preparationMutex_);
        preparing_ = false;
        waiting.swap(whenPrepared_);
    }
    preparationChanged_.notify_all();
    for (const std::function<void()>& tell : waiting) tell();
}

// A start that made no player (its window failed) leaves what was made ahead for it.
void LibvlcRuntime::ReleasePrepared() {
    std::lock_guard lock(instanceMutex_);
    if (!preparedReference_) return;
    preparedReference_ = false;
    if (preparedMediaPlayer_ != nullptr)
        VLC(libvlc_media_player_release)(std::exchange(preparedMediaPlayer_, nullptr));
    VLC(libvlc_release)(instance_);
    if (--holders_ == 0) instance_ = nullptr;
}

bool LibvlcRuntime::DeferWhilePreparing(std::function<void()> whenReady) {
    std::lock_guard lock(preparationMutex_);
    if (!preparing_) return false;
    whenPrepared_.push_back(std::move(whenReady));
    return true;
}

// --- the modules loaded ahead --------------------------------------------------------------------

void LibvlcRuntime::PlayerOpened(platform::WindowSystem& windowSystem) {
    windowSystem.PostTo(life_.Watch(), [this] {
        {
            std::lock_guard lock(preparationMutex_);
            playerOpened_ = true;
        }
        preparationChanged_.notify_all();
    });
}

// While the dynamic loader loads a module, it holds a lock that every other thread's dlopen and
// also pthread_create wait for (libavcodec's module alone holds it some 15 ms), and its mappings
// hold the process's memory-map lock, which every page fault waits for. So the loading waits
// until the window thread has made the threads of its start (the first player's opening is the
// last of them) and has painted the window once.
void LibvlcRuntime::StartLoadingModulesAhead() {
    if (modulesAhead_.joinable()) return;
    // The loader takes its own copy of the list's path: the settings belong to the window thread.
    modulesAhead_ =
        std::jthread([this, path = services_.ModuleListPath](const std::stop_token& stop) {
            LoadModulesAhead(path, stop);
        });
}

void LibvlcRuntime::LoadModulesAhead(const std::string& path, const std::stop_token& stop) {
    {
        std::unique_lock lock(preparationMutex_);
        if (!preparationChanged_.wait(lock, stop, [this] { return !preparing_ && playerOpened_; }))
            return;
    }
    if (!path.empty()) PreloadModules(ReadModuleList(path, LoadedPluginFolder()), stop);
}

#undef VLC

}  // namespace playback
