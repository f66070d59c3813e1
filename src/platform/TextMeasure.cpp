/*
 * Builds a 1x1 scratch bitmap tagged with the current window system's pixel scale, if there is
 * one. scratch_ is declared before canvas_, so it exists before the canvas draws on it.
 */
#include "platform/TextMeasure.h"

#include "platform/WindowSystem.h"

namespace platform {

namespace {

Bitmap32 ScratchAtWindowScale() {
    Bitmap32 scratch(1, 1);
    if (WindowSystem::HasCurrent()) scratch.SetScale(WindowSystem::Current().PixelScale());
    return scratch;
}

}  // namespace

TextMeasure::TextMeasure() : scratch_(ScratchAtWindowScale()), canvas_(scratch_) {}

}  // namespace platform
