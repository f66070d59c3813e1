#pragma once

#include <array>

#include "platform/Geometry.h"

// Where the parts of a skinned caption bar lie, and what a point on the frame hits. Pure
// geometry: the provider gathers the facts from the form and the skin and paints what this
// places.
namespace skinctl {

enum CaptionButtonKind : int { cbClose, cbMaximize, cbMinimize, cbHelp, CaptionButtonCount };

// A button of the caption bar.
struct CaptionButton {
    int Hit = 0;    // the hit code it answers (close 20, maximise 9, minimise 8, help 21)
    int Mask = -1;  // the skin image with the normal, hot and pressed frames; -1: none
    bool Big = true;
    bool Visible = false;
    bool Enabled = true;
    int State = 0;        // 0 normal, 1 hot, 2 pressed
    platform::Rect Rect;  // window coordinates; empty while invisible
};
using CaptionButtons = std::array<CaptionButton, CaptionButtonCount>;

// The button size when the skin has no image for it.
constexpr int PlainCaptionButtonSize = 21;

// What the layout needs to know about the form and the skin.
struct CaptionFacts {
    platform::Size Window;
    int Border = 0;         // the frame's width on each side
    int CaptionHeight = 0;  // the caption bar, its bottom line included
    bool Maximized = false;
    bool ShowIcon = false;
    int IconSize = 0;  // 0: chosen from the caption height
    // The skin's GLOBALINFO placement of the buttons.
    int IconLeftMargin = 0;        // BILEFT
    int RightMargin = 0;           // BIRIGHT
    int Spacing = 0;               // BISPACE, between big buttons
    bool AlignButtonsTop = false;  // BIVALIGN = 1
    bool HasCaptionSection = false;
    // The caption items, when the form has a title bar: widths of its left- and right-aligned
    // items.
    bool HasTitleBar = false;
    int TitleBarLeftWidth = 0;
    int TitleBarRightWidth = 0;
};

struct CaptionLayout {
    int Centre = 0;           // vertical centre of the caption
    int Bottom = 0;           // the caption's bottom edge (the client area's top)
    platform::Rect Icon;      // empty without an icon
    int ButtonsRight = 0;     // where the button block starts, from the right
    int ButtonsLeft = 0;      // the leftmost visible button's left edge
    platform::Rect TitleBar;  // the caption items' room; empty without a title bar
    platform::Rect Text;      // the caption text
};

// The icon's side for a caption of height h: 1 up to 8, 8 up to 16, 16 above.
int CaptionIconSize(int captionHeight);

// Places icon, buttons (their Rect, from each button's Size), caption items and text. Each
// visible button takes `sizes[i]` (the close button's height for all of them).
CaptionLayout LayOutCaption(const CaptionFacts& facts, CaptionButtons& buttons,
                            const std::array<platform::Size, CaptionButtonCount>& sizes);

// The hit code of a point in window coordinates. Buttons answer their code when enabled and
// the caption otherwise; on a sizeable frame the edges give the sizing codes; within the caption
// the icon gives HTSYSMENU and the rest HTCAPTION; below it HTCLIENT, and HTBORDER on the
// frame. Never a button code for a point beside the skinned buttons.
int HitTestFrame(const CaptionFacts& facts, const CaptionLayout& layout,
                 const CaptionButtons& buttons, bool sizeable, platform::Point p);

}  // namespace skinctl
