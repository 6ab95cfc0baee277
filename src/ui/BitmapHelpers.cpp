/*
 * Builds and recolours QImages in place, for callers that own the image and pass it in. The attach
 * functions fill only an empty target, so an image or palette already held is not replaced. The
 * pattern functions work in two layers: MakeHatchBitmaps picks colours and a density, and
 * MakePatternBitmap creates the image if needed and paints it.
 */
#include "ui/BitmapHelpers.h"

#include "image/ColorCodes.h"
#include "ui/DrawUtil.h"
#include "ui/ToolBarEx.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Colour values here keep red in the low byte, while QRgb keeps it in bits 16 to 23: 0x0000FF
// becomes 0xFFFF0000.
QRgb Opaque(uint32_t colorRef) { return qRgb(colorRef & 0xFF, (colorRef >> 8) & 0xFF, (colorRef >> 16) & 0xFF); }

// A bitmap compatible with the screen, made when the object holds none.
void EnsureBitmap(QImage& bitmap, int width, int height) {
    if (bitmap.isNull() && width > 0 && height > 0) bitmap = QImage(width, height, QImage::Format_RGB32);
}

}  // namespace

void RecolorBitmapToFace(QImage& bitmap) {
    if (bitmap.isNull() || GetScreenColorBits() <= 8) return;
    // The loop below reads each pixel as one QRgb, so any other format has to become a 32-bit one
    // first.
    if (bitmap.format() != QImage::Format_RGB32 && bitmap.format() != QImage::Format_ARGB32)
        bitmap = bitmap.convertToFormat(bitmap.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const QRgb face = Opaque(GetToolbarColors().frameBorder) & 0xFFFFFF;
    const QRgb shadow = QGuiApplication::palette().color(QPalette::Dark).rgb() & 0xFFFFFF;
    for (int y = 0; y < bitmap.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(bitmap.scanLine(y));
        for (int x = 0; x < bitmap.width(); ++x) {
            const QRgb rgb = row[x] & 0xFFFFFF;
            // Each pixel is tested once against its old value, so a face colour that equals
            // 0x808080 is not recoloured again as shadow.
            if (rgb == 0xC0C0C0) row[x] = (row[x] & 0xFF000000) | face;
            else if (rgb == 0x808080) row[x] = (row[x] & 0xFF000000) | shadow;
        }
    }
}

bool AttachBitmapCopy(QImage& object, const QImage& source) {
    if (!object.isNull() || source.isNull()) return false;
    object = source.copy();
    return !object.isNull();
}

bool AttachScreenBitmapCopy(QImage& object, const QImage& source) {
    if (!object.isNull() || source.isNull()) return false;
    object = source.convertToFormat(QImage::Format_RGB32);
    return !object.isNull();
}

bool AttachPaletteCopy(CPalette& object, const Palette& source) {
    if (object.HasObject() || source.IsNull()) return false;
    object.Attach(CopyPalette(source));
    return object.HasObject();
}

void MakePatternBitmap(QImage* bitmap, int density, uint32_t foreground, uint32_t background, int width,
                       int height) {
    if (!bitmap) return;
    // An existing bitmap keeps its own size; width and height count only for a null one.
    EnsureBitmap(*bitmap, width, height);
    if (bitmap->isNull()) return;
    // Density 3 gives 4 << 2 = 16 pixels.
    const int cell = density >= 1 && density <= 4 ? 4 << (density - 1) : density == 5 ? 1 : 0;
    if (cell == 0) {
        bitmap->fill(Opaque(foreground));
        return;
    }
    bitmap->fill(Opaque(background));
    const QRgb fg = Opaque(foreground);
    int count = 0;
    for (int y = 0; y < bitmap->height(); y += cell) {
        for (int x = 0; x < bitmap->width(); x += cell) {
            if (++count % 2 == 1)
                for (int j = y; j < std::min(y + cell, bitmap->height()); ++j)
                    for (int i = x; i < std::min(x + cell, bitmap->width()); ++i) bitmap->setPixel(i, j, fg);
        }
        // With 8 cells in a row the count goes from 8 to 9, so the next row starts at 10, which is
        // even and therefore background.
        ++count;  // the extra count at the end of each row
    }
}

void MakeHatchBitmaps(QImage* first, QImage* second, bool checkered, uint32_t c) {
    if (!first || !second) return;
    const uint32_t darker = DarkenColor(c, 6);
    if (checkered) {
        MakePatternBitmap(first, 5, c, LightenColor(c, 3), 8, 8);
        MakePatternBitmap(second, 5, darker, c, 8, 8);
    } else {
        MakePatternBitmap(first, 0, c, c, 8, 8);
        MakePatternBitmap(second, 0, darker, darker, 8, 8);
    }
}
