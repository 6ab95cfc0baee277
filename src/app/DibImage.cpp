/*
 * Converts both ways between packed bitmaps and QImage, turning the row order over; input that
 * cannot be read gives an empty result.
 */
#include "app/DibImage.h"

#include <cstring>

#include "image/DibRows.h"

QImage PackedDibToQImage(const PackedDib& dib) {
    orv::DibRows rows;
    if (!orv::OpenDibRows(dib, rows) || rows.width <= 0 || rows.height <= 0) return {};
    QImage image(rows.width, rows.height, QImage::Format_ARGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < rows.height; ++y)
        orv::DecodeRowBgra(rows, rows.height - 1 - y, 0, rows.width, image.scanLine(y));
    return image;
}

PackedDib QImageToPackedDib(const QImage& source) {
    if (source.isNull()) return {};
    // On little-endian machines this format lies in memory as blue, green, red, alpha, so whole
    // rows can be copied.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    PackedDib dib = CreateDib(image.width(), image.height(), 32);
    DibInfo info;
    if (!GetDibInfo(dib, info)) return {};
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(dib.Data() + info.bitsOffset + info.rowBytes * static_cast<size_t>(image.height() - 1 - y),
                    image.constScanLine(y), static_cast<size_t>(image.width()) * 4);
    return dib;
}
