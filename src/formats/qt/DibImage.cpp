#include "formats/qt/DibImage.h"

#include <algorithm>
#include <bit>
#include <memory>

#include "image/DibRows.h"

static_assert(std::endian::native == std::endian::little, "32-bit QImage pixels are read as blue, green, red, alpha");

namespace orv {

QImage DibToQImage(const PackedDib& dib, bool keepAlpha, bool premultiplied) {
    auto rows = std::make_unique<DibRows>();
    if (!OpenDibRows(dib, *rows)) return {};
    const bool alpha = keepAlpha && rows->bitCount == 32;
    const QImage::Format format =
        !alpha ? QImage::Format_RGB32 : premultiplied ? QImage::Format_ARGB32_Premultiplied : QImage::Format_ARGB32;
    QImage image(rows->width, rows->height, format);
    if (image.isNull()) return {};
    for (int y = 0; y < rows->height; ++y) {
        uint8_t* line = image.scanLine(y);
        // Blue, green, red, alpha bytes: the memory layout of QImage's 32-bit formats here.
        DecodeRowBgra(*rows, rows->height - 1 - y, 0, rows->width, line);
        if (!alpha) {
            for (int x = 0; x < rows->width; ++x) line[4 * x + 3] = 0xFF;
        } else if (premultiplied) {
            // A colour above its alpha is not a premultiplied value: keep it inside.
            for (int x = 0; x < rows->width; ++x)
                for (int c = 0; c < 3; ++c) line[4 * x + c] = std::min(line[4 * x + c], line[4 * x + 3]);
        }
    }
    return image;
}

}  // namespace orv
