#pragma once

#include <functional>
#include <string>

#include "framework/Controls.h"
#include "platform/Bitmap32.h"
#include "platform/Font.h"
#include "skin/PaintSection.h"
#include "skinctl/CaptionLayout.h"

// Painting a skinned window frame: the whole window's picture (border, caption strip, icon,
// caption text, buttons) composed into one cache that the window's non-client area shows.
namespace skinctl {

// The state index of a frame section for the window's activation: the first look is the one of
// the window with the focus, the second the one of a window in the background (limited to the
// states the section has).
int FrameStateIndex(const skin::SkinTables& tables, int sectionIndex, bool active);

// Everything one composition of the frame needs.
struct FrameScene {
    skin::ControlSkin Form;   // the form's own section ("FORM")
    int TitleSection = -1;    // the caption strip's section ("FORMTITLE")
    int CaptionSection = -1;  // the section behind the caption text ("CAPTION"), if any
    int TitleBarMask = -1;    // the form section's "TITLEBAR" image behind the buttons
    bool Active = true;
    CaptionFacts Facts;
    CaptionLayout Layout;
    const CaptionButtons* Buttons = nullptr;
    std::string Caption;
    platform::FontSpec CaptionFont;
    framework::TAlignment CaptionAlignment = framework::TAlignment::taLeftJustify;
    const platform::Bitmap32* Icon = nullptr;  // drawn at Layout.Icon, alpha kept
    // Paints the caption items last, over everything else; may be empty.
    std::function<void(platform::Bitmap32&)> PaintItems;
};

// Paints the whole window picture into cache (resized to the window) and keeps a copy of the
// caption strip without its buttons in cleanCaption.
void ComposeFrame(const FrameScene& scene, platform::Bitmap32& cache,
                  platform::Bitmap32& cleanCaption);

// Repaints one caption button in its current state over the clean caption strip.
void RepaintCaptionButton(const FrameScene& scene, const CaptionButton& button,
                          platform::Bitmap32& cache, const platform::Bitmap32& cleanCaption);

}  // namespace skinctl
