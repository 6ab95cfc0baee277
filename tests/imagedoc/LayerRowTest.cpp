// The rows of an image object's layers list, read back pixel by pixel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include "imagedoc/LayerRowDrawing.h"
#include "imagedoc/core/ImageObject.h"

namespace {

// Draws one layer row at the origin of a 300 x 50 image and returns it, so the tests can compare
// single pixels.
QImage Row(const CImageLayer& layer, bool selected, int focus) {
    QImage image(300, 50, QImage::Format_RGB32);
    // Magenta is none of the colours expected below, so a spot the row leaves unpainted can't pass
    // for a drawn one.
    image.fill(Qt::magenta);
    QPainter p(&image);
    DrawLayerRow(layer, p, 0, 0, selected, focus, false, 300, 50);
    return image;
}

}  // namespace

TEST(LayerRow, ThumbnailPlacement) {
    // The picture is scaled to fit a 48 x 32 box at (55, 5) and centred there: 100 x 50 becomes 48
    // x 24, leaving 8 spare rows, so y is 5 + 4 = 9.
    EXPECT_EQ(LayerThumbnailRect(100, 50), QRect(55, 9, 48, 24));
    EXPECT_EQ(LayerThumbnailRect(50, 100), QRect(71, 5, 16, 32));
    EXPECT_EQ(LayerThumbnailRect(48, 32), QRect(55, 5, 48, 32));
    EXPECT_TRUE(LayerThumbnailRect(0, 10).isEmpty());
}

TEST(LayerRow, BoxesFillsAndThumbnail) {
    const QColor window = QApplication::palette().color(QPalette::Base);
    CImageLayer layer;
    layer.m_pixels = std::vector<uint8_t>(100 * 50 * 4, 0);
    // Four bytes a pixel: the first (red) and last (alpha) are set, giving opaque red.
    for (size_t i = 0; i < layer.m_pixels->size(); i += 4) (*layer.m_pixels)[i] = 255, (*layer.m_pixels)[i + 3] = 255;
    layer.m_nWidth = 100, layer.m_nHeight = 50;
    // The bounds are inclusive, so the far corner is size minus one.
    layer.m_rcBounds[2] = 99, layer.m_rcBounds[3] = 49;
    layer.BuildBitmap();

    const QImage plain = Row(layer, false, 1);
    // (79, 21) is the middle of the thumbnail box: 55 + 24, 5 + 16.
    EXPECT_EQ(plain.pixelColor(79, 21), QColor(255, 0, 0)) << "the red layer in its thumbnail";
    EXPECT_EQ(plain.pixelColor(24, 20), QColor(196, 201, 208)) << "separator of a row not selected";
    // The thumbnail starts at y = 9, so y = 6 is still in the box but above the picture.
    EXPECT_EQ(plain.pixelColor(56, 6), QColor(215, 215, 215)) << "the grid above the thumbnail";
    EXPECT_EQ(plain.pixelColor(10, 42), QColor(132, 134, 136)) << "line under the row";

    const QImage unfocused = Row(layer, true, 0);
    EXPECT_EQ(unfocused.pixelColor(150, 3), QColor(220, 220, 220));
    EXPECT_EQ(unfocused.pixelColor(24, 20), window) << "separators take the window colour";
    const QImage focused = Row(layer, true, 1);
    EXPECT_NE(focused.pixelColor(150, 3), QColor(220, 220, 220));
    EXPECT_EQ(focused.pixelColor(24, 20), QColor(226, 231, 238));

    // The eye of a visible layer differs from the empty box of a hidden one.
    layer.m_bVisible = false;
    const QImage hidden = Row(layer, false, 1);
    EXPECT_NE(hidden.copy(3, 13, 18, 18), plain.copy(3, 13, 18, 18));
    // Without a bitmap the grid is empty.
    CImageLayer empty;
    EXPECT_NE(Row(empty, false, 1).pixelColor(79, 21), QColor(255, 0, 0));
}
