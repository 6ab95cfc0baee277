#pragma once
// What the benchmarks over big folders share: a home of their own in the scratch folder (the
// File Browser's tree reaches the folders from there; the trash of a Delete is on the same
// volume), the offscreen platform unless another is asked for, and a File Browser without
// thumbnails, so that no worker threads share the machine with what is timed.

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>

#include "FormatBench.h"
#include "browse/BrowseSettings.h"
#include "formats/ImageLoading.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"

namespace browsebench {

// Before the QApplication is made.
inline void UseScratchHome() {
    const std::filesystem::path& scratch = orvbench::ScratchDir();
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    qputenv("HOME", QByteArray::fromStdString(scratch.string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((scratch / "data").string()));
}

// Once the QApplication is there.
inline void PrepareBrowsing() {
    const std::filesystem::path& scratch = orvbench::ScratchDir();
    RegisterImageFormatReaders();
    g_browseSettings.strPreviewTempDir = (scratch / "cache").string();
    std::filesystem::create_directories(scratch / "cache");
    std::filesystem::create_directories(scratch / "data");
    g_settings.ExplorerAutoPreview = 0;
    g_settings.ExplorerThumbnailSize = 0;
    g_settings.ExplorerSortBy = 0;
    g_settings.ExplorerSortOrder = 0;
}

// The main() of a benchmark program over the browsing windows: a scratch home, the application,
// the benchmarks; `beforeQuit` takes down what must go before the application.
inline int RunBrowseBenchmarks(int argc, char** argv, const std::function<void()>& beforeQuit = {}) {
    UseScratchHome();
    QApplication app(argc, argv);
    PrepareBrowsing();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeQuit) beforeQuit();
    return 0;
}

// A key pressed and let go on the widget, as the keyboard gives it.
inline void SendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(to, &release);
}

// The bytes of a small picture in a format Qt writes ("PNG", "BMP").
inline std::string SmallPictureBytes(const char* format) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(QColor(40, 120, 200, 180));
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data.toStdString();
}

inline const std::string& PngBytes() {
    static const std::string bytes = SmallPictureBytes("PNG");
    return bytes;
}

}  // namespace browsebench
