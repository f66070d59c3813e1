/*
 * Implements the skinned panel. Paint draws from the skin data's paint cache. When the cache is
 * stale or absent, ComposeFace builds a bitmap either with the full section painter or from one
 * colour plus the border mask, stores it and clears the stale and in-update flags. The cache is
 * then shown, and the caption and OnPaint are drawn on top. After a recompose, windowed children
 * that report they are still updating are invalidated.
 */
#include "skinctl/TsPanel.h"

#include "framework/PropertyTable.h"
#include "skin/CommonData.h"
#include "skin/FaceBitmap.h"
#include "skin/PaintBorder.h"
#include "skin/PaintSection.h"
#include "skin/SkinBroadcast.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/SkinnedFace.h"

namespace skinctl {

using platform::Rect;

TsPanel::TsPanel(framework::TComponent* owner)
    : TPanel(owner), skinData_(std::make_unique<skin::TsCommonData>(this, skin::KindPanel)) {
    // Picks the default section now; Loaded picks it again after streamed properties are in.
    skinData_->DefaultSection();
}

TsPanel::~TsPanel() = default;

const framework::PropertyTable& TsPanel::ClassProperties() {
    static const framework::PropertyTable table = [] {
        framework::PropertyTable t(TPanel::ClassProperties());
        t.Object("SkinData", &TsPanel::SkinData);
        t.Event("OnPaint", &TsPanel::OnPaint);
        t.Event("OnMouseEnter", &TsPanel::OnMouseEnter);
        t.Event("OnMouseLeave", &TsPanel::OnMouseLeave);
        return t;
    }();
    return table;
}
const framework::PropertyTable& TsPanel::Properties() const { return ClassProperties(); }

void TsPanel::Loaded() {
    TPanel::Loaded();
    skinData_->DefaultSection();
}

bool TsPanel::IsSkinned() const { return skinData_->IsSkinned(); }

bool TsPanel::NeedsCachedFace() const {
    const skin::TsGeneralData* section = skinData_->Section();
    // A missing section or a custom colour always takes the single-colour path.
    if (!section || skinData_->CustomColor()) return false;
    // Any image, gradient or normal texture needs the full section painter.
    return section->ImagePercent > 0 || section->GradientPercent > 0 ||
           skinData_->NormalTexture >= 0;
}

bool TsPanel::ComposeFace() {
    const std::optional<skin::BackgroundInfo> background = BackgroundBehind(*this, *skinData_);
    // With no background from behind there is nothing to compose, and Paint then draws nothing
    // this time.
    if (!background) return false;
    const skin::TsSkinManager& manager = *skinData_->SkinManager();
    const skin::SkinTables& tables = manager.Tables();
    platform::Bitmap32 face = skin::NewFace(Width(), Height());
    // The full painter is used when NeedsCachedFace; otherwise a transparency of 100 or more
    // copies the background behind, and lower values fill with the control colour.
    if (NeedsCachedFace()) {
        skin::PaintSection(tables, skinData_->SectionIndex, *background, skinData_->HotTextureMask,
                           skinData_->NormalTexture, face, platform::Point{0, 0},
                           face.LogicalBounds(), 0);
    } else {
        // One colour: the section's, the parent's (fully transparent) or a mix of the two.
        if (skinData_->Section()->Props[0].Transparency >= 100)
            skin::PutBackground(face, face.LogicalBounds(), *background);
        else
            skin::FillRect32(face, face.LogicalBounds(), skinData_->ControlColor(0));
        // On the single-colour path the border mask is painted separately, and only when it is
        // valid.
        if (tables.ValidMask(skinData_->BorderMask))
            skin::PaintBorderMask(face, face.LogicalBounds(), 0, tables, skinData_->BorderMask,
                                  *background);
    }
    // The cache is replaced whole; clearing the stale and in-update flags marks the face as ready.
    skinData_->PaintCache = std::move(face);
    skinData_->PaintCacheStale = false;
    skinData_->InUpdate = false;
    return true;
}

void TsPanel::RepaintWaitingChildren() {
    // Only windowed children with a handle can be asked; one that answers cmdIsUpdating with a
    // non-zero value is invalidated, so it repaints against the new face.
    for (framework::TControl* child : Controls()) {
        auto* windowed = dynamic_cast<framework::TWinControl*>(child);
        if (!windowed || !windowed->HandleAllocated()) continue;
        if (skin::SendSkinCommand(*windowed, skin::SkinCommandWParam(skin::cmdIsUpdating), 0) != 0)
            windowed->Invalidate();
    }
}

void TsPanel::Paint(platform::Canvas& canvas) {
    if (!IsSkinned()) {
        TPanel::Paint(canvas);
        return;
    }
    // Recomposition happens only for a stale or missing cache, so ordinary repaints reuse the
    // bitmap.
    const bool recomposed = skinData_->PaintCacheStale || !skinData_->PaintCache;
    if (recomposed && !ComposeFace()) return;
    ShowFace(canvas, *skinData_->PaintCache);
    PaintSkinnedCaption(canvas);
    OnPaint(this, canvas);
    // Children are invalidated only after a recompose, once the new face is in the cache.
    if (recomposed) RepaintWaitingChildren();
}

void TsPanel::PaintSkinnedCaption(platform::Canvas& canvas) {
    if (Caption().empty()) return;
    // The caption is inset by the border width plus one bevel width for each bevel present: a
    // border of 2 with both bevels of width 1 gives an inset of 4.
    int inset = BorderWidth();
    if (BevelOuter() != framework::TBevelCut::bvNone) inset += BevelWidth();
    if (BevelInner() != framework::TBevelCut::bvNone) inset += BevelWidth();
    const Rect area = ClientRect().Inflate(-inset, -inset);
    unsigned flags = platform::DT_EXPANDTABS | platform::DT_VCENTER | platform::DT_SINGLELINE;
    if (Alignment() == framework::TAlignment::taCenter) flags |= platform::DT_CENTER;
    if (Alignment() == framework::TAlignment::taRightJustify) flags |= platform::DT_RIGHT;
    canvas.SetFont(Font().PlatformFont());
    // The text takes the section's first font colour; the caption is always single-line and
    // vertically centred.
    canvas.SetTextColor(skinData_->Section()->Props[0].FontColor[0]);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    Rect r = area;
    canvas.DrawText(Caption(), r, flags);
}

void TsPanel::WndProc(framework::TMessage& m) {
    if (m.Msg == skin::SkinCommand) {
        const int command = skin::SkinCommandOf(m.WParam);
        // Skin commands go to the skin data and never reach the base panel.
        skinData_->CommonMessage(m);
        if (command == skin::cmdNewSkin || command == skin::cmdRefresh ||
            command == skin::cmdRemoveSkin)
            Invalidate();
        return;
    }
    // Erase is reported as done while skinned, because Paint blits a face the size of the panel.
    if (m.Msg == platform::WM_ERASEBKGND && IsSkinned()) {
        m.Result = 1;
        return;
    }
    // Other messages pass through the skin data first, then reach the base panel.
    skinData_->CommonMessage(m);
    TPanel::WndProc(m);
}

}  // namespace skinctl
