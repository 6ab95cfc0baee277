// The open dialog's preview of a 4000 x 3000 JPEG (read and fitted into the 250 x 190 panel)
// beside `vipsthumbnail` and `convert -thumbnail` making the same size, each a whole process:
// this program runs its own preview in a child (--preview FILE). `vs_<tool>` is the ratio of the
// medians from the same run (below 1: we are faster). A second row times the preview in process.

#include <benchmark/benchmark.h>

#include <QImage>
#include <QSize>
#include <QString>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "filedialogs/OpenDialog.h"
#include "formats/ImageLoading.h"
#include "formats/JpegFile.h"
#include "ui/DibImage.h"

namespace {

// Both preview rows and the child process fit into this size. PreviewCommand() spells 250x190 out
// again for the two tools, so a change here has to be made there too, or the ratios compare
// different sizes.
const QSize kPanel(250, 190);
std::string g_self;

// The picture is made on the first call and stays in the temp folder between runs. A file already
// there is taken as it is, so a change to the pattern or the quality shows only once the old file
// is deleted.
const std::string& PreviewJpeg() {
    static const std::string path = [] {
        const std::string file = (std::filesystem::temp_directory_path() / "orv-open-preview-bench.jpg").string();
        if (!std::filesystem::exists(file)) {
            QImage image(4000, 3000, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                // Each channel wraps at 256: at x = 37 red is 259 & 255 = 3.
                for (int x = 0; x < image.width(); ++x) line[x] = qRgb((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255);
            }
            if (WriteJpegFile(orv::ui::QImageToDib(image, false), file, 85) != 0) std::abort();  // nothing to time
        }
        return file;
    }();
    return path;
}

double PreviewSeconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes a copy, so the caller's order of runs is kept. An even count gives the upper of the two
// middle values (index 2 of 4). The 0 for an empty list must not become a divisor, so callers test
// for empty first.
double PreviewMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// `who` is also the index into `times` in the process row: 0 is this program, 1 and 2 are the
// tools. The quotes keep paths with spaces in one piece for the shell.
std::string PreviewCommand(int who) {
    const std::string& file = PreviewJpeg();
    switch (who) {
        case 0: return "'" + g_self + "' --preview '" + file + "' >/dev/null 2>&1";
        case 1: return "vipsthumbnail '" + file + "' -s 250x190 -o /tmp/orv-open-preview-bench-thumb.ppm >/dev/null 2>&1";
        default: return "convert '" + file + "' -thumbnail 250x190 ppm:- >/dev/null 2>&1";
    }
}

void BM_OpenDialogPreviewProcess(benchmark::State& state) {
    PreviewJpeg();
    std::vector<double> times[3];
    for (auto _ : state) {
        for (int who = 0; who < 3; ++who) {
            int rc = -1;
            const std::string command = PreviewCommand(who);
            const double s = PreviewSeconds([&] { rc = std::system(command.c_str()); });
            // Only runs with exit status 0 count. A tool that is not installed makes the shell
            // return non-zero, so its list stays empty and its counter is left out.
            if (rc == 0) times[who].push_back(s);
            // The row's own time is that of our process alone; the tools show up only in the
            // ratios.
            if (who == 0) state.SetIterationTime(s);
        }
    }
    if (times[0].empty()) return;
    if (!times[1].empty()) state.counters["vs_vipsthumbnail"] = PreviewMedian(times[0]) / PreviewMedian(times[1]);
    if (!times[2].empty()) state.counters["vs_convert"] = PreviewMedian(times[0]) / PreviewMedian(times[2]);
}
BENCHMARK(BM_OpenDialogPreviewProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

void BM_OpenDialogPreviewInProcess(benchmark::State& state) {
    // The JPEG is made before the loop, because this row has no manual time and would otherwise
    // count the encoding in its first iteration.
    const QString file = QString::fromStdString(PreviewJpeg());
    for (auto _ : state) {
        const PreviewPicture picture = LoadPreviewPicture(file, kPanel);
        benchmark::DoNotOptimize(picture.fitted.constBits());
        if (picture.fitted.isNull()) state.SkipWithError("no preview");
    }
}
BENCHMARK(BM_OpenDialogPreviewInProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    RegisterImageFormatReaders();
    g_self = std::filesystem::absolute(argv[0]).string();
    // The child's side of the process row. It has to come after the readers are registered and
    // before the benchmarks start, and its exit status tells the parent whether a preview was
    // made.
    if (argc == 3 && std::strcmp(argv[1], "--preview") == 0) {
        const PreviewPicture picture = LoadPreviewPicture(QString::fromLocal8Bit(argv[2]), kPanel);
        std::printf("%d x %d -> %d x %d\n", picture.width, picture.height, picture.fitted.width(), picture.fitted.height());
        return picture.fitted.isNull() ? 1 : 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
