// Station switching, the stall watchdog, volume, mute and picture format. The preset buttons'
// handlers are in Presets.cpp.

#include <cstdlib>

#include "app/form/Main.h"
#include "app/form/StationBrowser.h"
#include "app/form/StationChangeTrace.h"
#include "framework/Menus.h"
#include "framework/Panel.h"
#include "framework/Timer.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsGauge.h"

namespace app {

namespace {

// The button's text shows the playing state: "ll" playing, ">" stopped.
constexpr const char* PlayingText = "ll";
constexpr const char* StoppedText = ">";

}  // namespace

void TFormTV::PublishStationControlHandlers() {
    Methods().Add("btnPlayClick", this, &TFormTV::btnPlayClick);
    Methods().Add("comboStatsSelect", this, &TFormTV::comboStatsSelect);
    Methods().Add("btnPrevClick", this, &TFormTV::btnPrevClick);
    Methods().Add("btnNextClick", this, &TFormTV::btnNextClick);
    Methods().Add("PlayerMediaPlayerTimeChanged", this, &TFormTV::PlayerMediaPlayerTimeChanged);
    Methods().Add("TimerERRORTimer", this, &TFormTV::TimerERRORTimer);
    Methods().Add("btnPreset1MouseDown", this, &TFormTV::btnPreset1MouseDown);
    Methods().Add("btnPreset1Click", this, &TFormTV::btnPreset1Click);
    Methods().Add("gaugeVolumeMouseDown", this, &TFormTV::gaugeVolumeMouseDown);
    Methods().Add("PlayerMediaPlayerOpening", this, &TFormTV::PlayerMediaPlayerOpening);
    Methods().Add("btnMuteClick", this, &TFormTV::btnMuteClick);
    Methods().Add("btnRatioClick", this, &TFormTV::btnRatioClick);
    Methods().Add("N431Click", this, &TFormTV::N431Click);
    Methods().Add("N1691Click", this, &TFormTV::N1691Click);
    Methods().Add("FindStation1Click", this, &TFormTV::FindStation1Click);
}

// --- the widgets follow the model ----------------------------------------------------------------

void TFormTV::BindModel() {
    output_.SetPanel(Player);
    const int warmStations = StoredWarmStations();
    output_.SetWarmStations(warmStations);
    Model.SetAheadCount(warmStations);
    Model.SetOutput(&output_);
    Model.AddListener(
        [this](StationPlayer::Change change, int preset) { ShowModelChange(change, preset); });
    BindStreamHealth();
}

void TFormTV::ShowModelChange(StationPlayer::Change change, int preset) {
    using Change = StationPlayer::Change;
    switch (change) {
        case Change::Stations: comboStats->Items().Assign(Model.ListedNames()); break;
        case Change::Station: comboStats->SetItemIndex(Model.Current() - 1); break;
        case Change::Playing:
            // The information panel covers the video until the first press of play.
            if (Model.Playing()) pnlINFO->Hide();
            btnPlay->SetCaption(Model.Playing() ? PlayingText : StoppedText);
            // The watchdog ticks while playing; a running timer keeps its phase.
            TimerERROR->SetEnabled(Model.Playing());
            break;
        case Change::Volume: gaugeVolume->SetProgress(Model.Volume()); break;
        // Drawn pressed for as long as the sound is off, wherever the pointer goes.
        case Change::Mute: btnMute->SetDown(Model.Muted()); break;
        case Change::Preset: ShowPresets(preset); break;
        case Change::Stream: ShowStreamState(); break;
    }
}

// --- playback control ------------------------------------------------------------------------------

void TFormTV::btnPlayClick(framework::TObject*) {
    pnlINFO->Hide();
    Model.TogglePlay();
}

void TFormTV::comboStatsSelect(framework::TObject*) {
    StationChangeTrace trace;
    Model.Select(comboStats->ItemIndex() + 1);
}

void TFormTV::btnPrevClick(framework::TObject*) {
    StationChangeTrace trace;
    Model.Previous();
}

void TFormTV::btnNextClick(framework::TObject*) {
    StationChangeTrace trace;
    Model.Next();
}

// --- stall watchdog --------------------------------------------------------------------------------

// The player hands its time reports over in batches; a batch counts as one report.
void TFormTV::PlayerMediaPlayerTimeChanged(framework::TObject*, std::int64_t) {
    Model.TimeReported();
}

void TFormTV::TimerERRORTimer(framework::TObject*) { Model.WatchdogTick(); }

// --- volume, mute and picture format ---------------------------------------------------------------

std::int32_t TFormTV::VolumeAtGaugeRow(int y) {
    // 23 y / 20 rounded to the nearest integer, halves to the even one, in exact integers.
    std::int64_t numerator = std::int64_t(23) * y;
    std::int64_t quotient = numerator / 20;
    std::int64_t remainder = numerator % 20;
    if (remainder < 0) {  // floor division for rows above the top edge
        remainder += 20;
        --quotient;
    }
    if (remainder > 10 || (remainder == 10 && quotient % 2 != 0)) ++quotient;
    return std::int32_t(std::llabs(quotient - 100));
}

void TFormTV::gaugeVolumeMouseDown(framework::TObject*, framework::TMouseButton,
                                   framework::TShiftState, int, int y) {
    Model.SetVolume(VolumeAtGaugeRow(y));
}

void TFormTV::PlayerMediaPlayerOpening(framework::TObject*) { Model.StreamOpening(); }

void TFormTV::btnMuteClick(framework::TObject*) { Model.ToggleMute(); }

void TFormTV::btnRatioClick(framework::TObject*) { Model.ToggleAspectRatio(); }

void TFormTV::N431Click(framework::TObject*) { Model.SetAspectRatio("4:3"); }

void TFormTV::N1691Click(framework::TObject*) { Model.SetAspectRatio("16:9"); }

void TFormTV::FindStation1Click(framework::TObject*) { OpenStationBrowser(*this); }

}  // namespace app
