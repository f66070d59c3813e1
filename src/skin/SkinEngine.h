#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Bitmap32.h"

namespace skin {

// The form-shadow templates for active and inactive forms, decoded at start.
struct ShadowTemplates {
    static inline platform::Bitmap32 Active;
    static inline platform::Bitmap32 Inactive;
};

// Run once before any form exists: remembers the command line (without the program name),
// decodes the shadow templates from our resources and, for "/vlver" in any letter case,
// shows the engine version through showInfo.
void StartSkinEngine(const std::vector<std::string>& arguments,
                     const std::function<void(const std::string&)>& showInfo);

}  // namespace skin
