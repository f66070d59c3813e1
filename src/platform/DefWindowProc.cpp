// What a window does with a message its own procedure passes on.

#include "platform/FrameLayout.h"
#include "platform/MessagePayload.h"
#include "platform/WindowRecord.h"
#include "platform/WindowSystem.h"

namespace platform {

namespace {
// The hit-test codes of the caption buttons. A double click on one of these is handled like a
// press; elsewhere on the frame it is ignored.
bool IsCaptionButton(int hit) { return hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON; }
}  // namespace

// The native title follows only for a top-level window that has a surface. The frame repaints only
// when every bit of WS_CAPTION is set, so that the caption shows the new text.
void WindowSystem::DefSetText(WindowHandle h, const std::string& text) {
    Window& w = Get(h);
    w.Text = text;
    if (IsNull(w.Parent) && w.Surface != SurfaceId::None) backend_->SetTitle(w.Surface, w.Text);
    if ((w.Style & WS_CAPTION) == WS_CAPTION) InvalidateNonClient(h);
}

// An activated window takes the focus unless it holds it already somewhere inside.
void WindowSystem::FocusOnActivation(WindowHandle h) {
    // An invisible window does not take the focus. The loop walks up from the focused window
    // through its parents; if it meets h, the focus already lies inside h and stays where it is.
    if (!IsWindowVisible(h)) return;
    for (WindowHandle f = GetFocus(); !IsNull(f) && IsWindow(f); f = GetParent(f))
        if (f == h) return;
    SetFocus(h);
}

LRESULT WindowSystem::DefWindowProc(WindowHandle h, UINT msg, WPARAM wp, LPARAM lp) {
    Window* w = Find(h);
    // A handle no longer in the table yields 0 for every message.
    if (!w) return 0;
    switch (msg) {
        case WM_NCCALCSIZE: {
            Rect* r = LParamPayload<WM_NCCALCSIZE>(lp);
            // The rectangle comes in as the window's rectangle and goes out as its client area.
            // The layout is computed in window coordinates and shifted by the rectangle's origin:
            // a window at (100,50) whose client starts at (4,24) gets a client starting at
            // (104,74).
            FrameLayout f =
                ComputeFrameLayout(w->Style, w->ExStyle, Size{r->Width(), r->Height()}, metrics_);
            *r = f.Client.Offset(r->Left, r->Top);
            return 0;
        }
        case WM_NCHITTEST: return DefNcHitTest(h, Point{GetXLParam(lp), GetYLParam(lp)});
        case WM_NCPAINT: DefNcPaint(h); return 0;
        case WM_NCACTIVATE: InvalidateNonClient(h); return 1;
        case WM_NCLBUTTONDOWN:
            DefNcButtonDown(h, int(wp), Point{GetXLParam(lp), GetYLParam(lp)});
            return 0;
        case WM_NCLBUTTONDBLCLK:
            // A quick second click on a caption button is a click like any other.
            if (IsCaptionButton(int(wp)))
                DefNcButtonDown(h, int(wp), Point{GetXLParam(lp), GetYLParam(lp)});
            return 0;
        case WM_SYSCOMMAND: DefSysCommand(h, wp); return 0;
        case WM_CLOSE: DestroyWindow(h); return 0;
        case WM_ERASEBKGND: {
            // A window with no background colour erases nothing and reports 0, which leaves the
            // erasing to its painting.
            if (w->Background == ColorNone) return 0;
            Canvas* canvas = WParamPayload<WM_ERASEBKGND>(wp);
            canvas->FillRect(GetClientRect(h), w->Background);
            return 1;
        }
        case WM_PAINT: {
            PaintStruct ps;
            // An empty BeginPaint and EndPaint pair: the window draws nothing of its own in its
            // client area.
            BeginPaint(h, ps);
            EndPaint(h, ps);
            return 0;
        }
        case WM_SETTEXT: DefSetText(h, *LParamPayload<WM_SETTEXT>(lp)); return 1;
        // The text is copied whole into the caller's string, and the result is its length in
        // bytes.
        case WM_GETTEXT: *LParamPayload<WM_GETTEXT>(lp) = w->Text; return LRESULT(w->Text.size());
        case WM_GETTEXTLENGTH: return LRESULT(w->Text.size());
        // The flag is stored as given; nothing is repainted here.
        case WM_SETREDRAW: w->Redraw = wp != 0; return 0;
        case WM_ACTIVATE:
            if (LoWord(wp) != WA_INACTIVE) FocusOnActivation(h);
            return 0;
        case WM_RBUTTONUP: {
            // WM_CONTEXTMENU carries screen coordinates, so the click point is converted, and the
            // window names itself as the source in wParam.
            Point s = ClientToScreen(h, Point{GetXLParam(lp), GetYLParam(lp)});
            SendMessage(h, WM_CONTEXTMENU, WPARAM(h), MakeLParam(s.X, s.Y));
            return 0;
        }
        case WM_CONTEXTMENU:
            // An unhandled context-menu request climbs to the parent unchanged, and the parent's
            // result comes back. At a top-level window it ends with 0.
            if (!IsNull(w->Parent)) return SendMessage(w->Parent, WM_CONTEXTMENU, wp, lp);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt+F4 reaches the top-level window as a close command, whichever child held the
            // focus.
            if (wp == VK_F4) SendMessage(GetTopLevel(h), WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        // Returning 1 (MA_ACTIVATE) lets a click activate the window.
        case WM_MOUSEACTIVATE: return 1;
        default: return 0;
    }
}

}  // namespace platform
