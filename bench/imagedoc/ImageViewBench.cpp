// The image view on an 8000 x 6000 JPEG in a 1280 x 960 window: opening to the first paint
// (normal and best fit) beside ImageMagick's and libvips' own reductions of the same file, a
// zoom step and a 240-pixel scroll at 25, 100 and 1600 % beside QPainter::drawImage painting the
// same window from a ready picture, each as a ratio from the same run, and the peak memory of a
// child process that opens the image. The full-screen viewer on the same file: opening beside
// vipsthumbnail, and a zoom step at 5000 %.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>
#include <filesystem>
#include <string>
#include <thread>

#include "settings/AppSettings.h"
#include "formats/ImageLoading.h"
#include "formats/JpegFile.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibView.h"
#include "fullscreen/FullScreenWnd.h"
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
            if (WriteJpegFile(orv::ui::QImageToDib(image, false), file, 85) != 0) std::abort();  // nothing to time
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

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The same file reduced to the window by ImageMagick and by libvips, whole process each.
std::string ToolCommand(int tool) {
    return tool == 0 ? "convert '" + BigJpeg() + "' -sample 1280x960 ppm:- >/dev/null 2>&1"
                     : "vipsthumbnail '" + BigJpeg() + "' -s 1280x960 -o /tmp/orv-imagedoc-bench-thumb.ppm >/dev/null 2>&1";
}

// Opening to the first paint (normal 0, best fit 1), with the two tools timed by turns in the
// same run: vs_convert and vs_vips are our median over theirs.
void BM_OpenToFirstPaint(benchmark::State& state) {
    BigJpeg();
    std::vector<double> ours, tools[2];
    for (auto _ : state) {
        const double s = Seconds([&] {
            OpenImage open(static_cast<int>(state.range(0)));
            open.Paint();
        });
        state.SetIterationTime(s);
        ours.push_back(s);
        for (int tool = 0; tool < 2; ++tool) {
            int rc = -1;
            const std::string command = ToolCommand(tool);
            const double t = Seconds([&] { rc = std::system(command.c_str()); });
            if (rc == 0) tools[tool].push_back(t);
        }
    }
    if (!tools[0].empty()) state.counters["vs_convert"] = Median(ours) / Median(tools[0]);
    if (!tools[1].empty()) state.counters["vs_vips"] = Median(ours) / Median(tools[1]);
}
BENCHMARK(BM_OpenToFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// The yardstick: a ready picture of the image drawn into the window at the zoom.
double DrawImageSeconds(int zoom) {
    static const QImage picture = QImage(QString::fromStdString(BigJpeg())).convertToFormat(QImage::Format_RGB32);
    const double scale = zoom / 100.0;
    return Seconds([&] {
        QImage target(kWindow, QImage::Format_RGB32);
        QPainter p(&target);
        const QRectF source(0, 0, kWindow.width() / scale, kWindow.height() / scale);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(kWindow)), picture, source);
        p.end();
        benchmark::DoNotOptimize(target.constBits());
    });
}

void SetZoom(OpenImage& open, int zoom) {
    while (open.view->Zoom() > zoom) open.view->onCommand(32972);
    while (open.view->Zoom() < zoom) open.view->onCommand(32971);
}

// Our time against drawImage at the same zoom in the same run, and whether it stays under the
// 16 ms of a frame.
void ReportAgainstDrawImage(benchmark::State& state, const std::vector<double>& ours, int zoom) {
    std::vector<double> yardstick;
    for (size_t i = 0; i < std::min<size_t>(ours.size(), 20); ++i) yardstick.push_back(DrawImageSeconds(zoom));
    state.counters["vs_drawImage"] = Median(ours) / Median(yardstick);
    state.counters["under_16ms"] = Median(ours) < 0.016 ? 1 : 0;
}

// A zoom step from the given zoom and a repaint.
void BM_ZoomStep(benchmark::State& state) {
    OpenImage open(0);
    const int zoom = static_cast<int>(state.range(0));
    std::vector<double> ours;
    for (auto _ : state) {
        SetZoom(open, zoom);
        const double s = Seconds([&] {
            open.view->onCommand(zoom == 1600 ? 32972 : 32971);
            open.Paint();
        });
        state.SetIterationTime(s);
        ours.push_back(s);
    }
    ReportAgainstDrawImage(state, ours, zoom);
}
BENCHMARK(BM_ZoomStep)->Arg(25)->Arg(100)->Arg(1600)->Unit(benchmark::kMillisecond)->UseManualTime();

// Page Down (240 pixels) and a repaint.
void BM_Scroll240(benchmark::State& state) {
    OpenImage open(0);
    const int zoom = static_cast<int>(state.range(0));
    SetZoom(open, zoom);
    std::vector<double> ours;
    int k = 0;
    for (auto _ : state) {
        if (++k % 20 == 0) open.view->ScrollTo({0, 0});
        const double s = Seconds([&] {
            open.view->HandleKey(Qt::Key_PageDown, {});
            open.Paint();
        });
        state.SetIterationTime(s);
        ours.push_back(s);
    }
    ReportAgainstDrawImage(state, ours, zoom);
}
BENCHMARK(BM_Scroll240)->Arg(25)->Arg(100)->Arg(1600)->Unit(benchmark::kMillisecond)->UseManualTime();

// The full-screen viewer on the same JPEG: opening to its first paint on the whole screen
// (normal 0, best fit 1) beside vipsthumbnail reducing the file to the screen's size, by turns
// in the same run (`full_picture_ms`: until the full decode has replaced the first picture);
// and one zoom step out of 5000 % with its repaint, which should fit in the 16 ms of a frame.
struct OpenViewer {
    QWidget owner;
    std::unique_ptr<CFullScreenWnd> viewer;
    explicit OpenViewer(int mode) {
        g_settings.DefaultImageSize = mode;
        g_settings.FullScreenAnimation = 0;
        viewer.reset(OpenFileFullScreen(QString::fromStdString(BigJpeg()), QRect(), &owner));
    }
    void Paint() {
        QImage target(viewer->size(), QImage::Format_RGB32);
        viewer->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
};

void BM_ViewerOpenToFirstPaint(benchmark::State& state) {
    BigJpeg();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const std::string vips = "vipsthumbnail '" + BigJpeg() + "' -s " + std::to_string(screen.width()) + "x" +
                             std::to_string(screen.height()) + " -o /tmp/orv-imagedoc-bench-viewer.ppm >/dev/null 2>&1";
    std::vector<double> ours, theirs, full;
    for (auto _ : state) {
        bool opened = false;
        const double s = Seconds([&] {
            OpenViewer open(static_cast<int>(state.range(0)));
            opened = open.viewer != nullptr;
            if (opened) open.Paint();
        });
        if (!opened) {
            state.SkipWithError("the viewer did not open the file");
            return;
        }
        state.SetIterationTime(s);
        ours.push_back(s);
        int rc = -1;
        const double t = Seconds([&] { rc = std::system(vips.c_str()); });
        if (rc == 0) theirs.push_back(t);
        full.push_back(Seconds([&] {
            OpenViewer open(static_cast<int>(state.range(0)));
            auto* viewer = dynamic_cast<CDibFullScreenWnd*>(open.viewer.get());
            while (viewer && viewer->IsRefining()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                QCoreApplication::processEvents();
            }
        }));
    }
    if (!theirs.empty()) state.counters["vs_vipsthumbnail"] = Median(ours) / Median(theirs);
    state.counters["full_picture_ms"] = Median(full) * 1000;
}
BENCHMARK(BM_ViewerOpenToFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

void BM_ViewerZoomStepAt5000(benchmark::State& state) {
    OpenViewer open(0);
    if (!open.viewer) {
        state.SkipWithError("the viewer did not open the file");
        return;
    }
    while (open.viewer->Zoom() < 5000) open.viewer->ZoomIn();
    std::vector<double> ours;
    for (auto _ : state) {
        const double s = Seconds([&] {
            open.viewer->ZoomOut();
            open.Paint();
        });
        state.SetIterationTime(s);
        ours.push_back(s);
        open.viewer->ZoomIn();
    }
    state.counters["under_16ms"] = Median(ours) < 0.016 ? 1 : 0;
}
BENCHMARK(BM_ViewerZoomStepAt5000)->Unit(benchmark::kMillisecond)->UseManualTime();

// Peak memory: a child process opens the image and paints it once; its VmHWM may grow by at most
// twice the 144 MB of the decoded picture (hwm_ratio <= 1 passes). The child is a new process,
// so that the parent's own pictures do not count.
long VmHwmKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Run in a fresh process (this program with --child-open): the VmHWM growth in kB from before
// the open to after the first paint.
int ChildOpen() {
    const long before = VmHwmKb();
    {
        OpenImage open(0);
        open.Paint();
    }
    std::printf("%ld\n", VmHwmKb() - before);
    return 0;
}

void BM_OpenPeakMemory(benchmark::State& state) {
    BigJpeg();
    constexpr double kDecodedMb = 8000.0 * 6000 * 3 / 1e6;
    double growthMb = 0;
    for (auto _ : state) {
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        FILE* child = popen(("'" + self + "' --child-open 2>/dev/null").c_str(), "r");
        long grown = -1;
        if (!child || std::fscanf(child, "%ld", &grown) != 1 || grown < 0) {
            if (child) pclose(child);
            state.SkipWithError("the child reported nothing");
            return;
        }
        pclose(child);
        growthMb = grown / 1024.0;
    }
    state.counters["hwm_growth_mb"] = growthMb;
    state.counters["hwm_ratio"] = growthMb / (2 * kDecodedMb);
}
BENCHMARK(BM_OpenPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QImageReader::setAllocationLimit(0);  // the yardstick's picture is 8000 x 6000
    RegisterImageFormatReaders();
    ImageDocHooks hooks;
    hooks.loadError = [](QString&) { return false; };
    SetImageDocHooks(std::move(hooks));
    if (argc > 1 && std::string(argv[1]) == "--child-open") return ChildOpen();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
