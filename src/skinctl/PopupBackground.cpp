/*
 * Builds the pop-up menu's look from the skin's "MAINMENU" section and its border image. The
 * layers go down in order, each covering the last: the system menu colour, the section face, the
 * border mask, then the icon column. The same border mask gives the border width and, through its
 * keyed corners, the window shape. PopupBackgroundCache keeps one bitmap per window handle and
 * hands it back only while the window's size still matches.
 */
#include "skinctl/PopupBackground.h"

#include "skin/PaintBorder.h"
#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"
#include "skinctl/CornerRegion.h"

namespace skinctl {

using platform::Rect;

namespace {

// -1 when the skin has no "MAINMENU" section; callers test it with ValidMask or pass it on to
// painters.
int MenuBorderMask(const skin::SkinTables& tables) {
    const int section = tables.FindSection("MAINMENU");
    return tables.ValidSection(section) ? tables.Sections[std::size_t(section)].BorderMasks[0] : -1;
}

void PaintSectionFace(const skin::SkinTables& tables, int section, platform::Bitmap32& bitmap,
                      const Rect& rect) {
    // An invalid section paints nothing, so the fill beneath stays.
    if (!tables.ValidSection(section)) return;
    const skin::TsGeneralData& s = tables.Sections[std::size_t(section)];
    skin::PaintSectionBackground(tables, section, skin::BackgroundOf(bitmap), skin::KeyColor,
                                 s.Props[1].TextureIndex, s.Texture, bitmap, rect.TopLeft(), rect,
                                 0);
}

}  // namespace

int MenuSkinBorderWidth(const skin::SkinTables& tables) {
    const int mask = MenuBorderMask(tables);
    if (!tables.ValidMask(mask)) return 0;
    const int width = tables.Masks[std::size_t(mask)].BorderWidth;
    // A border image whose width is not positive is taken as 3 pixels wide.
    return width > 0 ? width : 3;
}

platform::Bitmap32 BuildPopupBackground(const skin::SkinTables& tables,
                                        const std::string& iconLineSection,
                                        const MenuLayout& layout, platform::Size size) {
    platform::Bitmap32 bitmap = skin::NewBitmap32(size.Width, size.Height);
    if (bitmap.Empty()) return bitmap;
    const Rect whole{0, 0, size.Width, size.Height};
    // Without a menu section the pop-up keeps the system's menu colour.
    skin::FillRect32(bitmap, whole, platform::SystemColor(platform::COLOR_MENU));
    PaintSectionFace(tables, tables.FindSection("MAINMENU"), bitmap, whole);

    skin::PaintBorderMask(bitmap, whole, 0, tables, MenuBorderMask(tables),
                          skin::BackgroundOf(bitmap));

    // The column lies inside the border, after it: a border image that paints its centre
    // would otherwise cover the column.
    const int iconLine = tables.FindSection(iconLineSection);
    // Example: border 3, icon column 24, size 200×100 gives the column {3, 3, 27, 97}. It is
    // skipped when it is empty or reaches past the pop-up's right edge.
    const int border = layout.SkinBorder;
    const Rect column{border, border, border + layout.IconColumnWidth(), size.Height - border};
    if (tables.ValidSection(iconLine) && !column.IsEmpty() && column.Right <= size.Width)
        skin::PaintSection(tables, iconLine, skin::BackgroundOf(bitmap),
                           tables.Sections[std::size_t(iconLine)].Props[1].TextureIndex,
                           tables.Sections[std::size_t(iconLine)].Texture, bitmap, column.TopLeft(),
                           column, 0);
    return bitmap;
}

std::optional<platform::Region> PopupRegion(const skin::SkinTables& tables, platform::Size size) {
    std::optional<platform::Region> region =
        KeyedCornerRegion(tables, MenuBorderMask(tables), size);
    // A region that covers the whole rectangle shapes nothing, so nullopt lets the caller leave
    // the window unshaped.
    if (region && region->SameArea(platform::Region(Rect{0, 0, size.Width, size.Height})))
        return std::nullopt;
    return region;
}

platform::Bitmap32* PopupBackgroundCache::Find(platform::WindowHandle popup, platform::Size size) {
    auto it = backgrounds_.find(popup);
    if (it == backgrounds_.end()) return nullptr;
    platform::Bitmap32& b = it->second;
    // A size mismatch returns null so the caller builds a new bitmap. The stale entry stays until
    // Store replaces it or Forget erases it.
    return b.Width() == size.Width && b.Height() == size.Height ? &b : nullptr;
}

platform::Bitmap32& PopupBackgroundCache::Store(platform::WindowHandle popup,
                                                platform::Bitmap32 background) {
    // Replaces any bitmap already stored for the window. The returned reference stays valid until
    // that window's entry is replaced, forgotten or cleared.
    return backgrounds_[popup] = std::move(background);
}

}  // namespace skinctl
