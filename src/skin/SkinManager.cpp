/*
 * A component that owns the loaded SkinTables, chooses whether a skin comes from a packed file, a
 * folder or the stored skins, and tells the forms through broadcast commands. The Active,
 * SkinName, IsDefault, HueOffset and Saturation setters lead to SelectSkin or Reload. These load
 * through the member LoadPackedSkin or LoadFolderSkin and then the private LoadSkinTables, after
 * which ApplySkin or RemoveSkin broadcasts the change. While the component is streaming in, the
 * setters only record their values and Loaded makes the selection. SkinGlobals holds the flags
 * shared with the rest of the program, including the default manager and whether a load or apply
 * is under way.
 */
#include "skin/SkinManager.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "framework/ClassRegistry.h"
#include "framework/Controls.h"
#include "framework/Forms.h"
#include "platform/WindowSystem.h"
#include "skin/CommonData.h"
#include "skin/FaceBitmap.h"
#include "skin/PackedSkin.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinCommandPayload.h"
#include "skin/SkinDescription.h"
#include "skin/SkinFiles.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinImages.h"
#include "skin/SkinLoader.h"
#include "skin/SkinPaths.h"
#include "skin/SkinPreview.h"

namespace skin {

// The names follow the indexes of the third-party lists; ThirdPartyDefault gives index 1
// "TButton".
const std::array<const char*, ThirdPartyListCount> ThirdPartyNames = {
    "ThirdEdits",        "ThirdButtons",     "ThirdBitBtns",       "ThirdCheckBoxes",
    "ThirdComboBoxes",   "ThirdGrids",       "ThirdGroupBoxes",    "ThirdListViews",
    "ThirdPanels",       "ThirdTreeViews",   "ThirdWWEdits",       "ThirdGridEh",
    "ThirdVirtualTrees", "ThirdPageControl", "ThirdTabControl",    "ThirdToolBar",
    "ThirdStatusBar",    "ThirdSpeedButton", "ThirdScrollControl", "ThirdUpDown",
    "ThirdScrollBar"};

namespace {

constexpr const char* DefaultSkinDirectory = "c:\\Skins";
constexpr const char* NewVersionWarning =
    "This version of the skin have not complete support by used Vellum package release.\r\n"
    "Components must be updated up to latest version for using this skin.";

// Index 1 defaults to "TButton" and every other list to a single space, so a reset list is never
// empty.
std::string ThirdPartyDefault(int index) { return index == 1 ? "TButton" : " "; }

// Splits on '\n' and drops a trailing '\r', so CRLF text splits cleanly. A final newline adds no
// empty line, and empty text gives no lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The version as the skin info shows it: shortest form, point as decimal separator.
std::string FormatVersion(double version) {
    // "%.15g" gives the shortest form up to 15 significant digits, for example 7.5 as "7.5" and 8
    // as "8". The replace turns a locale's decimal comma into a point.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", version);
    std::string s = text;
    std::replace(s.begin(), s.end(), ',', '.');
    return s;
}

}  // namespace

TsSkinManager::TsSkinManager(framework::TComponent* owner)
    : TComponent(owner), internalSkins_(std::make_unique<TsStoredSkins>()) {
    // Any change to the stored skins fires OnSkinListChanged.
    internalSkins_->OnChange = [this] { OnSkinListChanged(this); };
    skinDirectory_ = DefaultSkinDirectory;
    ResetThirdPartyDefaults();
    // The default box appears at the default position; ShowBox does nothing when MessageBox has
    // been cleared.
    MessageBox = [](const std::string& text, framework::TMsgDlgType type) {
        framework::MessageDlgPos(text, type, -1, -1);
    };
    // The first manager created becomes the default, and later ones leave it alone.
    if (!SkinGlobals::DefaultManager) SkinGlobals::DefaultManager = this;
}

TsSkinManager::~TsSkinManager() {
    // Controls told to drop the skin below forget a manager that is going.
    MarkDestroying();
    SetLoading(false);
    // active_ is cleared before the skin is removed; when no skin is loaded, there is nothing to
    // broadcast.
    if (active_ && tables_.SkinData.IsLoaded) {
        active_ = false;
        RemoveSkin();
    }
    UninstallHook();
    // Only the manager that is itself the default clears the global.
    if (SkinGlobals::DefaultManager == this) SkinGlobals::DefaultManager = nullptr;
}

TsSkinManager* TsSkinManager::SkinGlobalsDefault() { return SkinGlobals::DefaultManager; }

const framework::PropertyTable& TsSkinManager::Properties() const { return ClassProperties(); }

const framework::PropertyTable& TsSkinManager::ClassProperties() {
    // Built once on the first call and shared by every instance; the last argument of each entry
    // is its default.
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TComponent::ClassProperties());
        using M = TsSkinManager;
        t.Object("Effects", &M::Effects);
        t.Bool("ExtendedBorders", &M::ExtendedBorders, &M::SetExtendedBorders, false);
        t.Bool("SkinnedPopups", &M::SkinnedPopups, &M::SetSkinnedPopups, true);
        t.Object("AnimEffects", &M::AnimEffects);
        t.Bool("IsDefault", &M::IsDefault, &M::SetIsDefault, true);
        t.Bool("Active", &M::Active, &M::SetActive, true);
        t.Strings("CommonSections", &M::CommonSections, &M::SetCommonSections);
        t.Int("Saturation", &M::Saturation, &M::SetSaturation, 0);
        t.Int("HueOffset", &M::HueOffset, &M::SetHueOffset, 0);
        t.Collection("InternalSkins", &M::InternalSkins);
        t.Object("MenuSupport", &M::MenuSupport);
        t.String("SkinDirectory", &M::SkinDirectory, &M::SetSkinDirectory, DefaultSkinDirectory);
        t.String("SkinName", &M::SkinName, &M::SetSkinName);
        t.String("SkinInfo", &M::SkinInfo, &M::SetSkinInfo, std::nullopt);
        const auto rules =
            framework::IdentMap::Sequence({"srStdForms", "srStdDialogs", "srThirdParty"});
        t.Set("SkinningRules", &M::SkinningRules, &M::SetSkinningRules, AllSkinningRules, rules);
        t.Object("ThirdParty", &M::ThirdParty);
        t.Event("OnActivate", &M::OnActivate);
        t.Event("OnAfterChange", &M::OnAfterChange);
        t.Event("OnBeforeChange", &M::OnBeforeChange);
        t.Event("OnDeactivate", &M::OnDeactivate);
        t.Event("OnSkinListChanged", &M::OnSkinListChanged);
        return t;
    }();
    return table;
}

// --- settings -------------------------------------------------------------------------------

void TsSkinManager::ResetThirdPartyDefaults() {
    // Only empty lists are refilled, so lists set before loading keep their contents.
    for (int i = 0; i < ThirdPartyListCount; ++i)
        if (thirdParty_[i].empty()) thirdParty_[i] = {ThirdPartyDefault(i)};
}

std::string TsSkinManager::ThirdPartyText(int index) const {
    std::string text;
    for (const std::string& line : ThirdPartyList(index)) {
        if (!text.empty()) text += '\n';
        text += line;
    }
    return text;
}

// Empty text restores the list's default rather than leaving it empty; an index outside the lists
// raises EListError.
void TsSkinManager::SetThirdPartyText(int index, const std::string& text) {
    if (index < 0 || index >= ThirdPartyListCount)
        throw framework::EListError("List index out of bounds (" + std::to_string(index) + ")");
    thirdParty_[index] =
        text.empty() ? std::vector<std::string>{ThirdPartyDefault(index)} : SplitLines(text);
}

const std::vector<std::string>& TsSkinManager::ThirdPartyList(int index) const {
    if (index < 0 || index >= ThirdPartyListCount)
        throw framework::EListError("List index out of bounds (" + std::to_string(index) + ")");
    return thirdParty_[index];
}

// Stored already normalised, so reading the lines back gives them without their blanks.
void TsSkinManager::SetCommonSections(const framework::StringList& lines) {
    commonSections_ = NormalizeCommonSections(lines);
}

// The selection deferred during streaming happens here, after the empty directory and icon-line
// skin get their defaults. OnActivate fires only if SelectSkin left the manager active, since a
// folder load with nothing to load clears active_.
void TsSkinManager::Loaded() {
    TComponent::Loaded();
    if (skinDirectory_.empty()) skinDirectory_ = DefaultSkinDirectory;
    if (MenuSupport().IcoLineSkin.empty()) MenuSupport().IcoLineSkin = "ICOLINE";
    ResetThirdPartyDefaults();
    if (active_ && !skinName_.empty()) {
        SelectSkin(skinName_);
        if (active_) OnActivate(this);
    }
}

std::string TsSkinManager::FullSkinDirectory() const {
    return ResolveSkinDirectory(skinDirectory_, SkinGlobals::ProgramDirectory);
}

// Changing the directory only repoints ImageFolder and announces a list change; the current skin
// is not reloaded.
void TsSkinManager::SetSkinDirectory(const std::string& directory) {
    if (directory == skinDirectory_) return;
    skinDirectory_ = directory;
    tables_.SkinData.ImageFolder = FullSkinDirectory();
    OnSkinListChanged(this);
}

std::string TsSkinManager::SkinInfo() const {
    // For example, a loaded version 7.5 shows as "7.5"; with no skin loaded it shows "N/A".
    return tables_.SkinData.IsLoaded ? FormatVersion(tables_.SkinData.Version) : "N/A";
}

void TsSkinManager::SetIsDefault(bool value) {
    TsSkinManager* current = SkinGlobals::DefaultManager;
    // Setting false is honoured only by doing nothing while some manager is the default; when none
    // is, even false makes this one the default. The skin is then selected again or removed.
    if (!value && current != nullptr) return;  // only another manager's word changes it
    SkinGlobals::DefaultManager = this;
    if (Loading()) return;
    if (active_)
        SelectSkin(skinName_);
    else if (tables_.SkinData.IsLoaded)
        RemoveSkin();
}

// --- selecting and loading -----------------------------------------------------------------

void TsSkinManager::SetActive(bool active) {
    // Nothing happens when the value is unchanged, except that activating again while no skin is
    // loaded retries the load.
    if (active == active_ && (!active || tables_.SkinData.IsLoaded)) return;
    active_ = active;
    // During streaming only the flag is recorded, and Loaded acts on it.
    if (Loading()) return;
    if (active) {
        SelectSkin(skinName_);
    } else {
        RemoveSkin();
        // Resolving after the tables are emptied keeps the indexes in step with the empty tables.
        tables_.ResolveIndexes();
        OnDeactivate(this);
    }
}

void TsSkinManager::SetSkinName(const std::string& name) {
    // The old name goes to SelectSkin so that a failed load can restore it.
    const std::string oldName = skinName_;
    skinName_ = name;
    if (!active_ || Loading()) return;
    SelectSkin(oldName);
}

// Loads the named skin and then applies or removes it, with OnBeforeChange and OnAfterChange fired
// around the whole change.
void TsSkinManager::SelectSkin(const std::string& oldName) {
    OnBeforeChange(this);
    SkinGlobals::SkinLoadInProgress = true;
    tables_.SkinData.IsLoaded = false;
    const std::string requested = skinName_;
    // The requested name is stored without its packed extension, while the name as requested is
    // kept for the folder test below.
    skinName_ = StripPackedExtension(requested);
    // We resolve relative directories for the packed file too, so that a packed skin and a
    // folder skin under the same relative directory are looked for in the same place.
    const std::string packedPath = SkinDirectoryPrefix(FullSkinDirectory()) + skinName_ + ".tsr";
    bool packed = std::filesystem::exists(packedPath);
    // During a preview, a folder with the requested name wins over a packed file of the same name.
    if (previewLines_) {
        const bool folder =
            std::filesystem::is_directory(SkinDirectoryPrefix(FullSkinDirectory()) + requested);
        packed = !folder && packed;
    }
    try {
        if (packed)
            LoadPackedSkin(packedPath);
        else
            LoadFolderSkin();
    } catch (const std::exception& e) {
        // The old name is restored and the error shown. The tables are untouched, because they are
        // built aside, and the branch below still applies the previous tables or removes them.
        skinName_ = oldName;
        SkinGlobals::SkinLoadInProgress = false;
        ShowBox(e.what(), framework::TMsgDlgType::mtError);
    }
    // A folder load with nothing to load clears active_, which leads to the removal branch.
    if (active_) {
        if (!autoUpdateSuppressed_) ApplySkin(true);
        if (!Loading()) OnActivate(this);
    } else {
        RemoveSkin();
        OnDeactivate(this);
    }
    // Cleared on every path, whether the load succeeded or failed.
    SkinGlobals::SkinLoadInProgress = false;
    OnAfterChange(this);
}

// The file is read up to MaxSkinFileSize, and one budget pays for both unpacking and loading.
// packed_ changes only once a description has been found, and ImageFolder becomes the skin
// directory itself.
void TsSkinManager::LoadPackedSkin(const std::string& path) {
    if (!active_) return;
    SkinGlobals::SkinLoadInProgress = true;
    const std::vector<std::uint8_t> bytes = ReadSkinFile(path, MaxSkinFileSize);
    LoadBudget budget;
    PackedSkin skin = UnpackSkin(bytes, budget);
    if (!skin.Description) throw EPackedSkinError("Packed skin has no description (Options.dat)");
    packed_ = true;
    LoadSkinTables(ParseDescription(*skin.Description), SkinImageSource::Packed(&skin.Items),
                   budget);
    tables_.SkinData.ImageFolder = SkinDirectoryPrefix(FullSkinDirectory());
}

// Tries, in this order, the preview lines, a folder with an Options.dat, the stored skin of that
// name, and the first stored skin; when none of these applies, it deactivates without an error.
void TsSkinManager::LoadFolderSkin() {
    if (!active_) return;
    SkinGlobals::SkinLoadInProgress = true;
    const std::string folder = SkinDirectoryPrefix(FullSkinDirectory()) + skinName_ + "/";
    const std::string descriptionFile = folder + "Options.dat";
    if (previewLines_) {
        packed_ = false;
        LoadBudget budget;
        // Preview lines are made into a description directly, without the size check that
        // ParseDescription makes.
        LoadSkinTables(SkinDescription::FromLines(*previewLines_), SkinImageSource::Folder(folder),
                       budget);
        tables_.SkinData.ImageFolder = folder;
        return;
    }
    if (std::filesystem::exists(descriptionFile)) {
        packed_ = false;
        const std::vector<std::uint8_t> text = ReadSkinFile(descriptionFile, MaxDescriptionSize);
        LoadBudget budget;
        LoadSkinTables(ParseDescription(std::string_view(reinterpret_cast<const char*>(text.data()),
                                                         text.size())),
                       SkinImageSource::Folder(folder), budget);
        tables_.SkinData.ImageFolder = folder;
        return;
    }
    TsStoredSkin* stored = internalSkins_->Find(skinName_);
    // When no stored skin has the name, the first stored skin is used and skinName_ takes its
    // name.
    if (!stored && internalSkins_->Count() > 0) {
        stored = &internalSkins_->Skin(0);
        skinName_ = stored->Name();
    }
    if (!stored) {
        // Nothing to load: quietly fall back to the plain look.
        active_ = false;
        return;
    }
    // A stored skin with no bytes raises an error, which SelectSkin shows.
    if (stored->Data().empty())
        throw EPackedSkinError("Stored skin \"" + stored->Name() + "\" holds no data");
    LoadBudget budget;
    PackedSkin skin = UnpackSkin(stored->Data(), budget);
    if (!skin.Description) throw EPackedSkinError("Packed skin has no description (Options.dat)");
    packed_ = true;
    LoadSkinTables(ParseDescription(*skin.Description), SkinImageSource::Packed(&skin.Items),
                   budget);
    // A stored skin has no folder, so ImageFolder is cleared.
    tables_.SkinData.ImageFolder.clear();
}

void TsSkinManager::LoadSkinTables(const SkinDescription& description,
                                   const SkinImageSource& images, LoadBudget& budget) {
    // The version is checked from the description before any picture is decoded.
    CheckVersion(description.ReadReal("GLOBALINFO", "VERSION", 0));
    SkinLoadOptions options;
    options.CommonSections = commonSections_;
    options.HueOffset = hueOffset_;
    options.Saturation = saturation_;
    // Twins are asked for only when the face scale is exactly 2.
    options.DenserPictures = FaceScale() == 2.0;
    // Build the new tables aside, so a failing load leaves the old ones in place.
    SkinTables loaded = skin::LoadSkinTables(description, images, options, budget);
    tables_ = std::move(loaded);
    // Counts only loads that succeeded, since a failure throws before this point.
    ++loadCount_;
    SkinGlobals::SkinLoadInProgress = false;
}

void TsSkinManager::CheckVersion(double version) {
    // The warning is shown for versions above 8.99. The standard-dialog rule is cleared only while
    // the box is up and then restored.
    if (version >= 7 && version > 8.99) {
        // The box itself must not be skinned with a skin we cannot read fully.
        const TvlSkinningRules before = skinningRules_;
        skinningRules_ &= static_cast<TvlSkinningRules>(~(1u << srStdDialogs));
        ShowBox(NewVersionWarning, framework::TMsgDlgType::mtWarning);
        skinningRules_ = before;
    } else if (version < 7 && HasCommandLineSwitch("/vltest")) {
        ShowBox("You are using an old version of the \"" + skinName_ +
                    "\" skin. Please, update a skins to latest or link with the Vellum support "
                    "for upgrading of existing skin.\r\n\r\n"
                    "This notification occurs in design-time only for your information and will "
                    "not occur in real-time.",
                framework::TMsgDlgType::mtInformation);
    }
}

void TsSkinManager::ShowBox(const std::string& text, framework::TMsgDlgType type) {
    if (MessageBox) MessageBox(text, type);
}

// The same packed-or-folder choice as SelectSkin, but with no preview handling and no name
// restored on failure. It then refreshes rather than applies, unless automatic updates are
// suppressed.
void TsSkinManager::Reload() {
    SkinGlobals::SkinLoadInProgress = true;
    const std::string packedPath = SkinDirectoryPrefix(FullSkinDirectory()) + skinName_ + ".tsr";
    try {
        if (std::filesystem::exists(packedPath))
            LoadPackedSkin(packedPath);
        else
            LoadFolderSkin();
    } catch (const std::exception& e) {
        ShowBox(e.what(), framework::TMsgDlgType::mtError);
    }
    SkinGlobals::SkinLoadInProgress = false;
    if (!autoUpdateSuppressed_) RefreshSkin(true);
}

void TsSkinManager::SetHueOffset(int value) {
    if (value == hueOffset_) return;
    hueOffset_ = value;
    // A new hue reloads only when the manager is active, not streaming, and a skin is already
    // loaded; SetSaturation follows the same rule.
    if (active_ && !Loading() && tables_.SkinData.IsLoaded) Reload();
}

void TsSkinManager::SetSaturation(int value) {
    if (value == saturation_) return;
    saturation_ = value;
    if (active_ && !Loading() && tables_.SkinData.IsLoaded) Reload();
}

// --- telling the forms ------------------------------------------------------------------------

void TsSkinManager::SendToAllForms(int command, platform::LPARAM lp) {
    BroadcastSkinCommand(command, lp);
}

void TsSkinManager::ApplySkin(bool repaint) {
    if (!active_ || Loading()) return;
    if (repaint) FreezeForms();
    // IsLoaded stays false and ApplyingNewSkin stays true while the forms take the new skin, and
    // both are restored afterwards. Only the default manager installs the hook, and only when none
    // is installed yet.
    tables_.SkinData.IsLoaded = false;
    SkinGlobals::ApplyingNewSkin = true;
    tables_.ResolveIndexes();
    SendToAllForms(cmdNewSkin, SkinCommandLParam<cmdNewSkin>(this));
    SkinGlobals::ApplyingNewSkin = false;
    tables_.SkinData.IsLoaded = true;
    if (IsDefault() && hookId_ == 0) InstallHook();
    if (repaint) {
        UnfreezeForms();
        RefreshSkin(false);
    }
}

// The forms are told to drop the skin before the tables are emptied. The name index is then
// rebuilt so that it matches the empty tables.
void TsSkinManager::RemoveSkin() {
    removing_ = true;
    UninstallHook();
    tables_.SkinData.IsLoaded = false;
    SendToAllForms(cmdRemoveSkin, SkinCommandLParam<cmdRemoveSkin>(this));
    tables_.MasterBitmap = platform::Bitmap32();
    tables_.Masks.clear();
    tables_.Patterns.clear();
    tables_.Sections.clear();
    tables_.IndexNames();
    removing_ = false;
}

void TsSkinManager::RefreshSkin(bool lockForms) {
    // The prepare step goes out before the freeze, and the refresh itself inside it. Visible
    // dialog adapters are redrawn only when a window system exists.
    SendToAllForms(cmdPrepareRefresh, SkinCommandLParam<cmdPrepareRefresh>(this));
    if (lockForms) FreezeForms();
    SendToAllForms(cmdRefresh, SkinCommandLParam<cmdRefresh>(this));
    if (lockForms) UnfreezeForms();
    if (!platform::WindowSystem::HasCurrent()) return;
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    for (platform::WindowHandle window : SkinGlobals::DialogAdapters)
        if (ws.IsWindow(window) && ws.IsWindowVisible(window)) ws.RedrawAll(window);
}

// Freezes only visible, top-level, non-MDI-child forms that have handles and are not being
// destroyed, and keeps them in frozen_ for UnfreezeForms.
void TsSkinManager::FreezeForms() {
    frozen_.clear();
    if (!platform::WindowSystem::HasCurrent()) return;
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    for (framework::TCustomForm* form : SkinGlobals::ProviderForms) {
        if (form->Destroying() || !form->HandleAllocated() || form->Parent() != nullptr) continue;
        if (form->FormStyle() == framework::TFormStyle::fsMDIChild) continue;
        if (!ws.IsWindowVisible(form->Handle())) continue;
        ws.SendMessage(form->Handle(), platform::WM_SETREDRAW, 0, 0);
        frozen_.push_back(form);
    }
}

void TsSkinManager::UnfreezeForms() {
    if (!platform::WindowSystem::HasCurrent()) return;
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    // The list is taken out and cleared before any message is sent, so the loops work on their own
    // copy. Drawing is switched back on for every form before any of them is redrawn.
    const std::vector<framework::TCustomForm*> frozen = std::move(frozen_);
    frozen_.clear();
    for (framework::TCustomForm* form : frozen)
        if (form->HandleAllocated()) ws.SendMessage(form->Handle(), platform::WM_SETREDRAW, 1, 0);
    for (framework::TCustomForm* form : frozen)
        if (form->HandleAllocated()) ws.RedrawAll(form->Handle());
}

void TsSkinManager::InstallHook() {
    if (!platform::WindowSystem::HasCurrent()) return;
    // The hook forwards each event to the form hook and the popup-menu hook, calling whichever of
    // them is set; hookId_ 0 means no hook is installed.
    hookId_ = platform::WindowSystem::Current().SetCbtHook([](int code, platform::WindowHandle w) {
        if (SkinGlobals::FormHook) SkinGlobals::FormHook(code, w);
        if (SkinGlobals::PopupMenuHook) SkinGlobals::PopupMenuHook(code, w);
    });
}

void TsSkinManager::UninstallHook() {
    if (hookId_ != 0 && platform::WindowSystem::HasCurrent())
        platform::WindowSystem::Current().RemoveCbtHook(hookId_);
    hookId_ = 0;
    // Dialog adapters are forgotten along with the hook.
    SkinGlobals::DialogAdapters.clear();
}

// --- lists, preview, hot control ------------------------------------------------------------

namespace {

// The skin a directory entry holds, of the kinds asked for: a folder with a description, or a
// packed file; empty for anything else.
std::string SkinNameOf(const std::filesystem::directory_entry& entry, TsSkinKind kind) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string name = entry.path().filename().string();
    // Names starting with a dot are skipped. Filesystem errors reported through error count as
    // "not a skin".
    if (name.empty() || name.front() == '.') return {};
    // A directory counts only when it holds an Options.dat and packed-only listing was not asked
    // for.
    if (entry.is_directory(error))
        return kind != TsSkinKind::packedSkins && fs::exists(entry.path() / "Options.dat", error)
                   ? name
                   : std::string();
    // A ".tsr" file gives its name without the extension, unless folder-only listing was asked
    // for.
    if (kind != TsSkinKind::folderSkins && entry.path().extension() == ".tsr")
        return entry.path().stem().string();
    return {};
}

}  // namespace

// Stored skins come first, then the directory's entries; a missing directory adds nothing, and
// duplicates are kept. The returned name is the first stored skin, or else the first entry found,
// chosen before sorting. So stored "Zed" and folder "Alpha" give the list {Alpha, Zed} and return
// "Zed".
std::string TsSkinManager::ListSkinNames(std::vector<std::string>& list, TsSkinKind kind) const {
    list.clear();
    std::string first;
    for (int i = 0; i < internalSkins_->Count(); ++i) {
        list.push_back(internalSkins_->Skin(i).Name());
        if (i == 0) first = list.back();
    }
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path directory = FullSkinDirectory();
    if (fs::is_directory(directory, error)) {
        for (const fs::directory_entry& entry : fs::directory_iterator(directory, error)) {
            const std::string found = SkinNameOf(entry, kind);
            if (found.empty()) continue;
            list.push_back(found);
            if (first.empty()) first = found;
        }
    }
    std::sort(list.begin(), list.end());
    return first;
}

platform::LRESULT TsSkinManager::ReceivePreviewSkin(platform::WPARAM wp, platform::LPARAM lp) {
    // Returns 0 for other messages, an empty payload or a block that does not parse, and 1 once
    // the preview has been applied.
    if (wp != PreviewWParam || lp == 0) return 0;
    const CopyDataStruct* data = platform::LParamPayload<platform::WM_COPYDATA>(lp);
    if (data->LpData == nullptr) return 0;
    const std::span<const std::uint8_t> block(static_cast<const std::uint8_t*>(data->LpData),
                                              data->CbData);
    std::optional<PreviewRequest> request = ParsePreviewBlock(block);
    if (!request) return 0;
    previewEntered_ = true;
    // Suppression keeps SelectSkin from applying, so the skin is applied once below with the
    // skin-changing animation switched off and then restored.
    autoUpdateSuppressed_ = true;
    previewLines_ = std::make_unique<std::vector<std::string>>(SplitLines(request->Description));
    SetSkinDirectory(request->SkinDirectory);
    skinName_.clear();  // the same name must load again
    SetSkinName(request->SkinName);
    autoUpdateSuppressed_ = false;
    if (active_) {
        const bool animate = AnimEffects().SkinChanging().Active;
        AnimEffects().SkinChanging().Active = false;
        ApplySkin(true);
        AnimEffects().SkinChanging().Active = animate;
    }
    // Later loads read from disk again.
    previewLines_.reset();
    return 1;
}

// The control the mouse left is told before the new one is told; the same control again sends
// nothing.
void TsSkinManager::TrackHotControl(framework::TControl* control) {
    if (control == activeControl_) return;
    framework::TControl* previous = activeControl_;
    activeControl_ = control;
    if (previous)
        SendSkinCommand(*previous, SkinCommandWParam(cmdMouseLeaveActive),
                        SkinCommandLParam<cmdMouseLeaveActive>(this));
    if (control)
        SendSkinCommand(*control, SkinCommandWParam(cmdMouseEnterActive),
                        SkinCommandLParam<cmdMouseEnterActive>(this));
}

void TsSkinManager::Notification(framework::TComponent* component,
                                 framework::TOperation operation) {
    TComponent::Notification(component, operation);
    // Forgetting a removed hot control keeps TrackHotControl from sending it a command after it is
    // gone.
    if (operation == framework::TOperation::opRemove && component == activeControl_)
        activeControl_ = nullptr;
}

}  // namespace skin
