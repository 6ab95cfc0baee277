// A File Browser left alone on a folder of 2,000 and of 20,000 small BMP files, and the docked
// librarian's pane on a folder of 20,000 of them: the CPU time the whole program (every thread)
// uses while nothing happens, over a few seconds of its event loop with the main window's
// heartbeat running. The goal: next to nothing, whatever the folder's size. The program is
// started in-process in a scratch home; the list is filled and idle (no thumbnails: Auto Preview
// off) before the clock starts.
// ORV_IDLE_SECONDS sets the seconds of each measure (default 3), ORV_IDLE_ITERATIONS the
// measures of each row (default 3).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BrowseBenchHome.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/ExplorerView.h"
#include "librarian/LibraryBar.h"
#include "platform/DocManager.h"
#include "platform/ProfileStore.h"
#include "bars/LibrarianCommandRules.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/SecretStore.h"

namespace fs = std::filesystem;

namespace {

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    const int n = text ? std::atoi(text) : 0;
    return n > 0 ? n : fallback;
}

// No system secret service in a benchmark.
class NoSecrets : public CSecretStore {
public:
    Result Read(const QString&, QString&) override { return Result::unavailable; }
    Result Write(const QString&, const QString&) override { return Result::unavailable; }
    Result Remove(const QString&) override { return Result::unavailable; }
};

fs::path WriteFolder(const fs::path& parent, int count) {
    const fs::path folder = parent / ("idle" + std::to_string(count));
    fs::create_directories(folder);
    static const std::string bmp = browsebench::SmallPictureBytes("BMP");
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pic%05d.bmp", i);
        std::ofstream(folder / name, std::ios::binary) << bmp;
    }
    return folder;
}

double CpuSeconds() {
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Runs the event loop for the milliseconds given.
void RunLoop(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program, started once for every row.
class Program {
public:
    Program() {
        const fs::path home = orvbench::ScratchDir() / "program";
        fs::create_directories(home / "tmp");
        const QString ini = QString::fromStdString((home / "Orvanet.ini").string());
        SetProfileFilesForTesting(ini, QString::fromStdString((home / "Vantrel.ini").string()));
        {
            CProfileStore store(ini);
            store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
            // The librarian is shown for its own rows only.
            store.WriteProfileInt("specs", "LibrarianVisible", 0);
        }
        RegisterExplorerKind();
        RegisterLibrarianBar(NewLibraryBar);
        COrvanetApp::Options o;
        o.socketPath = QString::fromStdString((home / "socket").string());
        o.secrets = &m_secrets;
        o.programFolder = QString::fromStdString((home / "bin").string());
        o.dataFolder = QString::fromStdString((home / "data").string());
        o.documentsFolder = QString::fromStdString((home / "docs").string());
        o.cacheFolder = QString::fromStdString((home / "cache").string());
        o.startTimer = true;
        m_app = std::make_unique<COrvanetApp>(o);
        m_ok = m_app->InitInstance({});
        if (m_ok) m_app->MainFrame()->show();
    }
    ~Program() {
        if (m_app) m_app->ExitInstance();
    }
    bool Ok() const { return m_ok; }
    // File > File Browser on the folder, alone, once its list is filled.
    bool Show(const fs::path& folder, int count) {
        CloseFileBrowsers();
        g_settings.ExplorerAutoPreview = 0;
        g_settings.ActualDir.clear();
        g_settings.ActualPath = QString::fromStdString(folder.string());
        if (!m_app->MainFrame()->RouteCommand(32908)) return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 120000) {
            RunLoop(50);
            for (CDocument* doc : m_app->DocManager().GetTemplate(kTplExplorer)->GetDocuments())
                if (auto* view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
                    view && view->ShownFolder() == QString::fromStdString(folder.string()) &&
                    view->List()->Model()->rowCount() == count + 1 && view->List()->m_bThumbnailsDone)
                    return true;
        }
        return false;
    }

    // The librarian's folder of the scratch home.
    static fs::path LibrarianRoot() { return fs::path(g_strLibrarianRoot.toStdString()); }
    // The librarian shown (the File Browsers closed) with its pane on the folder, once the pane
    // lists it.
    bool ShowInLibrarian(const fs::path& folder, int count) {
        CloseFileBrowsers();
        CMainFrame& frame = *m_app->MainFrame();
        auto* bar = dynamic_cast<CLibraryBar*>(frame.LibrarianBar());
        if (!bar) return false;
        g_settings.LibrarianAutoPreview = 0;
        if (!frame.IsLibrarianVisible()) frame.RouteCommand(kCmdViewLibrarian);
        bar->GoToFolder(QString::fromStdString(folder.string()));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 120000) {
            RunLoop(50);
            const CExplorerListCtrl& list = *bar->FileList();
            // The folder's items and the row of its parent.
            if (list.m_strCurrentFolder == folder.string() && list.Model()->rowCount() == count + 1 && list.m_bThumbnailsDone)
                return true;
        }
        return false;
    }

private:
    void CloseFileBrowsers() {
        for (CDocument* doc : m_app->DocManager().GetTemplate(kTplExplorer)->GetDocuments()) doc->OnCloseDocument();
    }

    NoSecrets m_secrets;
    std::unique_ptr<COrvanetApp> m_app;
    bool m_ok = false;
};

std::unique_ptr<Program>& TheProgram() {
    static std::unique_ptr<Program> program;
    return program;
}

bool Started(benchmark::State& state) {
    if (!TheProgram()) TheProgram() = std::make_unique<Program>();
    if (!TheProgram()->Ok()) state.SkipWithError("the program did not start");
    return TheProgram()->Ok();
}

// The CPU time of each window of ORV_IDLE_SECONDS with nothing happening.
void MeasureIdle(benchmark::State& state) {
    const int ms = EnvInt("ORV_IDLE_SECONDS", 3) * 1000;
    RunLoop(1000);  // what the fill left for the next steps
    double cpu = 0;
    for (auto _ : state) {
        const double start = CpuSeconds();
        RunLoop(ms);
        const double used = CpuSeconds() - start;
        cpu += used;
        state.SetIterationTime(used);
    }
    const double wall = static_cast<double>(ms) / 1000 * static_cast<double>(state.iterations());
    state.counters["cpu_percent"] = wall > 0 ? cpu / wall * 100 : 0;
}

void BM_IdleFileBrowser(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    if (!Started(state)) return;
    if (!TheProgram()->Show(WriteFolder(orvbench::ScratchDir(), count), count)) {
        state.SkipWithError("the File Browser did not list the folder");
        return;
    }
    MeasureIdle(state);
}

void BM_IdleLibrarianFolder(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    if (!Started(state)) return;
    if (!TheProgram()->ShowInLibrarian(WriteFolder(Program::LibrarianRoot() / "Media Files", count), count)) {
        state.SkipWithError("the librarian did not list the folder");
        return;
    }
    MeasureIdle(state);
}

}  // namespace

BENCHMARK(BM_IdleFileBrowser)->Arg(0)->Arg(2000)->Arg(20000)->UseManualTime()->Iterations(EnvInt("ORV_IDLE_ITERATIONS", 3))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleLibrarianFolder)->Arg(0)->Arg(20000)->UseManualTime()->Iterations(EnvInt("ORV_IDLE_ITERATIONS", 3))->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return browsebench::RunBrowseBenchmarks(argc, argv, [] { TheProgram().reset(); });
}
