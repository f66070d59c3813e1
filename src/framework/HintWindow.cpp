/*
 * Shows hint text in a small popup window. CalcHintRect measures the text with a scratch canvas,
 * ActivateHintAt places that size beside the pointer, and ActivateHint moves the rectangle back
 * onto the screen, stores the hint as the caption, and shows and raises the window. Paint draws
 * the caption inside the padding with the same TextFlags used for measuring, so the wrapping
 * matches. Dispatch draws the frame itself and refuses mouse activation, and ReleaseHandle hides
 * the window but keeps its handle.
 */
#include "framework/HintWindow.h"

#include <algorithm>
#include <string_view>

#include "framework/CurrentWindowSystem.h"
#include "platform/TextMeasure.h"

namespace framework {

using platform::Rect;
using platform::SystemColor;
using platform::WindowSystem;

// Starts hidden so that creating the handle does not show an empty hint; without a current window
// system the default metrics supply the status font, so a hint can be built with none running.
THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner) {
    TControl::SetVisible(false);
    SetColor(clInfoBk);
    AssignSystemFont(Font(), WindowSystem::HasCurrent() ? Ws().Metrics().StatusFont
                                                        : platform::SystemMetrics{}.StatusFont);
    Font().SetColor(clInfoText);
}

THintWindow::~THintWindow() = default;

// A parentless popup with a plain border; its background is the control colour, so erased areas
// match what Paint fills.
void THintWindow::CreateParams(platform::CreateParams& p) {
    TCustomControl::CreateParams(p);
    p.Style = platform::WS_POPUP | platform::WS_BORDER;
    p.ExStyle = platform::WS_EX_TOPMOST | platform::WS_EX_TOOLWINDOW;
    p.Parent = platform::NullWindow;
    p.Background = Color();
}

unsigned THintWindow::TextFlags() const {
    return platform::DT_LEFT | platform::DT_WORDBREAK | platform::DT_NOPREFIX;
}

Rect THintWindow::CalcHintRect(int maxWidth, const std::string& hint) {
    platform::TextMeasure measuring;
    platform::Canvas& canvas = measuring.Canvas();
    canvas.SetFont(Font().PlatformFont());
    int border = WindowSystem::HasCurrent() ? Ws().Metrics().Border : 1;
    int chrome = 2 * border;
    // Example with a border of 1 and maxWidth 800: chrome is 2 and available is 800 - 2 - 3 - 3 =
    // 792; std::max keeps it at least 1 when the limit is smaller than the chrome.
    int available = std::max(1, maxWidth - chrome - PaddingLeft - PaddingRight);
    // Measuring with word breaks keeps the width it is given, so a short hint would come out
    // as wide as the limit: take the widest line first and wrap only when that is too wide.
    int widest = 0;
    // Runs while start <= size, so an empty hint or a trailing newline still measures one empty
    // line; start = end + 1 steps past the newline and ends the loop after the last line.
    for (std::size_t start = 0; start <= hint.size();) {
        std::size_t end = hint.find('\n', start);
        if (end == std::string::npos) end = hint.size();
        Rect line{0, 0, 0, 0};
        canvas.DrawText(std::string_view(hint).substr(start, end - start), line,
                        platform::DT_CALCRECT | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
        widest = std::max(widest, line.Width());
        start = end + 1;
    }
    // Example: a widest line of 100 gives a text width of 100 and, with a one-line height of 13
    // and a border of 1, a result of (0, 0, 108, 19).
    Rect text{0, 0, std::min(available, std::max(1, widest)), 0};
    canvas.DrawText(hint, text, TextFlags() | platform::DT_CALCRECT);
    // An empty hint still gets the height of one line, so the window never collapses.
    int height = std::max(text.Height(), canvas.GetTextMetrics().Height);
    return Rect{0, 0, text.Width() + chrome + PaddingLeft + PaddingRight,
                height + chrome + PaddingTop + PaddingBottom};
}

// The caption and bounds are set before the window is shown, so the first paint already has the
// new text and size.
void THintWindow::ActivateHint(Rect screenRect, const std::string& hint) {
    platform::Size screen = Ws().GetBackend().ScreenSize();
    int width = screenRect.Width();
    int height = screenRect.Height();
    // Example: on a 1920-wide screen, a 200-wide rectangle at 1850 moves to 1720; one wider than
    // the screen starts at 0.
    int left = std::max(0, std::min(screenRect.Left, screen.Width - width));
    int top = std::max(0, std::min(screenRect.Top, screen.Height - height));
    SetCaption(hint);
    SetBounds(left, top, width, height);
    TControl::SetVisible(true);
    platform::WindowHandle h = Handle();
    Ws().ShowWindow(h, true);
    Ws().BringToTop(h);
    Invalidate();
}

void THintWindow::ActivateHintAt(platform::Point pointer, const std::string& hint) {
    constexpr int MaxWidth = 800;
    constexpr platform::Point Offset{8, 16};
    constexpr int ExtraHeight = 4;
    const Rect size = CalcHintRect(MaxWidth, hint);
    // ExtraHeight is added after measuring, so the window is 4 pixels taller than CalcHintRect
    // reports.
    ActivateHint(Rect::FromSize(pointer.X + Offset.X, pointer.Y + Offset.Y, size.Width(),
                                size.Height() + ExtraHeight),
                 hint);
}

void THintWindow::ReleaseHandle() {
    TControl::SetVisible(false);
    // Checking HandleAllocated first means hiding a hint that was never shown does not create a
    // window.
    if (HandleAllocated()) Ws().ShowWindow(Handle(), false);
}

bool THintWindow::IsShowing() const { return HandleAllocated() && Showing(); }

void THintWindow::Dispatch(TMessage& m) {
    switch (m.Msg) {
        // Handled here entirely, without the base class, so only PaintBorder draws the non-client
        // area.
        case platform::WM_NCPAINT: {
            platform::Canvas canvas = Ws().GetNonClientDC(Handle());
            PaintBorder(canvas);
            m.Result = 0;
            return;
        }
        case platform::WM_MOUSEACTIVATE:
            m.Result = 3;  // MA_NOACTIVATE: a hint never takes the activation
            return;
        default: break;
    }
    TCustomControl::Dispatch(m);
}

void THintWindow::PaintBorder(platform::Canvas& canvas) {
    Rect whole = Ws().GetWindowRect(Handle());
    // The window rectangle is in screen coordinates; offsetting it by its own top-left gives the
    // window-relative frame the non-client canvas draws in.
    canvas.FrameRect(whole.Offset(-whole.Left, -whole.Top), clBlack);
}

void THintWindow::Paint(platform::Canvas& canvas) {
    Rect client = ClientRect();
    canvas.FillRect(client, Color());
    canvas.SetFont(Font().PlatformFont());
    canvas.SetTextColor(Font().Color());
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    Rect text{client.Left + PaddingLeft, client.Top + PaddingTop, client.Right - PaddingRight,
              client.Bottom - PaddingBottom};
    canvas.DrawText(Caption(), text, TextFlags());
}

}  // namespace framework
