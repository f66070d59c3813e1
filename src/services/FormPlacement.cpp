/*
 * Saves a form's window placement to an INI store and puts it back later. Once the owner form's
 * description has loaded, TFormPlacement takes over the form's show, close-query and destroy
 * events, and each of its handlers chains to the form's previous one. Showing the form restores
 * the placement. A permitted close writes it back, and so does the form's destruction if nothing
 * was saved since the last restore. Positions are stored under a key for the current screen
 * resolution and also under a plain key, and the stored form version and pixel density decide
 * whether a restore happens. TWinMinMaxInfo holds eight limit values and calls UpdatePlacement
 * whenever one of them changes.
 */
#include "services/FormPlacement.h"

#include <cstdio>
#include <vector>

#include "framework/ControlHooks.h"
#include "framework/PropertyTable.h"
#include "platform/WindowSystem.h"
#include "services/IniFile.h"
#include "services/ProgramFile.h"
#include "services/WindowPlacement.h"

namespace services {

using framework::TCustomForm;
using framework::TFormBorderStyle;
using platform::WindowSystem;

namespace {

// Names for the option elements in a description; element n is bit 1<<n, so fpState is 0 (bit 1),
// fpPosition is 1 (bit 2) and fpActiveControl is 2 (bit 4).
const framework::IdentMap& OptionIdents() {
    static const framework::IdentMap m{{"fpState", 0}, {"fpPosition", 1}, {"fpActiveControl", 2}};
    return m;
}

// Names listed in the same order as the TPlacementRegRoot enumerators.
const framework::IdentMap& RegRootIdents() {
    static const framework::IdentMap m =
        framework::IdentMap::Sequence({"prCurrentUser", "prLocalMachine", "prCurrentConfig",
                                       "prClassesRoot", "prUsers", "prDynData"});
    return m;
}

// Words of a stored position: split at spaces and commas, empty words skipped.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    // For example "10, 20,,30" gives {"10","20","30"}, so runs of separators never produce empty
    // words.
    for (char c : text) {
        if (c == ' ' || c == ',') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// Word n (from 1) as an integer; the default when it is missing or not a number.
int WordAsInt(const std::vector<std::string>& words, std::size_t n, int defaultValue) {
    // n counts from 1; with words {"5","x"}, n=1 gives 5, n=2 gives the default because "x" does
    // not parse, and n=3 gives the default because there is no third word.
    return n <= words.size() ? ParseInteger(words[n - 1], defaultValue) : defaultValue;
}

std::string FourNumbers(int a, int b, int c, int d) {
    char text[64];
    // No spaces, in the form Words splits back; 64 bytes holds four ints of at most 11 characters
    // each plus three commas.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", a, b, c, d);
    return text;
}

// "(1024x768)": the key suffix that keeps one position per screen resolution.
std::string ResolutionSuffix() {
    // The screen size is read on every call, so after a change of resolution a different key is
    // used.
    platform::Size screen = WindowSystem::Current().GetBackend().ScreenSize();
    char text[32];
    std::snprintf(text, sizeof text, "(%dx%d)", screen.Width, screen.Height);
    return text;
}

// The plain key's value unless the resolution's own key has one.
std::string ReadPerResolution(const IniFile& ini, const std::string& section,
                              const std::string& key) {
    // "NormPos(1024x768)" is tried first, then "NormPos"; a stored empty value counts as missing.
    std::string value = ini.ReadString(section, key + ResolutionSuffix(), "");
    return value.empty() ? ini.ReadString(section, key, "") : value;
}

std::string ChangeExtension(const std::string& fileName, const std::string& extension) {
    // Only a dot after the last slash starts an extension: "/opt/tool.x" becomes "/opt/tool.INI",
    // while "/a.b/tool" becomes "/a.b/tool.INI" because its dot lies before the slash.
    std::size_t dot = fileName.rfind('.');
    std::size_t slash = fileName.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

}  // namespace

// --- TWinMinMaxInfo -------------------------------------------------------------------------------

const framework::PropertyTable& TWinMinMaxInfo::ClassProperties() {
    // Built once on first use: TPersistent's table plus the eight limits, each defaulting to 0 to
    // match the zeroed values_.
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(framework::TPersistent::ClassProperties());
        t.Int("MaxPosLeft", &TWinMinMaxInfo::MaxPosLeft, &TWinMinMaxInfo::SetMaxPosLeft, 0);
        t.Int("MaxPosTop", &TWinMinMaxInfo::MaxPosTop, &TWinMinMaxInfo::SetMaxPosTop, 0);
        t.Int("MaxSizeHeight", &TWinMinMaxInfo::MaxSizeHeight, &TWinMinMaxInfo::SetMaxSizeHeight,
              0);
        t.Int("MaxSizeWidth", &TWinMinMaxInfo::MaxSizeWidth, &TWinMinMaxInfo::SetMaxSizeWidth, 0);
        t.Int("MaxTrackHeight", &TWinMinMaxInfo::MaxTrackHeight, &TWinMinMaxInfo::SetMaxTrackHeight,
              0);
        t.Int("MaxTrackWidth", &TWinMinMaxInfo::MaxTrackWidth, &TWinMinMaxInfo::SetMaxTrackWidth,
              0);
        t.Int("MinTrackHeight", &TWinMinMaxInfo::MinTrackHeight, &TWinMinMaxInfo::SetMinTrackHeight,
              0);
        t.Int("MinTrackWidth", &TWinMinMaxInfo::MinTrackWidth, &TWinMinMaxInfo::SetMinTrackWidth,
              0);
        return t;
    }();
    return table;
}
const framework::PropertyTable& TWinMinMaxInfo::Properties() const { return ClassProperties(); }

// True only when all eight values are 0; UpdatePlacement adjusts the maximized origin only in that
// case.
bool TWinMinMaxInfo::DefaultMinMaxInfo() const {
    for (int v : values_)
        if (v != 0) return false;
    return true;
}

void TWinMinMaxInfo::Change(int index, int value) {
    // Assigning the value already held raises no OnChange, so rereading a description does not
    // trigger placement updates.
    if (values_[index] == value) return;
    values_[index] = value;
    // OnChange may be empty; the owning TFormPlacement sets it to call UpdatePlacement.
    if (OnChange) OnChange();
}

// --- TFormPlacement -------------------------------------------------------------------------------

const framework::PropertyTable& TFormPlacement::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(framework::TComponent::ClassProperties());
        t.Bool("Active", &TFormPlacement::Active, &TFormPlacement::SetActive, true);
        t.String("IniFileName", &TFormPlacement::IniFileName, &TFormPlacement::SetIniFileName);
        t.String("IniSection", &TFormPlacement::IniSection, &TFormPlacement::SetIniSection);
        t.Object("MinMaxInfo", &TFormPlacement::MinMaxInfo);
        // The default is what a placement on a form starts with.
        t.Set("Options", &TFormPlacement::Options, &TFormPlacement::SetOptions,
              TPlacementOptions(fpState | fpPosition), OptionIdents());
        t.Bool("PreventResize", &TFormPlacement::PreventResize, &TFormPlacement::SetPreventResize,
               false);
        t.Enum("RegistryRoot", &TFormPlacement::RegistryRoot, &TFormPlacement::SetRegistryRoot,
               TPlacementRegRoot::prCurrentUser, RegRootIdents());
        t.Bool("UseRegistry", &TFormPlacement::UseRegistry, &TFormPlacement::SetUseRegistry, false);
        t.Int("Version", &TFormPlacement::Version, &TFormPlacement::SetVersion, 0);
        t.Event("OnSavePlacement", &TFormPlacement::OnSavePlacement);
        t.Event("OnRestorePlacement", &TFormPlacement::OnRestorePlacement);
        return t;
    }();
    return table;
}
const framework::PropertyTable& TFormPlacement::Properties() const { return ClassProperties(); }

TFormPlacement::TFormPlacement(framework::TComponent* owner)
    : framework::TComponent(owner), minMaxInfo_(std::make_unique<TWinMinMaxInfo>()) {
    // Only a form owner starts with state and position enabled; any other owner starts with no
    // options, so it reads and writes no position until Options is set.
    options_ = Form() != nullptr ? TPlacementOptions(fpState | fpPosition) : 0;
    // The lambda captures this; that is valid because minMaxInfo_ belongs to this object and is
    // destroyed with it.
    minMaxInfo_->OnChange = [this] { UpdatePlacement(); };
}

// Gives the form back its three handlers, unless the form is already being destroyed.
TFormPlacement::~TFormPlacement() { UnhookEvents(); }

// Null when there is no owner or the owner is not a form; every form access below checks for this.
TCustomForm* TFormPlacement::Form() const { return dynamic_cast<TCustomForm*>(Owner()); }

std::string TFormPlacement::StoreFileName() const {
    // With no name set, the program file's name gets ".INI" as its extension; a name without a
    // slash is placed in IniFile::StoreDirectory() by IniFile itself.
    return iniFileName_.empty() ? ChangeExtension(ProgramFileName(), ".INI") : iniFileName_;
}

std::string TFormPlacement::StoreSection() const {
    if (!iniSection_.empty()) return iniSection_;
    // Once the form's destructor runs it no longer answers with its own class name.
    if (!ownerClassName_.empty()) return ownerClassName_;
    // With no hooked form and no set section, the owner's class name is used, or "" without an
    // owner; an empty section makes IniFile::WriteString throw, and Guarded reports that.
    return Owner() != nullptr ? Owner()->ClassName() : std::string();
}

void TFormPlacement::SetPreventResize(bool prevent) {
    if (preventResize_ == prevent) return;
    preventResize_ = prevent;
    // Changing the value reapplies the maximized origin; while it is on, UpdatePlacement returns
    // at once.
    UpdatePlacement();
}

void TFormPlacement::Loaded() {
    // Taken before the base call, so events are hooked only after a load that was in progress when
    // Loaded was called.
    bool loading = Loading();
    framework::TComponent::Loaded();
    if (loading) HookEvents();
}

void TFormPlacement::HookEvents() {
    TCustomForm* form = Form();
    // The eventsHooked_ check stops a second hook, which would store this object's own lambdas as
    // the "previous" handlers and make them call themselves.
    if (form == nullptr || eventsHooked_) return;
    // Cached for StoreSection, which needs the class name after the form's destructor has started.
    ownerClassName_ = form->ClassName();
    previousShow_ = form->OnShow;
    previousCloseQuery_ = form->OnCloseQuery;
    previousDestroy_ = form->OnDestroy;
    // These lambdas capture this, so they must be removed (UnhookEvents in the destructor) before
    // the component is gone.
    form->OnShow = [this](framework::TObject* sender) { FormShow(sender); };
    form->OnCloseQuery = [this](framework::TObject* sender, bool& canClose) {
        FormCloseQuery(sender, canClose);
    };
    form->OnDestroy = [this](framework::TObject* sender) { FormDestroy(sender); };
    eventsHooked_ = true;
}

void TFormPlacement::UnhookEvents() {
    if (!eventsHooked_) return;
    // Cleared before anything else, so a second call does nothing.
    eventsHooked_ = false;
    // A form that is being destroyed has already run its last event, and its events may be
    // gone with the form's own part of it.
    TCustomForm* form = Form();
    if (form == nullptr || form->Destroying()) return;
    form->OnShow = previousShow_;
    form->OnCloseQuery = previousCloseQuery_;
    form->OnDestroy = previousDestroy_;
}

void TFormPlacement::Guarded(const std::function<void()>& action) {
    try {
        // Only std::exception is caught and reported; anything else propagates to the event's
        // caller.
        action();
    } catch (const std::exception& e) {
        framework::ControlHooks::HandleException(e);
    }
}

void TFormPlacement::FormShow(framework::TObject* sender) {
    // Restores before the form's own OnShow runs, so that handler sees the restored placement; the
    // form's handler runs even when inactive.
    if (active_) Guarded([this] { LoadWindowPosition(); });
    previousShow_(sender);
}

void TFormPlacement::FormCloseQuery(framework::TObject* sender, bool& canClose) {
    // The form's handler runs first so it can veto the close; the placement is saved only if
    // closing is still allowed and a window handle exists.
    previousCloseQuery_(sender, canClose);
    TCustomForm* form = Form();
    if (canClose && active_ && form != nullptr && form->HandleAllocated())
        Guarded([this] { StoreWindowPosition(); });
}

void TFormPlacement::FormDestroy(framework::TObject* sender) {
    // saved_ is set by StoreWindowPosition and cleared by LoadWindowPosition, so a close query
    // that already saved prevents a second save here; savingOnDestroy_ makes WritePosition record
    // Visible=1.
    if (active_ && !saved_) {
        savingOnDestroy_ = true;
        Guarded([this] { StoreWindowPosition(); });
        savingOnDestroy_ = false;
    }
    previousDestroy_(sender);
}

void TFormPlacement::LoadWindowPosition() {
    // A new restore means the next destroy will save again.
    saved_ = false;
    if (Owner() != nullptr) ownerClassName_ = Owner()->ClassName();
    {
        IniFile ini(StoreFileName());
        const std::string section = StoreSection();
        // A stored FormVersion below version_ (a missing one counts as 0) skips the restore: with
        // version_ 2 and a stored 1, the designed placement stays, so raising Version discards
        // older placements.
        if (ini.ReadInteger(section, "FormVersion", 0) >= version_) {
            ReadPosition(ini, section);
            restored_ = true;
            OnRestorePlacement(this);
            TCustomForm* form = Form();
            if ((options_ & fpActiveControl) != 0 && form != nullptr) {
                std::string name = ini.ReadString(section, "ActiveControl", "");
                auto* control = dynamic_cast<framework::TWinControl*>(form->FindComponent(name));
                // Focus goes only to a named, windowed control that can take it.
                if (!name.empty() && control != nullptr && control->CanFocus()) control->SetFocus();
            }
        }
        // Set even when the version check skipped the restore, because StoreWindowPosition refuses
        // to save while active and not yet restored.
        restored_ = true;
    }
    UpdatePlacement();
}

void TFormPlacement::ReadPosition(const IniFile& ini, const std::string& section) {
    TCustomForm* form = Form();
    // Without fpPosition nothing is read; fpState alone restores nothing here.
    if (form == nullptr || (options_ & fpPosition) == 0) return;
    WindowSystem& ws = WindowSystem::Current();
    platform::WindowHandle window = form->Handle();

    WindowPlacement placement = GetWindowPlacement(window);
    // Applying the placement must not show a window that is not shown yet.
    if (!ws.IsVisible(window)) placement.ShowCmd = SW_HIDE;
    placement.Flags = static_cast<std::uint32_t>(
        ini.ReadInteger(section, "Flags", static_cast<int>(placement.Flags)));

    bool dataFound = false;
    // MinMaxPos holds "minX,minY,maxX,maxY"; missing or bad words become 0.
    std::string minMax = ReadPerResolution(ini, section, "MinMaxPos");
    if (!minMax.empty()) {
        std::vector<std::string> words = Words(minMax);
        placement.MinPosition = {WordAsInt(words, 1, 0), WordAsInt(words, 2, 0)};
        placement.MaxPosition = {WordAsInt(words, 3, 0), WordAsInt(words, 4, 0)};
        dataFound = true;
    }
    platform::Rect& normal = placement.NormalPosition;
    const platform::Rect current = normal;
    std::string normPos = ReadPerResolution(ini, section, "NormPos");
    if (!normPos.empty()) {
        std::vector<std::string> words = Words(normPos);
        // Missing words keep the current edges: "100,50" over a current {0,0,800,600} gives
        // {100,50,800,600}.
        normal = {WordAsInt(words, 1, current.Left), WordAsInt(words, 2, current.Top),
                  WordAsInt(words, 3, current.Left + current.Width()),
                  WordAsInt(words, 4, current.Top + current.Height())};
        dataFound = true;
    }
    const int density = ScreenPixelsPerInch();
    // A missing PixelsPerInch defaults to the current density and is therefore accepted; a stored
    // 120 on a 96 screen ignores everything read, and the placement is not applied.
    if (dataFound && ini.ReadInteger(section, "PixelsPerInch", density) == density) {
        // A window of fixed size gets its position back, never a size.
        TFormBorderStyle border = form->BorderStyle();
        if (border != TFormBorderStyle::bsSizeable && border != TFormBorderStyle::bsSizeToolWin) {
            // A stored {100,50,900,650} with a current 640x480 window becomes {100,50,740,530}.
            normal.Right = normal.Left + current.Width();
            normal.Bottom = normal.Top + current.Height();
        }
        // An empty or inverted rectangle is not applied.
        if (normal.Right > normal.Left) {
            if (form->Position() == framework::TPosition::poScreenCenter ||
                form->Position() == framework::TPosition::poDesktopCenter)
                form->SetPosition(framework::TPosition::poDesigned);
            SetWindowPlacement(window, placement);
        }
    }
    // Runs whether or not a placement was applied.
    ws.UpdateWindow(window);
}

void TFormPlacement::UpdatePlacement() {
    // The maximized origin: the window's border just off the screen's edge.
    TCustomForm* form = Form();
    // Does nothing while loading, without a window handle, with PreventResize on, or when any
    // min/max limit is non-zero.
    if (form == nullptr || !form->HandleAllocated() || Loading() || preventResize_ ||
        !minMaxInfo_->DefaultMinMaxInfo())
        return;
    WindowSystem& ws = WindowSystem::Current();
    platform::WindowHandle window = form->Handle();
    WindowPlacement placement = GetWindowPlacement(window);
    if (!ws.IsVisible(window)) placement.ShowCmd = SW_HIDE;
    const platform::SystemMetrics& metrics = ws.Metrics();
    int border = 0;
    // With a sizeable border and SizingFrame 4, the maximized origin becomes (-4,-4); bsNone
    // leaves it at (0,0).
    switch (form->BorderStyle()) {
        case TFormBorderStyle::bsSingle:
        case TFormBorderStyle::bsToolWindow: border = metrics.Border; break;
        case TFormBorderStyle::bsSizeable:
        case TFormBorderStyle::bsSizeToolWin: border = metrics.SizingFrame; break;
        case TFormBorderStyle::bsDialog: border = metrics.FixedFrame; break;
        case TFormBorderStyle::bsNone: break;
    }
    placement.MaxPosition = {-border, -border};
    SetWindowPlacement(window, placement);
}

void TFormPlacement::StoreWindowPosition() {
    // While active, nothing is saved until a restore has run, so a form closed before being shown
    // does not overwrite the store.
    if (!restored_ && active_) return;
    IniFile ini(StoreFileName());
    const std::string section = StoreSection();
    // Written on every save, so the next load passes the version check at this Version.
    ini.WriteInteger(section, "FormVersion", version_);
    // Either bit writes the whole position record.
    if ((options_ & (fpState | fpPosition)) != 0) WritePosition(ini, section);
    TCustomForm* form = Form();
    if ((options_ & fpActiveControl) != 0 && form != nullptr && form->HandleAllocated()) {
        // The focused window is matched against the handles of the form's owned windowed
        // components; the first match is stored.
        platform::WindowHandle focus = WindowSystem::Current().GetFocus();
        for (framework::TComponent* c : form->Components()) {
            auto* control = dynamic_cast<framework::TWinControl*>(c);
            if (control != nullptr && control->HandleAllocated() && control->Handle() == focus) {
                ini.WriteString(section, "ActiveControl", control->Name());
                break;
            }
        }
    }
    OnSavePlacement(this);
    saved_ = true;
    // Writes only if some value changed; a write failure throws EFCreateError, which Guarded
    // reports when this was called from an event.
    ini.UpdateFile();
}

void TFormPlacement::WritePosition(IniFile& ini, const std::string& section) {
    TCustomForm* form = Form();
    if (form == nullptr || !form->HandleAllocated()) return;
    // Our window system has no minimized main window to ask about and no document child
    // windows, so the placement's show state and flags are written as the platform gives them.
    WindowPlacement placement = GetWindowPlacement(form->Handle());
    // Both the resolution key and the plain key are written, so another resolution without a key
    // of its own falls back to the latest position.
    const std::string resolution = ResolutionSuffix();
    const std::string minMax = FourNumbers(placement.MinPosition.X, placement.MinPosition.Y,
                                           placement.MaxPosition.X, placement.MaxPosition.Y);
    const platform::Rect& n = placement.NormalPosition;
    const std::string normPos = FourNumbers(n.Left, n.Top, n.Right, n.Bottom);
    ini.WriteInteger(section, "Flags", static_cast<int>(placement.Flags));
    ini.WriteInteger(section, "ShowCmd", placement.ShowCmd);
    ini.WriteInteger(section, "PixelsPerInch", ScreenPixelsPerInch());
    ini.WriteString(section, "MinMaxPos" + resolution, minMax);
    ini.WriteString(section, "MinMaxPos", minMax);
    ini.WriteString(section, "NormPos" + resolution, normPos);
    ini.WriteString(section, "NormPos", normPos);
    // "1" only for a save made while the form is being destroyed.
    ini.WriteString(section, "Visible", savingOnDestroy_ ? "1" : "0");
}

}  // namespace services
