#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Component.h"
#include "framework/Dialogs.h"
#include "framework/Event.h"
#include "framework/PropertyTable.h"
#include "platform/WindowTypes.h"
#include "skin/SkinSettings.h"
#include "skin/SkinTables.h"
#include "skin/StoredSkins.h"

namespace skin {

class SkinDescription;
class SkinImageSource;
class LoadBudget;

enum TvlSkinningRule : unsigned { srStdForms, srStdDialogs, srThirdParty };
using TvlSkinningRules = std::uint8_t;  // bit n for rule n
constexpr TvlSkinningRules AllSkinningRules = 0x7;

enum class TsSkinKind { folderSkins = 0, packedSkins = 1, allSkins = 2 };
// Class names of foreign controls to skin, one line list per kind of control.
constexpr int ThirdPartyListCount = 21;
extern const std::array<const char*, ThirdPartyListCount> ThirdPartyNames;

// The one component that owns the process's current skin: finds it by name, loads it into
// tables, and tells every form and skinned control when it changes.
class TsSkinManager : public framework::TComponent {
public:
    static constexpr const char* EngineVersion = "8.18";

    explicit TsSkinManager(framework::TComponent* owner);
    ~TsSkinManager() override;

    std::string ClassName() const override { return "TsSkinManager"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();
    void Loaded() override;

    // --- properties --------------------------------------------------------------------------
    bool Active() const { return active_; }
    void SetActive(bool active);
    const std::string& SkinName() const { return skinName_; }
    void SetSkinName(const std::string& name);
    const std::string& SkinDirectory() const { return skinDirectory_; }
    void SetSkinDirectory(const std::string& directory);
    std::string FullSkinDirectory() const;
    // The loaded skin's version with a point, or "N/A".
    std::string SkinInfo() const;
    void SetSkinInfo(const std::string&) {}
    std::string Version() const { return EngineVersion; }
    void SetVersion(const std::string&) {}
    int HueOffset() const { return hueOffset_; }
    void SetHueOffset(int value);
    int Saturation() const { return saturation_; }
    void SetSaturation(int value);
    bool IsDefault() const { return SkinGlobalsDefault() == this; }
    void SetIsDefault(bool value);
    bool SkinnedPopups() const { return skinnedPopups_; }
    void SetSkinnedPopups(bool v) { skinnedPopups_ = v; }
    // Shadows drawn outside the window need layered windows, which we do without.
    bool ExtendedBorders() const { return false; }
    void SetExtendedBorders(bool v) { extendedBordersWanted_ = v; }
    TvlSkinningRules SkinningRules() const { return skinningRules_; }
    void SetSkinningRules(TvlSkinningRules rules) { skinningRules_ = rules; }
    const framework::StringList& CommonSections() const { return commonSections_; }
    void SetCommonSections(const framework::StringList& lines);
    TsStoredSkins& InternalSkins() const { return *internalSkins_; }
    // One line list per ThirdParty entry, as text (lines separated by "\n").
    std::string ThirdPartyText(int index) const;
    void SetThirdPartyText(int index, const std::string& text);
    const std::vector<std::string>& ThirdPartyList(int index) const;

    // The settings objects.
    TvlAnimEffects& AnimEffects() const { return *animEffects_; }
    TvlMenuSupport& MenuSupport() const { return *menuSupport_; }
    TvlSkinEffects& Effects() const { return *effects_; }
    TvlThirdPartyList& ThirdParty() const { return *thirdPartyList_; }

    framework::TNotifyEvent OnActivate;
    framework::TNotifyEvent OnAfterChange;
    framework::TNotifyEvent OnBeforeChange;
    framework::TNotifyEvent OnDeactivate;
    framework::TNotifyEvent OnSkinListChanged;

    // --- the loaded skin ---------------------------------------------------------------------
    const SkinTables& Tables() const { return tables_; }
    TsSkinData& SkinData() { return tables_.SkinData; }
    const TsSkinData& SkinData() const { return tables_.SkinData; }
    bool HasSections() const { return !tables_.Sections.empty(); }
    // Whether the current skin came from a packed file or a stored skin.
    bool IsPackedSkin() const { return packed_; }
    // How many loads ran (each load of a folder, packed or stored skin counts once).
    int LoadCount() const { return loadCount_; }

    // --- operations ------------------------------------------------------------------------------
    void ApplySkin(bool repaint);
    void RemoveSkin();
    void RefreshSkin(bool lockForms);
    // Fills the list with the available skin names, sorted; returns the first name found.
    std::string ListSkinNames(std::vector<std::string>& list, TsSkinKind kind) const;
    // A copy-data message from a skin editor; returns the message result.
    platform::LRESULT ReceivePreviewSkin(platform::WPARAM wp, platform::LPARAM lp);
    bool PreviewMode() const { return previewLines_ != nullptr || previewEntered_; }
    // The skinned control under the mouse changed (30 to the old one, 29 to the new one).
    void TrackHotControl(framework::TControl* control);
    framework::TControl* ActiveControl() const { return activeControl_; }
    // A control that goes away is no longer the one under the mouse.
    void ForgetControl(const framework::TControl* control) {
        if (activeControl_ == control) activeControl_ = nullptr;
    }
    bool HookInstalled() const { return hookId_ != 0; }
    void Notification(framework::TComponent* component, framework::TOperation operation) override;

    // Sends a skin command to every form and control in the three passes.
    void SendToAllForms(int command, platform::LPARAM lp);

    // Shows a box with one OK button; tests replace it so that nothing waits for a click.
    std::function<void(const std::string& text, framework::TMsgDlgType type)> MessageBox;

private:
    static TsSkinManager* SkinGlobalsDefault();
    void SelectSkin(const std::string& oldName);
    void LoadPackedSkin(const std::string& path);
    void LoadFolderSkin();
    void LoadSkinTables(const SkinDescription& description, const SkinImageSource& images,
                        LoadBudget& budget);
    void CheckVersion(double version);
    void Reload();
    void FreezeForms();
    void UnfreezeForms();
    void InstallHook();
    void UninstallHook();
    void ShowBox(const std::string& text, framework::TMsgDlgType type);
    void ResetThirdPartyDefaults();

    bool active_ = true;
    std::string skinName_;
    std::string skinDirectory_;
    int hueOffset_ = 0;
    int saturation_ = 0;
    bool skinnedPopups_ = true;
    bool extendedBordersWanted_ = false;
    TvlSkinningRules skinningRules_ = AllSkinningRules;
    framework::StringList commonSections_;
    std::unique_ptr<TsStoredSkins> internalSkins_;
    std::array<std::vector<std::string>, ThirdPartyListCount> thirdParty_;
    std::unique_ptr<TvlAnimEffects> animEffects_ = std::make_unique<TvlAnimEffects>();
    std::unique_ptr<TvlMenuSupport> menuSupport_ = std::make_unique<TvlMenuSupport>();
    std::unique_ptr<TvlSkinEffects> effects_ = std::make_unique<TvlSkinEffects>();
    std::unique_ptr<TvlThirdPartyList> thirdPartyList_ = std::make_unique<TvlThirdPartyList>(*this);

    SkinTables tables_;
    bool packed_ = false;
    int loadCount_ = 0;
    bool autoUpdateSuppressed_ = false;
    bool removing_ = false;
    platform::HookId hookId_ = 0;
    framework::TControl* activeControl_ = nullptr;
    std::unique_ptr<std::vector<std::string>> previewLines_;
    bool previewEntered_ = false;
    std::vector<framework::TCustomForm*> frozen_;
};

}  // namespace skin
