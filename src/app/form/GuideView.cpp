// The programme guide in the window: the service that keeps it, the hints of the presets and
// the station browser, the banner over the video, and its line in the news panel.

#include <chrono>
#include <exception>
#include <string>

#include "app/environment/UserDataDir.h"
#include "app/form/Main.h"
#include "app/stations/GuideService.h"
#include "framework/Memo.h"
#include "framework/Timer.h"
#include "platform/WindowSystem.h"
#include "playback/VlcPlayerPanel.h"
#include "services/IniFile.h"
#include "services/ProgramFile.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsGuideBanner.h"

namespace app {

namespace {

// How long the banner stays after a station change or the key I.
constexpr unsigned BannerMs = 4000;
// The hints are made again this often, so "now" follows the clock.
constexpr unsigned HintRefreshMs = 30000;
// The banner's strip over the video: this far from its edges, and from the stream's message.
constexpr int BannerMargin = 8;
constexpr int BannerGap = 4;

// The guide's settings in the program's INI store:
//   [Guide]
//   RefreshHours=12
//   Url1=https://example.org/guide.xml.gz
//   Url2=/home/me/guide.xml
// A store that cannot be read, or a value out of range, leaves the default.
GuideSettings StoredGuideSettings(const std::string& playlistAddresses) {
    GuideSettings settings;
    settings.Sources = SplitGuideAddresses(playlistAddresses);
    const std::string storeName = services::ProgramStoreName();
    if (storeName.empty()) return settings;
    try {
        const services::IniFile store(storeName);
        const int hours = store.ReadInteger("Guide", "RefreshHours", settings.RefreshHours);
        if (hours >= 0 && hours <= 24 * 30) settings.RefreshHours = hours;
        for (int k = 1; k <= 99; ++k) {
            const std::string address = store.ReadString("Guide", "Url" + std::to_string(k), "");
            if (address.empty()) break;
            for (std::string& a : SplitGuideAddresses(address)) settings.Sources.push_back(a);
        }
    } catch (const std::exception&) {}
    return settings;
}

}  // namespace

void TFormTV::BindGuide() {
    guideBanner_ = new skinctl::TsGuideBanner(this);
    guideBanner_->SetParent(this);
    guideBannerTimer_ = new framework::TTimer(this);
    guideBannerTimer_->SetEnabled(false);
    guideBannerTimer_->SetInterval(BannerMs);
    guideBannerTimer_->SetOnTimer([this](framework::TObject*) {
        guideBannerTimer_->SetEnabled(false);
        guideBanner_->SetMessage("");
    });
    guideHintTimer_ = new framework::TTimer(this);
    guideHintTimer_->SetInterval(HintRefreshMs);
    guideHintTimer_->SetOnTimer([this](framework::TObject*) { ShowGuideHints(); });
    Model.AddListener([this](StationPlayer::Change change, int) {
        using Change = StationPlayer::Change;
        switch (change) {
            // The guide was made for the old list's numbers: a new list takes a new guide.
            case Change::Stations:
                if (guide_) StartGuide();
                break;
            case Change::Station:
                if (Model.Playing()) ShowGuideBanner();
                break;
            case Change::Stream: PlaceGuideBanner(); break;
            default: break;
        }
    });
}

void TFormTV::StartGuide() {
    StopGuide();
    GuideSettings settings = StoredGuideSettings(Model.GuideAddress());
    const std::string cache = UserCacheDirectory();
    settings.CacheDir = cache.empty() ? std::string() : cache + "guide/";
    settings.Timeouts.ConnectMs = Services.DownloadTimeouts.ConnectMs;
    auto& ws = platform::WindowSystem::Current();
    guide_ = std::make_unique<GuideService>(
        [&ws](platform::LifeWatch owner, std::function<void()> call) {
            ws.PostTo(std::move(owner), std::move(call));
        });
    guide_->OnGuide = [this] {
        ShowGuideHints();
        if (guideBanner_->Visible()) ShowGuideBanner();
        if (OnGuideChanged) OnGuideChanged();
    };
    guide_->OnStatus = [this](const std::string& line) { ShowGuideLine(line); };
    guide_->Start(GuideStationsOf(Model), std::move(settings), GuideNow());
}

void TFormTV::StopGuide() {
    if (guide_) guide_->Stop();
}

guide::UnixTime TFormTV::GuideNow() const {
    const auto now = Services.Now ? Services.Now() : ProgramServices::WallClock::now();
    return guide::UnixTime(ProgramServices::WallClock::to_time_t(now));
}

guide::NowAndNext TFormTV::NowAndNextOf(std::int32_t station) const {
    return guide_ ? guide_->At(station, GuideNow()) : guide::NowAndNext{};
}

std::string TFormTV::StationHint(std::int32_t station) const {
    const TPrg* record = Model.StationOf(station);
    if (record == nullptr) return {};
    return GuideHintText(record->Name, NowAndNextOf(station));
}

std::vector<GuideListLine> TFormTV::GuideListOf(std::int32_t station) const {
    if (!guide_ || guide_->Guide() == nullptr || station < 1) return {};
    return app::GuideListOf(*guide_->Guide(), std::size_t(station - 1), GuideNow());
}

void TFormTV::ShowGuideHints() {
    // Only the hints the presets' pass gave: a button left without one (no station, or the
    // presets file stopped before its pass) stays without.
    for (int k = 1; k <= StationPlayer::PresetCount; ++k)
        if (!btnPreset[k]->Hint().empty()) btnPreset[k]->SetHint(StationHint(Model.Preset(k)));
}

void TFormTV::ShowGuideBanner() {
    const TPrg* record = Model.StationOf(Model.Current());
    if (guideBanner_ == nullptr || record == nullptr) return;
    const guide::UnixTime now = GuideNow();
    const guide::NowAndNext programmes = NowAndNextOf(Model.Current());
    double progress = -1;
    if (programmes.Now && programmes.Now->Stop > programmes.Now->Start)
        progress = double(now - programmes.Now->Start) /
                   double(programmes.Now->Stop - programmes.Now->Start);
    guideBanner_->SetProgrammes(NowLineText(programmes), NextLineText(programmes), progress);
    PlaceGuideBanner();
    guideBanner_->SetMessage(record->Name);
    // Four seconds from now, however often it was asked for.
    guideBannerTimer_->SetEnabled(false);
    guideBannerTimer_->SetEnabled(true);
}

void TFormTV::PlaceGuideBanner() {
    if (guideBanner_ == nullptr || Player == nullptr) return;
    // Above the stream's message when that shows: the message says why nothing plays, and the
    // banner never hides it.
    int bottom = Player->Top() + Player->Height() - BannerMargin;
    if (streamMessage_ != nullptr && streamMessage_->Visible())
        bottom = streamMessage_->Top() - BannerGap;
    const int height = skinctl::TsGuideBanner::PreferredHeight;
    guideBanner_->SetBounds(Player->Left() + BannerMargin, bottom - height,
                            Player->Width() - 2 * BannerMargin, height);
}

void TFormTV::ShowGuideLine(const std::string& line) {
    // One line, the last one, follows the guide's reading; the news above stays as it is.
    framework::TStrings& lines = memoInfo->Lines();
    const int last = lines.Count() - 1;
    if (last >= 0 && !guideLine_.empty() && lines[last] == guideLine_)
        lines.Put(last, line);
    else
        lines.Add(line);
    guideLine_ = line;
}

}  // namespace app
