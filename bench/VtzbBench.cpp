// VTZB packing and unpacking against plain zlib compress/uncompress on the same bytes. Each
// benchmark times both in the same iteration and reports vtzb_over_zlib, the ratio of the two
// times (1.0 means the container adds nothing measurable to zlib's own work).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "util/Vtzb.h"

namespace {

using Clock = std::chrono::steady_clock;

// A 1024 x 1024 32-bit bitmap: transparent background, a gradient disc, hard-edged bars and a
// little noise, as cursor and toolbar artwork tends to be.
const std::vector<uint8_t>& BitmapLikeBytes() {
    // Built on the first call and then shared by both benchmarks, so neither timing includes
    // making the picture; it holds 1024 * 1024 * 4 = 4,194,304 bytes.
    static const std::vector<uint8_t> bytes = [] {
        const int w = 1024, h = 1024;
        // The zero fill is the transparent background: pixels that neither branch below touches
        // keep all four bytes at 0.
        std::vector<uint8_t> b(static_cast<size_t>(w) * h * 4, 0);
        // A fixed seed gives the same bytes in every run, which keeps the ratios comparable
        // between runs.
        uint32_t seed = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = &b[(static_cast<size_t>(y) * w + x) * 4];
                int dx = x - 512, dy = y - 512;
                if (dx * dx + dy * dy < 400 * 400) {
                    // Unsigned arithmetic wraps by definition; bits 16 and 17 of the result add 0
                    // to 3 to the third byte, giving 200 to 203.
                    seed = seed * 1103515245u + 12345u;
                    p[0] = static_cast<uint8_t>(x / 4);
                    p[1] = static_cast<uint8_t>(y / 4);
                    p[2] = static_cast<uint8_t>(200 + ((seed >> 16) & 3));
                    p[3] = 255;
                } else if ((x / 32) % 3 == 0) {
                    // Bars are 32 pixels wide and repeat every 96: x from 0 to 31, 96 to 127, and
                    // so on, outside the disc.
                    p[0] = 40, p[1] = 90, p[2] = 160, p[3] = 255;
                }
            }
        return b;
    }();
    return bytes;
}

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Call it after the timing loop, when the iteration count is final. `bytes` is the unpacked size
// of one iteration, and a zero zlib total reports 0 instead of dividing.
void Report(benchmark::State& state, size_t bytes, double vtzb, double zlib) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["vtzb_over_zlib"] = zlib > 0 ? vtzb / zlib : 0;
}

void BM_VtzbPackVsZlibCompress(benchmark::State& state) {
    const auto& data = BitmapLikeBytes();
    double vtzb = 0, zlib = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto block = CompressToVtzb(data.data(), data.size());
        auto t1 = Clock::now();
        // `length` goes in as the worst-case capacity and comes back as the packed size.
        // Allocating and trimming the buffer count towards zlib's time.
        uLongf length = compressBound(data.size());
        std::vector<uint8_t> plain(length);
        int rc = compress(plain.data(), &length, data.data(), data.size());
        plain.resize(length);
        auto t2 = Clock::now();
        if (!block || rc != Z_OK) state.SkipWithError("packing failed");
        benchmark::DoNotOptimize(block);
        benchmark::DoNotOptimize(plain);
        vtzb += Seconds(t0, t1);
        zlib += Seconds(t1, t2);
        // Only the VTZB part becomes the reported time; zlib's share shows up in the ratio alone.
        state.SetIterationTime(Seconds(t0, t1));
    }
    Report(state, data.size(), vtzb, zlib);
}
BENCHMARK(BM_VtzbPackVsZlibCompress)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_VtzbUnpackVsZlibUncompress(benchmark::State& state) {
    const auto& data = BitmapLikeBytes();
    auto block = CompressToVtzb(data.data(), data.size());
    if (!block) {
        state.SkipWithError("packing failed");
        return;
    }
    // Both sides unpack the same deflated data: zlib gets the block past its header. The pointer
    // refers into `block`, which must outlive the loop.
    const uint8_t* stream = block->data() + kVtzbHeaderSize;
    const uLong streamLength = block->size() - kVtzbHeaderSize;
    double vtzb = 0, zlib = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto out = UncompressVtzb(block->data(), block->size());
        auto t1 = Clock::now();
        std::vector<uint8_t> plain(data.size());
        // Set afresh in each iteration, because uncompress overwrites it with the size it
        // produced.
        uLongf length = plain.size();
        int rc = uncompress(plain.data(), &length, stream, streamLength);
        auto t2 = Clock::now();
        if (!out || out->size() != data.size() || rc != Z_OK) state.SkipWithError("unpacking failed");
        benchmark::DoNotOptimize(out);
        benchmark::DoNotOptimize(plain);
        vtzb += Seconds(t0, t1);
        zlib += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    Report(state, data.size(), vtzb, zlib);
}
BENCHMARK(BM_VtzbUnpackVsZlibUncompress)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
