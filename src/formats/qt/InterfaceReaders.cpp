/*
 * Connects the image loader, the filmstrips and the screen capture to icon files, animated cursors
 * and Qt's screen. The registration function installs a callback for each file kind and one screen
 * object; the work happens later, when those are called. Failures come back as a null bitmap, a
 * zero size or a count of 0.
 */
#include "formats/qt/InterfaceReaders.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstring>

#include "cursor/AniFile.h"
#include "cursor/IconFileReaders.h"
#include "image/Cdib.h"
#include "image/Filmstrip.h"
#include "image/ImageFileReaders.h"
#include "util/FileTypes.h"

namespace {

// The cast fails under a plain QCoreApplication or with no application at all, and callers then
// see a null screen.
QScreen* Screen() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr; }

// One frame per step of an animated cursor; rates count sixtieths of a second.
int ReadAniFrames(const std::filesystem::path& path, AnimationFrames& frames) {
    IconImageList steps;
    if (ReadAniFileImages(path, &steps, false, nullptr, nullptr) <= 0) return 0;
    int count = 0;
    for (const auto& step : steps) {
        if (!step) continue;
        PackedDib dib = step->RenderDib32();
        if (!dib) continue;
        auto frame = std::make_unique<CDIB>();
        frame->Attach(std::move(dib));
        // Integer milliseconds: a rate of 10 gives 10 * 1000 / 60 = 166.
        frame->SetFrameDelay(step->m_wRate * 1000 / 60);
        frames.push_back(std::move(frame));
        ++count;
    }
    return count;
}

}  // namespace

int CQtScreenSource::ScreenWidth() const {
    const QScreen* s = Screen();
    return s ? s->geometry().width() : 0;
}

int CQtScreenSource::ScreenHeight() const {
    const QScreen* s = Screen();
    return s ? s->geometry().height() : 0;
}

DeviceBitmap CQtScreenSource::Grab(const Rect& rect) {
    QScreen* s = Screen();
    if (!s || rect.IsEmpty()) return {};
    const QPixmap pixmap = s->grabWindow(0, rect.left, rect.top, rect.Width(), rect.Height());
    if (pixmap.isNull()) return {};
    // The grab is in device pixels; the capture works in the screen's logical ones.
    QImage image = pixmap.toImage();
    if (image.width() != rect.Width() || image.height() != rect.Height())
        image = image.scaled(rect.Width(), rect.Height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The row copy below counts on four bytes per pixel, which this format guarantees.
    image = image.convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) return {};
    DeviceBitmap bitmap = DeviceBitmap::Create(rect.Width(), rect.Height(), DeviceBitmap::kDisplayBits);
    if (bitmap.IsNull()) return {};
    for (int y = 0; y < rect.Height(); ++y)
        std::memcpy(bitmap.ScanLine(y), image.constScanLine(y), static_cast<size_t>(rect.Width()) * 4);
    return bitmap;
}

void RegisterInterfaceImageReaders() {
    RegisterImageFileReader(FILEKIND_ICO, [](const std::filesystem::path& path, CDIB&, CPsdLayers*, ImageLoad&) {
        return ReadIconFileBestDib(path);
    });
    RegisterAnimationFrameReader(FILEKIND_ANI, ReadAniFrames);
    // Static because its address is handed over and must stay valid after this function returns.
    static CQtScreenSource screen;
    SetScreenSource(&screen);
}
