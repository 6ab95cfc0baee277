// A computer search for "*.cur" over a generated tree of 50,000 files (500 folders of 100 files,
// one in ten a cursor) beside `find DIR -iname '*.cur'` over the same tree, in the same run.
// "vs_find" is our median over find's (target 2 or less); the walker runs in this process, find
// as a whole process, so find's time includes its start.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FormatBench.h"
#include "ProcessBench.h"
#include "browse/FileSearch.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 500, kFilesPerFolder = 100;

const fs::path& SearchTree() {
    static const fs::path root = [] {
        const fs::path dir = orvbench::ScratchDir() / "search-tree";
        for (int f = 0; f < kFolders; ++f) {
            const fs::path folder = dir / ("group" + std::to_string(f / 25)) / ("folder" + std::to_string(f));
            fs::create_directories(folder);
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const char* ext = i % 10 == 0 ? ".CUR" : i % 3 == 0 ? ".png" : i % 3 == 1 ? ".ani" : ".txt";
                std::ofstream(folder / ("item" + std::to_string(i) + ext)) << "x";
            }
        }
        return dir;
    }();
    return root;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void ComputerSearchVsFind(benchmark::State& state) {
    const fs::path& root = SearchTree();
    ComputerSearchCriteria criteria;
    criteria.text = "*.cur";
    criteria.folder = root.string();
    std::vector<double> ours, theirs;
    size_t found = 0;
    for (auto _ : state) {
        CSearchState search;
        const auto start = std::chrono::steady_clock::now();
        RunComputerSearch(criteria, search);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        ours.push_back(s);
        found = search.TakeFound().size();
        const double f = orvbench::ProcessSeconds("find " + orvbench::Quoted(root) + " -iname '*.cur'");
        if (f > 0) theirs.push_back(f);
    }
    if (found != static_cast<size_t>(kFolders * kFilesPerFolder / 10)) state.SkipWithError("wrong number of files found");
    state.counters["found"] = static_cast<double>(found);
    state.counters["ours_ms"] = Median(ours) * 1000;
    if (!theirs.empty()) {
        state.counters["find_ms"] = Median(theirs) * 1000;
        state.counters["vs_find"] = Median(ours) / Median(theirs);
    }
}

}  // namespace

BENCHMARK(ComputerSearchVsFind)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
