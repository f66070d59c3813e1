#pragma once

#include <exception>
#include <functional>

#include "platform/Geometry.h"

namespace framework {

class TControl;

// Where the control layer hands things to the application layer above it (error box, hints,
// popup menus) without knowing it. The application installs the handlers at start.
struct ControlHooks {
    static inline std::function<void(const std::exception&)> OnException;
    static inline std::function<void(TControl*)> OnMouseEnter;
    static inline std::function<void(TControl*)> OnMouseLeave;
    static inline std::function<void(TControl*)> OnMousePress;
    static inline std::function<void(TControl*)> OnControlDestroyed;
    // A control's hint text changed (a list's hint follows the row under the pointer).
    static inline std::function<void(TControl*)> OnHintChanged;
    static inline std::function<bool(TControl*, platform::Point)> OnContextMenu;

    static void HandleException(const std::exception& e) {
        if (OnException) OnException(e);
    }
    static void MouseEntered(TControl* c) {
        if (OnMouseEnter) OnMouseEnter(c);
    }
    static void MouseLeft(TControl* c) {
        if (OnMouseLeave) OnMouseLeave(c);
    }
    static void MousePressed(TControl* c) {
        if (OnMousePress) OnMousePress(c);
    }
    static void ControlDestroyed(TControl* c) {
        if (OnControlDestroyed) OnControlDestroyed(c);
    }
    static void HintChanged(TControl* c) {
        if (OnHintChanged) OnHintChanged(c);
    }
    static bool PopupContextMenu(TControl* c, platform::Point screen) {
        return OnContextMenu && OnContextMenu(c, screen);
    }
};

}  // namespace framework
