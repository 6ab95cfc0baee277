#pragma once
// Whole process against whole process: our small bench command (orv_benchcmd, built beside
// orv_bench) and the peer's command, both reading the same files and writing the same kind of
// output, run by turns and each timed from start to exit. Register such benchmarks with
// UseManualTime() and a fixed Iterations(): the benchmark's time is our command's.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FormatBench.h"

namespace orvbench {

inline std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The bench command beside this program, quoted for the shell.
inline const std::string& BenchCommand() {
    static const std::string command = [] {
        std::error_code ec;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
        return Quoted(self.parent_path() / "orv_benchcmd");
    }();
    return command;
}

inline bool HasProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Seconds of one run of a shell command, its output thrown away; negative when it fails.
inline double ProcessSeconds(const std::string& command) {
    const auto start = std::chrono::steady_clock::now();
    if (std::system(("{ " + command + "; } >/dev/null 2>&1").c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct ProcessPair {
    std::string ours;
    std::string theirs;                    // empty: the peer is missing
    std::string counter = "vs_peer";       // median ours / median theirs
    std::string oursBase, theirsBase;      // optional plain copies: "op only" ratio without start-up
    std::function<void()> before = [] {};  // untimed, before every run of either side
};

// Runs ours then theirs once per iteration; adds the ratio of the medians, both medians in ms,
// and with the bases the same ratio of the operations alone (each side's copy time taken off).
inline void RunProcessPair(benchmark::State& state, const ProcessPair& p) {
    std::vector<double> ours, theirs, oursBase, theirsBase;
    auto timed = [&](const std::string& command, std::vector<double>& into) {
        p.before();
        const double s = ProcessSeconds(command);
        if (s < 0) return false;
        into.push_back(s);
        return true;
    };
    bool peer = !p.theirs.empty();
    for (auto _ : state) {
        if (!timed(p.ours, ours)) {
            state.SkipWithError(("failed: " + p.ours).c_str());
            return;
        }
        state.SetIterationTime(ours.back());
        if (peer) peer = timed(p.theirs, theirs);
        if (peer && !p.oursBase.empty()) peer = timed(p.oursBase, oursBase) && timed(p.theirsBase, theirsBase);
    }
    state.counters["ours_ms"] = Median(ours) * 1e3;
    if (!peer || theirs.empty()) {
        state.SetLabel(p.theirs.empty() ? "peer missing: no ratio" : "peer failed: no ratio");
        return;
    }
    state.counters["peer_ms"] = Median(theirs) * 1e3;
    state.counters[p.counter] = Median(ours) / Median(theirs);
    if (!oursBase.empty()) {
        const double opOurs = Median(ours) - Median(oursBase), opTheirs = Median(theirs) - Median(theirsBase);
        if (opOurs > 0 && opTheirs > 0) state.counters[p.counter + "_op_only"] = opOurs / opTheirs;
    }
}

}  // namespace orvbench
