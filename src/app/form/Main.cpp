#include "app/form/Main.h"
#include "app/form/DensityTwin.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <span>
#include <string_view>

#include <system_error>

#include "app/environment/ProgramDir.h"
#include "app/environment/UserDataDir.h"
#include "app/form/FormTexts.h"
#include "app/form/ProgramIcon.h"
#include "app/form/Shortcuts.h"
#include "app/form/StationLogos.h"
#include "app/stations/GuideService.h"
#include "framework/ControlHooks.h"
#include "framework/Convert.h"
#include "framework/FormReader.h"
#include "framework/Image.h"
#include "framework/Memo.h"
#include "framework/Menus.h"
#include "framework/Panel.h"
#include "framework/Timer.h"
#include "os/AtomicFile.h"
#include "playback/VlcPlayerPanel.h"
#include "services/FormPlacement.h"
#include "services/WindowPlacement.h"
#include "skin/SkinManager.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsGauge.h"
#include "skinctl/TsLabel.h"
#include "skinctl/TsPanel.h"
#include "skinctl/TsTitleBar.h"

namespace app {

// The form description and the pictures of the layout are built into the program.
std::span<const std::uint8_t> FindEmbedded(std::string_view name);

namespace {

using framework::TObject;

bool IsFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

template <typename T>
T* Component(framework::TComponent& root, const std::string& name) {
    auto* c = dynamic_cast<T*>(root.FindComponent(name));
    if (!c) throw framework::Exception("The window description lacks " + name);
    return c;
}

std::string EmbeddedText(std::string_view name) {
    auto bytes = FindEmbedded(name);
    return std::string(bytes.begin(), bytes.end());
}

// A layout picture; on a high-density screen its twin drawn for twice the density.
void LoadEmbeddedPicture(framework::TBitmap& bitmap, std::string_view name) {
    if (WantsDensityTwins())
        if (auto bytes = FindEmbedded(DensityTwinName(name)); !bytes.empty()) {
            // Marked before it reaches its control, which sizes itself from the picture.
            framework::TBitmap twin;
            twin.LoadFromBmp(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
            twin.Pixels().SetScale(2.0);
            bitmap.Assign(twin);
            return;
        }
    auto bytes = FindEmbedded(name);
    bitmap.LoadFromBmp(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace

TFormTV::TFormTV(framework::TComponent* owner, ProgramServices services)
    : TForm(owner), Services(std::move(services)) {
    PublishHandlers();
    framework::ReadComponentText(*this, EmbeddedText("FormTV.form"));
    TranslateFormTexts(*this);
    BindComponents();
    BindModel();
    BindGuide();
    BindStreamInfo();
    LoadPictures();
    InstallShortcuts(*this);
    BindMouseWheel();
}

TFormTV::~TFormTV() = default;

void TFormTV::PublishHandlers() {
    Methods().Add("FormCreate", this, &TFormTV::FormCreate);
    Methods().Add("FormClose", this, &TFormTV::FormClose);
    Methods().Add("sBitBtn1Click", this, &TFormTV::sBitBtn1Click);
    PublishStationControlHandlers();
    PublishUpdateHandlers();
}

void TFormTV::BindComponents() {
    Player = Component<playback::TVlcPlayer>(*this, "Player");
    pnlINFO = Component<framework::TPanel>(*this, "pnlINFO");
    imgLOGO = Component<framework::TImage>(*this, "imgLOGO");
    Image2 = Component<framework::TImage>(*this, "Image2");
    sWebLabel1 = Component<skinctl::TsWebLabel>(*this, "sWebLabel1");
    memoInfo = Component<framework::TMemo>(*this, "memoInfo");
    pnlUpdate = Component<framework::TPanel>(*this, "pnlUpdate");
    lblUPDATE = Component<skinctl::TsLabel>(*this, "lblUPDATE");
    btnCheckUpdate = Component<skinctl::TsBitBtn>(*this, "btnCheckUpdate");
    pnlControl = Component<skinctl::TsPanel>(*this, "pnlControl");
    Image1 = Component<framework::TImage>(*this, "Image1");
    btnRatio = Component<skinctl::TsBitBtn>(*this, "btnRatio");
    lblDATE = Component<skinctl::TsLabel>(*this, "lblDATE");
    lblTIME = Component<skinctl::TsLabel>(*this, "lblTIME");
    comboStats = Component<skinctl::TsComboBox>(*this, "comboStats");
    gaugeVolume = Component<skinctl::TsGauge>(*this, "gaugeVolume");
    for (int k = 1; k <= 20; ++k)
        btnPreset[k] = Component<skinctl::TsBitBtn>(*this, "btnPreset" + std::to_string(k));
    btnMute = Component<skinctl::TsBitBtn>(*this, "btnMute");
    btnPrev = Component<skinctl::TsBitBtn>(*this, "btnPrev");
    btnPlay = Component<skinctl::TsBitBtn>(*this, "btnPlay");
    btnNext = Component<skinctl::TsBitBtn>(*this, "btnNext");
    sBitBtn1 = Component<skinctl::TsBitBtn>(*this, "sBitBtn1");
    sSkinManager1 = Component<skin::TsSkinManager>(*this, "sSkinManager1");
    sTitleBar1 = Component<skinctl::TsTitleBar>(*this, "sTitleBar1");
    TimerTIME = Component<framework::TTimer>(*this, "TimerTIME");
    TimerERROR = Component<framework::TTimer>(*this, "TimerERROR");
    TimerUPDATE = Component<framework::TTimer>(*this, "TimerUPDATE");
    DropDownMenu = Component<framework::TPopupMenu>(*this, "DropDownMenu");
    DropDownMenuFormat = Component<framework::TPopupMenu>(*this, "DropDownMenuFormat");
}

void TFormTV::BindMouseWheel() {
    // Over the gauge and over the video the wheel sets the volume, a notch a step of the gauge
    // (as Up and Down step it): the row of the present volume moved, read back as a volume.
    framework::TMouseWheelEvent::Handler volume = [this](framework::TObject*,
                                                         framework::TShiftState, int delta,
                                                         platform::Point, bool& handled) {
        const int notches = delta / 120 != 0 ? delta / 120 : (delta > 0) - (delta < 0);
        const int bottomRow = gaugeVolume->Height() - 1;
        int row = 0;
        for (int y = 1; y <= bottomRow; ++y)
            if (std::abs(VolumeAtGaugeRow(y) - Model.Volume()) <
                std::abs(VolumeAtGaugeRow(row) - Model.Volume()))
                row = y;
        row = std::clamp(row - notches * GaugeRowsPerVolumeStep, 0, std::max(0, bottomRow));
        Model.SetVolume(VolumeAtGaugeRow(row));
        handled = true;
    };
    gaugeVolume->OnMouseWheel = volume;
    Player->OnMouseWheel = volume;
}

void TFormTV::LoadPictures() {
    LoadEmbeddedPicture(imgLOGO->Picture().Bitmap(), "imgLOGO.bmp");
    LoadEmbeddedPicture(Image2->Picture().Bitmap(), "Image2.bmp");
    LoadEmbeddedPicture(Image1->Picture().Bitmap(), "Image1.bmp");
    LoadEmbeddedPicture(btnMute->Glyph(), "btnMute.bmp");
    LoadEmbeddedPicture(sBitBtn1->Glyph(), "sBitBtn1.bmp");
    LoadEmbeddedPicture(btnRatio->Glyph(), "btnRatio.bmp");
}

// --- start-up and shutdown -----------------------------------------------------------------------

void TFormTV::FormCreate(TObject*) {
    // The clock shows the time from the first paint, not its layout texts until the first tick;
    // first of all, as a later step may stop start-up.
    TimerTIMETimer(nullptr);
    ProgramDir = Services.ProgramDir.empty() ? ShippedDataDirectory(ExecutableDirectory())
                                             : Services.ProgramDir;
    DataDir = Services.DataDir.empty() ? UserDataDirectory(ProgramDir) : Services.DataDir;
    sSkinManager1->SetSkinName("BlackBox");
    sSkinManager1->SetSkinDirectory(ProgramDir + "Skins/");
    sSkinManager1->SetActive(true);
    // Before the list and the presets: they ask for their logos as they show.
    StartLogos();
    LoadStations();
    Model.SelectFirst();
    // Its results come through the message queue, after the news is in the panel.
    StartGuide();
    LoadPresets();
    gaugeVolume->SetProgress(Model.Volume());
    LoadNews();
}

void TFormTV::SaveForLostSession() {
    // The display is gone: nothing may be drawn or asked of it, and no box can be shown. The
    // presets go to their file and the position to its store, as a close would write them.
    SavePresets();
    auto* placement = dynamic_cast<services::TFormPlacement*>(FindComponent("FormPlacement1"));
    if (placement != nullptr) placement->StoreWindowPosition();
}

void TFormTV::FormClose(TObject*, framework::TCloseAction&) {
    // A download that runs now ends at once and leaves its file as it was.
    closing_ = true;
    transferCancel_.Cancel();
    StopGuide();
    StopLogos();
    output_.SetPanel(nullptr);
    delete Player;
    Player = nullptr;
    try {
        SavePresets();
    } catch (const std::exception& e) {
        // The player is gone already: the window must close all the same. The old file is
        // untouched (the write replaces it in one step or not at all); the user hears of it once.
        framework::ControlHooks::HandleException(e);
    }
}

// --- station list and presets ----------------------------------------------------------------------

void TFormTV::LoadStations() {
    // What the imported playlist said of its stations goes in first, so that whoever hears of
    // the new stations finds their groups and guide details with them.
    Model.SetPlaylistDetails(LoadStationDetails(DataDir + StationDetailsName));
    Model.LoadStations(DataDir + "tvstations.txt");
}

std::string TFormTV::LogoFileOf(std::int32_t station) const {
    const TPrg* s = Model.StationOf(station);
    return s ? BitmapLogoFile(ProgramDir, *s) : std::string();
}

void TFormTV::ShowPresetStation(skinctl::TsBitBtn& button) {
    const auto station = std::int32_t(button.Tag());
    std::string logo = LogoFileOf(station);
    if (!logo.empty() && IsFile(logo)) {
        if (const std::string twin = DensityTwinName(logo); WantsDensityTwins() && IsFile(twin)) {
            framework::TBitmap dense;
            dense.LoadFromFile(twin);
            dense.Pixels().SetScale(2.0);
            button.Glyph().Assign(dense);
        } else {
            button.Glyph().LoadFromFile(logo);
        }
        return;
    }
    // The playlist's logo where the program has no bitmap: the number until it arrives.
    const platform::Bitmap32* picture =
        logos_ ? logos_->PlaylistPicture(station, StationLogos::PresetSide) : nullptr;
    if (picture == nullptr) {
        button.SetCaption(std::to_string(button.Tag()));
        return;
    }
    framework::TBitmap glyph;
    glyph.Pixels() = *picture;
    glyph.SetPixelFormat(framework::TPixelFormat::pf32bit);
    glyph.SetHasAlpha(true);
    button.Glyph().Assign(glyph);
    // The logo alone, centred: a number beside it would push it against the button's edge. The
    // hint names the station.
    button.SetCaption("");
}

namespace {

// Whether nothing at all stands at `path` (as opposed to a file that is there but unreadable).
bool IsMissing(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) != 0 && errno == ENOENT;
}

}  // namespace

void TFormTV::LoadPresets() {
    presetsLoadRan_ = true;
    PresetList = std::make_unique<framework::TStrings>();
    std::string path = DataDir + "mems.txt";
    try {
        PresetList->LoadFromFile(path);
    } catch (const std::exception&) {
        // A missing file is made at close from what the user stores; one that is there but
        // cannot be read is the user's and is never replaced.
        if (!IsMissing(path)) PresetList.reset();
        throw;
    }
    // The numbers are read one by one: a line that is not a number stops the reading there,
    // with the presets before it in place.
    std::array<std::int32_t, StationPlayer::PresetCount + 1> presets{};
    for (int k = 1; k <= StationPlayer::PresetCount; ++k) {
        try {
            presets[std::size_t(k)] = framework::StrToInt((*PresetList)[k - 1]);
        } catch (...) {
            // The numbers before the bad line are in; no name or face is shown for any.
            presetNumbersOnly_ = true;
            Model.SetPresets(presets);
            presetNumbersOnly_ = false;
            throw;
        }
        presetKnown_[std::size_t(k)] = true;
    }
    Model.SetPresets(presets);
}

void TFormTV::NotePresetStored(const skinctl::TsBitBtn& button) {
    for (int k = 1; k <= 20; ++k)
        if (btnPreset[k] == &button) presetKnown_[std::size_t(k)] = true;
}

std::unique_ptr<framework::TStrings> TFormTV::PresetLinesToWrite() {
    if (presetsLoadRan_) return std::move(PresetList);
    // Start-up stopped before the presets were read: the file stays exactly as it is unless
    // the user stored a preset meanwhile, which then goes into the file as it is now.
    bool stored = false;
    for (int k = 1; k <= 20; ++k) stored = stored || presetKnown_[std::size_t(k)];
    if (!stored) return nullptr;
    std::string path = DataDir + "mems.txt";
    auto lines = std::make_unique<framework::TStrings>();
    if (IsMissing(path)) return lines;
    try {
        lines->LoadFromFile(path);
    } catch (const std::exception&) {
        return nullptr;
    }
    return lines;
}

void TFormTV::SavePresets() {
    std::unique_ptr<framework::TStrings> lines = PresetLinesToWrite();
    PresetList.reset();
    if (!lines) return;
    // A line is rewritten only where the button holds what the program read from it or what
    // the user stored there; a line it did not understand goes back exactly as it was. Missing
    // lines are added, so the file always has its twenty.
    for (int k = 1; k <= 20; ++k) {
        std::string number = std::to_string(Model.Preset(k));
        if (lines->Count() < k)
            lines->Add(number);
        else if (presetKnown_[std::size_t(k)])
            lines->Put(k - 1, number);
    }
    std::string bytes;
    for (int i = 0; i < lines->Count(); ++i) bytes += (*lines)[i] + "\r\n";
    std::string path = DataDir + "mems.txt";
    try {
        os::WriteFileAtomically(path, bytes);
    } catch (const std::system_error& e) {
        throw framework::EFOpenError("Cannot create file \"" + path + "\". " + e.code().message());
    }
}

// --- full screen ------------------------------------------------------------------------------------

void TFormTV::sBitBtn1Click(TObject*) { SetFullScreen(!fullScreen_); }

void TFormTV::SetFullScreen(bool on) {
    if (on == fullScreen_ || !Player) return;
    fullScreen_ = on;
    auto& ws = platform::WindowSystem::Current();
    if (on) {
        windowedBounds_ = BoundsRect();
        platform::Size screen = ws.GetBackend().ScreenSize();
        SetBorderStyle(framework::TFormBorderStyle::bsNone);
        SetBounds(0, 0, screen.Width, screen.Height);
        pnlControl->Hide();
        Player->SetBounds(0, 0, screen.Width, screen.Height);
        // A position stored while the video fills the screen is the window's own.
        services::SetNormalPosition(Handle(), windowedBounds_);
        ws.SetFocus(Handle());
    } else {
        Player->SetBounds(0, 0, 461, 297);
        pnlControl->Show();
        SetBorderStyle(framework::TFormBorderStyle::bsSingle);
        SetClientWidth(461);
        SetClientHeight(389);
        SetBounds(windowedBounds_.Left, windowedBounds_.Top, Width(), Height());
        services::SetNormalPosition(Handle(), std::nullopt);
    }
    PlaceStreamMessage();
    PlaceGuideBanner();
    PlaceStreamInfo();
}

void TFormTV::HandleCreated() {
    TForm::HandleCreated();
    // Task bars and window switchers show the program's own picture for the window.
    auto& ws = platform::WindowSystem::Current();
    ws.GetBackend().SetIcon(ws.SurfaceOf(Handle()), ProgramIconPictures());
}

void TFormTV::Dispatch(framework::TMessage& m) {
    // Escape closes the stream's information first, full screen or not.
    if (m.Msg == platform::WM_KEYDOWN && m.WParam == platform::VK_ESCAPE && CloseStreamInfo())
        return;
    if (m.Msg == platform::WM_KEYDOWN && m.WParam == platform::VK_ESCAPE && fullScreen_) {
        SetFullScreen(false);
        return;
    }
    TForm::Dispatch(m);
}

}  // namespace app
