// Skin pictures shipped twice ("@2x" twins): loaded beside their pictures when the windows are
// drawn at twice the density, and laid by the skin's routines at the face's own pixels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/Bitmap32.h"
#include "skin/LogicalPixels.h"
#include "skin/PaintPixels.h"
#include "skin/PaintSection.h"
#include "skin/SkinImageCache.h"
#include "skin/SkinLoader.h"
#include "skin/support/SkinFixtures.h"

using platform::Bitmap32;
using platform::Pixel;
using platform::Rect;
using skintest::ToBytes;

namespace {

constexpr Pixel kFace = 0xFF202020u;
constexpr Pixel kFill = skin::ColorAsPixel(0xFF0000);  // a fill colour has no alpha

// A twin whose every pixel differs from its neighbours, and the picture it was drawn for: each of
// its pixels the first of the twin's block. Opaque, with no key colour unless one is planted.
Bitmap32 Twin(int width, int height) {
    Bitmap32 twin(2 * width, 2 * height);
    for (int y = 0; y < twin.Height(); ++y)
        for (int x = 0; x < twin.Width(); ++x)
            twin.SetPixel(x, y,
                          0xFF000000u | Pixel(40 + 7 * x) << 16 | Pixel(30 + 11 * y) << 8 |
                              Pixel(x * y % 200));
    return twin;
}

Bitmap32 WithTwin(Bitmap32 twin) {
    Bitmap32 picture(twin.Width() / 2, twin.Height() / 2);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.SetPixel(x, y, twin.GetPixel(2 * x, 2 * y));
    picture.SetDenser(std::move(twin));
    return picture;
}

// A masked picture: the upper half the image, the lower half its mask. The twin's mask lets
// the image through (0) on its even columns and keeps the target (255) on its odd ones.
Bitmap32 MaskedTwin(int width, int height) {
    Bitmap32 twin = Twin(width, 2 * height);
    for (int y = 2 * height; y < twin.Height(); ++y)
        for (int x = 0; x < twin.Width(); ++x)
            twin.SetPixel(x, y, x % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    return twin;
}

Bitmap32 Face(double scale) { return Bitmap32::ForLogicalSize(8, 6, scale, kFace); }

// Within one step of a channel: the mask's 255 keeps the target nearly, not exactly.
bool Near(Pixel a, Pixel b) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 1) return false;
    return true;
}

struct Lay {
    const char* Name;
    std::function<void(Bitmap32& face, const Bitmap32& picture)> Paint;
    Bitmap32 TwinPicture;
    // The device pixel (x, y) of a 2x face: from the twin, or kFace where nothing was laid.
    std::function<Pixel(const Bitmap32& twin, int x, int y)> Expected;
};

skin::TsMaskData MaskOf(const Bitmap32& picture) {
    skin::TsMaskData mask;
    mask.R = picture.Bounds();
    return mask;
}

std::vector<Lay> Lays() {
    std::vector<Lay> lays;
    // A keyed copy of 3 x 2 to (1, 1), a key pixel planted in the twin only: it shows the fill.
    Bitmap32 keyed = Twin(3, 2);
    keyed.SetPixel(3, 1, skin::KeyPixel);
    lays.push_back({"keyed copy",
                    [](Bitmap32& face, const Bitmap32& picture) {
                        skin::BackgroundInfo fill;
                        fill.FillColor = 0xFF0000;  // kFill as a colour
                        skin::CopyWithKey(face, picture, 1, true, fill, skin::KeyColor,
                                          picture.Bounds(), 1);
                    },
                    keyed,
                    [](const Bitmap32& twin, int x, int y) {
                        if (x < 2 || y < 2 || x >= 8 || y >= 6) return kFace;
                        const Pixel p = twin.GetPixel(x - 2, y - 2);
                        return p == skin::KeyPixel ? kFill : p;
                    }});
    lays.push_back({"masked copy",
                    [](Bitmap32& face, const Bitmap32& picture) {
                        skin::CopyWithMask(Rect{2, 1, 5, 3}, Rect{0, 0, 3, 2}, face,
                                           MaskOf(picture), false, skin::BackgroundInfo{}, picture);
                    },
                    MaskedTwin(3, 2),
                    [](const Bitmap32& twin, int x, int y) {
                        if (x < 4 || y < 2 || x >= 10 || y >= 6) return kFace;
                        return x % 2 ? kFace
                                     : (twin.GetPixel(x - 4, y - 2) & 0x00FFFFFFu) |
                                           (kFace & 0xFF000000u);
                    }});
    lays.push_back({"masked tiles",
                    [](Bitmap32& face, const Bitmap32& picture) {
                        skin::TileWithMask(Rect{0, 2, 8, 4}, Rect{0, 0, 3, 2}, face,
                                           MaskOf(picture), skin::BackgroundInfo{}, picture);
                    },
                    MaskedTwin(3, 2),
                    [](const Bitmap32& twin, int x, int y) {
                        if (y < 4 || y >= 8) return kFace;
                        return x % 2 ? kFace
                                     : (twin.GetPixel(x % 6, y - 4) & 0x00FFFFFFu) |
                                           (kFace & 0xFF000000u);
                    }});
    lays.push_back({"stretch",
                    [](Bitmap32& face, const Bitmap32& picture) {
                        skin::StretchPixels(face, Rect{0, 0, 4, 4}, picture, picture.Bounds());
                    },
                    Twin(2, 2),
                    [](const Bitmap32& twin, int x, int y) {
                        return x < 8 && y < 8 ? twin.GetPixel(x / 2, y / 2) : kFace;
                    }});
    lays.push_back({"plain copy",
                    [](Bitmap32& face, const Bitmap32& picture) {
                        skin::CopyPixels(face, 5, 3, picture, Rect{1, 0, 4, 2});
                    },
                    Twin(4, 2),
                    [](const Bitmap32& twin, int x, int y) {
                        if (x < 10 || y < 6 || y >= 10) return kFace;
                        return twin.GetPixel(x - 10 + 2, y - 6);
                    }});
    return lays;
}

TEST(DenserPictures, EachRoutineLaysTheTwinsPixelsOnATwoTimesFace) {
    for (const Lay& lay : Lays()) {
        SCOPED_TRACE(lay.Name);
        const Bitmap32 picture = WithTwin(lay.TwinPicture);
        Bitmap32 face = Face(2.0);
        lay.Paint(face, picture);
        for (int y = 0; y < face.Height(); ++y)
            for (int x = 0; x < face.Width(); ++x)
                ASSERT_TRUE(Near(face.GetPixel(x, y), lay.Expected(lay.TwinPicture, x, y)))
                    << x << "," << y << ": " << std::hex << face.GetPixel(x, y) << " wanted "
                    << lay.Expected(lay.TwinPicture, x, y);
    }
}

// At other scales the twin is not used: the face is what the picture alone makes of it.
TEST(DenserPictures, OtherScalesLayThePictureAsBefore) {
    for (const Lay& lay : Lays())
        for (double scale : {1.0, 1.5}) {
            SCOPED_TRACE(testing::Message() << lay.Name << " at " << scale);
            const Bitmap32 picture = WithTwin(lay.TwinPicture);
            Bitmap32 alone = picture;
            alone.DropDenser();
            Bitmap32 withTwin = Face(scale), without = Face(scale);
            lay.Paint(withTwin, picture);
            lay.Paint(without, alone);
            EXPECT_EQ(withTwin, without);
        }
}

// A routine that changes a pixel again after laying the picture there (a colour mixed over it)
// leaves the block of what it made: the twin's pixels are only taken where they still stand.
TEST(DenserPictures, APixelChangedAfterTheCopyIsWrittenAsItsBlock) {
    const Bitmap32 picture = WithTwin(Twin(4, 3));
    Bitmap32 face = Face(2.0);
    skin::PaintedInLogicalPixels(face, Rect{0, 0, 4, 3}, [&](Bitmap32& view) {
        skin::CopyPixels(view, 0, 0, picture, picture.Bounds());
        skin::MixColorIntoRect(view, Rect{0, 0, 1, 2}, 50, 0x000000);  // edges inclusive: 2 x 3
    });
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool mixed = x < 4;
            if (mixed)
                EXPECT_EQ(face.GetPixel(x, y), face.GetPixel(x / 2 * 2, y / 2 * 2))
                    << x << "," << y;
            else
                EXPECT_EQ(face.GetPixel(x, y), picture.Denser()->GetPixel(x, y)) << x << "," << y;
        }
}

// The loader takes twins along only when asked, only twins of exactly twice the size, and
// recolours them with their pictures.
constexpr const char* Description =
    "[GLOBALINFO]\n"
    "VERSION=7.5\n"
    "MASTERBITMAP=MASTER.BMP\n"
    "[BUTTON]\n"
    "BORDERSMASK=!BTN.BMP!1!0!0\n"
    "[ODD]\n"
    "BORDERSMASK=!ODD.BMP!1!0!0\n"
    "[BROKEN]\n"
    "BORDERSMASK=!BRK.BMP!1!0!0\n";

std::vector<skintest::Entry> Files() {
    return {{"Options.dat", ToBytes(Description)},
            {"MASTER.BMP", skintest::EncodeBmp24(Bitmap32(4, 4, 0xFFFF0000u))},
            {"MASTER@2X.BMP", skintest::EncodeBmp24(Bitmap32(8, 8, 0xFFFF0000u))},
            {"BTN.BMP", skintest::EncodeBmp24(Bitmap32(6, 2, 0xFFFF0000u))},
            {"BTN@2X.BMP", skintest::EncodeBmp24(Bitmap32(12, 4, 0xFFFF0000u))},
            {"ODD.BMP", skintest::EncodeBmp24(Bitmap32(6, 2, 0xFFFF0000u))},
            {"ODD@2X.BMP", skintest::EncodeBmp24(Bitmap32(11, 4, 0xFFFF0000u))},
            {"BRK.BMP", skintest::EncodeBmp24(Bitmap32(6, 2, 0xFFFF0000u))},
            {"BRK@2X.BMP", ToBytes("BM not a picture")}};
}

const Bitmap32& OwnImage(const skin::SkinTables& tables, const char* section) {
    return *tables.Masks.at(std::size_t(tables.FindMaskExact(section, "BORDERSMASK"))).Bmp;
}

TEST(DenserPictures, TheLoaderTakesTwinsOfTwiceTheSizeAndRecoloursThem) {
    skin::SkinLoadOptions options;
    options.HueOffset = 120;  // red turns green
    const skin::SkinTables plain = skin::LoadPackedSkin(skintest::Pack(Files()), "", options);
    EXPECT_EQ(plain.MasterBitmap.Denser(), nullptr);
    EXPECT_EQ(OwnImage(plain, "BUTTON").Denser(), nullptr);

    options.DenserPictures = true;
    testing::internal::CaptureStderr();
    const skin::SkinTables packed = skin::LoadPackedSkin(skintest::Pack(Files()), "", options);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(packed.MasterBitmap.Denser(), nullptr);
    EXPECT_EQ(packed.MasterBitmap.Denser()->GetPixel(7, 7), 0xFF00FF00u);
    ASSERT_NE(OwnImage(packed, "BUTTON").Denser(), nullptr);
    EXPECT_EQ(OwnImage(packed, "BUTTON").Denser()->GetPixel(11, 3), 0xFF00FF00u);
    EXPECT_EQ(OwnImage(packed, "ODD").Denser(), nullptr);
    EXPECT_EQ(OwnImage(packed, "BROKEN").Denser(), nullptr);
    EXPECT_EQ(OwnImage(packed, "BROKEN").Width(), 6) << "the picture itself still serves";
    EXPECT_NE(said.find("BRK@2X.BMP passed over: "), std::string::npos) << said;
    EXPECT_NE(said.find("ODD@2X.BMP passed over: 11 x 4 pixels, not twice 6 x 2"),
              std::string::npos)
        << said;

    // A folder skin finds its twins whatever their case.
    skintest::TempFolder folder;
    for (const skintest::Entry& e : Files())
        folder.Write(e.Name == "BTN@2X.BMP" ? "btn@2x.bmp" : e.Name, e.Data);
    testing::internal::CaptureStderr();
    const skin::SkinTables fromFolder = skin::LoadFolderSkin(folder.Prefix(), options);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fromFolder.Masks, packed.Masks);
    EXPECT_EQ(fromFolder.MasterBitmap, packed.MasterBitmap);
}

TEST(DenserPictures, TwinNames) {
    EXPECT_EQ(skin::DenserTwinName("BTN.BMP"), "BTN@2X.BMP");
    EXPECT_EQ(skin::DenserTwinName("SUB\\A.B\\BTN"), "SUB\\A.B\\BTN@2X");
    EXPECT_EQ(skin::DenserTwinName("x/y.z/pic.png"), "x/y.z/pic@2X.png");
}

// Through a whole routine of a loaded skin: a section's border on a 2x face shows its twin.
TEST(DenserPictures, ASectionsBorderOnATwoTimesFaceShowsTheTwin) {
    const Bitmap32 twin = Twin(6, 2);
    const Bitmap32 picture = WithTwin(twin);
    const std::string description =
        "[GLOBALINFO]\nVERSION=7.5\n[PANEL]\nBORDERSMASK=!BTN.BMP!1!0!0\nSTATES=1\n";
    // Device pixels that only the twin has: those off the first of their block.
    auto fromTwin = [&](bool denser) {
        skin::SkinLoadOptions options;
        options.DenserPictures = denser;
        const skin::SkinTables tables =
            skin::LoadPackedSkin(skintest::Pack({{"Options.dat", ToBytes(description)},
                                                 {"BTN.BMP", skintest::EncodeBmp24(picture)},
                                                 {"BTN@2X.BMP", skintest::EncodeBmp24(twin)}}),
                                 "", options);
        Bitmap32 face = Bitmap32::ForLogicalSize(6, 2, 2.0, kFace);
        skin::PaintSection(tables, tables.FindSection("PANEL"), skin::BackgroundOf(face), -1, -1,
                           face, platform::Point{0, 0}, face.LogicalBounds(), 0);
        int count = 0;
        for (int y = 0; y < face.Height(); ++y)
            for (int x = 0; x < face.Width(); ++x)
                if (x % 2 + y % 2 > 0 && face.GetPixel(x, y) == twin.GetPixel(x, y)) ++count;
        return count;
    };
    EXPECT_EQ(fromTwin(false), 0);
    EXPECT_GT(fromTwin(true), 12) << "of 36";
}

}  // namespace
