/*
 * A skinned control's paint goes through these helpers. It learns what lies behind it by asking
 * its parent, or takes its own colour without one. It gives the section and text painters its skin
 * data, then recolours the finished face with its own hue and saturation and copies it to the
 * canvas. The skin structures stay default-built when there is no manager or the data is not
 * skinned.
 */
#include "skinctl/SkinnedFace.h"

#include <algorithm>

#include "skin/Recolor.h"
#include "skin/SkinManager.h"

namespace skinctl {

std::optional<skin::BackgroundInfo> BackgroundBehind(framework::TControl& control,
                                                     skin::TsCommonData& data) {
    skin::BackgroundRequest request;
    // The request carries the control's place in its parent and its own rectangle from the origin,
    // so the parent paints just the part under it.
    request.X = control.Left();
    request.Y = control.Top();
    request.Rect = platform::Rect{0, 0, control.Width(), control.Height()};
    if (control.Parent()) {
        skin::AskParentBackground(request, *control.Parent(), false);
    } else {
        // Without a parent the answer is the control's own colour.
        request.Kind = skin::AnswerColor;
        request.Color = control.Color();
    }
    if (request.Kind == skin::AnswerNotReady) {
        // The data is marked as updating, and no face is built from a background that is not
        // ready.
        data.InUpdate = true;
        return std::nullopt;
    }
    return skin::BackgroundOfRequest(request);
}

skin::ControlSkin ControlSkinOf(const skin::TsCommonData& data) {
    skin::ControlSkin c;
    const skin::TsSkinManager* manager = data.SkinManager();
    if (!manager || !data.IsSkinned()) return c;
    c.Tables = &manager->Tables();
    c.SectionIndex = data.SectionIndex;
    c.BorderMask = data.BorderMask;
    c.NormalTexture = data.NormalTexture;
    c.HotTextureMask = data.HotTextureMask;
    c.CustomColor = data.CustomColor();
    // 0 when the data has no host control.
    c.OwnColor = data.HostControl ? data.HostControl->Color() : 0;
    return c;
}

skin::TextSkin TextSkinOf(const skin::TsCommonData& data, platform::Bitmap32* cache) {
    skin::TextSkin t;
    const skin::TsSkinManager* manager = data.SkinManager();
    if (!manager || !data.IsSkinned()) return t;
    t.Tables = &manager->Tables();
    t.SectionIndex = data.SectionIndex;
    t.CustomFont = data.CustomFont();
    // Only TsCtrlSkinData carries a hue offset and saturation; other data keep the defaults.
    if (const auto* own = dynamic_cast<const skin::TsCtrlSkinData*>(&data)) {
        t.HueOffset = own->HUEOffset();
        t.Saturation = own->Saturation();
    }
    t.Cache = cache;
    return t;
}

void RecolorFace(const skin::TsCommonData& data, platform::Bitmap32& face) {
    const auto* own = dynamic_cast<const skin::TsCtrlSkinData*>(&data);
    if (!own) return;
    // Each change is applied only when it is non-zero, so a zero offset leaves the face untouched.
    if (own->HUEOffset() != 0) skin::HueShiftBitmap(face, own->HUEOffset());
    if (own->Saturation() != 0) skin::SaturateBitmap(face, own->Saturation());
}

int SectionStateIndex(const skin::TsCommonData& data, int visualState) {
    const skin::TsGeneralData* section = data.Section();
    if (!section) return 0;
    // State 3 falls back to 1 in a section with fewer than four states. Example: with 2 states, 3
    // becomes 1, and clamp(1, 0, 1) keeps 1. With 0 states the upper bound is max(0, -1) = 0, so
    // the result is 0.
    if (visualState == 3 && section->States < 4) visualState = 1;
    return std::clamp(visualState, 0, std::max(0, section->States - 1));
}

void ShowFace(platform::Canvas& canvas, const platform::Bitmap32& face) {
    canvas.BitBlt(face.LogicalBounds(), face, platform::Point{0, 0});
}

platform::ColorRef ParentColorOf(const framework::TControl& control) {
    // Falls back to the system button face for a control without a parent.
    return control.Parent() ? control.Parent()->Color()
                            : platform::SystemColor(platform::COLOR_BTNFACE);
}

}  // namespace skinctl
