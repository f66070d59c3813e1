#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/environment/ProgramServices.h"
#include "app/form/PanelOutput.h"
#include "app/stations/StationList.h"
#include "app/stations/StationPlayer.h"
#include "framework/Forms.h"
#include "framework/StringList.h"
#include "guide/ProgrammeGuide.h"
#include "os/HttpDownload.h"
#include "playback/StreamInfo.h"

namespace framework {
class TPanel;
class TImage;
class TMemo;
class TTimer;
class TPopupMenu;
class TMenuItem;
class TShape;
}  // namespace framework
namespace playback {
class TVlcPlayer;
}
namespace skin {
class TsSkinManager;
}
namespace skinctl {
class TsPanel;
class TsBitBtn;
class TsLabel;
class TsWebLabel;
class TsComboBox;
class TsGauge;
class TsTitleBar;
class TsStreamMessage;
class TsGuideBanner;
class TsStreamInfo;
}  // namespace skinctl

namespace app {

class GuideService;
struct GuideListLine;
class StationLogos;

// The program's one window: the video area above, the control panel below. Built from its
// form description; the handlers below are bound by name.
class TFormTV : public framework::TForm {
public:
    explicit TFormTV(framework::TComponent* owner, ProgramServices services = {});
    ~TFormTV() override;
    std::string ClassName() const override { return "TFormTV"; }

    // The world the program works in: the real one unless the creator hands another.
    ProgramServices Services;

    // --- program-wide state ---------------------------------------------------------------------
    // Where the files that ship with the program lie (ShippedDataDirectory): skins, logos.
    std::string ProgramDir;
    // Where the user's own files are kept: the program directory unless it was installed.
    std::string DataDir;
    // The stations, what plays, presets, sound and the watchdog: the window shows it and its
    // handlers work it, as the media keys and the shortcuts do.
    StationPlayer Model;
    std::unique_ptr<framework::TStrings> PresetList;

    // --- components of the description ----------------------------------------------------------
    playback::TVlcPlayer* Player = nullptr;
    framework::TPanel* pnlINFO = nullptr;
    framework::TImage* imgLOGO = nullptr;
    framework::TImage* Image2 = nullptr;
    skinctl::TsWebLabel* sWebLabel1 = nullptr;
    framework::TMemo* memoInfo = nullptr;
    framework::TPanel* pnlUpdate = nullptr;
    skinctl::TsLabel* lblUPDATE = nullptr;
    skinctl::TsBitBtn* btnCheckUpdate = nullptr;
    skinctl::TsPanel* pnlControl = nullptr;
    framework::TImage* Image1 = nullptr;
    skinctl::TsBitBtn* btnRatio = nullptr;
    skinctl::TsLabel* lblDATE = nullptr;
    skinctl::TsLabel* lblTIME = nullptr;
    skinctl::TsComboBox* comboStats = nullptr;
    skinctl::TsGauge* gaugeVolume = nullptr;
    skinctl::TsBitBtn* btnPreset[21] = {};  // 1..20
    skinctl::TsBitBtn* btnMute = nullptr;
    skinctl::TsBitBtn* btnPrev = nullptr;
    skinctl::TsBitBtn* btnPlay = nullptr;
    skinctl::TsBitBtn* btnNext = nullptr;
    skinctl::TsBitBtn* sBitBtn1 = nullptr;
    skin::TsSkinManager* sSkinManager1 = nullptr;
    skinctl::TsTitleBar* sTitleBar1 = nullptr;
    framework::TTimer* TimerTIME = nullptr;
    framework::TTimer* TimerERROR = nullptr;
    framework::TTimer* TimerUPDATE = nullptr;
    framework::TPopupMenu* DropDownMenu = nullptr;
    framework::TPopupMenu* DropDownMenuFormat = nullptr;

    // --- handlers -------------------------------------------------------------------------------
    void FormCreate(framework::TObject* sender);
    void FormClose(framework::TObject* sender, framework::TCloseAction& action);
    void sBitBtn1Click(framework::TObject* sender);

    // --- station switching, presets, volume, mute and picture format (StationControl.cpp) ---
    // Publishes this group's handlers by name for the form description.
    void PublishStationControlHandlers();
    void btnPlayClick(framework::TObject* sender);
    void comboStatsSelect(framework::TObject* sender);
    void btnPrevClick(framework::TObject* sender);
    void btnNextClick(framework::TObject* sender);
    void PlayerMediaPlayerTimeChanged(framework::TObject* sender, std::int64_t time);
    void TimerERRORTimer(framework::TObject* sender);
    void btnPreset1MouseDown(framework::TObject* sender, framework::TMouseButton button,
                             framework::TShiftState shift, int x, int y);
    void btnPreset1Click(framework::TObject* sender);
    void gaugeVolumeMouseDown(framework::TObject* sender, framework::TMouseButton button,
                              framework::TShiftState shift, int x, int y);
    void PlayerMediaPlayerOpening(framework::TObject* sender);
    void btnMuteClick(framework::TObject* sender);
    void btnRatioClick(framework::TObject* sender);
    void N431Click(framework::TObject* sender);
    void N1691Click(framework::TObject* sender);
    // The "Možnosti" menu's entry that opens the station browser.
    void FindStation1Click(framework::TObject* sender);
    // The volume a press at row y of the gauge asks for: |R(23 y / 20) - 100|, R rounding
    // halves to the even neighbour.
    static std::int32_t VolumeAtGaugeRow(int y);

    // --- station-list update, news, update check, clock and menu actions (Updates.cpp) ---------
    // Publishes this group's handlers by name for the form description.
    void PublishUpdateHandlers();
    void Update1Click(framework::TObject* sender);
    void btnCheckUpdateClick(framework::TObject* sender);
    void TimerUPDATETimer(framework::TObject* sender);
    void TimerTIMETimer(framework::TObject* sender);
    void Help1Click(framework::TObject* sender);
    void Aktualizaceprogramu1Click(framework::TObject* sender);
    void HomePage1Click(framework::TObject* sender);
    void About1Click(framework::TObject* sender);
    void Ukonitprogram1Click(framework::TObject* sender);
    // Fetches an address into a file the caller commits; true only when the whole file, of at
    // most `maxBytes`, arrived and the window is not closing. Never throws.
    bool DownloadFile(const std::string& address, os::AtomicFile& file, std::int64_t maxBytes);
    // The server's file at `path` fetched beside `target`, not yet put in its place; none when
    // the fetch failed, the window is closing, or no file can be made beside the target.
    std::unique_ptr<os::AtomicFile> FetchBeside(const std::string& path, const std::string& target,
                                                std::int64_t maxBytes);
    void CheckForUpdate();
    // Fetches the station list and puts it in place only when it reads as a station list;
    // false (the old list untouched) when the fetch failed or the list is not readable.
    bool FetchStationList();
    // Fetches the news text into info.txt; false (the old text untouched) when that failed.
    bool FetchNews();
    // Shows the news file in the information panel: its first 256 KB at most, and a line saying
    // the rest was left out. "Cannot open file ..." when it cannot be read.
    void LoadNews();
    void RunUpdateCheck();

    // --- a later start of the program (LaterStart.cpp) -------------------------------------------
    // A later start handed its request to this window: the window comes to the front and takes
    // the playlist the user opened with it, if any.
    void AnswerLaterStart(const std::string& playlist);
    // Restored if minimised, raised and made active.
    void ShowToUser();
    // Imports the playlist as the station list, reads the list again and tells the user how it
    // went. Presets follow their stations by address into the new list.
    void OpenPlaylist(const std::string& path);

    // --- operations -----------------------------------------------------------------------------
    // The logo file of a station, or "" when the number names no station of the table.
    std::string LogoFileOf(std::int32_t station) const;
    // The station's logos, the TvIcons bitmaps' and the playlist's (LogoView.cpp); null before
    // the window's creation handler ran.
    StationLogos* Logos() const { return logos_.get(); }
    // A picture file of the station for the desktop: its TvIcons bitmap, else the cached
    // playlist logo; "" when there is neither.
    std::string ArtFileOf(std::int32_t station) const;
    void LoadStations();
    void LoadPresets();
    void SavePresets();
    bool FullScreen() const { return fullScreen_; }
    // The session ends without a close (the display connection was lost): stores the window
    // position and writes the presets as a close does, without using the display. Throws what
    // the writing throws.
    void SaveForLostSession();

    // --- the programme guide (GuideView.cpp) -----------------------------------------------------
    // Reads the guide for the station list: the cache at once, the sources when it is old.
    void StartGuide();
    // Ends the guide's work (a transfer, a reading) within moments.
    void StopGuide();
    // Station n's hint: its name, then the programme on now and the next one when known.
    std::string StationHint(std::int32_t station) const;
    // What station n shows now and next; nothing without a guide.
    guide::NowAndNext NowAndNextOf(std::int32_t station) const;
    // Runs on the window thread whenever another guide is in place (read from the cache or
    // the sources): whatever shows the programme on now asks NowAndNextOf again.
    std::function<void()> OnGuideChanged;
    // Station n's programmes of today and tomorrow, for the station browser's guide view.
    std::vector<GuideListLine> GuideListOf(std::int32_t station) const;
    // The current station's name, now and next over the video for a few seconds.
    void ShowGuideBanner();
    const GuideService* Guide() const { return guide_.get(); }
    const skinctl::TsGuideBanner* GuideBanner() const { return guideBanner_; }
    // The guide's last line in the news panel; "" before any.
    const std::string& GuideLine() const { return guideLine_; }

    // --- the stream's information over the video (StreamInfoView.cpp) ----------------------------
    // Ctrl+I: shows what is known of the stream over the top of the video, refreshed each
    // second, or hides it when it shows.
    void ToggleStreamInfo();
    // Hides it; false when it was not showing.
    bool CloseStreamInfo();
    const skinctl::TsStreamInfo* StreamInfoPanel() const { return streamInfo_; }

    void Dispatch(framework::TMessage& message) override;

protected:
    void HandleCreated() override;

private:
    void PublishHandlers();
    void BindComponents();
    // The widgets follow the model from now on.
    void BindModel();
    void ShowModelChange(StationPlayer::Change change, int preset);
    // --- the stream's state over the video (StreamHealthView.cpp) ---
    // The model hears the player panel's reports of the stream; the message follows the model.
    void BindStreamHealth();
    void ShowStreamState();
    // Over the lower part of the video, wherever the video is (full screen too).
    void PlaceStreamMessage();
    // Preset k's number, hint and face as the model holds them; k 0: all twenty.
    void ShowPresets(int k);
    // The preset button's number (1..20), 0 for any other sender.
    int PresetNumberOf(const framework::TObject* sender) const;
    void LoadPictures();
    // The wheel over the gauge and the video sets the volume.
    void BindMouseWheel();
    void ShowPresetStation(skinctl::TsBitBtn& button);
    // --- the station logos (LogoView.cpp) ---
    void StartLogos();
    void StopLogos();
    // A playlist logo arrived: the presets and the browser rows of its stations show it.
    void ShowArrivedLogo(const std::string& address);
    std::unique_ptr<StationLogos> logos_;
    // Preset k showed its station's face (its logo or number) since the presets were read.
    std::array<bool, 21> presetFaceShown_{};
    void SetFullScreen(bool on);
    // Marks a preset slot as the user's choice: its number goes to the file at close.
    void NotePresetStored(const skinctl::TsBitBtn& button);
    // The lines the preset file gets at close before the numbers go in; null: leave the file.
    std::unique_ptr<framework::TStrings> PresetLinesToWrite();

    // Slot k is set when preset k's number is known: read from its line or stored by the user.
    std::array<bool, 21> presetKnown_{};
    bool presetsLoadRan_ = false;
    // The presets file stopped at a bad line: the buttons take the numbers read, nothing more.
    bool presetNumbersOnly_ = false;
    bool fullScreen_ = false;
    // The window is closing: a running transfer is cancelled and the update says no more.
    bool closing_ = false;
    os::DownloadCancel transferCancel_;
    // A station-list update (menu or check) is fetching.
    bool updateRunning_ = false;
    platform::Rect windowedBounds_;
    PanelOutput output_;
    // Owned by the form, as its components are.
    skinctl::TsStreamMessage* streamMessage_ = nullptr;

    // --- the programme guide (GuideView.cpp) ---
    void BindGuide();
    void ShowGuideHints();
    void PlaceGuideBanner();
    void ShowGuideLine(const std::string& line);
    guide::UnixTime GuideNow() const;
    std::unique_ptr<GuideService> guide_;
    skinctl::TsGuideBanner* guideBanner_ = nullptr;
    framework::TTimer* guideBannerTimer_ = nullptr;
    framework::TTimer* guideHintTimer_ = nullptr;
    std::string guideLine_;

    // --- the stream's information (StreamInfoView.cpp) ---
    void BindStreamInfo();
    // Asks the player what it knows of the stream now; the answer comes as an event.
    void AskStreamInfo();
    void ShowStreamInfoRows();
    // Over the top of the video, away from the message and the banner at its bottom.
    void PlaceStreamInfo();
    skinctl::TsStreamInfo* streamInfo_ = nullptr;
    framework::TTimer* streamInfoTimer_ = nullptr;
    // The player's last answer; only good for the media it names.
    std::optional<playback::StreamInfo> streamInfoAnswer_;
};

}  // namespace app
