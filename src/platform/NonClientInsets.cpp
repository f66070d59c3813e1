/*
 * Measures a window's frame by sending WM_NCCALCSIZE with a probe rectangle and taking how far the
 * procedure moved each client edge inward.
 */
#include "platform/NonClientInsets.h"

#include "platform/MessagePayload.h"
#include "platform/WindowSystem.h"

namespace platform {

NonClientInsets QueryNonClientInsets(WindowSystem& ws, WindowHandle h, Size probe) {
    const Rect window{0, 0, probe.Width, probe.Height};
    Rect client = window;
    ws.SendMessage(h, WM_NCCALCSIZE, 0, MakeLParam<WM_NCCALCSIZE>(&client));
    return NonClientInsets{client.Left - window.Left, client.Top - window.Top,
                           window.Right - client.Right, window.Bottom - client.Bottom};
}

}  // namespace platform
