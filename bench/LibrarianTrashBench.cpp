// Deleted Items and Paste on 1,000 files, each against the shell tool that does the plain file
// work (mv, rm, cp): ours in-process, the tool as a process (its start-up is in its time), by
// turns. And the status texts over 5,000 items.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FormatBench.h"
#include "ProcessBench.h"
#include "browse/ExplorerElement.h"
#include "librarian/core/LibrarianStatus.h"
#include "librarian/core/Trash.h"
#include "util/FileOperations.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTrashBenchFiles = 1000;

struct TrashBenchTree {
    fs::path root, folder, trash, other;
    TrashBenchTree() {
        root = orvbench::ScratchDir() / "librarian-trash";
        folder = root / "Cursors";
        trash = root / "Deleted Items";
        other = root / "Other";
    }
    void Reset() const {
        std::error_code ec;
        fs::remove_all(root, ec);
        fs::create_directories(folder);
        fs::create_directories(trash);
        fs::create_directories(other);
    }
    // 1,000 small cursor files in the folder, each with its ".ii" file when asked.
    void Fill(bool withInfo) const {
        for (int i = 0; i < kTrashBenchFiles; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "cursor%04d.cur", i);
            std::ofstream(folder / name) << "cursor data";
            if (withInfo) {
                std::snprintf(name, sizeof name, "cursor%04d_cur.ii", i);
                std::ofstream(folder / name) << "texts";
            }
        }
    }
    std::vector<std::string> Files() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path().string());
        return files;
    }
};

double Seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs ours and the tool once per iteration, each after its own untimed set-up.
void RunPair(benchmark::State& state, const std::function<void()>& setUp, const std::function<void()>& ours,
             const std::function<void()>& setUpTool, const std::string& tool, const char* counter) {
    std::vector<double> mine, theirs;
    for (auto _ : state) {
        setUp();
        mine.push_back(Seconds(ours));
        state.SetIterationTime(mine.back());
        setUpTool();
        const double t = orvbench::ProcessSeconds(tool);
        if (t < 0) {
            state.SkipWithError(("failed: " + tool).c_str());
            return;
        }
        theirs.push_back(t);
    }
    state.counters["ours_ms"] = orvbench::Median(mine) * 1e3;
    state.counters["peer_ms"] = orvbench::Median(theirs) * 1e3;
    state.counters[counter] = orvbench::Median(mine) / orvbench::Median(theirs);
}

void DeleteAll(const TrashBenchTree& t) {
    CTrashNamer namer(t.trash.string());
    for (const std::string& path : t.Files()) {
        CExplorerElement e;  // the list's element: its path is all the move reads
        e.m_strPath = path;
        orvbench::Require(MoveToDeletedItems(e, t.trash.string(), &namer), "a deleted item");
    }
}

void BM_DeleteIntoTrashVsMv(benchmark::State& state) {
    const TrashBenchTree t;
    RunPair(
        state, [&] { t.Reset(), t.Fill(false); }, [&] { DeleteAll(t); }, [&] { t.Reset(), t.Fill(false); },
        "cd " + orvbench::Quoted(t.folder) + " && mv -t " + orvbench::Quoted(t.trash) + " -- *", "vs_mv");
}
BENCHMARK(BM_DeleteIntoTrashVsMv)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_RestoreFromTrashVsMv(benchmark::State& state) {
    const TrashBenchTree t;
    const std::string root = t.root.string() + "/";
    RunPair(
        state, [&] { t.Reset(), t.Fill(false), DeleteAll(t); },
        [&] {
            for (const auto& entry : fs::directory_iterator(t.trash)) {
                if (entry.path().extension() != ".del") continue;
                CExplorerElement e;
                e.m_strPath = entry.path().string();
                std::string target;
                RestoreTargetCheck check{};
                RestoreFromDeletedItems(e, root, t.trash.string(), {}, target, check);
            }
        },
        [&] { t.Reset(), t.Fill(false), DeleteAll(t); },
        "cd " + orvbench::Quoted(t.trash) + " && mv -t " + orvbench::Quoted(t.folder) + " -- *", "vs_mv");
}
BENCHMARK(BM_RestoreFromTrashVsMv)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_EmptyTrashVsRm(benchmark::State& state) {
    const TrashBenchTree t;
    RunPair(
        state, [&] { t.Reset(), t.Fill(false), DeleteAll(t); }, [&] { orvbench::Require(EmptyTrash(ReadTrashContent(t.trash.string())).refused.empty(), "an empty trash"); },
        [&] { t.Reset(), t.Fill(false), DeleteAll(t); },
        "rm -rf " + orvbench::Quoted(t.trash) + " && mkdir " + orvbench::Quoted(t.trash), "vs_rm");
}
BENCHMARK(BM_EmptyTrashVsRm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Paste of 1,000 files with their ".ii" files into another librarian folder (the copy itself:
// the clipboard and the progress window are left out).
void BM_PasteWithInfoFilesVsCp(benchmark::State& state) {
    const TrashBenchTree t;
    RunPair(
        state, [&] { t.Reset(), t.Fill(true); },
        [&] {
            std::vector<std::string> files;
            for (const std::string& f : t.Files())
                if (f.size() < 3 || f.compare(f.size() - 3, 3, ".ii") != 0) files.push_back(f);
            // The ".ii" file of each file goes along (what the paste adds).
            std::vector<std::string> all = files;
            for (const std::string& f : files) {
                const std::string info = GetItemInfoFileName(f);
                if (fs::exists(info)) all.push_back(info);
            }
            orvbench::Require(ShellCopyMoveFiles(all, t.other.string(), false, 0, nullptr, true) == 0, "its copies");
        },
        [&] { t.Reset(), t.Fill(true); },
        "cd " + orvbench::Quoted(t.folder) + " && cp -t " + orvbench::Quoted(t.other) + " -- *", "vs_cp");
}
BENCHMARK(BM_PasteWithInfoFilesVsCp)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The status texts of a folder of 5,000 items (the target is under 2 ms).
void BM_LibrarianStatus5000Items(benchmark::State& state) {
    std::vector<CExplorerElement> items(5000);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].m_nKind = i % 10 == 0 ? EXPLORER_KIND_FOLDER : EXPLORER_KIND_FILE;
        items[i].m_dwSize = 1000 + i;
        items[i].m_bLoaded = i % 2;
    }
    for (auto _ : state) {
        FolderStatusCounts counts;
        for (size_t i = 0; i < items.size(); ++i)
            counts.Add(items[i].IsFile(), i % 3 == 0, items[i].m_dwSize, items[i].m_bLoaded != 0);
        benchmark::DoNotOptimize(FolderStatusTexts(counts));
    }
}
BENCHMARK(BM_LibrarianStatus5000Items)->Unit(benchmark::kMicrosecond);

}  // namespace
