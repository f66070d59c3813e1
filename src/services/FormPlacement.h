#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/Component.h"
#include "framework/Event.h"
#include "framework/Forms.h"

namespace services {

class IniFile;
struct WindowPlacement;

// What a placement restores (a set: bit n for element n).
enum TPlacementOptionBits : std::uint8_t { fpState = 1, fpPosition = 2, fpActiveControl = 4 };
using TPlacementOptions = std::uint8_t;

// Registry roots, for stores kept in a registry; our stores are INI files, so this is only
// carried along for descriptions that name it.
enum class TPlacementRegRoot {
    prCurrentUser,
    prLocalMachine,
    prCurrentConfig,
    prClassesRoot,
    prUsers,
    prDynData
};

// Size and position limits of the window; all zero means none. Published so a description
// can carry them; the window system has no size-limit request, so they limit nothing yet.
class TWinMinMaxInfo : public framework::TPersistent {
public:
    std::string ClassName() const override { return "TWinMinMaxInfo"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    int MaxPosLeft() const { return values_[IndexMaxPosLeft]; }
    void SetMaxPosLeft(int v) { Change(IndexMaxPosLeft, v); }
    int MaxPosTop() const { return values_[IndexMaxPosTop]; }
    void SetMaxPosTop(int v) { Change(IndexMaxPosTop, v); }
    int MaxSizeHeight() const { return values_[IndexMaxSizeHeight]; }
    void SetMaxSizeHeight(int v) { Change(IndexMaxSizeHeight, v); }
    int MaxSizeWidth() const { return values_[IndexMaxSizeWidth]; }
    void SetMaxSizeWidth(int v) { Change(IndexMaxSizeWidth, v); }
    int MaxTrackHeight() const { return values_[IndexMaxTrackHeight]; }
    void SetMaxTrackHeight(int v) { Change(IndexMaxTrackHeight, v); }
    int MaxTrackWidth() const { return values_[IndexMaxTrackWidth]; }
    void SetMaxTrackWidth(int v) { Change(IndexMaxTrackWidth, v); }
    int MinTrackHeight() const { return values_[IndexMinTrackHeight]; }
    void SetMinTrackHeight(int v) { Change(IndexMinTrackHeight, v); }
    int MinTrackWidth() const { return values_[IndexMinTrackWidth]; }
    void SetMinTrackWidth(int v) { Change(IndexMinTrackWidth, v); }

    bool DefaultMinMaxInfo() const;
    // Told after every change.
    std::function<void()> OnChange;

private:
    enum : int {
        IndexMaxPosLeft,
        IndexMaxPosTop,
        IndexMaxSizeHeight,
        IndexMaxSizeWidth,
        IndexMaxTrackHeight,
        IndexMaxTrackWidth,
        IndexMinTrackHeight,
        IndexMinTrackWidth,
        FieldCount
    };
    void Change(int index, int value);
    int values_[FieldCount] = {};
};

// Remembers where its form was and puts it back there at the next start. It takes over the
// form's OnShow (restore first, then the form's own handler), OnCloseQuery (the form's handler
// first, then save if the form may close) and OnDestroy (save if nothing was saved since the
// last restore, then the form's handler) once the form's description is read, and gives the
// three back when it goes.
//
// The store is an INI file (see IniFile): by default the program file's name with ".INI" for
// its extension, in IniFile::StoreDirectory(), in a section named after the form's class.
class TFormPlacement : public framework::TComponent {
public:
    explicit TFormPlacement(framework::TComponent* owner);
    ~TFormPlacement() override;
    TFormPlacement(const TFormPlacement&) = delete;
    TFormPlacement& operator=(const TFormPlacement&) = delete;

    std::string ClassName() const override { return "TFormPlacement"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    const std::string& IniFileName() const { return iniFileName_; }
    void SetIniFileName(const std::string& name) { iniFileName_ = name; }
    const std::string& IniSection() const { return iniSection_; }
    void SetIniSection(const std::string& section) { iniSection_ = section; }
    TWinMinMaxInfo& MinMaxInfo() const { return *minMaxInfo_; }
    TPlacementOptions Options() const { return options_; }
    void SetOptions(TPlacementOptions options) { options_ = options; }
    bool PreventResize() const { return preventResize_; }
    void SetPreventResize(bool prevent);
    TPlacementRegRoot RegistryRoot() const { return registryRoot_; }
    void SetRegistryRoot(TPlacementRegRoot root) { registryRoot_ = root; }
    bool UseRegistry() const { return useRegistry_; }
    void SetUseRegistry(bool use) { useRegistry_ = use; }
    int Version() const { return version_; }
    void SetVersion(int version) { version_ = version; }

    framework::TNotifyEvent OnSavePlacement;
    framework::TNotifyEvent OnRestorePlacement;

    // The store's file and section as they are used now (the defaults filled in).
    std::string StoreFileName() const;
    std::string StoreSection() const;

    void Loaded() override;
    void LoadWindowPosition();
    void StoreWindowPosition();

    bool Restored() const { return restored_; }
    bool Saved() const { return saved_; }

private:
    framework::TCustomForm* Form() const;
    void HookEvents();
    void UnhookEvents();
    void FormShow(framework::TObject* sender);
    void FormCloseQuery(framework::TObject* sender, bool& canClose);
    void FormDestroy(framework::TObject* sender);
    // Runs a restore or save; what it raises goes to the application's error box.
    void Guarded(const std::function<void()>& action);

    void ReadPosition(const IniFile& ini, const std::string& section);
    void WritePosition(IniFile& ini, const std::string& section);
    void UpdatePlacement();

    bool active_ = true;
    std::string iniFileName_;
    std::string iniSection_;
    std::unique_ptr<TWinMinMaxInfo> minMaxInfo_;
    TPlacementOptions options_ = 0;
    bool preventResize_ = false;
    TPlacementRegRoot registryRoot_ = TPlacementRegRoot::prCurrentUser;
    bool useRegistry_ = false;
    int version_ = 0;

    bool restored_ = false;
    bool saved_ = false;
    bool savingOnDestroy_ = false;
    bool eventsHooked_ = false;
    std::string ownerClassName_;
    framework::TNotifyEvent previousShow_;
    framework::TCloseQueryEvent previousCloseQuery_;
    framework::TNotifyEvent previousDestroy_;
};

}  // namespace services
