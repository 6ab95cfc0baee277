// Painting of the cursor editor, offscreen: a 256 x 256 32-bit format at zoom 8 (2048 x 2048
// zoomed). One changed pixel handed to PaintEditorNow until its repaint is finished, and a full
// repaint with grid, each beside QPainter::fillRect of the same area in the same run; the
// counter "ratio" is editor time / fillRect time, "ms_per_repaint" one full repaint (goal: under
// the 16 ms of a frame). A benchmark iteration is 200 one-pixel or 5 full repaints.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <memory>

#include "QtBench.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorView.h"

namespace {

using qtbench::App;
using qtbench::Seconds;

// A view on a document with one 256 x 256 32-bit format, at zoom 8 with the grid on.
struct EditorFixture {
    CCursorDoc doc{false};
    CCursorView* view = nullptr;
    EditorFixture() {
        App();
        auto format = std::make_unique<CCursorObject>(32, 256, 256, 0, true);
        format->CreateEmptyBitmaps();
        doc.m_arrImages.push_back(std::move(format));
        view = new CCursorView;
        doc.AddView(view);
        view->m_bAutoZoom = false;
        view->m_bShowGrid = true;
        view->resize(2048 + 60, 2048 + 60);
        view->m_nZoom = 8;
        view->show();
        QCoreApplication::processEvents();  // mapped: repaints happen
        view->OnUpdate(nullptr, 0, nullptr);
        view->repaint();
    }
    ~EditorFixture() {
        doc.RemoveView(view);
        delete view;
    }
};

void BM_EditorOnePixelRepaint(benchmark::State& state) {
    EditorFixture fx;
    CCursorObject* f = fx.doc.GetImage(0);
    QImage target(fx.view->size(), QImage::Format_RGB32);
    const int n = 200;
    double editor = 0, baseline = 0;
    for (auto _ : state) {
        editor += Seconds(n, [&](int i) {
            const int x = (i * 37) % 256, y = (i * 91) % 256;
            f->m_bmpImage.SetRaw(x, y, 0x00FF0000u + static_cast<uint32_t>(i));
            f->m_bmpMask.SetRaw(x, y, 0x00FFFFFFu);
            const Rect r(x, y, x + 1, y + 1);
            fx.view->PaintEditorNow(f->m_bmpImage, f->m_bmpMask, &r);
        });
        baseline += Seconds(n, [&](int i) {
            QPainter p(&target);
            p.fillRect(QRect((i * 37) % 256 * 8, (i * 91) % 256 * 8, 9, 9), QColor(i & 0xFF, 0, 0));
        });
    }
    state.counters["ratio"] = baseline > 0 ? editor / baseline : 0;
    state.counters["us_per_pixel"] = editor * 1e6 / (static_cast<double>(n) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_EditorOnePixelRepaint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_EditorFullRepaintWithGrid(benchmark::State& state) {
    EditorFixture fx;
    QImage target(2048 + 1, 2048 + 1, QImage::Format_RGB32);
    const int n = 5;
    double editor = 0, baseline = 0;
    for (auto _ : state) {
        editor += Seconds(n, [&](int) {
            fx.view->InvalidateView();
            fx.view->repaint();
        });
        baseline += Seconds(n, [&](int i) {
            QPainter p(&target);
            p.fillRect(target.rect(), QColor(i & 0xFF, 128, 0));
        });
    }
    state.counters["ratio"] = baseline > 0 ? editor / baseline : 0;
    const double perRepaint = editor * 1e3 / (static_cast<double>(n) * static_cast<double>(state.iterations()));
    state.counters["ms_per_repaint"] = perRepaint;
    state.counters["under_16ms"] = perRepaint < 16 ? 1 : 0;
    if (fx.view->BackBuffer().Width() < 2048) state.SkipWithError("the view did not paint");
}
BENCHMARK(BM_EditorFullRepaintWithGrid)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
