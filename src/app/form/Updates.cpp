// Station-list update, news, update check, the clock and the menu actions.

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include "app/form/DateTimeUnit.h"
#include "app/form/Main.h"
#include "app/stations/StationListBackups.h"
#include "framework/Dialogs.h"
#include "framework/Exceptions.h"
#include "framework/Memo.h"
#include "framework/Panel.h"
#include "framework/Timer.h"
#include "os/AtomicFile.h"
#include "os/ErrorText.h"
#include "os/HttpDownload.h"
#include "os/Translation.h"
#include "platform/WindowSystem.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsLabel.h"

namespace app {

namespace {

using framework::TObject;

constexpr const char* ListUpdatedText = os::TrNoop("Seznam stanic byl úspěšně aktualizován");
constexpr const char* UpdateFailedText =
    os::TrNoop("Update aktualizace se nezdařil, zkuste opakovat akci později");
constexpr const char* CheckButtonText = os::TrNoop("Zkontrolovat novou aktualizaci");
constexpr const char* PleaseWaitText = os::TrNoop("Čekejte prosím ...");
constexpr const char* NoUpdateText = os::TrNoop("Žádná nová aktualizace není k dispozici");
constexpr const char* UpdateDoneText = os::TrNoop("Aktualizace byla dokončena");
constexpr const char* UpdateNotDoneText =
    os::TrNoop("Aktualizace nebyla dokončena, zkuste opakovat akci později");
constexpr const char* ContactEmail = "info@telvaro.example";
constexpr const char* OwnListKeptText =
    os::TrNoop("Seznam stanic je váš vlastní (importovaný), proto zůstal beze změny");
// The line that ends news cut short.
constexpr const char* NewsCutText = os::TrNoop("… (zbytek textu byl vynechán)");

// How much of the news the panel shows: a few pages are all anyone reads there, and the memo
// lays its whole text out at every scroll.
constexpr std::size_t NewsShownBytes = std::size_t{256} * 1024;
// The most each of the server's files may be. The marker is one line; the news is cut when it
// is shown, and the station list is read whole at every start.
constexpr std::int64_t MarkerMaxBytes = std::int64_t{64} * 1024;
constexpr std::int64_t NewsMaxBytes = os::DefaultMaxDownloadBytes;
constexpr std::int64_t StationListMaxBytes = os::DefaultMaxDownloadBytes;

// The full address of a path on the program's web server ("" is the home page).
std::string ServerAddress(const ProgramServices& services, const std::string& path) {
    return "http://" + services.ServerHost + "/" + path;
}

// A plain message box (the title as caption, no icon, "OK") whose corner stands at the given
// offsets from the middle of the window; a negative coordinate leaves that axis centred on
// the screen. C++ division truncates toward zero, as the placement rule wants.
void ShowBoxNear(const TFormTV& form, const std::string& text, int dx, int dy) {
    int x = form.Left() + form.Width() / 2 - dx;
    int y = form.Top() + form.Height() / 2 - dy;
    form.Services.MessageBox(text, x, y);
}

void ShowUpdateMessage(const TFormTV& form, const std::string& text) {
    ShowBoxNear(form, text, 40, 160);
}

// The about box's lines, each ended by a lone CR except the last.
std::string AboutText(const ProgramServices& services) {
    return std::string("Telvaro 2.0\r\r\r") + os::Tr("stránky programu:") + "\r" +
           ServerAddress(services, "") + "\r\r" + os::Tr("kontaktní email:") + "\r" + ContactEmail;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The news file's first `limit` bytes, ended at the last line break in them when the file
// goes on (or, in a text without breaks, before a UTF-8 sequence the cut would split), with a
// line saying so. Nothing past the limit is read: the file may be as large as the disk.
std::string ReadNewsText(const std::string& path, std::size_t limit) {
    errno = 0;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    auto cannotOpen = [&](int error) {
        return framework::EFOpenError("Cannot open file \"" + path + "\". " + os::ErrorText(error));
    };
    if (!file) throw cannotOpen(errno);
    std::string text(limit + 1, '\0');
    std::size_t got = std::fread(text.data(), 1, text.size(), file.get());
    if (std::ferror(file.get())) throw cannotOpen(errno != 0 ? errno : EIO);
    text.resize(got);
    if (got <= limit) return text;
    // A break just after the cut still counts: the lines before it are whole.
    std::size_t lastBreak = text.find_last_of("\r\n", limit);
    std::size_t cut = limit;
    if (lastBreak != std::string::npos) {
        cut = lastBreak;
        if (cut > 0 && text[cut] == '\n' && text[cut - 1] == '\r') --cut;
    } else {
        // The byte after the cut continues a sequence: back to that sequence's first byte.
        for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80;
             ++i)
            --cut;
    }
    text.resize(cut);
    return text + "\r\n" + os::Tr(NewsCutText);
}

}  // namespace

void TFormTV::LoadNews() {
    memoInfo->Lines().SetText(ReadNewsText(DataDir + "info.txt", NewsShownBytes));
    // The guide's line stays the last one under new news.
    if (!GuideLine().empty()) ShowGuideLine(GuideLine());
}

void TFormTV::PublishUpdateHandlers() {
    Methods().Add("Update1Click", this, &TFormTV::Update1Click);
    Methods().Add("btnCheckUpdateClick", this, &TFormTV::btnCheckUpdateClick);
    Methods().Add("TimerUPDATETimer", this, &TFormTV::TimerUPDATETimer);
    Methods().Add("TimerTIMETimer", this, &TFormTV::TimerTIMETimer);
    Methods().Add("Help1Click", this, &TFormTV::Help1Click);
    Methods().Add("Aktualizaceprogramu1Click", this, &TFormTV::Aktualizaceprogramu1Click);
    Methods().Add("HomePage1Click", this, &TFormTV::HomePage1Click);
    Methods().Add("About1Click", this, &TFormTV::About1Click);
    Methods().Add("Ukonitprogram1Click", this, &TFormTV::Ukonitprogram1Click);
}

// --- downloads -----------------------------------------------------------------------------------

bool TFormTV::DownloadFile(const std::string& address, os::AtomicFile& file,
                           std::int64_t maxBytes) {
    if (closing_) return false;
    const os::HttpTimeouts timeouts = Services.DownloadTimeouts;
    // The transfer runs on a thread of its own while the window thread waits here in a loop of
    // its own: the window repaints, the clock ticks and the close box works meanwhile. Closing
    // the window cancels the transfer; the caller then does not commit the file.
    auto& ws = platform::WindowSystem::Current();
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread transfer([&] {
        try {
            ok = os::DownloadInto(address, file, timeouts, &transferCancel_, maxBytes).Ok;
        } catch (const std::exception&) {
            ok = false;
        }
        done.store(true);
        ws.PostCall([] {});  // wakes the waiting loop
    });
    ws.RunModalLoop([&] { return done.load() || closing_; });
    // The loop also ends when the program quits: whatever still runs is given up.
    if (!done.load()) transferCancel_.Cancel();
    transfer.join();
    return ok && !closing_;
}

namespace {

// Marks an update as running for as long as it lives.
class UpdateRun {
public:
    explicit UpdateRun(bool& running) : running_(running) { running_ = true; }
    ~UpdateRun() { running_ = false; }
    UpdateRun(const UpdateRun&) = delete;
    UpdateRun& operator=(const UpdateRun&) = delete;

private:
    bool& running_;
};

// Puts a fetched file in its target's place; false when that failed.
bool PutInPlace(os::AtomicFile& file) {
    try {
        file.Commit();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<os::AtomicFile> TFormTV::FetchBeside(const std::string& path,
                                                     const std::string& target,
                                                     std::int64_t maxBytes) {
    std::unique_ptr<os::AtomicFile> file;
    try {
        file = std::make_unique<os::AtomicFile>(target);
    } catch (const std::system_error&) {
        return nullptr;  // a program directory we may not write: as good as a failed fetch
    }
    if (!DownloadFile(ServerAddress(Services, path), *file, maxBytes)) return nullptr;
    return file;
}

bool TFormTV::FetchStationList() {
    std::unique_ptr<os::AtomicFile> list =
        FetchBeside("files/tvstations.txt", DataDir + "tvstations.txt", StationListMaxBytes);
    if (!list) return false;
    // Read as LoadStations reads it, before it replaces anything: a list the program cannot
    // read would break the next start.
    try {
        TStationTable stations;
        framework::TStrings names;
        LoadStationFile(list->TemporaryPath(), stations, names);
        // What the list was goes into a backup first; no backup, no replacement.
        BackUpStationList(DataDir, std::chrono::system_clock::now());
    } catch (const std::exception&) {
        return false;
    }
    return PutInPlace(*list);
}

bool TFormTV::FetchNews() {
    std::unique_ptr<os::AtomicFile> news =
        FetchBeside("files/info.txt", DataDir + "info.txt", NewsMaxBytes);
    return news && PutInPlace(*news);
}

// --- the station list at once (menu) -------------------------------------------------------------

void TFormTV::Update1Click(TObject*) {
    // One update at a time: the menu does nothing while the check is fetching.
    if (updateRunning_) return;
    // A list the user imported is the user's: the server's list does not replace it.
    if (IsImportedStationList(DataDir)) {
        ShowUpdateMessage(*this, os::Tr(OwnListKeptText));
        return;
    }
    UpdateRun run(updateRunning_);
    if (!FetchStationList()) {
        if (closing_) return;  // the window closed meanwhile: nothing more to say
        ShowUpdateMessage(*this, os::Tr(UpdateFailedText));
        return;
    }
    ShowUpdateMessage(*this, os::Tr(ListUpdatedText));
    // A stream that plays goes on playing; only the list and the selection change.
    LoadStations();
    Model.SelectFirst();
}

// --- the update check (information panel) --------------------------------------------------------

void TFormTV::btnCheckUpdateClick(TObject*) {
    btnCheckUpdate->SetCaption(os::Tr(PleaseWaitText));
    // The check starts a second later, once the button shows the new text.
    TimerUPDATE->SetInterval(1000);
    TimerUPDATE->SetEnabled(true);
}

void TFormTV::TimerUPDATETimer(TObject*) {
    // Stopped before the check, not after it: the message boxes of the check run their own
    // loop, where a further tick would start a second check.
    TimerUPDATE->SetEnabled(false);
    // A click on the button while the check runs comes here again: the running check goes on.
    if (updateRunning_) return;
    UpdateRun run(updateRunning_);
    try {
        RunUpdateCheck();
    } catch (...) {
        // A check that raised (a missing or empty marker, a broken station list) is reported
        // once by the caller; the button gets its first text back so a later click can try again.
        btnCheckUpdate->SetCaption(os::Tr(CheckButtonText));
        throw;
    }
}

void TFormTV::RunUpdateCheck() {
    pnlUpdate->Show();
    CheckForUpdate();
    // The panel shows the result from now on; the check runs once per program run.
    btnCheckUpdate->Hide();
}

void TFormTV::CheckForUpdate() {
    std::string markerPath = DataDir + "update.txt";
    framework::TStrings lines;
    lines.LoadFromFile(markerPath);
    std::string oldVersion = lines[0];
    // The new marker waits beside the old one and replaces it only once the station list has
    // arrived: a check that did not complete is tried again by the next one.
    std::unique_ptr<os::AtomicFile> marker =
        FetchBeside("files/update.txt", markerPath, MarkerMaxBytes);
    // Each fetch may end with the window closing: the check then stops without a word.
    if (!marker) return;
    lines.LoadFromFile(marker->TemporaryPath());
    std::string newVersion = lines[0];
    if (newVersion == oldVersion) {
        lblUPDATE->SetCaption(os::Tr(NoUpdateText));
        return;
    }
    if (FetchNews()) LoadNews();
    if (closing_) return;
    if (IsImportedStationList(DataDir)) {
        // The news and the marker are the server's; the station list stays the user's own.
        PutInPlace(*marker);
        ShowUpdateMessage(*this, os::Tr(OwnListKeptText));
        lblUPDATE->SetCaption(os::Tr(UpdateDoneText));
        return;
    }
    if (!FetchStationList()) {
        if (closing_) return;
        ShowUpdateMessage(*this, os::Tr(UpdateFailedText));
        lblUPDATE->SetCaption(os::Tr(UpdateNotDoneText));
        return;
    }
    // The list is in place; should the marker stay old, the next check fetches it again.
    PutInPlace(*marker);
    ShowUpdateMessage(*this, os::Tr(ListUpdatedText));
    LoadStations();
    Model.SelectFirst();
    lblUPDATE->SetCaption(os::Tr(UpdateDoneText));
}

// --- clock ---------------------------------------------------------------------------------------

void TFormTV::TimerTIMETimer(TObject*) {
    const ProgramServices::WallClock::time_point now = Services.Now();
    lblDATE->SetCaption(DateText(now));
    lblTIME->SetCaption(TimeText(now));
}

// --- menu "Možnosti" -----------------------------------------------------------------------------

void TFormTV::Help1Click(TObject*) { Services.OpenAddress(ServerAddress(Services, "help.php")); }

void TFormTV::Aktualizaceprogramu1Click(TObject*) {
    Services.OpenAddress(ServerAddress(Services, "freeupdate/update.php"));
}

void TFormTV::HomePage1Click(TObject*) { Services.OpenAddress(ServerAddress(Services, "")); }

void TFormTV::About1Click(TObject*) { ShowBoxNear(*this, AboutText(Services), 100, 100); }

void TFormTV::Ukonitprogram1Click(TObject*) {
    // Closing runs FormClose (player released, presets written) and ends the program.
    Close();
}

}  // namespace app
