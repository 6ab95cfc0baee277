#include "ui/DibImage.h"

#include "image/Cdib.h"
#include "image/DeviceBitmap.h"

#include <cstring>

namespace orv::ui {

QImage DibToQImage(const PackedDib& dib) {
    if (dib.IsNull()) return {};
    DibInfo info;
    if (!GetDibInfo(dib, info)) return {};
    const bool alpha = info.bitCount == 32;
    const DeviceBitmap bitmap = alpha ? Dib32ToDibSection(dib) : DibToDdb(dib);
    if (bitmap.IsNull() || bitmap.IsMonochrome()) return {};
    // The display format has QImage's ARGB32 layout; copy it out of the bitmap's memory.
    const QImage view(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), QImage::Format_ARGB32);
    QImage image = view.copy();
    if (!alpha) {
        // Opaque pictures: the fourth byte of the display format carries no alpha.
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) row[x] |= 0xFF000000u;
        }
    }
    return image;
}

QImage DibToQImage(const CDIB& dib) { return DibToQImage(dib.m_hDIB); }

PackedDib QImageToDib(const QImage& image, bool keepAlpha) {
    if (image.isNull()) return {};
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    DeviceBitmap bitmap = DeviceBitmap::Create(source.width(), source.height(), 32);
    if (bitmap.IsNull()) return {};
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(bitmap.ScanLine(y), source.constScanLine(y), static_cast<size_t>(source.width()) * 4);
    return DdbToDibDepth(bitmap, keepAlpha ? 32 : 24);
}

}  // namespace orv::ui
