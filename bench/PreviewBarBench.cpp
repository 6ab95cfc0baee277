// The 1:1 preview bar, offscreen: one whole paint of the bar (frame, background, caret, the
// cursor drawn by the image core's loops, badge and buttons) for a 256 x 256 32-bit frame at full
// size in the 256 display, and for a 512 x 512 4-bit frame at half size in the 128 display; each
// beside QPainter::drawImage of the same picture at the same shown size in the same run. The
// counter "ratio" is bar paint / drawImage; "ms_per_paint" must stay well under the 14 ms tick.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

#include "QtBench.h"
#include "cursor/CursorObject.h"
#include "platform/ProfileStore.h"
#include "tools/ui/PreviewBar.h"

namespace {

// The application, with the bar's settings in a throw-away file rather than the user's.
QApplication& PreviewApp() {
    QApplication& app = qtbench::App();
    static QTemporaryDir settings;
    static const bool once = (SetProfileFilesForTesting(settings.filePath(QStringLiteral("Orvanet.ini")),
                                                        settings.filePath(QStringLiteral("Vantrel.ini"))),
                              true);
    (void)once;
    return app;
}

// A format with a pattern of opaque, transparent and (without alpha) inverse pixels, and the
// same picture as a QImage with alpha for the baseline.
std::unique_ptr<CCursorObject> PatternFormat(int bits, int side, QImage& picture) {
    const bool alpha = bits == 32;
    auto f = std::make_unique<CCursorObject>(bits, side, side, 0, alpha);
    f->CreateEmptyBitmaps();
    picture = QImage(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint32_t rgb = (static_cast<uint32_t>(x * 7) & 0xFF) << 16 | (static_cast<uint32_t>(y * 5) & 0xFF) << 8;
            const int kind = (x / 8 + y / 8) % 3;  // 0 opaque, 1 transparent, 2 half (inverse)
            if (kind == 0) {
                f->m_bmpImage.SetRaw(x, y, rgb);
                f->m_bmpMask.SetRaw(x, y, alpha ? 0xFFFFFFu : 0u);
                picture.setPixel(x, y, 0xFF000000u | rgb);
            } else if (kind == 2) {
                f->m_bmpImage.SetRaw(x, y, alpha ? rgb : 0xFFFFFFu);
                f->m_bmpMask.SetRaw(x, y, alpha ? 0x808080u : 1u);
                picture.setPixel(x, y, alpha ? (0x80000000u | rgb) : 0xFF000000u);
            } else {
                picture.setPixel(x, y, 0);
            }
        }
    f->m_iconImage.m_wHotSpotX = static_cast<uint16_t>(side / 3);
    f->m_iconImage.m_wHotSpotY = static_cast<uint16_t>(side / 4);
    return f;
}

void PreviewPaint(benchmark::State& state, int bits, int side, int display) {
    PreviewApp();
    QImage picture;
    const std::unique_ptr<CCursorObject> format = PatternFormat(bits, side, picture);
    uint32_t previewColor = 0xE1E0E0;
    PreviewTarget target;
    target.kind = PreviewTarget::Kind::cursor;
    target.SetFrames({format.get()});
    CPreviewBar::Environment env;
    env.target = [&] { return target; };
    env.previewColor = &previewColor;
    CPreviewBar bar(env);
    bar.Create();
    if (display == 256) bar.OnDisplay(256);
    bar.show();
    QCoreApplication::processEvents();
    const PreviewPlacement pl = PlacePreviewPicture(side, side, display);
    QImage target32(bar.size(), QImage::Format_RGB32);
    const int n = 20;
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        ours += qtbench::Seconds(n, [&](int) { bar.repaint(); });
        baseline += qtbench::Seconds(n, [&](int i) {
            QPainter p(&target32);
            p.fillRect(target32.rect(), QColor(i & 0xFF, 128, 0));
            p.drawImage(QRect(7, 7, pl.shownWidth, pl.shownHeight), picture,
                        QRect(pl.sourceX, pl.sourceY, pl.half ? 2 * pl.shownWidth : pl.shownWidth,
                              pl.half ? 2 * pl.shownHeight : pl.shownHeight));
        });
    }
    if (bar.BackBuffer().isNull()) state.SkipWithError("the bar did not paint");
    state.counters["ratio"] = baseline > 0 ? ours / baseline : 0;
    state.counters["ms_per_paint"] = ours * 1e3 / (static_cast<double>(n) * static_cast<double>(state.iterations()));
}

void BM_PreviewPaint32BitFullSize(benchmark::State& state) { PreviewPaint(state, 32, 256, 256); }
BENCHMARK(BM_PreviewPaint32BitFullSize)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PreviewPaint4BitHalfSize(benchmark::State& state) { PreviewPaint(state, 4, 512, 128); }
BENCHMARK(BM_PreviewPaint4BitHalfSize)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
