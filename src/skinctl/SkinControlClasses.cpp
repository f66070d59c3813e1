/*
 * Registers each of the eight skinned control classes under its class name, so the form
 * description reader can make them by name. After the registrations it installs form skinning.
 */
#include "skinctl/SkinControlClasses.h"

#include "framework/ClassRegistry.h"
#include "skinctl/FormSkinning.h"
#include "skinctl/TsBitBtn.h"
#include "skinctl/TsComboBox.h"
#include "skinctl/TsGauge.h"
#include "skinctl/TsLabel.h"
#include "skinctl/TsPanel.h"
#include "skinctl/TsSkinProvider.h"
#include "skinctl/TsTitleBar.h"

namespace skinctl {

void RegisterSkinControlClasses(framework::ClassRegistry& registry) {
    registry.Register<TsPanel>("TsPanel");
    registry.Register<TsBitBtn>("TsBitBtn");
    registry.Register<TsComboBox>("TsComboBox");
    registry.Register<TsGauge>("TsGauge");
    registry.Register<TsLabel>("TsLabel");
    registry.Register<TsWebLabel>("TsWebLabel");
    registry.Register<TsTitleBar>("TsTitleBar");
    registry.Register<TsSkinProvider>("TsSkinProvider");
    InstallFormSkinning();
}

}  // namespace skinctl
