#pragma once

namespace framework {
class TComponent;
}

namespace app {

// Puts the captions and hints of a form read from its description (its controls, menu items and
// caption bar items) into the language in use: the description holds them as the window first showed them.
void TranslateFormTexts(framework::TComponent& form);

}  // namespace app
