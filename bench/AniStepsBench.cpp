// An animated cursor of one 4 x 4 frame shown by many steps (its sequence all zeros), opened
// into editable frames as the cursor document opens it, then closed. Rows at 50,000, 100,000
// and 200,000 steps: `ns_per_step` should stay level, the cost growing with the steps.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "BenchCursorImages.h"
#include "cursor/AniFile.h"
#include "cursor/CursorFormatFiles.h"
#include "image/PackedDib.h"

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    const size_t at = out.size();
    out.resize(at + 4);
    orv::WriteLe32(out.data() + at, v);
}

void PutId(std::vector<uint8_t>& out, const char* id) { out.insert(out.end(), id, id + 4); }

// The file: the frame list of a one-frame file as the writer makes it, an anih naming `steps`
// steps and a sequence of as many zeros.
std::vector<uint8_t> ManyStepsAni(uint32_t steps) {
    const auto frame = orvbench::PatternImage(4, 4, 32, 7);
    std::vector<uint8_t> one;
    const CIconImage* images[] = {frame.get()};
    if (!WriteAniToMemory(one, images, {}, {})) return {};
    // The one-frame file's last chunk is its "LIST" "fram".
    size_t fram = 12;
    while (fram + 12 <= one.size() && !(std::memcmp(one.data() + fram, "LIST", 4) == 0 &&
                                        std::memcmp(one.data() + fram + 8, "fram", 4) == 0))
        fram += 8 + ((orv::ReadLe32(one.data() + fram + 4) + 1) & ~1u);
    std::vector<uint8_t> body;
    PutId(body, "ACON");
    PutId(body, "anih");
    Put32(body, 36);
    for (const uint32_t v : {36u, 1u, steps, 4u, 4u, 32u, 1u, 6u, 3u}) Put32(body, v);
    PutId(body, "seq ");
    Put32(body, 4 * steps);
    body.resize(body.size() + 4 * size_t{steps}, 0);
    body.insert(body.end(), one.begin() + static_cast<ptrdiff_t>(fram), one.end());
    std::vector<uint8_t> file;
    PutId(file, "RIFF");
    Put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

void OpenAndCloseManyStepsAni(benchmark::State& state) {
    const auto steps = static_cast<uint32_t>(state.range(0));
    const std::vector<uint8_t> file = ManyStepsAni(steps);
    size_t frames = 0;
    for (auto _ : state) {
        CursorFileFormats opened;
        if (!ReadCursorFileFormats(file.data(), file.size(), true, opened)) {
            state.SkipWithError("the file did not open");
            return;
        }
        frames = opened.formats.size();
        opened.formats.clear();
    }
    state.counters["frames"] = static_cast<double>(frames);
    // Seconds over (steps x 1e-9): nanoseconds per step.
    state.counters["ns_per_step"] = benchmark::Counter(1e-9 * steps * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(OpenAndCloseManyStepsAni)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
