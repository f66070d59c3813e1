/*
 * Subclasses pop-up menu windows when the window hook reports their creation. The previous
 * procedure is kept in a shared pointer captured by the new one, and a window property marks the
 * window so that it is adapted only once. The new procedure shrinks the client by PopupFrameWidth,
 * paints the frame, erases the client from the pop-up background that TsSkinableMenus hands out
 * for the current window size, and reshapes the window after each resize. Once no skin manager
 * remains, every message goes to the previous procedure. The destroy hook makes TsSkinableMenus
 * forget the window's background.
 */
#include "skinctl/PopupMenuAdapter.h"

#include <memory>
#include <optional>

#include "framework/CurrentWindowSystem.h"
#include "framework/PopupMenuWindow.h"
#include "platform/MessagePayload.h"
#include "platform/WindowSystem.h"
#include "skin/CommonData.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"
#include "skinctl/TsSkinableMenus.h"

namespace skinctl {

using framework::Ws;

using platform::LPARAM;
using platform::LRESULT;
using platform::Rect;
using platform::UINT;
using platform::WindowHandle;
using platform::WindowSystem;
using platform::WPARAM;

namespace {

constexpr const char* AdapterProperty = "TsPopupMenuAdapter";

platform::Size WindowSize(WindowHandle h) {
    const Rect r = Ws().GetWindowRect(h);
    return platform::Size{r.Width(), r.Height()};
}

platform::Bitmap32& BackgroundOf(WindowHandle h) {
    return TsSkinableMenus::Instance().PopupBackground(h, WindowSize(h));
}

void PaintFrame(WindowHandle h) {
    platform::Canvas canvas = Ws().GetNonClientDC(h);
    const platform::Size size = WindowSize(h);
    canvas.BitBlt(Rect{0, 0, size.Width, size.Height}, BackgroundOf(h), platform::Point{0, 0});
}

void EraseClient(WindowHandle h, platform::Canvas& canvas) {
    // The source point is the client area's top-left, so the client shows the part of the
    // background that lies under it. Example: behind a 3-pixel frame, client pixel (0,0) takes
    // background pixel (3,3).
    canvas.BitBlt(Ws().GetClientRect(h), BackgroundOf(h), Ws().GetClientArea(h).TopLeft());
}

void Shape(WindowHandle h, const skin::TsSkinManager& manager) {
    Ws().SetWindowRegion(h, PopupRegion(manager.Tables(), WindowSize(h)));
}

LRESULT AdapterProc(const platform::WndProcRef& previous, WindowHandle h, UINT msg, WPARAM wp,
                    LPARAM lp) {
    auto pass = [&] { return WindowSystem::CallWindowProc(previous, h, msg, wp, lp); };
    const skin::TsSkinManager* manager = TsSkinableMenus::Manager();
    // The skin went while the menu was open: the plain menu carries on.
    if (!manager) return pass();
    switch (msg) {
        case platform::WM_NCCALCSIZE: {
            Rect* r = platform::LParamPayload<platform::WM_NCCALCSIZE>(lp);
            *r = r->Inflate(-PopupFrameWidth, -PopupFrameWidth);
            return 0;
        }
        case platform::WM_NCPAINT: PaintFrame(h); return 0;
        case platform::WM_ERASEBKGND:
            EraseClient(h, *platform::WParamPayload<platform::WM_ERASEBKGND>(wp));
            // 1 reports the background as erased.
            return 1;
        case platform::WM_SIZE: {
            // The previous procedure sizes the window first, so the region is cut from the new
            // window rectangle.
            const LRESULT result = pass();
            Shape(h, *manager);
            return result;
        }
        case skin::SkinCommand:
            // Answers the skin's is-handled query so the skin leaves this window alone; other skin
            // commands pass through.
            if (skin::SkinCommandOf(wp) == skin::cmdIsHandled) return 1;
            break;
        default: break;
    }
    return pass();
}

// A menu the skin wants see-through is layered from the start at its opacity: it never shows
// opaque first, and never waits invisible for a paint.
void SeeThrough(WindowHandle h, const skin::TsSkinManager& manager) {
    const std::uint8_t alpha = manager.MenuSupport().AlphaBlend;
    // 255 is fully opaque: the window is not layered.
    if (alpha == 255) return;
    Ws().SetExStyle(h, Ws().GetExStyle(h) | platform::WS_EX_LAYERED);
    Ws().SetLayeredAlpha(h, alpha);
}

void Adapt(WindowHandle h, const skin::TsSkinManager& manager) {
    SeeThrough(h, manager);
    // Held by a shared pointer so every copy of the new procedure's lambda calls the same previous
    // procedure.
    auto previous = std::make_shared<platform::WndProcRef>(Ws().GetWindowProc(h));
    Ws().SetWindowProc(
        h, platform::MakeWndProc([previous](WindowHandle w, UINT msg, WPARAM wp, LPARAM lp) {
            return AdapterProc(*previous, w, msg, wp, lp);
        }));
    // Set last; IsPopupMenuAdapted then reports the window as adapted, and later create hooks skip
    // it.
    Ws().SetProp(h, AdapterProperty, 1);
}

}  // namespace

bool IsPopupMenuAdapted(WindowHandle window) {
    return WindowSystem::HasCurrent() && Ws().IsWindow(window) &&
           Ws().GetProp(window, AdapterProperty) != 0;
}

void HandlePopupMenuWindowHook(int code, WindowHandle window) {
    // Only windows of the framework's pop-up menu class are touched.
    if (!WindowSystem::HasCurrent() || !Ws().IsWindow(window) ||
        Ws().GetClassName(window) != framework::TPopupMenuWindow::WindowClassName)
        return;
    if (code == platform::HCBT_DESTROYWND) {
        // Handled before the manager check, so the bitmap is dropped even after the skin has gone.
        TsSkinableMenus::Instance().ForgetPopup(window);
        return;
    }
    if (code != platform::HCBT_CREATEWND) return;
    const skin::TsSkinManager* manager = TsSkinableMenus::Manager();
    if (!manager || !manager->SkinnedPopups() || IsPopupMenuAdapted(window)) return;
    Adapt(window, *manager);
}

}  // namespace skinctl
