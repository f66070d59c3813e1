#pragma once

#include <string>
#include <string_view>

#include "platform/Geometry.h"

namespace skin {

// How a description value names an image, told apart by its first character or content.
enum class ImageKeyForm {
    None,     // numbers, names, gradients, "#" alone: no image
    File,     // "!file!n!m!t[!wl!wt!wr!wb[!d]]": an image file of its own
    Border,   // "^" fixed-width fields: a border mask cut from the master image
    Glyph,    // "@" fixed-width fields: a glyph cut from the master image
    Texture,  // "~" fixed-width fields: a texture cut from the master image
    Bitmap,   // contains ".BMP" and no "#": a bitmap file with three states and a mask
    Jpeg,     // contains ".JPG" or ".JPEG": a picture used as a pattern
    Older,    // "NAME#x (l,t,r,b) (n,m,bw,d)": the older master-image form
};

// One image key as written, before any image is looked at. Fields the form does not carry
// keep these defaults; a zero border width means "work it out from the image".
struct ImageKey {
    ImageKeyForm Form = ImageKeyForm::None;
    std::string FileName;     // File, Bitmap (upper-cased) and Jpeg forms
    platform::Rect Source{};  // master-image forms
    int ImageCount = 1;       // states side by side
    int MaskType = 0;         // 1: the lower half is an alpha mask for the upper
    int ImageType = 0;        // 0 border, 1 texture, 2 glyph, 3, 4
    int BorderLeft = 0, BorderTop = 0, BorderRight = 0, BorderBottom = 0;
    bool HasBorderWidths = false;  // File form with at least five words
    int CommonBorder = 0;          // "^" and older forms
    int DrawMode = 1;
};

ImageKeyForm ClassifyImageKey(std::string_view value);

// Reads the value into an ImageKey. Unreadable numbers count as 0, as skins expect.
ImageKey ParseImageKey(std::string_view value);

// The value names a JPEG picture (".JPG" or ".JPEG" in any case).
bool NamesJpeg(std::string_view value);

}  // namespace skin
