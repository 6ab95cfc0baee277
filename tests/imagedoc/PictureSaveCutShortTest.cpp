// Pictures saved in place on a full disk keep their file and their time, and the next save, once
// there is room, asks nothing about another program's change.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "../app/SaveCutShort.h"
#include "imagedoc/DibDoc.h"

namespace {

// Noise, so that the grown picture does not compress into the room left.
QByteArray PictureBytes(const char* format) {
    QImage picture(64, 48, QImage::Format_RGB888);
    uint32_t seed = 7;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            picture.setPixel(x, y, seed >> 8);
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// What Resize does to the picture: it grows.
void Enlarge(CDocument& doc) {
    auto& picture = dynamic_cast<CDibDoc&>(doc);
    picture.m_dib.Resize(300, 300);
    picture.SetModifiedFlag(true);
}

}  // namespace

TEST(PictureSaveCutShort, TheNextSaveAsksNothing) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    const SaveCutShortCase cases[] = {
        {"pic.bmp", [] { return PictureBytes("BMP"); }, Enlarge},
        {"pic.png", [] { return PictureBytes("PNG"); }, Enlarge},
    };
    RunSaveCutShortCases(box, cases);
}
