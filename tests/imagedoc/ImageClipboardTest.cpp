#include <gtest/gtest.h>

#include <QImage>
#include <QMimeData>

#include <memory>

#include "settings/AppGlobals.h"
#include "image/Cdib.h"
#include "imagedoc/ImageClipboard.h"
#include "ui/DibImage.h"

namespace {

CDIB FromImage(const QImage& image) {
    CDIB dib;
    dib.Attach(orv::ui::QImageToDib(image, image.hasAlphaChannel()));
    return dib;
}

}  // namespace

// An 8-bit image goes out as the 32-bit bitmap, its palette, BMP and PNG; a document with a path
// adds the program's own file list; a selection copies only its part, with alpha kept.
TEST(ImageClipboard, FormatsSelectionAndFileList) {
    QImage indexed(6, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    indexed.fill(1);
    CDIB dib = FromImage(indexed);
    dib.ConvertToIndexed8();
    ASSERT_EQ(dib.GetBitCount(), 8);

    std::unique_ptr<QMimeData> data(MakeImageMimeData(dib, QRect(), "/pictures/a.bmp"));
    ASSERT_TRUE(data);
    EXPECT_TRUE(data->hasFormat(g_cfDib32));
    EXPECT_TRUE(data->hasFormat(g_cfPalette));
    const QByteArray pal = data->data(g_cfPalette);
    const int n = static_cast<uint8_t>(pal[2]) | static_cast<uint8_t>(pal[3]) << 8;
    EXPECT_EQ(pal.size(), 4 * n + 8);
    EXPECT_EQ(static_cast<uint8_t>(pal[1]), 0x03);
    const QImage bmp = QImage::fromData(data->data("image/bmp"), "BMP");
    ASSERT_FALSE(bmp.isNull());
    EXPECT_EQ(bmp.size(), QSize(6, 4));
    EXPECT_EQ(bmp.pixelColor(0, 0), QColor(0, 0, 255));
    EXPECT_EQ(data->data(g_cfFileList), QByteArray("/pictures/a.bmp\nCOP\n"));
    // The file as saved is not what was copied: other programs get no URL or path of it.
    EXPECT_FALSE(data->hasUrls());
    EXPECT_FALSE(data->hasText());

    QImage alpha(10, 10, QImage::Format_ARGB32);
    alpha.fill(qRgba(0, 255, 0, 100));
    std::unique_ptr<QMimeData> part(MakeImageMimeData(FromImage(alpha), QRect(QPoint(2, 2), QPoint(5, 4)), QString()));
    ASSERT_TRUE(part);
    EXPECT_FALSE(part->hasFormat(g_cfFileList));
    EXPECT_FALSE(part->hasFormat(g_cfPalette));
    const QImage picture = qvariant_cast<QImage>(part->imageData());
    EXPECT_EQ(picture.size(), QSize(4, 3));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 100) << "alpha kept";

    std::unique_ptr<QMimeData> mask(MakeAlphaMaskMimeData(FromImage(alpha), QRect()));
    ASSERT_TRUE(mask);
    EXPECT_EQ(qGray(qvariant_cast<QImage>(mask->imageData()).pixel(3, 3)), 100);
    EXPECT_EQ(MakeAlphaMaskMimeData(dib, QRect()), nullptr) << "no alpha, no mask";
    EXPECT_EQ(MakeImageMimeData(CDIB(), QRect(), QString()), nullptr);
}
