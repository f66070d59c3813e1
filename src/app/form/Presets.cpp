// The twenty preset buttons: a right-button press stores the current station, a left click
// tunes to the stored one. Reading and writing mems.txt lives with the start-up code.

#include "app/form/Main.h"
#include "skinctl/TsBitBtn.h"

namespace app {

int TFormTV::PresetNumberOf(const framework::TObject* sender) const {
    for (int k = 1; k <= StationPlayer::PresetCount; ++k)
        if (btnPreset[k] == sender) return k;
    return 0;
}

void TFormTV::btnPreset1MouseDown(framework::TObject* sender, framework::TMouseButton button,
                                  framework::TShiftState, int, int) {
    const int k = PresetNumberOf(sender);
    if (k == 0 || button != framework::TMouseButton::mbRight) return;
    NotePresetStored(*btnPreset[k]);
    // The button shows it at once; a logo that is not a bitmap throws from there, after the
    // number and the hint are stored.
    Model.StorePreset(k);
}

void TFormTV::btnPreset1Click(framework::TObject* sender) {
    const int k = PresetNumberOf(sender);
    if (k != 0) Model.TunePreset(k);
}

void TFormTV::ShowPresets(int k) {
    const int first = k == 0 ? 1 : k;
    const int last = k == 0 ? StationPlayer::PresetCount : k;
    // Numbers, then hints, then faces: a face that cannot be shown throws and leaves the later
    // faces as they were, never a number or a hint.
    for (int i = first; i <= last; ++i) btnPreset[i]->SetTag(Model.Preset(i));
    if (presetNumbersOnly_) return;
    for (int i = first; i <= last; ++i) {
        // A number the table does not hold (no list could be read) leaves no name; the guide
        // adds what the station shows now and next.
        btnPreset[i]->SetHint(StationHint(Model.Preset(i)));
    }
    for (int i = first; i <= last; ++i) {
        presetFaceShown_[std::size_t(i)] = true;
        ShowPresetStation(*btnPreset[i]);
    }
}

}  // namespace app
