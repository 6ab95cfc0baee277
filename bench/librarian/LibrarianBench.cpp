// The librarian beside common tools doing the same work:
// - a folder of 5,000 .cur files from the tree selection to the painted list, beside
//   `find DIR -maxdepth 1 -printf '%f %s %T@\n' | sort`, and all their thumbnails built, beside
//   `icotool -x` of the same files;
// - 500 files written by another process: how long until the list shows them all, and the
//   longest stall of a 10 ms probe timer meanwhile (the interface must stay responsive);
// - a 500-cursor library node shown, beside `wrestool -x -t 12` (icotool refuses wrestool's .cur
//   files of our libraries: their directories count the hot spot, as modules store it).
// `vs_<peer>` is ours over theirs (below 1: we are faster); the target is at most 2.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ProcessBench.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "browse/BrowseSettings.h"
#include "cursor/IconGroup.h"
#include "library/AnyFileCursors.h"
#include "library/CursorLibrary.h"
#include "library/ui/IconListBox.h"
#include "librarian/LibTreeCtrl.h"
#include "librarian/LibraryBar.h"

namespace fs = std::filesystem;

namespace {

using orvbench::Median;

bool HasTool(const std::string& name) { return orvbench::HasProgram(name); }
double ShellSeconds(const std::string& command) { return orvbench::ProcessSeconds(command); }

// Appends the low 16 bits of v, low byte first, as the cursor format stores them; higher bits are
// dropped. Put32 relies on this by passing the low half and then the high half.
void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A 32 x 32 cursor of 32 bits, its pixels varied by the seed.
std::string CursorBytes(uint32_t seed) {
    // The image part comes to 4264 bytes: a 40-byte header, 32 x 32 x 4 = 4096 bytes of pixels and
    // 128 bytes of mask. It is built first because the directory entry needs its size.
    std::string dib;
    Put32(dib, 40);
    Put32(dib, 32);
    // The header's height is twice the picture's, since it counts the colour rows and the mask
    // rows together.
    Put32(dib, 64);
    Put16(dib, 1);
    Put16(dib, 32);
    // The fields so far take 16 bytes; six zero fields of 4 bytes fill the header up to its
    // declared 40.
    for (int i = 0; i < 6; ++i) Put32(dib, 0);
    // The top byte keeps every pixel opaque. The products wrap around in unsigned arithmetic, and
    // the mask keeps the colour out of the alpha byte.
    for (int p = 0; p < 32 * 32; ++p) Put32(dib, 0xFF000000u | ((seed * 2654435761u + uint32_t(p) * 40503u) & 0xFFFFFF));
    // The mask has one bit per pixel, so a row of 32 takes 4 bytes; zero bits mask nothing out.
    dib.append(32 * 4, '\0');
    std::string file;
    Put16(file, 0);
    // Type 2 marks a cursor file, and the two fields written below as 3 and 4 are then the hot
    // spot.
    Put16(file, 2);
    Put16(file, 1);
    file += char(32);
    file += char(32);
    file += char(0);
    file += char(0);
    Put16(file, 3);
    Put16(file, 4);
    Put32(file, uint32_t(dib.size()));
    // The image starts right after the 6-byte file header and the single 16-byte directory entry.
    Put32(file, 22);
    return file + dib;
}

// Returns an empty directory, deleting whatever an earlier run left under the same name. Two uses
// that are alive together therefore need different names. Nothing here removes the directory at
// the end.
fs::path Scratch(const char* name) {
    const fs::path dir = fs::temp_directory_path() / (std::string("orv_librarian_bench_") + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A librarian bar over a fresh folder tree, shown in its own host window. The constructor sets
// program-wide settings, so a later Bench redirects the root and the cache for the whole process.
struct Bench {
    fs::path root;
    std::unique_ptr<QWidget> host;
    CLibraryBar* bar = nullptr;
    explicit Bench(const char* name) {
        // The root lies one level below the scratch directory, so that the cache and helper files
        // can sit beside the tree without appearing in it.
        root = Scratch(name) / "Librarian";
        fs::create_directories(root / "Cursors");
        fs::create_directories(root.parent_path() / "cache");
        g_browseSettings.strPreviewTempDir = (root.parent_path() / "cache").string();
        g_strLibrarianRoot = QString::fromStdString(root.string()) + '/';
        g_settings.RebuildNewLibrarianFolders = 0;
        g_settings.LibrarianConfirmSave = 0;
        host = std::make_unique<QWidget>();
        bar = new CLibraryBar(host.get());
        bar->resize(900, 700);
        host->resize(900, 700);
        host->show();
    }
    // Selects a path and runs the idle step until the pane shows it, then paints the pane.
    void Show(const fs::path& path, QWidget* pane) {
        bar->Tree()->SelectPath(QString::fromStdString(path.string()), false);
        bar->IdleStep();
        // The idle step runs exactly twice, with a reload requested in between. Show returns no
        // result, so callers check the row or cursor count themselves. The grab that follows puts
        // painting inside the callers' timed span.
        bar->m_reload.RequestNow();
        bar->IdleStep();
        (void)pane->grab();
    }
};

// The index serves as the seed, so the pixels vary from file to file while each file has the same
// size, 22 + 4264 = 4286 bytes.
void WriteCursors(const fs::path& folder, int count) {
    for (int i = 0; i < count; ++i) {
        std::ofstream out(folder / ("cursor" + std::to_string(i) + ".cur"), std::ios::binary);
        out << CursorBytes(uint32_t(i));
    }
}

void LibrarianFolderFill5000(benchmark::State& state) {
    Bench b("fill");
    const fs::path folder = b.root / "Cursors" / "Many";
    fs::create_directories(folder);
    WriteCursors(folder, 5000);
    // The doubled backslash leaves \n in the command, which find's own printf turns into a line
    // end.
    const std::string find = "find '" + folder.string() + "' -maxdepth 1 -printf '%f %s %T@\\n' | sort";
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        b.Show(b.root / "Objects", b.bar->FileList());  // away, so the next selection fills again
        QElapsedTimer t;
        t.start();
        b.Show(folder, b.bar->FileList());
        const double s = t.nsecsElapsed() / 1e9;
        // The benchmark runs on manual time, so only the span from the selection to the painted
        // list counts; the move away, the row check and find stay outside it.
        state.SetIterationTime(s);
        ours.push_back(s);
        if (b.bar->FileList()->Model()->rowCount() < 5000) state.SkipWithError("the list is not full");
        theirs.push_back(ShellSeconds(find));
    }
    state.counters["ours_ms"] = Median(ours) * 1000;
    state.counters["peer_ms"] = Median(theirs) * 1000;
    state.counters["vs_find_sort"] = Median(ours) / Median(theirs);

    // All thumbnails: one build from an empty cache, beside icotool extracting the same files.
    fs::remove_all(g_browseSettings.strPreviewTempDir);
    // The cache folder is emptied and made again, and the list is left and refilled before the
    // clock starts, so thumbs_ms covers the thumbnail loop and the events handled in it, not the
    // filling.
    fs::create_directories(g_browseSettings.strPreviewTempDir);
    b.Show(b.root / "Objects", b.bar->FileList());
    b.Show(folder, b.bar->FileList());
    QElapsedTimer t;
    t.start();
    while (b.bar->FileList()->LoadNextThumbnail()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double thumbs = t.nsecsElapsed() / 1e9;
    state.counters["thumbs_ms"] = thumbs * 1000;
    if (HasTool("icotool")) {
        const fs::path out = Scratch("icotool");
        // The pattern stands outside the quotes so that the shell expands it to the file names.
        const double ico = ShellSeconds("icotool -x -o '" + out.string() + "' '" + folder.string() + "'/*.cur");
        state.counters["icotool_ms"] = ico * 1000;
        state.counters["thumbs_vs_icotool"] = thumbs / ico;
    } else {
        state.SetLabel("icotool missing");
    }
}
BENCHMARK(LibrarianFolderFill5000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void LibrarianWatch500(benchmark::State& state) {
    Bench b("watch");
    const fs::path folder = b.root / "Cursors";
    // The folder is on show before the writer starts, so the new files have to reach a list that
    // is already filled.
    b.Show(folder, b.bar->FileList());
    for (auto _ : state) {
        QTimer heartbeat;
        // Nothing else in this loop calls IdleStep, so this timer drives it. It shares the thread
        // with the probe, so a long step delays the probe and shows up as a stall.
        QObject::connect(&heartbeat, &QTimer::timeout, [&] { b.bar->IdleStep(); });
        heartbeat.start(50);
        QElapsedTimer probeClock;
        probeClock.start();
        qint64 last = 0, worst = 0;
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = probeClock.elapsed();
            // The gap between two ticks includes the probe's own interval: an undisturbed run
            // gives about 10 ms, not 0.
            worst = std::max(worst, now - last);
            last = now;
        });
        probe.start(10);
        const std::string batch = std::to_string(state.iterations());
        QProcess writer;
        writer.start("sh", {"-c", QString::fromStdString("cd '" + folder.string() + "' && for i in $(seq 1 500); do "
                                                         "printf 'x' > w" + batch + "_$i.cur; done")});
        writer.waitForStarted();
        QElapsedTimer applied;
        bool done = false;
        qint64 written = -1;
        while (!done && probeClock.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Timing starts when the writer is seen to have ended, so applied_ms is the list's lag
            // behind the last file, not the time taken to write them. Rows are counted only from
            // then on.
            if (written < 0 && writer.state() == QProcess::NotRunning) {
                written = probeClock.elapsed();
                applied.start();
            }
            if (written >= 0) {
                int rows = 0;
                for (int i = 0; i < b.bar->FileList()->Model()->rowCount(); ++i)
                    if (b.bar->FileList()->Model()->Element(i)->m_strName.rfind("w" + batch + "_", 0) == 0) ++rows;
                // The batch prefix keeps other files in the folder out of the count.
                done = rows == 500;
            }
        }
        // The clock is invalid only if the writer was never seen to end within the 30 seconds;
        // that limit is then reported as the time.
        const double after = applied.isValid() ? applied.nsecsElapsed() / 1e9 : 30;
        state.SetIterationTime(after);
        state.counters["applied_ms"] = after * 1000;
        state.counters["max_stall_ms"] = double(worst);
        if (!done) state.SkipWithError("the list never showed the 500 files");
    }
}
BENCHMARK(LibrarianWatch500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void LibrarianLibraryNode500(benchmark::State& state) {
    Bench b("library");
    const fs::path one = b.root.parent_path() / "one.cur";
    {
        std::ofstream out(one, std::ios::binary);
        out << CursorBytes(7);
    }
    IconGroupArray source;
    LoadCursorsFromFile(source, one);
    std::vector<std::unique_ptr<CIconGroup>> groups;
    // The library holds 500 copies of one loaded cursor, told apart only by their names.
    for (int i = 0; i < 500; ++i) {
        groups.push_back(std::make_unique<CIconGroup>(*source.front()));
        groups.back()->m_strName = "Cursor " + std::to_string(i);
    }
    const fs::path library = b.root / "Cursors" / "Five hundred.cul";
    if (!orv::WriteCursorLibrary(library, orv::GroupPointers(groups)).ok()) return state.SkipWithError("no library");
    const bool tools = HasTool("wrestool");
    const fs::path out = Scratch("wrestool");
    const std::string peer = "wrestool -x -t 12 -o '" + out.string() + "' '" + library.string() + "'";
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        // Showing the parent folder first makes the next selection a real change of node; this
        // step is not timed.
        b.Show(b.root / "Cursors", b.bar->FileList());
        QElapsedTimer t;
        t.start();
        b.Show(library, b.bar->Cursors());
        const double s = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        ours.push_back(s);
        if (b.bar->Cursors()->GetCount() != 500) state.SkipWithError("the library is not shown");
        if (tools) theirs.push_back(ShellSeconds(peer));
    }
    state.counters["ours_ms"] = Median(ours) * 1000;
    // Without wrestool there are no peer times to compare, so only ours_ms is reported.
    if (!tools) {
        state.SetLabel("wrestool missing");
        return;
    }
    state.counters["peer_ms"] = Median(theirs) * 1000;
    state.counters["vs_wrestool"] = Median(ours) / Median(theirs);
}
BENCHMARK(LibrarianLibraryNode500)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application object is built, so this must come first;
    // offscreen lets the widgets run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
