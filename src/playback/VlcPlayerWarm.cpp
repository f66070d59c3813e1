// The video panel's side of the stations kept warm (WarmPool.h): the pool's setting, and the
// swap that puts a warm player in front.

#include <algorithm>
#include <utility>

#include "platform/WindowSystem.h"
#include "playback/VideoScreen.h"
#include "playback/VlcLibrary.h"
#include "playback/VlcPlayerPanel.h"

namespace playback {

namespace {

constexpr std::uintptr_t WarmTimer = 3;
constexpr unsigned WarmTickMs = 1000;

}  // namespace

// Only noted here: the pool is made with the first stations to warm, once libvlc is open (a
// setting read while the form is made must not wait for libvlc's preparation).
void TVlcPlayer::SetWarmStations(int count) {
    warmStations_ = std::clamp(count, 0, 3);
    if (warmPool_ != nullptr && warmPool_->Capacity() != warmStations_) warmPool_.reset();
}

void TVlcPlayer::KeepWarm(std::vector<WarmStation> stations) {
    if (videoWindowLost_ || warmStations_ == 0) return;
    if (warmPool_ == nullptr) {
        if (stations.empty() || mediaPlayer_ == nullptr || runtime_ == nullptr) return;
        WarmPool::PanelListeners listeners;
        listeners.PlayerEvents = &TVlcPlayer::PlayerEventCallback;
        listeners.TrackAdded = &TVlcPlayer::TrackAddedCallback;
        listeners.PictureShows = &TVlcPlayer::PictureShowsCallback;
        listeners.Panel = this;
        warmPool_ =
            std::make_unique<WarmPool>(warmStations_, *runtime_, instance_, *this, listeners);
        warmPool_->FrontChanged(frontKey_);
        if (HandleAllocated())
            platform::WindowSystem::Current().SetTimer(Handle(), WarmTimer, WarmTickMs);
    }
    warmPool_->Want(std::move(stations));
}

// The window thread makes no libvlc call here: the warm player's window shows over the old
// one, the panel's fields name the warm player from now on (its events are the ones heard),
// and its sound is asked for on its own thread.
bool TVlcPlayer::SwapInWarm(const std::string& key) {
    if (warmPool_ == nullptr) return false;
    std::optional<PlayerSeat> seat = warmPool_->Take(key);
    if (!seat) return false;
    TVideoScreen* previousScreen = frontScreen_;
    PlayerSeat previous = TakeFront();
    PutFront(std::move(*seat));
    // Its picture fitted to the window first (a warm player that runs draws it at its own
    // size), with the aspect ratio the user chose: the window shows it from its next picture on.
    DrawAsFront();
    ShowFrontScreen(previousScreen);
    warmPool_->FrontChanged(key);
    warmPool_->GiveBack(std::move(previous));
    // A warm player is muted: it gets the level and mute state the user asked for, and one
    // that never asked hears it.
    if (wantedMute_.load() < 0) wantedMute_.store(0);
    RequestAudioSettings();
    OpenAudioRetryWindow();
    SetSampling(true);
    // Its picture shows as soon as its window does: the new neighbours warm a round later.
    windowSystem_->PostTo(Life(), [this] { FrontShows(); });
    return true;
}

PlayerSeat TVlcPlayer::TakeFront() {
    PlayerSeat seat;
    seat.Thread = std::move(playerThread_);
    seat.Player = std::exchange(mediaPlayer_, nullptr);
    seat.Events = std::exchange(eventManager_, nullptr);
    seat.Media = std::exchange(media_, nullptr);
    seat.Screen = std::exchange(frontScreen_, nullptr);
    seat.Key = std::exchange(frontKey_, {});
    seat.Live = std::exchange(frontLive_, false);
    seat.Signals = std::exchange(frontSignals_, nullptr);
    return seat;
}

void TVlcPlayer::PutFront(PlayerSeat seat) {
    playerThread_ = std::move(seat.Thread);
    mediaPlayer_ = seat.Player;
    eventManager_ = seat.Events;
    media_ = seat.Media;
    frontScreen_ = seat.Screen;
    frontKey_ = std::move(seat.Key);
    frontLive_ = seat.Live;
    frontSignals_ = std::move(seat.Signals);
    frontPlayer_.store(mediaPlayer_);
    HearFrontLog();
    frontThread_.store(playerThread_.get());
    videoWindow_ = frontScreen_ != nullptr
                       ? frontScreen_->NativeWindow()
                       : platform::WindowSystem::Current().NativeHandle(Handle());
}

// The new front's window over everything else of the video area first, then the old one
// hidden: the area never shows black in between. The panel's own window is always there,
// under every other: a front drawing into it shows once no other window covers it.
void TVlcPlayer::ShowFrontScreen(TVideoScreen* previous) {
    if (frontScreen_ != nullptr) {
        frontScreen_->Show();
        // Raised in the window system only: taking the control out of its parent's list and
        // back, as BringToFront does, would make its window anew, and libvlc draws into this
        // one.
        platform::WindowSystem::Current().BringToTop(frontScreen_->Handle());
    }
    if (previous != nullptr && previous != frontScreen_) previous->Hide();
}

// The windows of the warm players cover the panel whole, whatever its size (full screen).
void TVlcPlayer::BoundsChanged() {
    framework::TCustomPanel::BoundsChanged();
    for (framework::TComponent* component : Components())
        if (auto* screen = dynamic_cast<TVideoScreen*>(component))
            screen->SetBounds(0, 0, Width(), Height());
}

// The front's drawing, asked on its thread behind what is queued there: the picture fitted to
// the window, in the aspect ratio the user chose.
void TVlcPlayer::DrawAsFront() {
    playerThread_->Post([this, player = mediaPlayer_, ratio = aspectRatio_] {
        DrawShown(*runtime_, player);
        if (!ratio.empty())
            runtime_->Note(Libvlc().libvlc_video_set_aspect_ratio, "libvlc_video_set_aspect_ratio")(
                player, ratio.c_str());
    });
}

// libvlc's drawing settings live in each video output, which takes them from its player when
// it is made and hears of a change only once its player lists it: an output still being made
// as a swap changed its player's drawing (a warm station just opened, under load) keeps the
// drawing of before, and the station that plays would stay drawn at its own size. So each new
// output of a player that takes part in the swaps is given its part's drawing again, once it
// is listed (libvlc reports it then). Every player of the pool carries the pool's listener
// (WarmSignals); the panel's own player plays no part until it is first given to the pool.
void TVlcPlayer::OutputChanged(LibvlcMediaPlayer* player) {
    if (player == nullptr) return;
    if (player == mediaPlayer_) {
        if (frontSignals_ != nullptr) DrawAsFront();
        return;
    }
    if (warmPool_ != nullptr) warmPool_->OutputChanged(player);
}

void TVlcPlayer::FrontShows() {
    if (warmPool_ != nullptr) warmPool_->FrontShows();
}

}  // namespace playback
