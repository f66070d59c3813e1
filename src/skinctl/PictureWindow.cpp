/*
 * Makes a window whose procedure handles only WM_PAINT, handing the painter the canvas from
 * BeginPaint and the client rectangle; every other message goes to the default procedure. The
 * painter is moved into the procedure's lambda and lives as long as the procedure does.
 */
#include "skinctl/PictureWindow.h"

#include <utility>

#include "platform/WindowSystem.h"

namespace skinctl {

using platform::WindowSystem;

platform::WindowHandle CreatePictureWindow(platform::CreateParams params, PicturePainter paint) {
    // No background colour, so the painter alone decides every pixel of the client area.
    params.Background = platform::ColorNone;
    params.Proc = platform::MakeWndProc(
        [paint = std::move(paint)](platform::WindowHandle h, platform::UINT msg,
                                   platform::WPARAM wp, platform::LPARAM lp) {
            WindowSystem& ws = WindowSystem::Current();
            if (msg != platform::WM_PAINT) return ws.DefWindowProc(h, msg, wp, lp);
            platform::PaintStruct ps;
            platform::Canvas canvas = ws.BeginPaint(h, ps);
            paint(canvas, ws.GetClientRect(h));
            ws.EndPaint(h, ps);
            return platform::LRESULT(0);
        });
    return WindowSystem::Current().CreateWindow(params);
}

}  // namespace skinctl
