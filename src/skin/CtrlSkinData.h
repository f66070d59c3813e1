#pragma once

#include <optional>
#include <string>

#include "framework/Message.h"
#include "framework/PropertyTable.h"
#include "platform/Bitmap32.h"
#include "platform/Geometry.h"
#include "skin/SkinTables.h"

namespace framework {
class TControl;
class TComponent;
}  // namespace framework

namespace skin {

class TsSkinManager;

// Bits of a skinned control's StateFlags. The two lowest hold what the control knows of its
// background: one plain colour, or not known until it is checked again.
enum SkinStateFlag : int {
    StatePlainBackground = 0x1,
    StatePlainUnknown = 0x2,
    StatePlainAnswer =
        StatePlainBackground | StatePlainUnknown,  // what cmdIsPlainBackground answers
    StatePrinting = 0x200,  // painting into a print target (cmdSetPrintTarget)
    StateInUpdate = 0x800,  // between BeginUpdate and the last EndUpdate
};

// The part of a cmdVaryingBackground answer that tells whether the background varies.
constexpr int VaryingBackgroundAnswer = 0x7F;

// What a skinned control knows about its skin: the section it paints with, the manager it
// asks, indexes looked up once per skin, and a paint cache with its stale flag. Controls
// publish it as "SkinData", so form descriptions write SkinData.SkinSection = 'BUTTON'.
class TsCommonData : public framework::TPersistent {
public:
    // host: the control that owns this data (null for a form provider's data).
    TsCommonData(framework::TControl* host, int controlKind);
    ~TsCommonData() override;

    std::string ClassName() const override { return "TsCommonData"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    // --- published ------------------------------------------------------------------------------
    bool CustomColor() const { return customColor_; }
    void SetCustomColor(bool v) { customColor_ = v; }
    bool CustomFont() const { return customFont_; }
    void SetCustomFont(bool v) { customFont_ = v; }
    // The assigned manager, or the default one.
    TsSkinManager* SkinManager() const;
    void SetSkinManager(TsSkinManager* manager);
    // The manager as stored: null when none was set (or the default was set).
    TsSkinManager* StoredSkinManager() const { return manager_; }
    const std::string& SkinSection() const { return skinSection_; }
    void SetSkinSection(const std::string& section);

    // --- run-time state ---------------------------------------------------------------------------
    framework::TControl* HostControl = nullptr;
    int ControlKind = 0;
    int SectionIndex = -1;
    int BorderMask = -1;
    int NormalTexture = -1;
    int HotTextureMask = -1;
    int GlowSlot = -1;
    std::optional<platform::Bitmap32> PaintCache;
    bool PaintCacheStale = true;
    bool PartlyVisible = true;
    bool MouseOver = false;
    bool HasFocus = false;
    bool UrgentPainting = false;
    int UpdateDepth = 0;
    bool InUpdate = false;
    int StateFlags = StatePlainUnknown;
    int BackgroundKind = 0;
    platform::LPARAM PrintTarget = 0;
    platform::Rect InvalidArea1{};
    platform::Rect InvalidArea2{};

    // --- operations -------------------------------------------------------------------------------
    void UpdateIndexes();
    void DefaultSection();
    bool IsSkinned(bool needLoaded = false) const;
    // The section record, or null when not skinned.
    const TsGeneralData* Section() const;
    void ApplyColors(bool repaintChildren);
    void BeginUpdate();
    void EndUpdate();
    void Repaint(bool now);
    // Whether the control's look depends on what lies behind it.
    bool DependsOnParent() const;
    // The colour of the control's background in the state (0 normal, above: hot).
    platform::ColorRef ControlColor(int state) const;
    // The colour children should assume behind them (cmdGetBgColor).
    platform::ColorRef ColorForChildren() const;
    // Sets StatePlainBackground when the background is one plain colour.
    void CheckPlainBackground(bool withChildren);

    // Handles a SkinCommand message; false when the command is not ours.
    bool HandleSkinCommand(framework::TMessage& message);
    // The messages every skinned control treats alike; true when consumed.
    bool CommonMessage(framework::TMessage& message);

private:
    // 1 when the background is one plain colour, 0 when not, 2 when the parent cannot tell yet.
    int PlainBackground() const;
    int ParentPlainBackground() const;
    // The commands a skin manager sends all its controls when its skin comes, goes or changes.
    void ManagerCommand(int command);
    void RemoveSkin();
    void Resized();
    void MouseEntered();
    int VaryingBackground() const;
    void BackgroundChanged(int flag);
    void ClearCache();
    bool OwnerPlaced() const;
    bool ForManager(platform::LPARAM lp) const;
    void SendToHost(int command, platform::LPARAM lp) const;

    bool customColor_ = false;
    bool customFont_ = false;
    TsSkinManager* manager_ = nullptr;
    std::string skinSection_;
};

// The control flavour: its own hue and saturation change.
class TsCtrlSkinData : public TsCommonData {
public:
    using TsCommonData::TsCommonData;
    std::string ClassName() const override { return "TsCtrlSkinData"; }
    const framework::PropertyTable& Properties() const override;
    static const framework::PropertyTable& ClassProperties();

    int HUEOffset() const { return hueOffset_; }
    void SetHUEOffset(int v) { hueOffset_ = v; }
    int Saturation() const { return saturation_; }
    void SetSaturation(int v) { saturation_ = v; }

private:
    int hueOffset_ = 0;
    int saturation_ = 0;
};

}  // namespace skin
