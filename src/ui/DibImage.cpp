/*
 * Converts packed bitmaps to QImage and back. Both DibToQImage overloads end in DibPartToQImage,
 * which decodes row by row and falls back on a device bitmap when the row reader refuses the
 * format. QImageToDib also goes through a device bitmap, and failures come back as null results.
 */
#include "ui/DibImage.h"

#include "image/Cdib.h"
#include "image/DeviceBitmap.h"
#include "image/DibRows.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <memory>

static_assert(std::endian::native == std::endian::little, "32-bit QImage pixels are read as blue, green, red, alpha");

namespace orv::ui {

namespace {

// Bitmaps the row reader does not take (run-length compressed ones) go through the device
// bitmap's decoder; they have no alpha.
QImage OpaqueThroughDeviceBitmap(const PackedDib& dib) {
    const DeviceBitmap bitmap = DibToDdb(dib);
    if (bitmap.IsNull() || bitmap.IsMonochrome()) return {};
    const QImage view(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.BytesPerLine(), QImage::Format_RGB32);
    // The view only borrows the bitmap's memory, which goes away on return, so the pixels must be
    // copied.
    return view.copy();
}

}  // namespace

// The oversized rectangle is clipped to the picture, which selects all of it.
QImage DibToQImage(const PackedDib& dib, DibAlpha alpha) { return DibPartToQImage(dib, QRect(0, 0, INT_MAX, INT_MAX), alpha); }

QImage DibPartToQImage(const PackedDib& dib, const QRect& part, DibAlpha alpha) {
    if (dib.IsNull()) return {};
    auto rows = std::make_unique<DibRows>();
    if (!OpenDibRows(dib, *rows)) {
        const QImage whole = OpaqueThroughDeviceBitmap(dib);
        // This path decodes the whole picture before cropping and ignores the requested alpha
        // mode.
        return whole.isNull() ? whole : whole.copy(part.intersected(whole.rect()));
    }
    const QRect area = part.intersected(QRect(0, 0, rows->width, rows->height));
    if (area.isEmpty()) return {};
    const DibAlpha mode = rows->bitCount == 32 ? alpha : DibAlpha::opaque;
    const QImage::Format format = mode == DibAlpha::opaque     ? QImage::Format_RGB32
                                  : mode == DibAlpha::straight ? QImage::Format_ARGB32
                                                               : QImage::Format_ARGB32_Premultiplied;
    QImage image(area.size(), format);
    if (image.isNull()) return {};
    const int w = area.width();
    for (int y = 0; y < area.height(); ++y) {
        // Source rows are counted from the bottom: in a picture 100 rows high, with the area
        // starting at 10, the first line takes row 89.
        uint8_t* line = image.scanLine(y);
        // Blue, green, red, alpha bytes: the memory layout of QImage's 32-bit formats here.
        DecodeRowBgra(*rows, rows->height - 1 - (area.top() + y), area.left(), w, line);
        if (mode == DibAlpha::opaque) {
            // Format_RGB32 expects 0xFF in the fourth byte, whatever the source held there.
            for (int x = 0; x < w; ++x) line[4 * x + 3] = 0xFF;
        } else if (mode == DibAlpha::premultiplied) {
            // A colour above its alpha is not a premultiplied value: keep it inside.
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c) line[4 * x + c] = std::min(line[4 * x + c], line[4 * x + 3]);
        }
    }
    return image;
}

QImage DibToQImage(const CDIB& dib) { return DibToQImage(dib.m_hDIB); }

PackedDib QImageToDib(const QImage& image, bool keepAlpha) {
    if (image.isNull()) return {};
    // Gives straight alpha and four bytes per pixel, which the row copy below relies on.
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    DeviceBitmap bitmap = DeviceBitmap::Create(source.width(), source.height(), 32);
    if (bitmap.IsNull()) return {};
    // Copied row by row because the two images may pad their lines differently.
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(bitmap.ScanLine(y), source.constScanLine(y), static_cast<size_t>(source.width()) * 4);
    return DdbToDibDepth(bitmap, keepAlpha ? 32 : 24);
}

}  // namespace orv::ui
