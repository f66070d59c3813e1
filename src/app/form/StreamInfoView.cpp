// What is known of the stream, over the top of the video (full screen too) on Ctrl+I, asked
// anew each second while it shows. libvlc is asked on the player thread; its answer comes back
// through the panel's events, and the state is the model's.

#include <algorithm>

#include "app/form/Main.h"
#include "app/form/StreamInfoText.h"
#include "framework/Timer.h"
#include "playback/VlcPlayerPanel.h"
#include "skinctl/TsStreamInfo.h"

namespace app {

namespace {

constexpr unsigned RefreshMs = 1000;
// This far from the video's top left corner.
constexpr int InfoMargin = 8;

}  // namespace

void TFormTV::BindStreamInfo() {
    streamInfo_ = new skinctl::TsStreamInfo(this);
    streamInfo_->SetParent(this);
    streamInfoTimer_ = new framework::TTimer(this);
    streamInfoTimer_->SetEnabled(false);
    streamInfoTimer_->SetInterval(RefreshMs);
    streamInfoTimer_->SetOnTimer([this](framework::TObject*) { AskStreamInfo(); });
    Player->OnStreamInfo = [this](framework::TObject*, const playback::StreamInfo& info) {
        playback::StreamInfo answer = info;
        if (streamInfoAnswer_) playback::KeepEarlierFacts(answer, *streamInfoAnswer_);
        streamInfoAnswer_ = answer;
        ShowStreamInfoRows();
    };
    Model.AddListener([this](StationPlayer::Change change, int) {
        using Change = StationPlayer::Change;
        if (change != Change::Stream && change != Change::Station && change != Change::Playing)
            return;
        ShowStreamInfoRows();
        // A stream that opens, buffers or starts playing has news: its tracks are described
        // by the container first, and some of that (the frame rate) only until pictures come.
        if (streamInfo_ != nullptr && streamInfo_->Visible()) AskStreamInfo();
    });
}

void TFormTV::ToggleStreamInfo() {
    if (streamInfo_ == nullptr) return;
    if (CloseStreamInfo()) return;
    // Shown at once with what is known; libvlc's answer follows within moments.
    streamInfo_->SetMessage(StreamInfoTitle);
    ShowStreamInfoRows();
    PlaceStreamInfo();
    AskStreamInfo();
    streamInfoTimer_->SetEnabled(true);
}

bool TFormTV::CloseStreamInfo() {
    if (streamInfo_ == nullptr || !streamInfo_->Visible()) return false;
    streamInfoTimer_->SetEnabled(false);
    streamInfo_->SetMessage("");
    return true;
}

void TFormTV::AskStreamInfo() {
    // The window is closing: the player is gone.
    if (Player == nullptr) return;
    if (Model.Stream().State != StreamState::Stopped) Player->QueryStreamInfo();
}

void TFormTV::ShowStreamInfoRows() {
    if (streamInfo_ == nullptr || !streamInfo_->Visible()) return;
    // An answer tells only of the media it was read from: after a station change or a restart
    // the values wait for the new stream's, and nothing plays once stopped.
    const playback::StreamInfo* info = nullptr;
    if (Player != nullptr && Model.Stream().State != StreamState::Stopped && streamInfoAnswer_ &&
        streamInfoAnswer_->Media == Player->Media())
        info = &*streamInfoAnswer_;
    const float buffered = Player != nullptr ? Player->Buffered() : -1.0f;
    streamInfo_->SetRows(StreamInfoRows(Model.Stream(), info, buffered));
}

void TFormTV::PlaceStreamInfo() {
    if (streamInfo_ == nullptr || Player == nullptr) return;
    const int width =
        std::min(skinctl::TsStreamInfo::PreferredWidth, Player->Width() - 2 * InfoMargin);
    const int height = std::min(streamInfo_->PreferredHeight(), Player->Height() - 2 * InfoMargin);
    streamInfo_->SetBounds(Player->Left() + InfoMargin, Player->Top() + InfoMargin,
                           std::max(width, 0), std::max(height, 0));
}

}  // namespace app
