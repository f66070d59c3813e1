/*
 * Builds the black, borderless, initially hidden panel that libvlc draws into, and hands out its
 * native window id.
 */
#include "playback/VideoScreen.h"

#include "framework/ColorIdents.h"
#include "platform/WindowSystem.h"

namespace playback {

TVideoScreen::TVideoScreen(framework::TWinControl* area) : framework::TCustomPanel(area) {
    SetColor(framework::clBlack);
    SetParentBackground(false);
    SetBevelOuter(framework::TBevelCut::bvNone);
    SetCaption("");
    SetVisible(false);
    SetBounds(0, 0, area->Width(), area->Height());
    SetParent(area);
}

std::uint64_t TVideoScreen::NativeWindow() {
    // Handle() comes from the framework, and the platform layer turns it into the id libvlc needs.
    return platform::WindowSystem::Current().NativeHandle(Handle());
}

void TVideoScreen::CreateParams(platform::CreateParams& params) {
    framework::TCustomPanel::CreateParams(params);
    // Native is set after the base class has filled params, so it overrides whatever TCustomPanel
    // chose.
    params.Native = true;
}

}  // namespace playback
