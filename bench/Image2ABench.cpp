// Octree quantisation, high-quality resampling and convolution filters on a 1024 x 1024 24-bit
// picture: each kernel alone, and file to file as whole processes beside ImageMagick doing the
// same work on the same file (convert -colors 256, -resize, -convolve, one thread).
//
// Counters of the file-to-file benchmarks (medians of runs by turns):
//   ours_ms, peer_ms     our bench command and convert, each from start to exit
//   vs_convert           ours_ms / peer_ms: below 1 means faster than ImageMagick
//   vs_convert_op_only   the same after taking off each side's plain BMP copy (start-up, file work)
// Without convert the comparison is skipped and the label says so.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "ProcessBench.h"
#include "image/BmpFile.h"
#include "image/ConvolutionFilters.h"
#include "image/Octree.h"
#include "image/Resample.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 1024;

// A photo-like picture: gradients, a disc with a hard edge, stripes and noise.
PackedDib MakePicture()
{
    PackedDib dib = CreateDib(kSide, kSide, 24);
    uint8_t* bits = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(kSide, 24);
    uint32_t seed = 2024;
    for (int y = 0; y < kSide; ++y) {
        uint8_t* p = bits + stride * static_cast<size_t>(y);
        for (int x = 0; x < kSide; ++x, p += 3) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>((seed >> 24) & 15) - 8;
            const bool disc = (x - 400) * (x - 400) + (y - 600) * (y - 600) < 180 * 180;
            p[0] = static_cast<uint8_t>(std::clamp((x + y) / 8 + (y / 96 % 2) * 50 + noise, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(disc ? 230 - x / 8 : y / 4 + noise, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(x / 4 + noise, 0, 255));
        }
    }
    return dib;
}

struct Fixture {
    fs::path dir;
    fs::path input;
    PackedDib picture;
    bool ok = false;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "orv-image2a-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        dir = pattern;
        input = dir / "in.bmp";
        picture = MakePicture();
        ok = WriteBmpFile(picture, input) == kBmpWriteOk;
    }
    ~Fixture()
    {
        std::error_code ec;
        if (!dir.empty())
            fs::remove_all(dir, ec);
    }
};

Fixture& GetFixture()
{
    static Fixture f;
    return f;
}


// File to file as whole processes: our bench command reads the BMP, runs the operation and writes
// the BMP; convert does the same with `arguments` on the same file, held to one thread as ours
// runs. The base on both sides is a plain BMP copy, for the "op only" ratio.
void CompareWithImageMagick(benchmark::State& state, const std::string& ours, const std::string& arguments)
{
    Fixture& f = GetFixture();
    if (!f.ok) {
        state.SkipWithError("cannot write the test picture");
        return;
    }
    const std::string in = orvbench::Quoted(f.input);
    orvbench::ProcessPair p;
    p.ours = orvbench::BenchCommand() + " " + ours;
    p.ours.replace(p.ours.find("IN"), 2, in).append(" ").append(orvbench::Quoted(f.dir / "ours.bmp"));
    if (orvbench::HasProgram("convert")) {
        p.theirs = "convert -limit thread 1 " + in + " " + arguments + " " + orvbench::Quoted(f.dir / "theirs.bmp");
        p.oursBase = orvbench::BenchCommand() + " bmp-copy " + in + " " + orvbench::Quoted(f.dir / "ours-copy.bmp");
        p.theirsBase = "convert " + in + " " + orvbench::Quoted(f.dir / "theirs-copy.bmp");
    }
    p.counter = "vs_convert";
    orvbench::RunProcessPair(state, p);
}

// ---------------------------------------------------------------------------------------------
// Kernels alone

void BM_OctreePalette(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state) {
        int count = 256;
        auto table = OptimalPaletteForDib(f.picture, &count, false);
        benchmark::DoNotOptimize(table.get());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_OctreePalette)->Unit(benchmark::kMillisecond);

void BM_ReduceToOptimal8(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state) {
        PackedDib out = ReduceDibToOptimal8(f.picture, true, false);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ReduceToOptimal8)->Unit(benchmark::kMillisecond);

// Argument: the output side (512 averages areas, 1536 interpolates).
void BM_ResampleDib(benchmark::State& state)
{
    Fixture& f = GetFixture();
    const int side = static_cast<int>(state.range(0));
    for (auto _ : state) {
        PackedDib out = ResampleDib(f.picture, side, side);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ResampleDib)->Arg(512)->Arg(1536)->Unit(benchmark::kMillisecond);

// Argument: the preset (2 Smooth More, 5 x 5; 5 Sharpen, 3 x 3).
void BM_ApplyFilterToDib(benchmark::State& state)
{
    Fixture& f = GetFixture();
    PackedDib work = DuplicateDib(f.picture);
    const int preset = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const bool ok = ApplyFilterToDib(work, preset, -1, -1, -1, -1);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_ApplyFilterToDib)->Arg(FILTER_SMOOTH_MORE)->Arg(FILTER_SHARPEN)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------
// File to file next to ImageMagick

void BM_QuantizeVsImageMagick(benchmark::State& state)
{
    CompareWithImageMagick(state, "quantize IN", "-colors 256 -type Palette");
}
BENCHMARK(BM_QuantizeVsImageMagick)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Argument: the output side. ImageMagick gets the nearest of its filters: box for the area
// reduction, triangle (bilinear) for the enlargement.
void BM_ResampleVsImageMagick(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    std::string arguments = side < kSide ? "-filter box -resize " : "-filter triangle -resize ";
    arguments.append(std::to_string(side)).push_back('x');
    arguments.append(std::to_string(side)).push_back('!');
    CompareWithImageMagick(state, "resample IN " + std::to_string(side), arguments);
}
BENCHMARK(BM_ResampleVsImageMagick)->Arg(512)->Arg(1536)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Argument: the preset, given to ImageMagick as the same kernel.
void BM_ConvolveVsImageMagick(benchmark::State& state)
{
    const int preset = static_cast<int>(state.range(0));
    const ConvolutionKernel& k = *GetFilterKernel(preset);
    // Built piece by piece: GCC 12 misreads some concatenations at -O3.
    std::string arguments = "-define convolve:scale=1/";
    arguments.append(std::to_string(k.divisor)).append(" -convolve '");
    for (int i = 0; i < k.width * k.height; ++i) {
        if (i)
            arguments.push_back(',');
        arguments.append(std::to_string(k.coefficients[i]));
    }
    arguments.push_back('\'');
    CompareWithImageMagick(state, "convolve IN " + std::to_string(preset), arguments);
}
BENCHMARK(BM_ConvolveVsImageMagick)
    ->Arg(FILTER_SMOOTH_MORE)
    ->Arg(FILTER_SHARPEN)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
