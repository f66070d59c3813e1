/*
 * Builds TSystemMenu's items from the window system's system-menu entries for the form's current
 * window style, and pairs each item with its command in commands_ for CommandOf. Both showing
 * methods call Refresh before popping up, so the entries follow the frame. Choosing an item posts
 * WM_SYSCOMMAND to the form's window rather than acting directly.
 */
#include "framework/SystemMenu.h"

#include "framework/CurrentWindowSystem.h"
#include "framework/Forms.h"
#include "platform/SystemMenu.h"
#include "platform/WindowSystem.h"

namespace framework {

TSystemMenu::TSystemMenu(TComponent* owner, TCustomForm& form) : TPopupMenu(owner), form_(&form) {
    SetAutoPopup(false);
}

void TSystemMenu::Refresh() {
    while (Items().Count() > 0) delete Items().Item(Items().Count() - 1);
    commands_.clear();
    // Without a window handle there are no entries to read, and the menu stays empty.
    if (!form_->HandleAllocated()) return;
    platform::WindowSystem& ws = Ws();
    const platform::WindowHandle window = form_->Handle();
    for (const platform::SystemMenuEntry& entry : platform::SystemMenuOf(ws.GetStyle(window))) {
        auto* item = new TMenuItem(this);
        item->SetCaption(entry.Text);
        item->SetVisible(entry.Visible);
        item->SetEnabled(entry.Enabled);
        item->SetTag(std::int64_t(entry.Command));
        const platform::WPARAM command = entry.Command;
        // Posted, not sent: the command runs once the menu window is gone.
        item->OnClick = [window, command](TObject*) {
            // The window may be destroyed while the menu is open, so the handle is checked at the
            // moment of the click.
            platform::WindowSystem& current = Ws();
            if (current.IsWindow(window))
                current.PostMessage(window, platform::WM_SYSCOMMAND, command, 0);
        };
        Items().Add(item);
        commands_.emplace_back(item, command);
    }
}

platform::WPARAM TSystemMenu::CommandOf(const TMenuItem* item) const {
    for (const auto& [entry, command] : commands_)
        if (entry == item) return command;
    return 0;
}

void TSystemMenu::ShowAt(platform::Point screen) {
    Refresh();
    SetPopupComponent(form_);
    Popup(screen.X, screen.Y);
}

void TSystemMenu::ShowFromIcon(const platform::Rect& iconScreen) {
    platform::WindowSystem& ws = Ws();
    // The clock is read before Refresh, so the time counts from the press that opened the menu:
    // with DoubleClickMs 500, a dismissing press on the icon 400 ms later closes the form, and one
    // at 600 ms does not.
    const std::uint64_t opened = ws.GetClock().NowMs();
    Refresh();
    SetPopupComponent(form_);
    PopupFor(iconScreen);
    const std::optional<platform::Point> press = LastDismissPress();
    const bool quick = ws.GetClock().NowMs() - opened <= std::uint64_t(ws.Metrics().DoubleClickMs);
    if (quick && press && iconScreen.Contains(*press) && form_->HandleAllocated())
        ws.PostMessage(form_->Handle(), platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
}

}  // namespace framework
