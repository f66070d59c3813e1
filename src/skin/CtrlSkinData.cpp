/*
 * Keeps each skinned control's skin state: its manager, its section index, the mask and texture
 * indexes drawn from that section, a paint cache and status flags. Setting the manager or section
 * runs UpdateIndexes, which resets the plain-background state and re-checks it when a section is
 * found. The host sends every message through CommonMessage; skin commands go on to
 * HandleSkinCommand, which answers queries and spreads background changes down to the children.
 * PaintCacheStale, InUpdate and StateFlags are shared by all these paths. TsCtrlSkinData adds a
 * hue offset and a saturation that ApplyColors uses.
 */
#include "skin/CtrlSkinData.h"

#include "framework/Controls.h"
#include "framework/Forms.h"
#include "framework/Label.h"
#include "platform/WindowSystem.h"
#include "skin/BackgroundRequest.h"
#include "skin/CommonData.h"
#include "skin/PaintBorder.h"
#include "skin/PaintPixels.h"
#include "skin/Recolor.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinCommandPayload.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"

namespace skin {

namespace {

// A sentinel colour: it is passed to a skinned parent with cmdGetBgColor, and it is compared
// against the reply in ColorForChildren.
constexpr platform::ColorRef NoColor = 0xFF00FF;

// Mixes the parent's colour into ours by the share t/256: cmdGetBgColor takes the section's
// Transparency itself as the number of 256ths.
platform::ColorRef MixBy256(platform::ColorRef parent, platform::ColorRef own, int t) {
    auto channel = [&](int shift) {
        const int p = static_cast<int>((parent >> shift) & 0xFF);
        const int o = static_cast<int>((own >> shift) & 0xFF);
        // Example for one channel: own 200, parent 100, t 64 gives 200 + (-100 * 64 / 256) = 175.
        return static_cast<platform::ColorRef>((o + (p - o) * t / 256) & 0xFF) << shift;
    };
    return channel(0) | channel(8) | channel(16);
}

}  // namespace

// HostControl may be null, as for a form provider; the members below check it before use.
TsCommonData::TsCommonData(framework::TControl* host, int controlKind)
    : HostControl(host), ControlKind(controlKind) {}

TsCommonData::~TsCommonData() {
    // The manager remembers the skinned control under the mouse; a control of another owner
    // (a message box's button) would stay behind in it when it goes.
    if (HostControl)
        if (TsSkinManager* m = SkinGlobals::DefaultManager) m->ForgetControl(HostControl);
}

const framework::PropertyTable& TsCommonData::Properties() const { return ClassProperties(); }

const framework::PropertyTable& TsCommonData::ClassProperties() {
    // Built once in a function-local static and seeded with the base class's table, so this table
    // also lists the inherited properties.
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TPersistent::ClassProperties());
        using D = TsCommonData;
        t.Bool("CustomColor", &D::CustomColor, &D::SetCustomColor, false);
        t.Bool("CustomFont", &D::CustomFont, &D::SetCustomFont, false);
        t.Component("SkinManager", &D::StoredSkinManager, &D::SetSkinManager);
        t.String("SkinSection", &D::SkinSection, &D::SetSkinSection);
        return t;
    }();
    return table;
}

const framework::PropertyTable& TsCtrlSkinData::Properties() const { return ClassProperties(); }

const framework::PropertyTable& TsCtrlSkinData::ClassProperties() {
    // Extends TsCommonData's table, so a TsCtrlSkinData exposes all six properties.
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TsCommonData::ClassProperties());
        t.Int("HUEOffset", &TsCtrlSkinData::HUEOffset, &TsCtrlSkinData::SetHUEOffset, 0);
        t.Int("Saturation", &TsCtrlSkinData::Saturation, &TsCtrlSkinData::SetSaturation, 0);
        return t;
    }();
    return table;
}

// --- manager and section ----------------------------------------------------------------------

TsSkinManager* TsCommonData::SkinManager() const {
    // SkinManager() reads the global each time, so a control with no manager of its own follows
    // whichever manager is default at the time.
    return manager_ ? manager_ : SkinGlobals::DefaultManager;
}

bool TsCommonData::OwnerPlaced() const {
    return HostControl && HostControl->Parent() && !HostControl->Loading() &&
           !HostControl->Destroying();
}

void TsCommonData::SendToHost(int command, platform::LPARAM lp) const {
    if (HostControl) SendSkinCommand(*HostControl, SkinCommandWParam(command), lp);
}

void TsCommonData::SetSkinManager(TsSkinManager* manager) {
    // The default manager is stored as null, so the control keeps following the default even if it
    // changes.
    manager_ = manager == SkinGlobals::DefaultManager ? nullptr : manager;
    // During loading only the stored manager changes: no index is looked up and no command is
    // sent.
    if (HostControl && HostControl->Loading()) return;
    TsSkinManager* m = SkinManager();
    // Without sections the index becomes -1, so Section() returns null and IsSkinned() fails.
    if (m && m->HasSections())
        UpdateIndexes();
    else
        SectionIndex = -1;
    // The lParam carries SkinManager(), which is what ForManager compares against, so the host's
    // own handler accepts the command.
    if (OwnerPlaced())
        SendToHost(SectionIndex >= 0 ? cmdRefresh : cmdRemoveSkin,
                   SkinCommandLParam<cmdRefresh>(m));
}

void TsCommonData::SetSkinSection(const std::string& section) {
    // The name is normalised before the comparison, so setting the same name in another case
    // causes no re-index or refresh.
    const std::string stored = NormalizeSectionName(section);
    if (stored == skinSection_) return;
    skinSection_ = stored;
    TsSkinManager* m = SkinManager();
    if (m && m->HasSections())
        UpdateIndexes();
    else
        SectionIndex = -1;
    if (!HostControl) {
        PaintCacheStale = true;  // a form provider repaints on its own
        return;
    }
    // No command is sent while InUpdate is set.
    if (OwnerPlaced() && !InUpdate)
        SendToHost(SectionIndex >= 0 ? cmdRefresh : cmdRemoveSkin,
                   SkinCommandLParam<cmdRefresh>(m));
}

void TsCommonData::UpdateIndexes() {
    // StateFlags is reset to unknown, so the plain-background answer is rebuilt. Without a section
    // it stays unknown until cmdIsPlainBackground or a manager command computes it.
    PaintCacheStale = true;
    TsSkinManager* m = SkinManager();
    SectionIndex = m && m->Active() ? m->Tables().FindSection(skinSection_) : -1;
    StateFlags = StatePlainUnknown;
    const TsGeneralData* section = Section();
    BackgroundKind = section ? BackgroundKindOf(*section) : 0;
    if (section) {
        // m is non-null here, because Section() returns null without a manager.
        const SkinTables& t = m->Tables();
        BorderMask = section->BorderMasks[0];
        NormalTexture = t.FindTexture(SectionIndex, skinSection_, "PATTERN");
        HotTextureMask = t.FindTexture(SectionIndex, skinSection_, "HOTPATTERN");
        CheckPlainBackground(false);
    } else {
        BorderMask = -1;
        NormalTexture = -1;
        HotTextureMask = -1;
    }
}

void TsCommonData::DefaultSection() {
    if (!skinSection_.empty()) {
        UpdateIndexes();
        return;
    }
    // With no name yet, the kind table or the class name supplies one. It passes through
    // SetSkinSection, so it is upper-cased and applied like a user-set name.
    SetSkinSection(DefaultSectionForKind(ControlKind, HostControl ? HostControl->ClassName() : ""));
}

const TsGeneralData* TsCommonData::Section() const {
    TsSkinManager* m = SkinManager();
    // Null when there is no manager or the index is -1 or out of range.
    if (!m || !m->Tables().ValidSection(SectionIndex)) return nullptr;
    return &m->Tables().Sections[static_cast<std::size_t>(SectionIndex)];
}

bool TsCommonData::IsSkinned(bool needLoaded) const {
    TsSkinManager* m = SkinManager();
    if (skinSection_.empty() || !m || m->Destroying()) return false;
    if (!m->Tables().ValidSection(SectionIndex)) return false;
    if (HostControl && HostControl->Destroying()) return false;
    // needLoaded also requires the manager's skin data to be loaded.
    return !needLoaded || m->SkinData().IsLoaded;
}

// --- colours and painting ---------------------------------------------------------------------

void TsCommonData::ApplyColors(bool repaintChildren) {
    // Only edit kinds are recoloured, and windowed ones only once they have a handle. IsSkinned
    // guarantees that Section() below is non-null.
    if (!HostControl || !IsSkinned() || !IsEditKind(ControlKind)) return;
    if (auto* w = dynamic_cast<framework::TWinControl*>(HostControl); w && !w->HandleAllocated())
        return;
    // A plain TsCommonData has no hue or saturation settings and recolours with 0 and 0.
    int hue = 0, saturation = 0;
    if (const auto* own = dynamic_cast<const TsCtrlSkinData*>(this)) {
        hue = own->HUEOffset();
        saturation = own->Saturation();
    }
    auto recolor = [&](platform::ColorRef c) {
        return SaturateColor(HueShiftColor(c, hue), saturation);
    };
    const TsGeneralData& section = *Section();
    // Custom colour or font flags keep the user's values; the hue shift is applied before the
    // saturation.
    if (!customColor_) HostControl->SetColor(recolor(section.Props[0].Color));
    if (!customFont_) HostControl->Font().SetColor(recolor(section.Props[0].FontColor[0]));
    if (repaintChildren) Repaint(false);
}

void TsCommonData::BeginUpdate() {
    // Calls nest: after two BeginUpdate calls and one EndUpdate the control is still updating.
    ++UpdateDepth;
    InUpdate = true;
    StateFlags |= StateInUpdate;
    SendToHost(cmdBeginUpdate, 0);
}

void TsCommonData::EndUpdate() {
    // An extra EndUpdate at depth 0 does not go negative; it clears the flags again.
    if (UpdateDepth > 0) --UpdateDepth;
    if (UpdateDepth == 0) {
        InUpdate = false;
        StateFlags &= ~StateInUpdate;
    }
}

void TsCommonData::Repaint(bool now) {
    // The cache is marked stale even when the method returns early, so the next paint rebuilds it.
    PaintCacheStale = true;
    if (!HostControl || !HostControl->Parent() || HostControl->Loading() ||
        HostControl->Destroying())
        return;
    // A control without a window of its own is invalidated through the framework instead.
    auto* windowed = dynamic_cast<framework::TWinControl*>(HostControl);
    if (!windowed) {
        HostControl->Invalidate();
        return;
    }
    if (!windowed->HandleAllocated() || !platform::WindowSystem::HasCurrent()) return;
    platform::WindowSystem& ws = platform::WindowSystem::Current();
    ws.RedrawAll(windowed->Handle());
    // With now set, the window is painted at once instead of on a later paint message.
    if (now) ws.UpdateWindow(windowed->Handle());
}

bool TsCommonData::DependsOnParent() const {
    // When unsure (not skinned, urgent painting, no host, disabled) the control counts as
    // depending on its parent.
    if (!IsSkinned() || UrgentPainting || !HostControl || !HostControl->Enabled()) return true;
    const TsGeneralData* section = Section();
    framework::TWinControl* parent = HostControl->Parent();
    // A transparent control with a parent that has a handle depends on it only if that parent
    // reports a varying background.
    if (section->Transparency > 0 && parent && parent->HandleAllocated())
        return (SendSkinCommand(*parent, SkinCommandWParam(cmdVaryingBackground), 0) &
                VaryingBackgroundAnswer) != 0;
    return false;
}

platform::ColorRef TsCommonData::ControlColor(int state) const {
    if (!IsSkinned())
        return HostControl ? HostControl->Color() : platform::SystemColor(platform::COLOR_BTNFACE);
    const TsGeneralData& section = *Section();
    // States above 0 use Props[1] only when the section has more than one state.
    const TsGenState& props = section.Props[state > 0 && section.States > 1 ? 1 : 0];
    const int t = props.Transparency;
    // An opaque state uses its own colour, or the host's colour when CustomColor is set.
    if (t == 0) return customColor_ && HostControl ? HostControl->Color() : props.Color;
    platform::ColorRef parentColor = NoColor;
    if (HostControl && HostControl->Parent()) {
        framework::TWinControl& parent = *HostControl->Parent();
        // A skinned parent is asked for its colour for children; any other parent gives its Color.
        // Without a parent, NoColor is what gets mixed.
        parentColor = HandlesSkinCommands(parent) ? static_cast<platform::ColorRef>(SendSkinCommand(
                                                        parent, SkinCommandWParam(cmdGetBgColor),
                                                        static_cast<platform::LPARAM>(NoColor)))
                                                  : parent.Color();
    }
    // Transparency is a percentage here: 30 mixes with the fraction 0.3, while 100 or more gives
    // the parent's colour unchanged.
    return t >= 100 ? parentColor : MixColors(parentColor, props.Color, t / 100.0);
}

platform::ColorRef TsCommonData::ColorForChildren() const {
    const platform::ColorRef own =
        HostControl ? HostControl->Color() : platform::SystemColor(platform::COLOR_BTNFACE);
    if (!IsSkinned()) return own;
    const TsGeneralData& section = *Section();
    // An opaque section gives its own colour here, even when CustomColor is set.
    if (section.Transparency == 0) return section.Color;
    if (!HostControl || !HostControl->Parent()) return own;
    framework::TWinControl& parent = *HostControl->Parent();
    auto parentColor = static_cast<platform::ColorRef>(
        SendSkinCommand(parent, SkinCommandWParam(cmdGetBgColor), 0));
    // A reply equal to NoColor, or a parent that does not handle skin commands, makes the parent's
    // Color the base.
    if (parentColor == NoColor || !HandlesSkinCommands(parent)) parentColor = parent.Color();
    if (section.Transparency >= 100) return parentColor;
    // Unlike ControlColor, this mixes in 256ths of the section's Transparency.
    return MixBy256(parentColor, section.Color, section.Transparency);
}

int TsCommonData::ParentPlainBackground() const {
    framework::TWinControl* parent = HostControl ? HostControl->Parent() : nullptr;
    // No parent counts as not plain (0).
    if (!parent) return 0;
    // A parent without a handle gives unknown, which CheckPlainBackground leaves unstored.
    // Otherwise only the plain bit of the parent's flags is taken.
    if (!parent->HandleAllocated()) return StatePlainUnknown;
    return static_cast<int>(SendSkinCommand(*parent, SkinCommandWParam(cmdIsPlainBackground), 0)) &
           StatePlainBackground;
}

int TsCommonData::PlainBackground() const {
    const TsSkinManager* m = SkinManager();
    const TsGeneralData* section = Section();
    // With no manager or section the control has nothing to draw, so it is plain.
    if (!m || !section) return StatePlainBackground;
    const SkinTables& t = m->Tables();
    const int mask = section->BorderMasks[0];
    const bool paintsCentre =
        t.ValidMask(mask) &&
        (t.Masks[static_cast<std::size_t>(mask)].DrawMode & DrawModePaintCentre);
    // Borders are wide when the left and right together, or the top and bottom together, exceed
    // 30: 16 + 16 = 32 counts as wide.
    const bool wideBorders =
        t.ValidMask(mask) && (t.MaskBorderLeft(mask) + t.MaskBorderRight(mask) > 30 ||
                              t.MaskBorderTop(mask) + t.MaskBorderBottom(mask) > 30);
    const bool translucent = section->Transparency > 0 && section->Transparency < 100;
    if (paintsCentre || wideBorders || translucent) return 0;
    // A fully transparent control is as plain as its parent.
    if (section->Transparency >= 100) return ParentPlainBackground();
    // Masks 1 to 4 in BorderMasks count as corners; any one set, or an image or gradient, makes
    // the background not plain.
    const bool corners = section->BorderMasks[1] >= 0 || section->BorderMasks[2] >= 0 ||
                         section->BorderMasks[3] >= 0 || section->BorderMasks[4] >= 0;
    return section->ImagePercent != 0 || section->GradientPercent != 0 || corners
               ? 0
               : StatePlainBackground;
}

void TsCommonData::CheckPlainBackground(bool withChildren) {
    const int result = PlainBackground();
    // An unknown answer leaves StateFlags untouched; otherwise only the StatePlainAnswer bits are
    // replaced.
    if (result != StatePlainUnknown) StateFlags = (StateFlags & ~StatePlainAnswer) | result;
    // Flag 1 makes each child that handles the command with this class re-check itself and its own
    // children in turn.
    if (withChildren) {
        if (auto* w = dynamic_cast<framework::TWinControl*>(HostControl))
            for (framework::TControl* child : w->Controls())
                child->Perform(SkinCommand, SkinCommandWParam(cmdIsPlainBackground, 1), 1);
    }
}

// --- messages -----------------------------------------------------------------------------------

bool TsCommonData::ForManager(platform::LPARAM lp) const {
    // The same lParam reading serves cmdNewSkin, cmdRemoveSkin and cmdRefresh. Commands for
    // another manager are ignored, yet still reported as handled.
    return SkinCommandLParamOf<cmdNewSkin>(lp) == SkinManager();
}

void TsCommonData::ManagerCommand(int command) {
    switch (command) {
        case cmdNewSkin:
            UpdateIndexes();
            // Run again so that a control left without a section also stores an answer: plain.
            CheckPlainBackground(false);
            // The global ApplyingNewSkin flag is cleared here and by cmdRepaintCurrentSection.
            SkinGlobals::ApplyingNewSkin = false;
            break;
        case cmdRemoveSkin: RemoveSkin(); break;
        case cmdRefresh:
            PaintCacheStale = true;
            ApplyColors(true);
            CheckPlainBackground(false);
            break;
        default: break;
    }
}

void TsCommonData::RemoveSkin() {
    // A manager on its way out must not be asked anything later.
    if (manager_ && manager_->Destroying()) manager_ = nullptr;
    // Every index goes to -1 and the cache is dropped. InUpdate is set, and nothing in this class
    // clears it except a later cmdSetInUpdate or EndUpdate.
    SectionIndex = BorderMask = NormalTexture = HotTextureMask = -1;
    InUpdate = true;
    PaintCache.reset();
    // Edit kinds return to the system window and text colours, unless those were set by the user.
    if (HostControl && IsEditKind(ControlKind)) {
        if (!customColor_) HostControl->SetColor(platform::SystemColor(platform::COLOR_WINDOW));
        if (!customFont_)
            HostControl->Font().SetColor(platform::SystemColor(platform::COLOR_WINDOWTEXT));
        Repaint(false);
    } else if (auto* windowed = dynamic_cast<framework::TWinControl*>(HostControl)) {
        // Plain labels lose the skin's text colour; a skinned label keeps its own rule
        // (one that was given its colour by design keeps it).
        for (framework::TControl* child : windowed->Controls())
            if (auto* label = dynamic_cast<framework::TCustomLabel*>(child);
                label && !HandlesSkinCommands(*label))
                label->Font().SetColor(platform::SystemColor(platform::COLOR_WINDOWTEXT));
    }
}

bool TsCommonData::HandleSkinCommand(framework::TMessage& message) {
    // The flag and the command both come from wParam; commands not listed return false so the
    // caller goes on handling them.
    const int flag = SkinCommandFlag(message.WParam);
    switch (const int command = SkinCommandOf(message.WParam)) {
        case cmdNewSkin:
        case cmdRemoveSkin:
        case cmdRefresh:
            if (ForManager(message.LParam)) ManagerCommand(command);
            return true;
        case cmdIsHandled: message.Result = 1; return true;
        case cmdSetInUpdate: InUpdate = flag == 1; return true;
        case cmdUrgentPainting: UrgentPainting = flag == 1; return true;
        // A stale cache counts as updating as well.
        case cmdIsUpdating: message.Result = PaintCacheStale || InUpdate ? 1 : 0; return true;
        case cmdPartlyVisible: message.Result = PartlyVisible ? 1 : 0; return true;
        // Only controls using the globally named current section repaint.
        case cmdRepaintCurrentSection:
            if (skinSection_ == SkinGlobals::CurrentSectionName) {
                SkinGlobals::ApplyingNewSkin = false;
                Repaint(false);
            }
            return true;
        case cmdSetSection:
            if (const char* name = SkinCommandLParamOf<cmdSetSection>(message.LParam))
                SetSkinSection(name);
            return true;
        case cmdInvalidateCache: PaintCacheStale = true; return true;
        case cmdVaryingBackground: message.Result = VaryingBackground(); return true;
        case cmdBackgroundChanged: BackgroundChanged(flag); return true;
        case cmdGetBgColor:
            message.Result = static_cast<platform::LRESULT>(ColorForChildren());
            return true;
        case cmdSetPartlyVisible: PartlyVisible = true; return true;
        case cmdGetSectionIndex:
            if (int* index = SkinCommandLParamOf<cmdGetSectionIndex>(message.LParam))
                *index = SectionIndex;
            message.Result = 1;
            return true;
        case cmdClearCache: ClearCache(); return true;
        // The reply is 1 even when lParam holds no request.
        case cmdBackgroundRequest:
            if (BackgroundRequest* request =
                    SkinCommandLParamOf<cmdBackgroundRequest>(message.LParam))
                AnswerBackgroundRequest(*this, *request);
            message.Result = 1;
            return true;
        case cmdIsPlainBackground:
            // Flag 1 forces a re-check down the tree. Otherwise the answer is computed only when
            // the whole StateFlags equals StatePlainUnknown.
            if (flag == 1)
                CheckPlainBackground(true);
            else if (StateFlags == StatePlainUnknown)
                CheckPlainBackground(false);
            // The reply is the whole flag word; ParentPlainBackground keeps only the plain bit of
            // it.
            message.Result = StateFlags;
            return true;
        case cmdGetCommonData:
            message.Result = SkinCommandResult<cmdGetCommonData>(this);
            return true;
        case cmdSetPrintTarget:
            // The printing bit follows whether lParam is non-zero, and lParam is kept as
            // PrintTarget.
            if (message.LParam)
                StateFlags |= StatePrinting;
            else
                StateFlags &= ~StatePrinting;
            PrintTarget = message.LParam;
            return true;
        // 0 when no application instance exists.
        case cmdGetApplication:
            message.Result =
                framework::TApplication::HasInstance()
                    ? SkinCommandResult<cmdGetApplication>(&framework::TApplication::Instance())
                    : 0;
            return true;
        default: return false;
    }
}

int TsCommonData::VaryingBackground() const {
    const TsGeneralData* section = Section();
    if (!section) return 0;
    framework::TWinControl* parent = HostControl ? HostControl->Parent() : nullptr;
    // A transparent control reports its parent's answer, masked to the varying bit.
    if (section->Transparency > 0 && parent)
        return static_cast<int>(
                   SendSkinCommand(*parent, SkinCommandWParam(cmdVaryingBackground), 0)) &
               VaryingBackgroundAnswer;
    // An image or gradient makes the background vary, as does any case where DependsOnParent
    // holds, including a disabled control.
    if (section->GradientPercent + section->ImagePercent > 0 || DependsOnParent()) return 1;
    // SkinManager() is non-null here, because section was found through it.
    const SkinTables& t = SkinManager()->Tables();
    return t.ValidMask(BorderMask) &&
                   (t.Masks[static_cast<std::size_t>(BorderMask)].DrawMode & DrawModePaintCentre)
               ? 1
               : 0;
}

void TsCommonData::BackgroundChanged(int flag) {
    const bool depends = DependsOnParent();
    // The cache is only ever marked stale here, never marked fresh.
    PaintCacheStale = PaintCacheStale || depends;
    auto* windowed = dynamic_cast<framework::TWinControl*>(HostControl);
    if (!windowed) return;
    // Flag 1 queues a repaint of the whole window without erasing it.
    if (flag == 1 && windowed->HandleAllocated() && platform::WindowSystem::HasCurrent())
        platform::WindowSystem::Current().InvalidateRect(windowed->Handle(), nullptr, false);
    if (!depends) return;
    // The child list is copied into a local vector before the loop runs over it.
    const std::vector<framework::TControl*> children = windowed->Controls();
    for (framework::TControl* child : children)
        if (!child->Destroying())
            SendSkinCommand(*child, SkinCommandWParam(cmdBackgroundChanged, flag), 0);
}

// Without a cache nothing happens, not even for the children.
void TsCommonData::ClearCache() {
    if (!PaintCache) return;
    // Windowed children with handles clear their caches first, and each passes the command on to
    // its own children.
    if (auto* windowed = dynamic_cast<framework::TWinControl*>(HostControl))
        for (framework::TControl* child : windowed->Controls())
            if (auto* w = dynamic_cast<framework::TWinControl*>(child); w && w->HandleAllocated())
                SendSkinCommand(*w, SkinCommandWParam(cmdClearCache), 0);
    PaintCache.reset();
    PaintCacheStale = true;
    // InUpdate is set and stays set until something clears it.
    InUpdate = true;
}

void TsCommonData::Resized() {
    PaintCacheStale = true;
    // A gradient stretches with the control, so what the children show of it changes.
    const TsGeneralData* section = Section();
    auto* windowed = dynamic_cast<framework::TWinControl*>(HostControl);
    // Only a section with a gradient tells its children, because only a gradient stretches with
    // the size.
    if (!windowed || !section || section->GradientPercent <= 0) return;
    for (framework::TControl* child : windowed->Controls())
        if (!child->Destroying())
            SendSkinCommand(*child, SkinCommandWParam(cmdBackgroundChanged, 1), 0);
}

void TsCommonData::MouseEntered() {
    // Containers are never marked as under the mouse, but the default manager still tracks the
    // host as the hot control.
    if (!IsContainerKind(ControlKind)) MouseOver = true;
    if (TsSkinManager* m = SkinGlobals::DefaultManager) m->TrackHotControl(HostControl);
}

bool TsCommonData::CommonMessage(framework::TMessage& message) {
    switch (message.Msg) {
        case SkinCommand: return HandleSkinCommand(message);
        // Every framework message returns false, so the host's own handling still runs; only skin
        // commands can return true.
        case platform::WM_MOVE:
            if (DependsOnParent()) {
                PaintCacheStale = true;
                // Flag 1: the control is redrawn over what now lies behind it.
                if (HostControl)
                    SendSkinCommand(*HostControl, SkinCommandWParam(cmdBackgroundChanged, 1), 0);
            }
            return false;
        case platform::WM_SIZE:
            if (IsSkinned()) Resized();
            return false;
        case platform::WM_SETFOCUS:
        case platform::WM_KILLFOCUS:
            PaintCacheStale = true;
            HasFocus = message.Msg == platform::WM_SETFOCUS;
            return false;
        // A change of enabled state or font drops the hover and focus flags.
        case framework::CM_ENABLEDCHANGED:
        case framework::CM_FONTCHANGED:
            MouseOver = false;
            HasFocus = false;
            return false;
        // Hiding a control frees its cache and its children's caches; showing it only marks the
        // cache stale.
        case framework::CM_VISIBLECHANGED:
            if (PaintCache) {
                if (HostControl && !HostControl->Visible()) ClearCache();
                PaintCacheStale = true;
            }
            return false;
        case framework::CM_MOUSEENTER:
            if (IsSkinned()) MouseEntered();
            return false;
        case framework::CM_MOUSELEAVE: MouseOver = false; return false;
        default: return false;
    }
}

}  // namespace skin
