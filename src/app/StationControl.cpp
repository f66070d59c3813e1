// Station switching, the stall watchdog, volume, mute and picture format. The preset buttons'
// handlers are in Presets.cpp.

#include <algorithm>
#include <cstdlib>

#include "app/Main.h"
#include "app/StationChangeTrace.h"
#include "framework/Menus.h"
#include "framework/Panel.h"
#include "framework/Timer.h"
#include "playback/VlcPlayerPanel.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsGauge.h"

namespace app {

namespace {

// The button's text is the playing state: "ll" playing, ">" stopped.
constexpr const char* PlayingText = "ll";
constexpr const char* StoppedText = ">";
// How far behind the report count a stream's stall counter starts: the grace before the
// watchdog may restart it. Counted from the report count at that moment, so the grace is the
// same ~12 s after an hour of viewing as after start-up.
constexpr std::int32_t StallGrace = 10;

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
}

// --- playback control ------------------------------------------------------------------------------

void TFormTV::PlayCurrent() {
    TimerERROR->SetEnabled(true);  // a running timer keeps its phase
    StallCounter = TimeTicks - StallGrace;
    // Without a station in that slot (no list could be read) there is nothing to open; the
    // watchdog still runs and finds nothing to restart either.
    const TPrg* station = StationOf(CurrentStation);
    if (station != nullptr && Player != nullptr) Player->Play(station->Address);
}

void TFormTV::btnPlayClick(framework::TObject*) {
    pnlINFO->Hide();
    if (btnPlay->Caption() == StoppedText) {
        btnPlay->SetCaption(PlayingText);
        PlayCurrent();
    } else {
        btnPlay->SetCaption(StoppedText);
        TimerERROR->SetEnabled(false);
        // Stop means stop: a playing stream is paused, one that is still opening or buffering
        // (which would start playing unasked a moment later) is stopped.
        if (Player != nullptr) Player->PauseOrStop();
    }
}

void TFormTV::comboStatsSelect(framework::TObject*) {
    StationChangeTrace trace;
    CurrentStation = comboStats->ItemIndex() + 1;
    if (btnPlay->Caption() == PlayingText) PlayCurrent();
}

void TFormTV::btnPrevClick(framework::TObject*) {
    if (CurrentStation <= 1) return;
    StationChangeTrace trace;
    --CurrentStation;
    if (btnPlay->Caption() == PlayingText) PlayCurrent();
    comboStats->SetItemIndex(CurrentStation - 1);
}

void TFormTV::btnNextClick(framework::TObject*) {
    if (comboStats->Items().Count() <= CurrentStation) return;
    StationChangeTrace trace;
    ++CurrentStation;
    if (btnPlay->Caption() == PlayingText) PlayCurrent();
    comboStats->SetItemIndex(CurrentStation - 1);
}

// --- stall watchdog --------------------------------------------------------------------------------

// The player hands its time reports over in batches; a batch counts as one report.
void TFormTV::PlayerMediaPlayerTimeChanged(framework::TObject*, std::int64_t) {
    StallCounter = TimeTicks;
    ++TimeTicks;
}

void TFormTV::TimerERRORTimer(framework::TObject*) {
    if (StallCounter > TimeTicks) {
        const TPrg* station = StationOf(CurrentStation);
        if (station != nullptr && Player != nullptr) Player->Play(station->Address);
        StallCounter = TimeTicks - StallGrace;
    }
    ++StallCounter;
}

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
    SetVolumeLevel(VolumeAtGaugeRow(y));
}

void TFormTV::SetVolumeLevel(std::int32_t level) {
    Volume = std::clamp<std::int32_t>(level, 0, 100);
    gaugeVolume->SetProgress(Volume);
    if (Player != nullptr) Player->SetVolume(2 * Volume);
}

bool TFormTV::PlaysNow() const { return btnPlay->Caption() == PlayingText; }

// The panel keeps the level and hands it to the new stream's audio output once there is one.
void TFormTV::PlayerMediaPlayerOpening(framework::TObject*) {
    if (Player != nullptr) Player->SetVolume(2 * Volume);
}

void TFormTV::btnMuteClick(framework::TObject*) {
    Muted = !Muted;
    if (Player != nullptr) Player->SetMute(Muted);
    // Drawn pressed for as long as the sound is off, wherever the pointer goes.
    btnMute->SetDown(Muted);
}

void TFormTV::btnRatioClick(framework::TObject*) {
    if (!RatioToggle) {
        if (Player != nullptr) Player->SetAspectRatio("4:3");
        RatioToggle = true;
    } else {
        if (Player != nullptr) Player->SetAspectRatio("16:9");
        RatioToggle = false;
    }
}

void TFormTV::N431Click(framework::TObject*) {
    if (Player != nullptr) Player->SetAspectRatio("4:3");
}

void TFormTV::N1691Click(framework::TObject*) {
    if (Player != nullptr) Player->SetAspectRatio("16:9");
}

}  // namespace app
