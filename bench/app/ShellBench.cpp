// The shell's background work beside the common tools doing the same: a 200 MB download from a
// local server beside curl, trimming a cache of 20,000 files beside find -delete, and the start-up
// association check beside xdg-mime. Each
// iteration runs both sides once, alternating; `vs_<peer>` is the ratio of the medians (below 1:
// we are faster).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/AssociationStore.h"
#include "network/HttpDownload.h"
#include "desktop/TempCacheTrim.h"

namespace fs = std::filesystem;

namespace {

// Sorts a copy and takes the element at size / 2: with 3 runs index 1, the true middle, and with
// an even count the upper of the two middle values. An empty list gives 0.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Fn>
double Seconds(Fn fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Asks the shell, whose `command -v` returns 0 when the name can be run. The name goes into the
// command unquoted, so it must be a plain word.
bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Gives an empty folder, removing whatever an earlier run left under the same name. The name does
// not differ between processes, so only one run at a time can use it.
fs::path BenchDir(const char* name) {
    const fs::path dir = fs::temp_directory_path() / (std::string("orv_app_bench_") + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Takes seconds and reports milliseconds: medians of 0.5 and 1.0 give ours_ms 500, peer_ms 1000
// and a ratio of 0.5. With no peer runs the row gets a label instead, which also avoids dividing
// by the 0 of an empty median.
void ReportPair(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& theirs,
                const char* peer) {
    state.counters["ours_ms"] = Median(ours) * 1000;
    if (theirs.empty()) {
        state.SetLabel(std::string(peer) + " missing");
        return;
    }
    state.counters["peer_ms"] = Median(theirs) * 1000;
    state.counters[std::string("vs_") + peer] = Median(ours) / Median(theirs);
}

void BM_Download200MbVsCurl(benchmark::State& state) {
    const fs::path dir = BenchDir("download");
    const fs::path served = dir / "served";
    fs::create_directories(served);
    {
        // The inner scope closes the stream, so the whole file is written out before the server
        // offers it.
        std::ofstream out(served / "big.bin", std::ios::binary);
        std::string block(1 << 20, '\0');
        for (int i = 0; i < 200; ++i) {
            // Changes one byte in every 4096, 256 of them per 1 MiB block. k is a multiple of 4096
            // and adds nothing to the low byte, so block 5 carries the value 5 at each of these
            // places and no two of the 200 blocks are alike.
            for (size_t k = 0; k < block.size(); k += 4096) block[k] = static_cast<char>(i + k);
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
        }
    }
    QTcpServer probe;
    // Port 0 lets the system pick a free port. The probe is closed again so that the Python server
    // can bind that number.
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    QProcess server;
    server.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                                             QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                             QStringLiteral("--directory"), QString::fromStdString(served.string())});
    server.waitForStarted();
    // waitForStarted() tells only that the process runs, not that it listens yet; the pause gives
    // it time to open the port.
    QThread::msleep(500);
    const QString url = QStringLiteral("http://127.0.0.1:%1/big.bin").arg(port);
    const bool curl = HasProgram("curl");
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        const fs::path target = dir / "ours.bin";
        int code = -1;
        const double s = Seconds([&] { code = HttpDownloadToFile(url, QString::fromStdString(target.string())); });
        // The size is checked as well as the code: 200 blocks of 1 MiB are 209,715,200 bytes, the
        // same as 200u << 20.
        if (code != kDownloadOk || fs::file_size(target) != (200u << 20)) state.SkipWithError("download failed");
        state.SetIterationTime(s);
        ours.push_back(s);
        // Removed outside the timed part, so that each iteration writes a new file, as curl does
        // below.
        fs::remove(target);
        if (curl) {
            const std::string command = "curl -s -o '" + (dir / "curl.bin").string() + "' '" + url.toStdString() + "'";
            theirs.push_back(Seconds([&] { (void)std::system(command.c_str()); }));
            fs::remove(dir / "curl.bin");
        }
    }
    // The server is ended and waited for before the folder it serves is removed.
    server.kill();
    server.waitForFinished();
    ReportPair(state, ours, theirs, "curl");
    // The cast comes first so that the product is 64 bits wide; from 11 iterations on it would no
    // longer fit a 32-bit int.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (200 << 20));
    fs::remove_all(dir);
}
BENCHMARK(BM_Download200MbVsCurl)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// 20,000 files of 1 KiB over the 37 sub-folders, a minute apart.
void MakeBenchCache(const fs::path& root) {
    const std::string letters = "0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (char c : letters) fs::create_directories(root / std::string(1, c));
    const std::string body(1024, 'c');
    for (int i = 0; i < 20000; ++i) {
        // Deals the files out in turn: file 0 goes to "0", file 36 to "Z", file 37 to "0" again.
        // The first 20 folders end up with 541 files, the other 17 with 540.
        const char c = letters[static_cast<size_t>(i) % letters.size()];
        const fs::path p = root / std::string(1, c) / ("5A1C4E20_" + std::string(1, c) + "_" + std::to_string(i));
        std::ofstream(p, std::ios::binary) << body;
        // The temporary stream above is closed at the end of its statement, so its write cannot
        // overwrite the time set here. File i is i minutes old, the last one nearly 14 days.
        fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(i));
    }
}

void BM_TrimCache20000VsFindDelete(benchmark::State& state) {
    const fs::path root = BenchDir("cache");
    const bool find = HasProgram("find");
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        // The timed trim empties the cache, so it is built anew for each side, outside the clock.
        MakeBenchCache(root);
        TempCacheTrimResult r;
        const double s = Seconds([&] { r = TrimTempCache(root.string(), 10, nullptr); });  // everything goes
        if (r.deleted != 20000) state.SkipWithError("trim did not delete every file");
        state.SetIterationTime(s);
        ours.push_back(s);
        if (find) {
            MakeBenchCache(root);
            // Depth 2 is exactly the files inside the sub-folders; the folders themselves stay,
            // and MakeBenchCache() can fill them again.
            const std::string command = "find '" + root.string() + "' -mindepth 2 -maxdepth 2 -type f -delete";
            theirs.push_back(Seconds([&] { (void)std::system(command.c_str()); }));
        }
    }
    ReportPair(state, ours, theirs, "find");
    fs::remove_all(root);
}
BENCHMARK(BM_TrimCache20000VsFindDelete)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The start-up association check of the three cursor types (current association read from the
// desktop's files, compared with the program's) beside `xdg-mime query default` of the same three
// types, in a private desktop home where the program holds them.
void BM_StartupAssociationCheckVsXdgMime(benchmark::State& state) {
    const fs::path root = BenchDir("assoc");
    const QString config = QString::fromStdString((root / "config").string());
    const QString data = QString::fromStdString((root / "data").string());
    const QString program = QCoreApplication::applicationFilePath();
    const CAssociationStore store(config, data, {QString::fromStdString((root / "none").string())}, program);
    std::vector<CMediaType> types;
    for (const auto& [kind, ext] : std::vector<std::pair<int, const char*>>{{4, "cur"}, {2, "ani"}, {23, "cul"}}) {
        CMediaType t;
        t.m_nFileKind = kind;
        t.m_arrExtensions = {ext};
        store.ProgramAssociation(t);
        types.push_back(t);
    }
    // Done once before the clock starts, so that the timed check finds the program holding all
    // three types. A result that is not empty ends the row, as there would be nothing valid to
    // compare.
    if (!RepairCursorAssociations(types, store, true, true, true).empty()) {
        state.SkipWithError("the associations could not be written");
        return;
    }
    const bool xdgMime = HasProgram("xdg-mime");
    // Points xdg-mime at the same config and data folders the store was given. "none" is not
    // created here, so the desktop's real data folders stay out of both sides.
    const std::string env = "XDG_CONFIG_HOME='" + (root / "config").string() + "' XDG_DATA_HOME='" +
                            (root / "data").string() + "' XDG_DATA_DIRS='" + (root / "none").string() + "' ";
    std::vector<double> ours, theirs;
    for (auto _ : state) {
        bool associated = false;
        const double t = Seconds([&] {
            // The associations are read again in every iteration, inside the clock, since the
            // reading is part of the check at start-up; the comparison then works on what was just
            // read.
            for (CMediaType& type : types) store.ReadAssociation(type);
            associated = CheckCursorAssociations(types, true, true, true);
        });
        if (!associated) state.SkipWithError("the check failed after the repair");
        ours.push_back(t);
        state.SetIterationTime(t);
        if (xdgMime)
            theirs.push_back(Seconds([&] {
                // xdg-mime is started once per type, so the peer's time is the sum of three
                // processes, against one check in process on our side.
                for (const char* mime : {"image/x-win-bitmap", "application/x-navi-animation",
                                         "application/x-vantrel-cursor-library"})
                    (void)std::system((env + "xdg-mime query default " + mime + " >/dev/null 2>&1").c_str());
            }));
    }
    ReportPair(state, ours, theirs, "xdg_mime");
    fs::remove_all(root);
}
BENCHMARK(BM_StartupAssociationCheckVsXdgMime)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must exist before the benchmarks run: the association row asks it for the program's path,
    // and the download row runs its server through QProcess.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
