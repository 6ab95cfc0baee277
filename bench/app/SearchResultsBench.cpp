// The search results window over 1,500 found pictures: the window is made, filled on its tenth
// heartbeat step and builds its thumbnails, with the event loop run between steps as the
// heartbeat does. "max_step_ms" is the longest single step (the fill included) and must stay
// under 50 ms, so the interface never stalls; "fill_step_ms" is the step that fills the list and
// "thumbnails_s" the time until every thumbnail is built.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/SearchView.h"

namespace fs = std::filesystem;

namespace {

constexpr int kResults = 1500;

const std::vector<std::string>& FoundPictures() {
    static const std::vector<std::string> paths = [] {
        const fs::path dir = fs::temp_directory_path() / ("orv-search-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        std::atexit([] { fs::remove_all(fs::temp_directory_path() / ("orv-search-bench-" + std::to_string(::getpid()))); });
        std::vector<std::string> out;
        for (int i = 0; i < kResults; ++i) {
            QImage image(64 + i % 32, 48, QImage::Format_ARGB32);
            image.fill(QColor::fromHsv(i % 360, 200, 200, 180));
            const fs::path file = dir / ("found" + std::to_string(i) + ".png");
            image.save(QString::fromStdString(file.string()));
            out.push_back(file.string());
        }
        return out;
    }();
    return paths;
}

void BM_SearchResults1500NoStall(benchmark::State& state) {
    const std::vector<std::string>& paths = FoundPictures();
    double maxStep = 0, fillStep = 0, thumbnails = 0;
    for (auto _ : state) {
        g_astrFoundFiles = paths;
        auto* doc = new CSearchDoc;
        auto* view = new CSearchView;
        doc->AddView(view);
        view->resize(900, 700);
        view->show();
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        double worst = 0;
        for (int step = 0; step < 100000; ++step) {
            const auto t0 = std::chrono::steady_clock::now();
            view->OnIdle();
            QApplication::processEvents();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            worst = std::max(worst, ms);
            if (step == 8) fillStep = std::max(fillStep, ms);
            if (step > 8 && view->List()->m_bThumbnailsDone) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        thumbnails = std::max(thumbnails, s);
        maxStep = std::max(maxStep, worst);
        if (view->List()->Model()->rowCount() != kResults) state.SkipWithError("the list was not filled");
        delete view;
        delete doc;
    }
    state.counters["max_step_ms"] = maxStep;
    state.counters["fill_step_ms"] = fillStep;
    state.counters["thumbnails_s"] = thumbnails;
}
BENCHMARK(BM_SearchResults1500NoStall)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
