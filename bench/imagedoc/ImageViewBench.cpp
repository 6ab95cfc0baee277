// The image view on an 8000 x 6000 JPEG in a 1280 x 960 window: opening to the first paint
// (normal and best fit) beside ImageMagick's and libvips' own reductions of the same file, and
// a zoom step and a 240-pixel scroll at 25, 100 and 1600 % beside QPainter::drawImage painting
// the same window from a ready picture. Compare the times of one run as ratios.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "formats/ImageLoading.h"
#include "formats/JpegFile.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "ui/DibImage.h"

namespace {

const QSize kWindow(1280, 960);

const std::string& BigJpeg() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "orv-imagedoc-bench.jpg").string();
        if (!std::filesystem::exists(file)) {
            QImage image(8000, 6000, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x) line[x] = qRgb(x & 255, y & 255, (x ^ y) & 255);
            }
            WriteJpegFile(orv::ui::QImageToDib(image, false), file, 85);
        }
        return file;
    }();
    return path;
}

// A document and its view, sized like the window, painted once.
struct OpenImage {
    CDibDoc doc;
    CDibView* view = new CDibView;
    explicit OpenImage(int mode) {
        doc.OnOpenDocument(QString::fromStdString(BigJpeg()));
        doc.AddView(view);
        view->resize(kWindow);
        view->OnInitialUpdate();
        if (mode != 0) view->onCommand(mode == 1 ? 33040 : 33041);
    }
    ~OpenImage() { delete view; }
    void Paint() {
        QImage target(kWindow, QImage::Format_RGB32);
        view->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
};

void BM_OpenToFirstPaint(benchmark::State& state) {
    BigJpeg();
    for (auto _ : state) {
        OpenImage open(static_cast<int>(state.range(0)));
        open.Paint();
    }
}
BENCHMARK(BM_OpenToFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ToolReduction(benchmark::State& state) {
    const std::string command = state.range(0) == 0
                                    ? "convert '" + BigJpeg() + "' -sample 1280x960 ppm:- >/dev/null 2>&1"
                                    : "vipsthumbnail '" + BigJpeg() + "' -s 1280x960 -o /tmp/orv-imagedoc-bench-thumb.ppm >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("tool not installed");
            break;
        }
    }
}
BENCHMARK(BM_ToolReduction)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// A zoom step from the given zoom and a repaint.
void BM_ZoomStep(benchmark::State& state) {
    OpenImage open(0);
    const int zoom = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        while (open.view->Zoom() > zoom) open.view->onCommand(32972);
        while (open.view->Zoom() < zoom) open.view->onCommand(32971);
        state.ResumeTiming();
        open.view->onCommand(zoom == 1600 ? 32972 : 32971);
        open.Paint();
    }
}
BENCHMARK(BM_ZoomStep)->Arg(25)->Arg(100)->Arg(1600)->Unit(benchmark::kMillisecond);

// Page Down (240 pixels) and a repaint.
void BM_Scroll240(benchmark::State& state) {
    OpenImage open(0);
    const int zoom = static_cast<int>(state.range(0));
    while (open.view->Zoom() > zoom) open.view->onCommand(32972);
    while (open.view->Zoom() < zoom) open.view->onCommand(32971);
    int k = 0;
    for (auto _ : state) {
        if (++k % 20 == 0) open.view->ScrollTo({0, 0});
        open.view->HandleKey(Qt::Key_PageDown, {});
        open.Paint();
    }
}
BENCHMARK(BM_Scroll240)->Arg(25)->Arg(100)->Arg(1600)->Unit(benchmark::kMillisecond);

// The yardstick: a ready picture of the image drawn into the window at the zoom.
void BM_DrawImage(benchmark::State& state) {
    static const QImage picture = QImage(QString::fromStdString(BigJpeg())).convertToFormat(QImage::Format_RGB32);
    const double scale = state.range(0) / 100.0;
    for (auto _ : state) {
        QImage target(kWindow, QImage::Format_RGB32);
        QPainter p(&target);
        const QRectF source(0, 0, kWindow.width() / scale, kWindow.height() / scale);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(kWindow)), picture, source);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_DrawImage)->Arg(25)->Arg(100)->Arg(1600)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QImageReader::setAllocationLimit(0);  // the yardstick's picture is 8000 x 6000
    RegisterImageFormatReaders();
    ImageDocHooks hooks;
    hooks.loadError = [](QString&) { return false; };
    SetImageDocHooks(std::move(hooks));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
