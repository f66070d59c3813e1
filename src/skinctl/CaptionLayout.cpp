/*
 * Works out where the icon, buttons, caption items and text of a skinned caption bar lie, and
 * which hit code a point on the frame gives. LayOutCaption runs first: it sets the icon, then lets
 * PlaceButtons write each button's Rect from right to left, then fits the title bar or the text
 * between the icon and the leftmost button. HitTestFrame then reads those button Rects and the
 * layout's Bottom and Icon, so it needs a layout from the same facts and buttons. Nothing is kept
 * between calls.
 */
#include "skinctl/CaptionLayout.h"

#include <algorithm>

#include "platform/Messages.h"

namespace skinctl {

using platform::Point;
using platform::Rect;

// Thresholds by caption height: 8 gives 1, 12 gives 8, 16 gives 8, 20 gives 16.
int CaptionIconSize(int captionHeight) {
    if (captionHeight <= 8) return 1;
    if (captionHeight <= 16) return 8;
    return 16;
}

namespace {

// Lays the visible buttons right to left from x; returns the left edge of the last one.
int PlaceButtons(const CaptionFacts& f, int centre, CaptionButtons& buttons,
                 const std::array<platform::Size, CaptionButtonCount>& sizes) {
    // The right inner edge of the frame, the same value LayOutCaption stores as ButtonsRight.
    int x = f.Window.Width - f.RightMargin - f.Border;
    int left = x;
    // Every button takes the close button's height, whatever height its own entry in sizes has.
    const int height = sizes[cbClose].Height;
    // Top-aligned big buttons sit at the frame's top, or below the border when maximised.
    const int captionTop = f.Maximized ? f.Border : 0;
    for (int i : {cbClose, cbMaximize, cbMinimize, cbHelp}) {
        CaptionButton& b = buttons[std::size_t(i)];
        // An invisible button takes no room, so the next visible one moves into its place; its
        // empty Rect also keeps HitTestFrame from matching it.
        if (!b.Visible) {
            b.Rect = Rect{};
            continue;
        }
        // The help button stands 6 pixels further from the button on its right.
        if (i == cbHelp) x -= 6;
        const int width = sizes[std::size_t(i)].Width;
        // Centred buttons use integer halving: centre 13 and height 21 give top 13 - 10 = 3.
        const int top = b.Big && f.AlignButtonsTop ? captionTop : centre - height / 2;
        b.Rect = Rect{x - width, top, x, top + height};
        left = b.Rect.Left;
        // Only big buttons leave Spacing after them; small ones touch their neighbour.
        x = b.Rect.Left - (b.Big ? f.Spacing : 0);
    }
    // With no visible button this is still the start x, so the button block has zero width.
    return left;
}

}  // namespace

CaptionLayout LayOutCaption(const CaptionFacts& f, CaptionButtons& buttons,
                            const std::array<platform::Size, CaptionButtonCount>& sizes) {
    CaptionLayout l;
    // For example, CaptionHeight 22 and Border 4 give 11 + 2 = 13, or 15 when maximised.
    l.Centre = f.CaptionHeight / 2 + f.Border / 2 + (f.Maximized ? 2 : 0);
    l.Bottom = f.Border + f.CaptionHeight;
    if (f.ShowIcon) {
        // An IconSize of zero or less falls back to the size chosen from the caption height.
        const int side = f.IconSize > 0 ? f.IconSize : CaptionIconSize(f.CaptionHeight);
        l.Icon = Rect::FromSize(f.Border + f.IconLeftMargin, l.Centre - side / 2, side, side);
    }
    l.ButtonsRight = f.Window.Width - f.RightMargin - f.Border;
    l.ButtonsLeft = PlaceButtons(f, l.Centre, buttons, sizes);

    if (f.HasTitleBar) {
        const int left = f.ShowIcon ? l.Icon.Right + 6 : f.Border + f.IconLeftMargin;
        const int top = f.Maximized ? 6 : 0;
        // std::max keeps the title bar from turning inside out when the buttons reach past its
        // left edge; 6 pixels stay free before the buttons.
        l.TitleBar = Rect{left, top, std::max(left, l.ButtonsLeft - 6), l.Bottom};
        // The text is inset by the widths of the caption items plus 8 pixels on each side, so it
        // can end up with a negative width until the clamp below.
        l.Text = Rect{l.TitleBar.Left + f.TitleBarLeftWidth + 8, f.Border,
                      l.TitleBar.Right - f.TitleBarRightWidth - 8, l.Bottom};
    } else {
        const int iconWidth = f.ShowIcon ? l.Icon.Width() : 0;
        // For example, Border 4, a 16-pixel icon, margin 2 and a caption section give 4 + 16 + 2 +
        // 4 + 2 = 28.
        const int left =
            f.Border + iconWidth + f.IconLeftMargin + 4 + (f.HasCaptionSection ? 2 : 0);
        const int buttonsWidth = l.ButtonsRight - l.ButtonsLeft;
        // The right edge is measured from the window width less the whole button span (spacing and
        // help gap included) and 12 more pixels.
        l.Text = Rect{left, f.Border, f.Window.Width - buttonsWidth - 12, l.Bottom};
    }
    // A crowded caption leaves an empty text rectangle at its left edge, never an inverted one.
    if (l.Text.Right < l.Text.Left) l.Text.Right = l.Text.Left;
    return l;
}

namespace {

int SizingHit(const CaptionFacts& f, Point p) {
    // With Border 4 and a width of 300, the left band is x < 4 and the right band is x ≥ 296.
    const bool left = p.X < f.Border, right = p.X >= f.Window.Width - f.Border;
    const bool top = p.Y < f.Border, bottom = p.Y >= f.Window.Height - f.Border;
    // Corners come before plain edges. The 0 returned below means no sizing edge, which the
    // caller's if treats as false.
    if (top) return left ? platform::HTTOPLEFT : right ? platform::HTTOPRIGHT : platform::HTTOP;
    if (bottom)
        return left ? platform::HTBOTTOMLEFT : right ? platform::HTBOTTOMRIGHT : platform::HTBOTTOM;
    if (left) return platform::HTLEFT;
    if (right) return platform::HTRIGHT;
    return 0;
}

}  // namespace

int HitTestFrame(const CaptionFacts& f, const CaptionLayout& l, const CaptionButtons& buttons,
                 bool sizeable, Point p) {
    if (!Rect{0, 0, f.Window.Width, f.Window.Height}.Contains(p)) return platform::HTNOWHERE;
    // Buttons are tested before the sizing edges, so a button that reaches into the border band
    // keeps its own code.
    for (const CaptionButton& b : buttons) {
        if (!b.Visible || !b.Rect.Contains(p)) continue;
        // A disabled button is part of the caption: pressing it drags the window.
        return b.Enabled ? b.Hit : platform::HTCAPTION;
    }
    // A maximised frame, or one that is not sizeable, gives no sizing codes.
    if (sizeable && !f.Maximized)
        if (int hit = SizingHit(f, p)) return hit;
    if (p.Y < l.Bottom) {
        if (l.Icon.Contains(p)) return platform::HTSYSMENU;
        return platform::HTCAPTION;
    }
    // Outside the caption the border band answers HTBORDER, whether or not the frame is sizeable.
    if (p.X < f.Border || p.X >= f.Window.Width - f.Border || p.Y >= f.Window.Height - f.Border)
        return platform::HTBORDER;
    return platform::HTCLIENT;
}

}  // namespace skinctl
