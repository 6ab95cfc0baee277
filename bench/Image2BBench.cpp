// Alpha compositing of two 1024 x 1024 32-bit pictures and a quarter turn: each operation alone
// in-process, and as whole processes beside ImageMagick (our bench command and convert read the
// same PNG files, do the operation and write nothing). vs_convert is the ratio of the medians;
// vs_convert_op_only takes each side's time to start and read the files off. Without convert
// only our side runs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "image/AlphaBlend.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "image/RotateFlip.h"
#include "ProcessBench.h"

namespace {

constexpr int kSide = 1024;


// Pixel (x, y) of the two pictures as 0xAARRGGBB: a gradient disc with soft edges over a
// transparent ground, and bars with alpha ramps, as cursor artwork tends to be.
uint32_t Bottom(int x, int y)
{
    const int dx = x - 512, dy = y - 512, d2 = dx * dx + dy * dy;
    if (d2 > 460 * 460)
        return 0;
    const uint32_t a = d2 < 440 * 440 ? 255u : uint32_t(255 * (460 * 460 - d2) / (460 * 460 - 440 * 440));
    return a << 24 | uint32_t(x / 4) << 16 | uint32_t(y / 4) << 8 | 0x80u;
}

uint32_t Top(int x, int y)
{
    if ((x / 64) % 2 == 0)
        return 0;
    return uint32_t(y / 4) << 24 | 0x20u << 16 | uint32_t(255 - x / 4) << 8 | uint32_t(x ^ y) % 256u;
}

uint32_t GreyOf(uint32_t pixel) { return (pixel >> 24) * 0x010101u; }

DeviceBitmap MakeBitmap(uint32_t (*fn)(int, int), bool alphaAsGrey)
{
    DeviceBitmap b = DeviceBitmap::Create(kSide, kSide, 32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            b.SetRaw(x, y, alphaAsGrey ? GreyOf(fn(x, y)) : fn(x, y));
    return b;
}

PackedDib MakeDib(uint32_t (*fn)(int, int))
{
    PackedDib dib = CreateDib(kSide, kSide, 32);
    uint8_t* bits = GetDibBits(dib.Data());
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t v = fn(x, y);
            uint8_t* p = bits + (size_t(kSide - 1 - y) * kSide + size_t(x)) * 4;
            p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
        }
    return dib;
}

// The PNG files convert reads: a.png (bottom) and b.png (top), made once per run through PAM.
struct Files {
    std::filesystem::path dir;
    bool ready = false;
    ~Files()
    {
        std::error_code ec;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ec);
    }
};

void WritePam(const std::filesystem::path& file, uint32_t (*fn)(int, int))
{
    std::ofstream out(file, std::ios::binary);
    out << "P7\nWIDTH " << kSide << "\nHEIGHT " << kSide << "\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const uint32_t v = fn(x, y);
            const char px[4] = {char(v >> 16), char(v >> 8), char(v), char(v >> 24)};
            out.write(px, 4);
        }
}

int Run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

const Files& ConvertFiles()
{
    static Files files = [] {
        Files f;
        if (Run("command -v convert") != 0)
            return f;
        std::string templ = (std::filesystem::temp_directory_path() / "orv-bench-XXXXXX").string();
        if (!mkdtemp(templ.data()))
            return f;
        f.dir = templ;
        WritePam(f.dir / "a.pam", Bottom);
        WritePam(f.dir / "b.pam", Top);
        const std::string d = "'" + f.dir.string() + "/";
        f.ready = Run("convert " + d + "a.pam' " + d + "a.png'") == 0 && Run("convert " + d + "b.pam' " + d + "b.png'") == 0;
        return f;
    }();
    return files;
}

// Whole processes: our bench command reads the same PNG files and does the same operation as
// convert, neither writes a picture (convert writes to null:). Base: reading the files alone on
// both sides, for the "op only" ratio.
void CompareProcesses(benchmark::State& state, const std::string& ours, const std::string& convertArgs)
{
    const Files& f = ConvertFiles();
    const std::string d = "'" + f.dir.string() + "/";
    const std::string files = ours == "rotate" ? d + "a.png'" : d + "a.png' " + d + "b.png'";
    orvbench::ProcessPair p;
    p.ours = orvbench::BenchCommand() + " " + ours + " " + files;
    if (f.ready) {
        p.theirs = "convert " + d + "a.png' " + convertArgs + " null:";
        p.oursBase = orvbench::BenchCommand() + " read-png " + files;
        p.theirsBase = "convert " + files + " null:";
    }
    p.counter = "vs_convert";
    orvbench::RunProcessPair(state, p);
}

// The composite of the floating selections: the top pair over the bottom pair with both alphas.
void BM_CompositeOver(benchmark::State& state)
{
    const DeviceBitmap topColor = MakeBitmap(Top, false), topAlpha = MakeBitmap(Top, true);
    const DeviceBitmap bottomColor = MakeBitmap(Bottom, false), bottomAlpha = MakeBitmap(Bottom, true);
    DeviceBitmap color, alpha;
    for (auto _ : state) {
        state.PauseTiming();
        color = bottomColor, alpha = bottomAlpha;
        state.ResumeTiming();
        CompositeImageMaskOnDC(color, alpha, 0, 0, kSide, kSide, topColor, topAlpha, true, false, false);
        benchmark::DoNotOptimize(color.Bits());
    }
}
BENCHMARK(BM_CompositeOver)->Unit(benchmark::kMillisecond);

// A 32-bit packed picture with its alpha drawn onto an opaque bitmap (views, lists, menus).
void BM_AlphaBlendDib(benchmark::State& state)
{
    const PackedDib top = MakeDib(Top);
    const DeviceBitmap ground = MakeBitmap(Bottom, false);
    DeviceBitmap target;
    for (auto _ : state) {
        state.PauseTiming();
        target = ground;
        state.ResumeTiming();
        AlphaBlendDibWithOpacity(target, 0, 0, 0, 0, top, 0, 0, 0, 0, 255);
        benchmark::DoNotOptimize(target.Bits());
    }
}
BENCHMARK(BM_AlphaBlendDib)->Unit(benchmark::kMillisecond);

void BM_Rotate90(benchmark::State& state)
{
    const DeviceBitmap picture = MakeBitmap(Bottom, false);
    for (auto _ : state) {
        const DeviceBitmap turned = RotateBitmap270(picture);  // 90 degrees clockwise, as -rotate 90
        benchmark::DoNotOptimize(turned.Bits());
    }
}
BENCHMARK(BM_Rotate90)->Unit(benchmark::kMillisecond);

void BM_CompositeOverVsConvert(benchmark::State& state) { CompareProcesses(state, "composite", "'" + ConvertFiles().dir.string() + "/b.png' -composite"); }
void BM_AlphaBlendVsConvert(benchmark::State& state) { CompareProcesses(state, "blend", "'" + ConvertFiles().dir.string() + "/b.png' -composite"); }
void BM_Rotate90VsConvert(benchmark::State& state) { CompareProcesses(state, "rotate", "-rotate 90"); }
BENCHMARK(BM_CompositeOverVsConvert)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AlphaBlendVsConvert)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate90VsConvert)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
