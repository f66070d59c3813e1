/*
 * Hands the class registry to the registration function of each standard control family in turn,
 * so that the form description reader can build panels, labels, buttons, images, shapes, timers,
 * combo boxes, memos and menus by their class names.
 */
#include "framework/StandardClasses.h"

#include "framework/Buttons.h"
#include "framework/ClassRegistry.h"
#include "framework/ComboBox.h"
#include "framework/Image.h"
#include "framework/Label.h"
#include "framework/Memo.h"
#include "framework/Menus.h"
#include "framework/Panel.h"
#include "framework/Shape.h"
#include "framework/Timer.h"

namespace framework {

void RegisterStandardClasses(ClassRegistry& registry) {
    RegisterPanelClasses(registry);
    RegisterLabelClasses(registry);
    RegisterButtonClasses(registry);
    RegisterImageClasses(registry);
    RegisterShapeClasses(registry);
    RegisterTimerClasses(registry);
    RegisterComboBoxClasses(registry);
    RegisterMemoClasses(registry);
    RegisterMenuClasses(registry);
}

}  // namespace framework
