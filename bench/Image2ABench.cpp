// Octree quantisation, high-quality resampling and convolution filters on a 1024 x 1024 24-bit
// picture: each kernel alone, and file to file next to ImageMagick doing the same work on the
// same file in the same run (convert -colors 256, -resize, -convolve).
//
// Counters of the file-to-file benchmarks:
//   ours_ms              read the BMP, run the operation, write the BMP (best run)
//   imagemagick_ms       convert doing the same (best of three, its own threads)
//   imagemagick_over_ours  imagemagick_ms / ours_ms: above 1 means faster than ImageMagick
//   imagemagick_1t_over_ours  the same with ImageMagick held to one thread, as ours runs
//   imagemagick_op_over_ours_op  the operation alone on both sides: each side's time for a plain
//                        BMP read and write (a copy) taken off first, so start-up and file work
//                        do not count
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

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b)
{
    return std::chrono::duration<double>(b - a).count();
}

// ImageMagick's convert itself rather than a wrapper found first on the path; empty without one.
const std::string& ConvertProgram()
{
    static const std::string program = [] {
        if (::access("/usr/bin/convert", X_OK) == 0)
            return std::string("/usr/bin/convert");
        if (std::system("command -v convert >/dev/null 2>&1") == 0)
            return std::string("convert");
        return std::string();
    }();
    return program;
}

// Best of three runs of a shell command in seconds; negative when it fails.
double TimeCommand(const std::string& command)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0)
            return -1;
        best = std::min(best, Seconds(t0, std::chrono::steady_clock::now()));
    }
    return best;
}

// File to file: our operation between a BMP read and a BMP write, then convert with `arguments`
// on the same file.
void CompareWithImageMagick(benchmark::State& state, const std::function<PackedDib(const PackedDib&)>& operation,
                            const std::string& arguments)
{
    Fixture& f = GetFixture();
    if (!f.ok) {
        state.SkipWithError("cannot write the test picture");
        return;
    }
    const fs::path ours = f.dir / "ours.bmp";
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        PackedDib in = ReadDibFile(f.input);
        PackedDib out = operation(in);
        const bool written = out && WriteBmpFile(out, ours) == kBmpWriteOk;
        const auto t1 = std::chrono::steady_clock::now();
        if (!written) {
            state.SkipWithError("the operation or the write failed");
            return;
        }
        state.SetIterationTime(Seconds(t0, t1));
        best = std::min(best, Seconds(t0, t1));
    }
    state.counters["ours_ms"] = best * 1000;
    if (ConvertProgram().empty()) {
        state.SetLabel("ImageMagick convert not installed: no comparison");
        return;
    }
    // Our plain read and write, to take off for the operation alone.
    double copy = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        PackedDib in = ReadDibFile(f.input);
        WriteBmpFile(in, ours);
        copy = std::min(copy, Seconds(t0, std::chrono::steady_clock::now()));
    }
    const std::string input = " '" + f.input.string() + "' ";
    std::string output = " '";
    output.append((f.dir / "theirs.bmp").string()).append("' >/dev/null 2>&1");
    std::string command = ConvertProgram();
    command.append(input).append(arguments).append(output);
    std::string single = ConvertProgram();
    single.append(" -limit thread 1").append(input).append(arguments).append(output);
    std::string plain = ConvertProgram();
    plain.append(input).append(output);
    const double theirs = TimeCommand(command);
    const double theirsSingle = TimeCommand(single);
    const double theirsCopy = TimeCommand(plain);
    if (theirs < 0 || theirsSingle < 0 || theirsCopy < 0) {
        state.SetLabel("ImageMagick convert failed: no comparison");
        return;
    }
    state.counters["imagemagick_ms"] = theirs * 1000;
    state.counters["imagemagick_over_ours"] = theirs / best;
    state.counters["imagemagick_1t_over_ours"] = theirsSingle / best;
    if (best > copy)
        state.counters["imagemagick_op_over_ours_op"] = std::max(0.0, theirs - theirsCopy) / (best - copy);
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
    CompareWithImageMagick(
        state, [](const PackedDib& in) { return ReduceDibToOptimal8(in, true, false); }, "-colors 256 -type Palette");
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
    CompareWithImageMagick(
        state, [side](const PackedDib& in) { return ResampleDib(in, side, side); }, arguments);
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
    CompareWithImageMagick(
        state,
        [preset](const PackedDib& in) {
            PackedDib out = DuplicateDib(in);
            return ApplyFilterToDib(out, preset, -1, -1, -1, -1) ? std::move(out) : PackedDib();
        },
        arguments);
}
BENCHMARK(BM_ConvolveVsImageMagick)
    ->Arg(FILTER_SMOOTH_MORE)
    ->Arg(FILTER_SHARPEN)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace
