// What the stream does, told over the video: the player panel's reports go to the model, and
// the message over the video follows the model's stream state.

#include <exception>
#include <string>

#include "app/form/Main.h"
#include "app/stations/StreamTexts.h"
#include "platform/WindowSystem.h"
#include "playback/VlcPlayerPanel.h"
#include "services/IniFile.h"
#include "services/ProgramFile.h"
#include "skinctl/TsStreamMessage.h"

namespace app {

namespace {

// The retries live in the program's INI store, beside the video output:
//   [Player]
//   RetryTries=5
//   RetryGiveUpSeconds=120
// A store that cannot be read, or a value out of range, leaves the default.
StreamRetrySettings StoredRetrySettings() {
    StreamRetrySettings settings;
    const std::string storeName = services::ProgramStoreName();
    if (storeName.empty()) return settings;
    try {
        const services::IniFile store(storeName);
        const int tries = store.ReadInteger("Player", "RetryTries", settings.MaxTries);
        const int seconds =
            store.ReadInteger("Player", "RetryGiveUpSeconds", settings.GiveUpAfterSeconds);
        if (tries >= 0 && tries <= 100) settings.MaxTries = tries;
        if (seconds >= 1 && seconds <= 24 * 3600) settings.GiveUpAfterSeconds = seconds;
    } catch (const std::exception&) {}
    return settings;
}

// The message's strip over the video: this high, this far from the video's edges.
constexpr int MessageHeight = 24;
constexpr int MessageMargin = 8;

}  // namespace

void TFormTV::BindStreamHealth() {
    Model.SetRetrySettings(StoredRetrySettings());
    // The retries are timed by the clock the watchdog's timer runs on.
    Model.SetClock(
        [] { return std::int64_t(platform::WindowSystem::Current().GetClock().NowMs()); });
    streamMessage_ = new skinctl::TsStreamMessage(this);
    streamMessage_->SetParent(this);
    PlaceStreamMessage();
    using framework::TObject;
    Player->OnMediaPlayerBuffering = [this](TObject*) {
        Model.StreamBuffering(Player->Buffered());
    };
    Player->OnMediaPlayerEndReached = [this](TObject*) { Model.StreamEnded(); };
    Player->OnMediaPlayerEncounteredError = [this](TObject*) { Model.StreamFailed(); };
    Player->OnLogMessage = [this](TObject*, const std::string& message) {
        Model.StreamLog(message);
    };
    Player->OnStatsSampled = [this](TObject*, const playback::MediaStatsSample& stats) {
        Model.PictureSampled(PictureCounts{stats.Displayed, stats.DemuxBytes, stats.PlayedAudio});
    };
}

void TFormTV::ShowStreamState() {
    if (streamMessage_ == nullptr) return;
    PlaceStreamMessage();
    streamMessage_->SetMessage(StreamTexts::OverlayText(Model.Stream()));
}

void TFormTV::PlaceStreamMessage() {
    if (streamMessage_ == nullptr || Player == nullptr) return;
    streamMessage_->SetBounds(Player->Left() + MessageMargin,
                              Player->Top() + Player->Height() - MessageHeight - MessageMargin,
                              Player->Width() - 2 * MessageMargin, MessageHeight);
}

}  // namespace app
