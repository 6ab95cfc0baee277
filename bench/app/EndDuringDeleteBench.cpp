// The end of the program while the File Browser deletes 20,000 small pictures: Ctrl+A, Delete,
// Yes, then the window the delete runs in is closed (what SIGTERM or a logout does to the main
// window) 100 ms in (before the progress window shows), 500 ms or 2 s in. Timed: from the close
// to the delete's return, the files not reached left where they were. The goal: the program ends
// within 4 s of the signal, this wait included. Every file must be in its folder or in the trash
// after each run (`lost` counts those in neither; it must stay 0); `stopped_early` counts the runs
// whose close came before the last file (a fast disk may finish 20,000 files within 2 s).
// ORV_ENDDELETE_ITERATIONS sets the iterations of each row (default 3).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BrowseBenchHome.h"
#include "FormatBench.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/ExplorerView.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

using browsebench::PngBytes;
using browsebench::SendKey;

constexpr int kPictures = 20000;

int Iterations() {
    const char* text = std::getenv("ORV_ENDDELETE_ITERATIONS");
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : 3;
}

const fs::path& Scratch() { return orvbench::ScratchDir(); }
fs::path Folder() { return Scratch() / "pictures"; }
fs::path TrashFiles() { return Scratch() / "data" / "Trash" / "files"; }

void WritePictures() {
    fs::remove_all(Folder());
    fs::remove_all(Scratch() / "data" / "Trash");
    fs::create_directories(Folder());
    for (int i = 0; i < kPictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pic%05d.png", i);
        std::ofstream(Folder() / name, std::ios::binary) << PngBytes();
    }
}

size_t FilesIn(const fs::path& folder) {
    size_t count = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++count;
    return count;
}

// A File Browser window on the folder, filled.
std::unique_ptr<CExplorerView> OpenFilled() {
    g_settings.ActualDir.clear();
    g_settings.ActualPath = QString::fromStdString(Folder().string());
    auto view = std::make_unique<CExplorerView>();
    view->setGeometry(0, 0, 900, 600);
    view->show();
    QApplication::setActiveWindow(view.get());
    view->OnInitialUpdate();
    QElapsedTimer clock;
    clock.start();
    while (view->List()->Model()->rowCount() < kPictures + 1) {
        view->IdleStep();
        QApplication::processEvents();
        if (clock.elapsed() > 120000) {
            std::fprintf(stderr, "the File Browser lists %d rows\n", view->List()->Model()->rowCount());
            std::abort();
        }
    }
    return view;
}

void BM_EndDuringDelete(benchmark::State& state) {
    const int delayMs = static_cast<int>(state.range(0));
    std::vector<double> waits;
    size_t lost = 0, stoppedEarly = 0;
    SetMessageBoxHook([](const QString&, const QString&, uint32_t) { return IDYES; });
    for (auto _ : state) {
        WritePictures();
        std::unique_ptr<CExplorerView> view = OpenFilled();
        QAbstractItemView* items = view->List()->CurrentView();
        items->setFocus();
        SendKey(items, Qt::Key_A, Qt::ControlModifier);
        QElapsedTimer sinceClose;
        QTimer::singleShot(delayMs, view.get(), [&] {
            sinceClose.start();
            view->close();
        });
        SendKey(items, Qt::Key_Delete, Qt::NoModifier);
        const double seconds = sinceClose.isValid() ? sinceClose.nsecsElapsed() / 1e9 : 0;
        state.SetIterationTime(seconds > 0 ? seconds : 1e-9);
        waits.push_back(seconds);
        const size_t left = FilesIn(Folder());
        const size_t trashed = FilesIn(TrashFiles());
        lost += kPictures - (left + trashed);
        stoppedEarly += left > 0;
        view.reset();
        QApplication::processEvents();
    }
    SetMessageBoxHook({});
    state.counters["wait_ms"] = orvbench::Median(waits) * 1000;
    state.counters["lost"] = static_cast<double>(lost);
    state.counters["stopped_early"] = static_cast<double>(stoppedEarly);
}

}  // namespace

BENCHMARK(BM_EndDuringDelete)->Arg(100)->Arg(500)->Arg(2000)->UseManualTime()->Iterations(Iterations())->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return browsebench::RunBrowseBenchmarks(argc, argv); }
