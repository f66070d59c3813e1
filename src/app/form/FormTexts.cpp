/*
 * Walks a form's component tree and swaps in the os::Tr translation for each control's caption and
 * hint, each menu item's caption with its submenu items, and each caption-bar item's caption. The
 * recursion follows the Components() ownership list, with separate walks for submenus and for the
 * title bar's item collection.
 */
#include "app/form/FormTexts.h"

#include "framework/Component.h"
#include "framework/Controls.h"
#include "framework/Menus.h"
#include "os/Translation.h"
#include "skinctl/TsTitleBar.h"

namespace app {

namespace {

void TranslateMenuItem(framework::TMenuItem& item) {
    // Menu captions are set without comparing first, unlike control captions below.
    item.SetCaption(os::Tr(item.Caption().c_str()));
    for (framework::TMenuItem* sub : item.Items()) TranslateMenuItem(*sub);
}

// The caption bar's items are its collection's, not components of the form.
void TranslateTitleBar(skinctl::TsTitleBar& bar) {
    for (int i = 0; i < bar.Items().Count(); ++i)
        if (auto* item = dynamic_cast<skinctl::TvlTitleBarItem*>(&bar.Items().Item(i)))
            item->SetCaption(os::Tr(item->Caption().c_str()));
}

void TranslateComponent(framework::TComponent& component) {
    // The three casts are checked independently, so a component that is several of these kinds
    // gets every matching treatment.
    if (auto* control = dynamic_cast<framework::TControl*>(&component)) {
        // Set only when changed: setting a caption repaints.
        if (const char* caption = os::Tr(control->Caption().c_str()); control->Caption() != caption)
            control->SetCaption(caption);
        if (const char* hint = os::Tr(control->Hint().c_str()); control->Hint() != hint)
            control->SetHint(hint);
    }
    if (auto* item = dynamic_cast<framework::TMenuItem*>(&component)) TranslateMenuItem(*item);
    if (auto* bar = dynamic_cast<skinctl::TsTitleBar*>(&component)) TranslateTitleBar(*bar);
    // Owned components are visited after their owner, depth first.
    for (framework::TComponent* owned : component.Components()) TranslateComponent(*owned);
}

}  // namespace

void TranslateFormTexts(framework::TComponent& form) { TranslateComponent(form); }

}  // namespace app
