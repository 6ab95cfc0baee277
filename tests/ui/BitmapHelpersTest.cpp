// Bitmap helpers: the checkerboard and grid patterns, recolouring to the bar colours, attached
// copies, and the icon of a file type.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "image/ColorCodes.h"
#include "ui/BitmapHelpers.h"
#include "ui/FileIcons.h"
#include "ui/ToolBarEx.h"

namespace {

// Checks the bitmap helpers by reading single pixels of small images whose right colours can be
// worked out by hand. Colours are written in COLORREF order, with red in the lowest byte, and At
// converts a pixel to that form so that it can be compared directly. The recolouring test also
// changes the shared toolbar colours and resets them afterwards. The last test compares file type
// icons as rendered images.
constexpr uint32_t kFg = 0x0000FF;  // red
constexpr uint32_t kBg = 0xFF0000;  // blue

uint32_t At(const QImage& image, int x, int y) { return QColorToColorRef(image.pixelColor(x, y)); }

}  // namespace

TEST(BitmapHelpers, PatternCellsByDensity) {
    struct Case {
        int density;
        // Densities 1 to 4 double the cell from 4 to 32 pixels and 5 means single pixels; 0 and
        // values outside the range fill the image with the foreground.
        int cell;  // 0: one colour
    } cases[] = {{0, 0}, {1, 4}, {2, 8}, {3, 16}, {4, 32}, {5, 1}, {9, 0}, {-1, 0}};
    for (const Case& c : cases) {
        QImage image;
        MakePatternBitmap(&image, c.density, kFg, kBg, 64, 40);
        ASSERT_EQ(image.size(), QSize(64, 40)) << c.density;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 64; ++x) {
                // With density 2 the cell is 8: pixel (9, 3) has 1 + 0, odd, so background, and
                // (9, 9) has 1 + 1, even, so foreground.
                const bool fg = c.cell == 0 || ((x / c.cell + y / c.cell) % 2 == 0);
                ASSERT_EQ(At(image, x, y), fg ? kFg : kBg) << "density " << c.density << " at " << x << "," << y;
            }
    }
    // A bitmap that exists keeps its size; no bitmap, nothing.
    QImage given(6, 3, QImage::Format_RGB32);
    MakePatternBitmap(&given, 5, kFg, kBg, 64, 64);
    EXPECT_EQ(given.size(), QSize(6, 3));
    EXPECT_EQ(At(given, 1, 1), kFg);
    MakePatternBitmap(nullptr, 5, kFg, kBg, 8, 8);
}

// With an odd number of cells a row, the count carried over shifts the next row by one cell.
TEST(BitmapHelpers, PatternWithOddCellsPerRow) {
    QImage image;
    MakePatternBitmap(&image, 5, kFg, kBg, 3, 2);
    EXPECT_EQ(At(image, 0, 0), kFg);
    EXPECT_EQ(At(image, 2, 0), kFg);
    // Each row adds one extra count: row 0 uses 1 to 3, 4 is skipped, and row 1 starts at 5. A
    // plain checkerboard would have the background here.
    EXPECT_EQ(At(image, 0, 1), kFg) << "cells 1 3 on row 0, then 5 (odd) starts row 1";
    EXPECT_EQ(At(image, 1, 1), kBg);
}

TEST(BitmapHelpers, HatchBitmaps) {
    const uint32_t c = 0x406080;
    QImage first, second;
    MakeHatchBitmaps(&first, &second, true, c);
    ASSERT_EQ(first.size(), QSize(8, 8));
    EXPECT_EQ(At(first, 0, 0), c);
    EXPECT_EQ(At(first, 1, 0), LightenColor(c, 3));
    EXPECT_EQ(At(second, 0, 0), DarkenColor(c, 6));
    EXPECT_EQ(At(second, 1, 0), c);
    QImage plain1, plain2;
    // Without the hatch each bitmap keeps one colour: the second pixel repeats the first instead
    // of taking the contrasting shade.
    MakeHatchBitmaps(&plain1, &plain2, false, c);
    EXPECT_EQ(At(plain1, 1, 0), c);
    EXPECT_EQ(At(plain2, 1, 0), DarkenColor(c, 6));
    QImage alone;
    MakeHatchBitmaps(&alone, nullptr, true, c);
    EXPECT_TRUE(alone.isNull()) << "nothing without both bitmaps";
}

TEST(BitmapHelpers, RecolorToFaceAndAttachedCopies) {
    // The fourth colour, 0x00336699, is red 0x99, green 0x66 and blue 0x33 in COLORREF order; the
    // grey of 192 must turn into it.
    SetToolbarColors({0xD8E9EC, 0xFFFFFF, 0x99A8AC, 0x00336699});
    QImage bitmap(3, 1, QImage::Format_ARGB32);
    bitmap.setPixel(0, 0, qRgba(192, 192, 192, 200));
    bitmap.setPixel(1, 0, qRgb(128, 128, 128));
    bitmap.setPixel(2, 0, qRgb(10, 20, 30));
    RecolorBitmapToFace(bitmap);
    EXPECT_EQ(bitmap.pixel(0, 0), qRgba(0x99, 0x66, 0x33, 200)) << "frame border, alpha kept";
    // The grey of 128 follows the application's palette instead, and alpha is masked out of the
    // comparison. Other colours stay as they are.
    EXPECT_EQ(bitmap.pixel(1, 0) & 0xFFFFFF, QGuiApplication::palette().color(QPalette::Dark).rgb() & 0xFFFFFF);
    EXPECT_EQ(bitmap.pixel(2, 0), qRgb(10, 20, 30));
    SetToolbarColors({});

    QImage object;
    EXPECT_TRUE(AttachBitmapCopy(object, bitmap));
    EXPECT_EQ(object, bitmap);
    // Attaching never replaces: a target that already holds an image is refused, and the palette
    // copy below follows the same rule.
    EXPECT_FALSE(AttachBitmapCopy(object, QImage(2, 2, QImage::Format_RGB32))) << "it holds one already";
    QImage screen;
    EXPECT_FALSE(AttachScreenBitmapCopy(screen, QImage()));
    EXPECT_TRUE(AttachScreenBitmapCopy(screen, bitmap));
    // The screen copy changes the format, as its source was ARGB32, while the plain copy above
    // equals its source.
    EXPECT_EQ(screen.format(), QImage::Format_RGB32);
    CPalette palette;
    Palette source;
    source.entries = {{1, 2, 3, 0}, {4, 5, 6, 0}};
    EXPECT_TRUE(AttachPaletteCopy(palette, source));
    EXPECT_EQ(palette.Get(), source);
    EXPECT_FALSE(AttachPaletteCopy(palette, source));
}

TEST(FileIcons, DefaultIconOfExtension) {
    const QImage program = QIcon(":/res/GROUP_ICON/100").pixmap(32, 32).toImage();
    ASSERT_FALSE(program.isNull());
    // No extension, dots that belong only to the folder, and an unknown extension must all end at
    // the program's icon.
    for (const char* name : {"README", "/folder.with.dots/README", "file.qqzzyx"})
        EXPECT_EQ(GetDefaultIconOfExtension(name).pixmap(32, 32).toImage(), program) << name;
    // A known type gets the theme's icon when there is one, else the program's: never nothing.
    EXPECT_FALSE(GetDefaultIconOfExtension("picture.png").isNull());
}
