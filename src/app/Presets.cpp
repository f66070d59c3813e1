// The twenty preset buttons: a right-button press stores the current station, a left click
// tunes to the stored one. Reading and writing mems.txt lives with the start-up code.

#include "app/Main.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"

namespace app {

namespace {

// The preset that sent an event; null for any other sender, which the handlers then ignore.
skinctl::TsBitBtn* PresetOf(framework::TObject* sender) {
    return dynamic_cast<skinctl::TsBitBtn*>(sender);
}

}  // namespace

void TFormTV::btnPreset1MouseDown(framework::TObject* sender, framework::TMouseButton button,
                                  framework::TShiftState, int, int) {
    skinctl::TsBitBtn* preset = PresetOf(sender);
    if (preset == nullptr || button != framework::TMouseButton::mbRight) return;
    preset->SetTag(CurrentStation);
    NotePresetStored(*preset);
    // A current station the table does not hold (no list could be read) leaves no name.
    const TPrg* station = StationOf(CurrentStation);
    preset->SetHint(station != nullptr ? station->Name : std::string());
    // A logo that is not a bitmap throws from here, after the number and hint are stored.
    ShowPresetStation(*preset);
}

void TFormTV::btnPreset1Click(framework::TObject* sender) {
    skinctl::TsBitBtn* preset = PresetOf(sender);
    if (preset == nullptr) return;
    auto station = std::int32_t(preset->Tag());
    // A number that names no station of the table (0, negative, past the end, or left over
    // from a replaced list) tunes to nothing: the current station and the list stay as they are.
    if (StationOf(station) == nullptr) return;
    CurrentStation = station;
    if (btnPlay->Caption() == "ll") PlayCurrent();
    comboStats->SetItemIndex(CurrentStation - 1);
}

}  // namespace app
