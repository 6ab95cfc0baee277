#include "formats/qt/MetafileRead.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "formats/ImageLoadGlobals.h"
#include "formats/qt/MetafilePlayer.h"
#include "image/ImageFileReaders.h"
#include "util/FileTypes.h"

namespace {

std::function<QSize()>& BoxSource() {
    static std::function<QSize()> source;
    return source;
}

}  // namespace

namespace orv {

QSize MetafileBitmapSize(int width, int height, bool thumbnail, int boxWidth, int boxHeight) {
    if (width <= 0 || height <= 0) return {};
    if (thumbnail) {
        if (width <= kMaxMetafileThumbnailSide && height <= kMaxMetafileThumbnailSide) return QSize(width, height);
        boxWidth = boxHeight = kMaxMetafileThumbnailSide;
    }
    if (boxWidth <= 0 || boxHeight <= 0) return {};
    // Enlarged or reduced until it touches the box on one side.
    const uint64_t w = uint64_t(width), h = uint64_t(height), bw = uint64_t(boxWidth), bh = uint64_t(boxHeight);
    uint64_t outW = bw, outH = h * bw / w;
    if (outH > bh) {
        outW = w * bh / h;
        outH = bh;
    }
    return QSize(int(std::max<uint64_t>(outW, 1)), int(std::max<uint64_t>(outH, 1)));
}

PackedDib RenderMetafile(const EnhMetafile& emf, QSize size) {
    if (size.isEmpty()) return nullptr;
    PackedDib dib = CreateDib(size.width(), size.height(), 32);
    if (!dib) return nullptr;
    QImage onWhite(size, QImage::Format_RGB32), onBlack(size, QImage::Format_RGB32);
    if (onWhite.isNull() || onBlack.isNull()) return nullptr;
    const QRectF target(0, 0, size.width(), size.height());
    onWhite.fill(Qt::white);
    onBlack.fill(Qt::black);
    {
        QPainter painter(&onWhite);
        PlayEnhMetaFile(painter, emf, target);
    }
    {
        QPainter painter(&onBlack);
        PlayEnhMetaFile(painter, emf, target);
    }
    // A pixel the background shows through differs between the two; it becomes transparent
    // white, every other pixel keeps its colour, opaque.
    uint8_t* bits = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(size.width(), 32);
    for (int y = 0; y < size.height(); ++y) {
        const QRgb* white = reinterpret_cast<const QRgb*>(onWhite.constScanLine(y));
        const QRgb* black = reinterpret_cast<const QRgb*>(onBlack.constScanLine(y));
        uint8_t* out = bits + stride * size_t(size.height() - 1 - y);
        for (int x = 0; x < size.width(); ++x, out += 4) {
            const QRgb a = white[x] & 0xFFFFFF, b = black[x] & 0xFFFFFF;
            if (a == b) {
                out[0] = uint8_t(qBlue(a));
                out[1] = uint8_t(qGreen(a));
                out[2] = uint8_t(qRed(a));
                out[3] = 255;
            } else {
                out[0] = out[1] = out[2] = 255;
                out[3] = 0;
            }
        }
    }
    return dib;
}

PackedDib ReadMetafileInBox(const std::filesystem::path& path, int boxWidth, int boxHeight) {
    const HENHMETAFILE emf = LoadWinMetafileBits(path);
    if (!emf) return nullptr;
    const QSize size =
        MetafileBitmapSize(GetEmfPixelWidth(emf), GetEmfPixelHeight(emf), g_bThumbnailMode, boxWidth, boxHeight);
    // The palette of the metafile (or the fixed one) only matters on palette displays; these
    // renderings are true colour.
    return RenderMetafile(*emf, size);
}

}  // namespace orv

PackedDib ReadMetafile(const std::filesystem::path& path) {
    const QSize box = BoxSource() ? BoxSource()() : QSize(512, 512);
    // The preferences store 5 to 5000; a hand-edited value outside stays within them.
    return orv::ReadMetafileInBox(path, std::clamp(box.width(), 5, 5000), std::clamp(box.height(), 5, 5000));
}

void RegisterMetafileReader(std::function<QSize()> box) {
    BoxSource() = std::move(box);
    RegisterImageFileReader(FILEKIND_WMF,
                            [](const std::filesystem::path& path, CDIB&, CPsdLayers*) { return ReadMetafile(path); });
}
