// The layer's own plain frame: metrics, hit-testing, painting, and the start of caption dragging
// and caption button presses (the input router tracks them from there). A skin takes all of this
// over by subclassing the window.

#include <algorithm>

#include "platform/FrameLayout.h"
#include "platform/InputRouter.h"
#include "platform/WindowRecord.h"
#include "platform/WindowSystem.h"

namespace platform {

// The frame width is chosen by priority, so a sizing frame wins over a dialog frame, which wins
// over a plain border. A caption needs every bit of WS_CAPTION. For a sizing frame of 4, a client
// edge of 2, a caption of 18 and a 200x100 window, the client is {6, 24, 194, 94}.
FrameLayout ComputeFrameLayout(std::uint32_t style, std::uint32_t exStyle, Size size,
                               const SystemMetrics& m) {
    FrameLayout f;
    bool captioned = (style & WS_CAPTION) == WS_CAPTION;
    if (style & WS_THICKFRAME)
        f.Frame = m.SizingFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        f.Frame = m.FixedFrame;
    else if (style & WS_BORDER)
        f.Frame = m.Border;
    f.ClientEdge = (exStyle & WS_EX_CLIENTEDGE) ? m.ClientEdge : 0;
    int captionHeight = captioned ? m.CaptionHeight : 0;
    int inset = f.Frame + f.ClientEdge;
    f.Client = Rect{inset, f.Frame + captionHeight + f.ClientEdge, size.Width - inset,
                    size.Height - inset};
    // Without a caption, the caption, icon and buttons keep the FrameLayout defaults, and the hit
    // test and the painter then find nothing there.
    if (!captioned) return f;

    // The bottom sits one pixel above the client's top. DefNcPaint fills that row with the button
    // face. In the example, the caption is {4, 4, 196, 21}.
    f.Caption = Rect{f.Frame, f.Frame, size.Width - f.Frame, f.Frame + captionHeight - 1};
    int buttonHeight = captionHeight - 5;
    int buttonWidth = m.CaptionButtonWidth;
    int top = f.Caption.Top + 2;
    int right = f.Caption.Right - 2;
    if (style & WS_SYSMENU) {
        f.Icon = Rect::FromSize(f.Caption.Left + 2,
                                f.Caption.Top + (captionHeight - 1 - m.SmallIcon) / 2, m.SmallIcon,
                                m.SmallIcon);
        // The close button appears only with a system menu. It is right-aligned with a 2-pixel
        // margin, and `right` then steps past it plus a 2-pixel gap for the next button.
        f.CloseButton = Rect{right - buttonWidth, top, right, top + buttonHeight};
        right = f.CloseButton.Left - 2;
        // If either box style is set, both buttons are laid out, and the one whose style is absent
        // is only marked disabled. Minimize sits directly left of maximize, with no gap.
        if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) {
            f.MaximizeButton = Rect{right - buttonWidth, top, right, top + buttonHeight};
            f.MinimizeButton = f.MaximizeButton.Offset(-buttonWidth, 0);
            f.MaximizeEnabled = (style & WS_MAXIMIZEBOX) != 0;
            f.MinimizeEnabled = (style & WS_MINIMIZEBOX) != 0;
        }
    }
    return f;
}

namespace {
// Which edge or corner of a sizeable frame a point on the frame lies on.
int SizingHit(Point p, Size size, int frame) {
    // The corners are frame-sized squares. With a frame of 4 on a 200x100 window, the point (198,
    // 2) is both top and right and yields HTTOPRIGHT.
    const bool left = p.X < frame, right = p.X >= size.Width - frame;
    const bool top = p.Y < frame, bottom = p.Y >= size.Height - frame;
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    return HTBORDER;
}
}  // namespace

// The tests run from the most specific area to the least. The buttons and icon lie inside the
// caption, so they must be checked before it, or they would read as HTCAPTION.
LRESULT WindowSystem::DefNcHitTest(WindowHandle h, Point screen) {
    const Window& w = Get(h);
    Rect wr = GetWindowRect(h);
    Point p{screen.X - wr.Left, screen.Y - wr.Top};
    if (!Rect{0, 0, w.Width(), w.Height()}.Contains(p)) return HTNOWHERE;
    // This uses the window's stored ClientArea rather than the computed f.Client, so the client
    // test follows whatever area the window holds.
    if (w.ClientArea.Contains(p)) return HTCLIENT;
    FrameLayout f = ComputeFrameLayout(w.Style, w.ExStyle, Size{w.Width(), w.Height()}, metrics_);
    if (f.CloseButton.Contains(p)) return HTCLOSE;
    if (f.MaximizeButton.Contains(p)) return HTMAXBUTTON;
    if (f.MinimizeButton.Contains(p)) return HTMINBUTTON;
    if (f.Icon.Contains(p)) return HTSYSMENU;
    if (f.Caption.Contains(p)) return HTCAPTION;
    // A point that is neither client nor caption is an edge or corner only on a sizing frame; any
    // other frame reports HTBORDER.
    if (w.Style & WS_THICKFRAME) return SizingHit(p, Size{w.Width(), w.Height()}, f.Frame);
    return HTBORDER;
}

namespace {
// An empty rectangle draws nothing, so buttons the layout left out cost nothing. When pressed, the
// light and dark edges swap for a sunken look, and the glyph shifts by one pixel.
void DrawCaptionButton(Canvas& c, const Rect& r, const char* glyph, bool pressed, bool enabled) {
    if (r.IsEmpty()) return;
    c.FillRect(r, SystemColor(COLOR_BTNFACE));
    if (pressed) {
        c.Draw3DFrame(r, SystemColor(COLOR_3DDKSHADOW), SystemColor(COLOR_BTNHIGHLIGHT));
        c.Draw3DFrame(r.Inflate(-1, -1), SystemColor(COLOR_BTNSHADOW), SystemColor(COLOR_3DLIGHT));
    } else {
        c.Draw3DFrame(r, SystemColor(COLOR_BTNHIGHLIGHT), SystemColor(COLOR_3DDKSHADOW));
        c.Draw3DFrame(r.Inflate(-1, -1), SystemColor(COLOR_3DLIGHT), SystemColor(COLOR_BTNSHADOW));
    }
    FontSpec marlett;
    marlett.Face = "Marlett";
    // The glyph font is 6 pixels shorter than the button, which leaves room for the double 3D
    // edge.
    marlett.Height = r.Height() - 6;
    c.SetFont(marlett);
    c.SetBkMode(BackgroundMode::Transparent);
    c.SetTextColor(SystemColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    Rect glyphRect = pressed ? r.Offset(1, 1) : r;
    c.DrawText(glyph, glyphRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
}  // namespace

void WindowSystem::DefNcPaint(WindowHandle h) {
    const Window& w = Get(h);
    Canvas c = GetNonClientDC(h);
    int width = w.Width(), height = w.Height();
    FrameLayout f = ComputeFrameLayout(w.Style, w.ExStyle, Size{width, height}, metrics_);
    Rect whole{0, 0, width, height};
    // A frame exactly one border wide gets a single line; any wider frame gets the face fill and a
    // double raised edge.
    if (f.Frame == metrics_.Border) {
        c.FrameRect(whole, SystemColor(COLOR_WINDOWFRAME));
    } else if (f.Frame > 0) {
        c.FillRect(whole, SystemColor(COLOR_BTNFACE));
        c.Draw3DFrame(whole, SystemColor(COLOR_3DLIGHT), SystemColor(COLOR_3DDKSHADOW));
        c.Draw3DFrame(whole.Inflate(-1, -1), SystemColor(COLOR_BTNHIGHLIGHT),
                      SystemColor(COLOR_BTNSHADOW));
    }
    if (f.ClientEdge > 0) {
        // Inflating the client by ClientEdge puts the sunken edge in the ring between the client
        // and the frame.
        Rect edge = f.Client.Inflate(f.ClientEdge, f.ClientEdge);
        c.Draw3DFrame(edge, SystemColor(COLOR_BTNSHADOW), SystemColor(COLOR_BTNHIGHLIGHT));
        c.Draw3DFrame(edge.Inflate(-1, -1), SystemColor(COLOR_3DDKSHADOW),
                      SystemColor(COLOR_3DLIGHT));
    }
    if (f.Caption.IsEmpty()) return;
    bool active = GetActiveWindow() == h;
    c.GradientFillRect(
        f.Caption, SystemColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION),
        SystemColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION), false);
    c.FillRect(Rect{f.Caption.Left, f.Caption.Bottom, f.Caption.Right, f.Caption.Bottom + 1},
               SystemColor(COLOR_BTNFACE));
    c.SetFont(metrics_.CaptionFont);
    c.SetBkMode(BackgroundMode::Transparent);
    c.SetTextColor(SystemColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // When present, the minimize button is the leftmost button, so the title stops before it, then
    // before close, and otherwise at the caption's end, with 4 pixels of padding.
    int textRight = !f.MinimizeButton.IsEmpty() ? f.MinimizeButton.Left
                    : !f.CloseButton.IsEmpty()  ? f.CloseButton.Left
                                                : f.Caption.Right;
    Rect textRect{f.Icon.IsEmpty() ? f.Caption.Left + 4 : f.Icon.Right + 4, f.Caption.Top,
                  textRight - 4, f.Caption.Bottom};
    c.DrawText(w.Text, textRect,
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);

    // The pressed look comes from the caption tracker, so a button stays sunken only while the
    // router's tracker holds that press.
    const CaptionTracker& tracker = input_->Caption();
    auto pressed = [&](int hit) { return tracker.IsPressed(h, hit); };
    DrawCaptionButton(c, f.CloseButton, "r", pressed(HTCLOSE), true);
    DrawCaptionButton(c, f.MaximizeButton, "1", pressed(HTMAXBUTTON), f.MaximizeEnabled);
    DrawCaptionButton(c, f.MinimizeButton, "0", pressed(HTMINBUTTON), f.MinimizeEnabled);
}

// A caption press is turned into a WM_SYSCOMMAND, so a window procedure can intercept the move. A
// press on a disabled minimize or maximize button is dropped, and any other button press starts
// tracking in the router.
void WindowSystem::DefNcButtonDown(WindowHandle h, int hit, Point screen) {
    switch (hit) {
        case HTCAPTION:
            SendMessage(h, WM_SYSCOMMAND, SC_MOVE | WPARAM(HTCAPTION),
                        MakeLParam(screen.X, screen.Y));
            break;
        case HTCLOSE:
        case HTMINBUTTON:
        case HTMAXBUTTON: {
            const Window& w = Get(h);
            FrameLayout f =
                ComputeFrameLayout(w.Style, w.ExStyle, Size{w.Width(), w.Height()}, metrics_);
            if ((hit == HTMINBUTTON && !f.MinimizeEnabled) ||
                (hit == HTMAXBUTTON && !f.MaximizeEnabled))
                break;
            input_->Caption().StartButton(h, hit);
            break;
        }
        default: break;
    }
}

void WindowSystem::DefSysCommand(WindowHandle h, WPARAM cmd) {
    switch (cmd & 0xFFF0) {
        case SC_CLOSE: SendMessage(h, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: Minimize(h); break;
        case SC_RESTORE: ShowWindow(h, true); break;
        case SC_MOVE: {
            // Only a window without a parent can be dragged by its caption.
            if (!IsNull(GetParent(h))) break;
            const Rect& b = Get(h).Bounds;
            Point cursor = GetCursorPos();
            // The drag keeps the grab point: with bounds at (100, 50) and the cursor at (130, 60),
            // the offset passed is (30, 10).
            input_->Caption().StartDrag(h, Point{cursor.X - b.Left, cursor.Y - b.Top});
            break;
        }
        default: break;
    }
}

}  // namespace platform
