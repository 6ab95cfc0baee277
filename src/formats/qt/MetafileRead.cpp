#include "formats/qt/MetafileRead.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <utility>

#include "formats/qt/MetafilePlayer.h"
#include "image/DeviceBitmap.h"
#include "image/ImageFileReaders.h"
#include "image/MaskConversions.h"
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
    DeviceBitmap onWhite = DeviceBitmap::Create(size.width(), size.height(), 32);
    DeviceBitmap onBlack = DeviceBitmap::Create(size.width(), size.height(), 32);
    if (!onWhite || !onBlack) return nullptr;
    const QRectF target(0, 0, size.width(), size.height());
    for (auto [bitmap, background] : {std::pair{&onWhite, Qt::white}, {&onBlack, Qt::black}}) {
        // The device bitmap's pixels seen as an image: the player paints straight into them.
        QImage surface(bitmap->Bits(), bitmap->Width(), bitmap->Height(), bitmap->BytesPerLine(),
                       QImage::Format_RGB32);
        surface.fill(background);
        QPainter painter(&surface);
        PlayEnhMetaFile(painter, emf, target);
    }
    // A pixel the background shows through differs between the two: transparent white; every
    // other pixel keeps its colour, opaque.
    PackedDib dib;
    if (!AlphaFromTwoRenderings(onWhite, onBlack, dib)) return nullptr;
    return dib;
}

PackedDib ReadMetafileInBox(const std::filesystem::path& path, int boxWidth, int boxHeight, bool thumbnail) {
    const HENHMETAFILE emf = LoadWinMetafileBits(path);
    if (!emf) return nullptr;
    const QSize size =
        MetafileBitmapSize(GetEmfPixelWidth(emf), GetEmfPixelHeight(emf), thumbnail, boxWidth, boxHeight);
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
    // Thumbnails have their own size limit and never consult the settings' box.
    RegisterImageFileReader(FILEKIND_WMF, [](const std::filesystem::path& path, CDIB&, CPsdLayers*, ImageLoad& load) {
        return load.options.thumbnail ? orv::ReadMetafileInBox(path, 0, 0, true) : ReadMetafile(path);
    });
}
