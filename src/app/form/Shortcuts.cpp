#include "app/form/Shortcuts.h"

#include <algorithm>
#include <cstdlib>

#include "app/form/Main.h"
#include "app/form/StationBrowser.h"
#include "app/stations/StationSearch.h"
#include "framework/Buttons.h"
#include "framework/ComboBox.h"
#include "framework/CurrentWindowSystem.h"
#include "framework/Memo.h"
#include "playback/VlcPlayerPanel.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsGauge.h"

namespace app {

namespace {

using platform::VK_DOWN;
using platform::VK_END;
using platform::VK_ESCAPE;
using platform::VK_HOME;
using platform::VK_LEFT;
using platform::VK_NEXT;
using platform::VK_PRIOR;
using platform::VK_RETURN;
using platform::VK_RIGHT;
using platform::VK_SPACE;
using platform::VK_UP;

bool IsNavigationKey(std::uint16_t key) {
    return key == VK_PRIOR || key == VK_NEXT || key == VK_END || key == VK_HOME || key == VK_LEFT ||
           key == VK_UP || key == VK_RIGHT || key == VK_DOWN;
}

// Whether the focused control works with this key itself.
bool ControlKeepsKey(const framework::TWinControl& control, std::uint16_t key) {
    if (auto* combo = dynamic_cast<const framework::TCustomComboBox*>(&control))
        return combo->DroppedDown() || IsNavigationKey(key) || key == platform::VK_F4;
    if (dynamic_cast<const framework::TButton*>(&control) != nullptr)
        return key == VK_SPACE || key == VK_RETURN;
    if (dynamic_cast<const framework::TCustomMemo*>(&control) != nullptr)
        return IsNavigationKey(key);
    return false;
}

// A letter typed while the station list has the keyboard looks for a station by name there (the
// list's type-ahead), as in any list; the window's own letter keys (M, F, I) stay the window's
// wherever the focus is, so that mute and full screen always answer, and with Ctrl or Alt every
// letter stays a shortcut. (The open list takes every key before this is asked.)
bool TypesIntoList(const framework::TWinControl& control, std::uint16_t key) {
    const bool windowLetter = key == 'M' || key == 'F' || key == 'I';
    return key >= 'A' && key <= 'Z' && !windowLetter &&
           dynamic_cast<const framework::TCustomComboBox*>(&control) != nullptr;
}

// The key the platform names after F1 (it numbers the function keys in a row).
constexpr std::uint16_t VK_F3 = platform::VK_F1 + 2;

// Ctrl+F and F3 open the station browser.
bool OpensStationBrowser(std::uint16_t key, unsigned modifiers) {
    const unsigned held =
        modifiers & (platform::ModControl | platform::ModAlt | platform::ModShift);
    return (key == 'F' && held == platform::ModControl) || (key == VK_F3 && held == 0);
}

// Ctrl+I shows or hides the stream's information.
bool TogglesStreamInfo(std::uint16_t key, unsigned modifiers) {
    const unsigned held =
        modifiers & (platform::ModControl | platform::ModAlt | platform::ModShift);
    return key == 'I' && held == platform::ModControl;
}

// The gauge row whose press gives the volume nearest to `volume`.
int GaugeRowOf(std::int32_t volume, int bottomRow) {
    int best = 0;
    for (int row = 1; row <= bottomRow; ++row)
        if (std::abs(TFormTV::VolumeAtGaugeRow(row) - volume) <
            std::abs(TFormTV::VolumeAtGaugeRow(best) - volume))
            best = row;
    return best;
}

// Presses the gauge `steps` steps above (below, when negative) the current volume's row, as
// a click there would.
void StepVolume(TFormTV& form, int steps) {
    const int bottomRow = form.gaugeVolume->Height() - 1;
    const int row = std::clamp(
        GaugeRowOf(form.Model.Volume(), bottomRow) - steps * GaugeRowsPerVolumeStep, 0, bottomRow);
    form.gaugeVolumeMouseDown(form.gaugeVolume, framework::TMouseButton::mbLeft, {}, 0, row);
}

}  // namespace

bool RunShortcut(TFormTV& form, const framework::TWinControl& focused, std::uint16_t key,
                 unsigned modifiers) {
    if (OpensStationBrowser(key, modifiers) && !ControlKeepsKey(focused, key)) {
        OpenStationBrowser(form);
        return true;
    }
    if (TogglesStreamInfo(key, modifiers) && !ControlKeepsKey(focused, key)) {
        form.ToggleStreamInfo();
        return true;
    }
    if ((modifiers & (platform::ModControl | platform::ModAlt)) != 0) return false;
    if (ControlKeepsKey(focused, key) || TypesIntoList(focused, key)) return false;
    StationPlayer& model = form.Model;
    if (key >= '1' && key <= '9') {
        model.TunePreset(key - '0');
        return true;
    }
    switch (key) {
        case '0': model.TunePreset(10); return true;
        case VK_SPACE: model.TogglePlay(); return true;
        case VK_LEFT:
        case VK_PRIOR: model.Previous(); return true;
        case VK_RIGHT:
        case VK_NEXT: model.Next(); return true;
        case VK_UP: StepVolume(form, 1); return true;
        case VK_DOWN: StepVolume(form, -1); return true;
        case 'M': model.ToggleMute(); return true;
        case 'F': form.sBitBtn1Click(form.sBitBtn1); return true;
        case 'I': form.ShowGuideBanner(); return true;
        case VK_ESCAPE:
            // The stream's information goes first; the next Escape leaves full screen.
            if (form.CloseStreamInfo()) return true;
            if (!form.FullScreen()) return false;
            form.sBitBtn1Click(form.sBitBtn1);
            return true;
        default: return false;
    }
}

void InstallShortcuts(TFormTV& form) {
    auto listen = [&form](framework::TWinControl& control) {
        control.OnKeyDown = [&form, &control](framework::TObject*, std::uint16_t& key,
                                              framework::TShiftState) {
            if (RunShortcut(form, control, key, framework::Ws().KeyModifiers())) key = 0;
        };
    };
    listen(form);
    for (framework::TComponent* component : form.Components())
        if (auto* control = dynamic_cast<framework::TWinControl*>(component)) listen(*control);
    form.Player->OnDblClick = [&form](framework::TObject*) { form.sBitBtn1Click(form.sBitBtn1); };
    // The list's type-ahead ignores case and accents as the browser's search does.
    if (form.comboStats != nullptr) form.comboStats->SetTypeAheadFold(FoldForSearch);
}

}  // namespace app
