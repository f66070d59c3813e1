/*
 * Names itself with the skinned system-menu prefix, and after each base refresh hands itself to
 * SkinPopupMenu so the skin's menu painter draws its entries.
 */
#include "skinctl/TsSystemMenu.h"

#include <string>

#include "platform/WindowSystem.h"
#include "skinctl/SkinnedMenus.h"

namespace skinctl {

TsSystemMenu::TsSystemMenu(framework::TComponent* owner, framework::TCustomForm& form)
    : framework::TSystemMenu(owner, form) {
    // Unique among the form's components: the tick count at creation.
    const std::uint64_t ticks = platform::WindowSystem::HasCurrent()
                                    ? platform::WindowSystem::Current().GetClock().NowMs()
                                    : 0;
    // The name must start with SystemMenuNamePrefix for the painter to show command symbols.
    // Without a window system the tick count is 0.
    SetName("vlSysMenu" + std::to_string(ticks));
}

void TsSystemMenu::Refresh() {
    framework::TSystemMenu::Refresh();
    SkinPopupMenu(*this);
}

}  // namespace skinctl
