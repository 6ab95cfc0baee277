// The metafile player on arbitrary bytes: whatever the parser keeps is played, on the offscreen
// platform, into small images (through the reader's two renderings, and straight onto a painter
// with a frame far from the picture's own).
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "formats/Metafile.h"
#include "formats/qt/MetafilePlayer.h"
#include "formats/qt/MetafileRead.h"

// Font look-ups fill fontconfig's caches, which live until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "MetafilePlayerFuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const HENHMETAFILE emf = orv::LoadMetafileFromBytes(data, size);
    if (!emf) return 0;
    PackedDib dib = orv::RenderMetafile(*emf, QSize(48, 32));
    if (dib) {
        DibInfo info;
        if (!GetDibInfo(dib, info) || info.width != 48 || info.height != 32) std::abort();
    }
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    QPainter painter(&image);
    PlayEnhMetaFile(painter, *emf, QRectF(-5, 3, 50, 20));
    return 0;
}
