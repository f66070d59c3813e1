#pragma once

// The skin's frame for pop-up menu windows: every "#32768" window made while skinned pop-ups
// are on gets a 3-pixel border drawn from the pop-up's background, its client area erased from
// it, and the border image's key-coloured corners as its shape. The window is never hidden
// behind a transparent layer: the window layer paints it before it first appears. A menu
// opacity below 255 (MenuSupport.AlphaBlend) makes it layered at that opacity from the start.

#include "platform/WindowTypes.h"

namespace skinctl {

// What the skin manager's window hook does for pop-up menus: adapts a pop-up menu window when
// it is created, and forgets its background when it is destroyed. Other windows are left alone.
void HandlePopupMenuWindowHook(int code, platform::WindowHandle window);

// Whether the window carries the adapter.
bool IsPopupMenuAdapted(platform::WindowHandle window);

}  // namespace skinctl
