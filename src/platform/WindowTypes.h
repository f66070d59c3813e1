#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/Color.h"
#include "platform/Geometry.h"
#include "platform/Messages.h"

namespace platform {

enum class WindowHandle : std::uint32_t {};
constexpr WindowHandle NullWindow{};
constexpr bool IsNull(WindowHandle h) { return h == NullWindow; }

// Window styles, with their usual bit values.
enum : std::uint32_t {
    WS_OVERLAPPED = 0x00000000,
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_MAXIMIZE = 0x01000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    WS_TABSTOP = 0x00010000,
};

enum : std::uint32_t {
    WS_EX_DLGMODALFRAME = 0x00000001,
    WS_EX_TOPMOST = 0x00000008,
    WS_EX_TRANSPARENT = 0x00000020,
    WS_EX_TOOLWINDOW = 0x00000080,
    WS_EX_WINDOWEDGE = 0x00000100,
    WS_EX_CLIENTEDGE = 0x00000200,
    WS_EX_CONTEXTHELP = 0x00000400,
    WS_EX_RTLREADING = 0x00002000,
    WS_EX_CONTROLPARENT = 0x00010000,
    WS_EX_STATICEDGE = 0x00020000,
    WS_EX_APPWINDOW = 0x00040000,
    WS_EX_LAYERED = 0x00080000,
};

// Class styles.
enum : std::uint32_t { CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8 };

// Button styles of the push buttons the framework makes.
enum : std::uint32_t { BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_MULTILINE = 0x2000 };

using WndProc = std::function<LRESULT(WindowHandle, UINT, WPARAM, LPARAM)>;
// Window procedures are shared objects so that a subclass can tell whether the window still
// runs its procedure before it restores the one it replaced.
using WndProcRef = std::shared_ptr<const WndProc>;

inline WndProcRef MakeWndProc(WndProc proc) {
    return std::make_shared<const WndProc>(std::move(proc));
}

struct CreateParams {
    std::string ClassName;
    std::string Text;
    std::uint32_t Style = 0;
    std::uint32_t ExStyle = 0;
    std::uint32_t ClassStyle = CS_DBLCLKS;
    Rect Bounds;  // children: in the parent's client area; top-level windows: on the screen
    WindowHandle Parent = NullWindow;                  // children only (WS_CHILD)
    WindowHandle Owner = NullWindow;                   // top-level windows only
    WndProcRef Proc;                                   // none: DefWindowProc
    ColorRef Background = SystemColor(COLOR_BTNFACE);  // erased with; ColorNone: not erased
    // A real native window of its own (the video panel renders into it).
    bool Native = false;
    std::intptr_t UserData = 0;
};

// Hook notifications on the window thread (creation, activation, destruction).
using CbtHook = std::function<void(int code, WindowHandle window)>;
using HookId = std::uint32_t;

using TimerProc = std::function<void(WindowHandle, std::uintptr_t id)>;

}  // namespace platform
