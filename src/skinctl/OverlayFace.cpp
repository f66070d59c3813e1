/*
 * Paints the face laid over the video. When the default skin manager is active and has the named
 * section, that section's background is painted into a 32-bit bitmap over a dark grey fill and
 * copied to the canvas; otherwise the whole area is filled dark grey. Either way a grey frame goes
 * round it. The returned text colour is the section's first-state font colour, then the skin's
 * global font colour, then light grey, passing over key-coloured values. The font helper copies
 * one platform font twice and only switches bold on and off.
 */
#include "skinctl/OverlayFace.h"

#include "skin/CommonData.h"
#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"
#include "skin/SkinGlobals.h"
#include "skin/SkinManager.h"

namespace skinctl {

namespace {

// Without a skin: dark grey under light text, readable over any picture.
constexpr framework::ColorRef PlainBack = 0x202020;
constexpr framework::ColorRef PlainText = 0xF0F0F0;

// Null when there is no default manager, it is inactive, or it has no sections; the caller then
// takes the plain path.
const skin::TsSkinManager* ActiveSkin() {
    const skin::TsSkinManager* m = skin::SkinGlobals::DefaultManager;
    return m && m->Active() && m->HasSections() ? m : nullptr;
}

// The top byte is ignored for the key comparison; the all-ones value also counts as no colour.
bool IsKey(framework::ColorRef c) { return (c & 0xFFFFFF) == skin::KeyColor || c == 0xFFFFFFFF; }

}  // namespace

framework::ColorRef PaintOverlayFace(platform::Canvas& canvas, int width, int height,
                                     const char* sectionName) {
    const platform::Rect all{0, 0, width, height};
    framework::ColorRef text = PlainText;
    const skin::TsSkinManager* skin = ActiveSkin();
    const int section = skin ? skin->Tables().FindSection(sectionName) : -1;
    if (skin && skin->Tables().ValidSection(section)) {
        platform::Bitmap32 back = skin::NewBitmap32(width, height);
        skin::BackgroundInfo behind;
        behind.FillColor = PlainBack;
        skin::PaintSectionBackground(skin->Tables(), section, behind, skin::KeyColor, -1, -1, back,
                                     platform::Point{0, 0}, back.Bounds(), 0);
        canvas.BitBlt(back.Bounds(), back, platform::Point{0, 0});
        const framework::ColorRef own =
            skin->Tables().Sections[std::size_t(section)].Props[0].FontColor[0];
        text = IsKey(own) ? skin->Tables().GlobalFontColor() : own;
        if (IsKey(text)) text = PlainText;
    } else {
        canvas.FillRect(all, PlainBack);
    }
    canvas.FrameRect(all, 0x505050);
    return text;
}

OverlayFonts OverlayFontsOf(const framework::TFont& font) {
    OverlayFonts fonts{font.PlatformFont(), font.PlatformFont()};
    fonts.Bold.Bold = true;
    fonts.Plain.Bold = false;
    return fonts;
}

}  // namespace skinctl
