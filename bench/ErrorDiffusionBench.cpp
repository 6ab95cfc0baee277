// Error diffusion of a 1024 x 1024 true-colour picture onto the standard 256-colour palette:
// the kernel alone, and file to file next to ImageMagick doing the same work on the same file
// (convert in.bmp -dither FloydSteinberg -remap palette.bmp out.bmp) in the same run.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "image/BmpFile.h"
#include "image/ErrorDiffusion.h"
#include "image/FixedPalettes.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 1024;

// A photo-like picture: smooth gradients, a few hard edges and some noise, so that both the
// nearest-colour cache and the diffusion see realistic work.
PackedDib MakePicture()
{
    PackedDib dib = CreateDib(kSide, kSide, 24);
    uint8_t* bits = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(kSide, 24);
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y) {
        uint8_t* p = bits + stride * static_cast<size_t>(y);
        for (int x = 0; x < kSide; ++x, p += 3) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>((seed >> 24) & 31) - 16;
            const bool disc = (x - 600) * (x - 600) + (y - 400) * (y - 400) < 200 * 200;
            int r = x / 4 + noise;
            int g = disc ? 220 - y / 8 : y / 4 + noise;
            int b = (x + y) / 8 + (x / 128 % 2) * 60 + noise;
            p[0] = static_cast<uint8_t>(std::clamp(b, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(g, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp(r, 0, 255));
        }
    }
    return dib;
}

struct Fixture {
    fs::path dir;
    fs::path input;
    fs::path paletteImage;
    PackedDib picture;
    Palette standard;
    bool ok = false;

    Fixture()
    {
        std::string pattern = (fs::temp_directory_path() / "orv-diffusion-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        dir = pattern;
        input = dir / "in.bmp";
        paletteImage = dir / "palette.bmp";
        picture = MakePicture();
        CPalette p;
        CreateStandardPalette(p);
        standard = p.Get();
        // The palette as a 256 x 1 picture, the form ImageMagick's -remap takes.
        PackedDib strip = CreateDib(256, 1, 24);
        uint8_t* s = GetDibBits(strip.Data());
        for (int i = 0; i < 256; ++i) {
            s[3 * i] = standard.entries[i].peBlue;
            s[3 * i + 1] = standard.entries[i].peGreen;
            s[3 * i + 2] = standard.entries[i].peRed;
        }
        ok = WriteBmpFile(picture, input) == kBmpWriteOk && WriteBmpFile(strip, paletteImage) == kBmpWriteOk;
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

void BM_DiffuseToStandardPalette(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.ok) {
        state.SkipWithError("cannot write the test pictures");
        return;
    }
    for (auto _ : state) {
        PackedDib out = DiffuseDibToPalette(f.picture, f.standard, 256, true);
        benchmark::DoNotOptimize(out.Data());
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_DiffuseToStandardPalette)->Unit(benchmark::kMillisecond);

// File to file: read the BMP, diffuse, write the BMP; then ImageMagick on the same file.
void BM_DiffuseFileVsImageMagick(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.ok) {
        state.SkipWithError("cannot write the test pictures");
        return;
    }
    const fs::path ours = f.dir / "ours.bmp";
    double best = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        PackedDib in = ReadDibFile(f.input);
        PackedDib out = DiffuseDibToPalette(in, f.standard, 256, true);
        const bool written = WriteBmpFile(out, ours) == kBmpWriteOk;
        const auto t1 = std::chrono::steady_clock::now();
        if (!written) {
            state.SkipWithError("cannot write the result");
            return;
        }
        state.SetIterationTime(Seconds(t0, t1));
        best = std::min(best, Seconds(t0, t1));
    }
    state.counters["ours_ms"] = best * 1000;

    if (std::system("command -v convert >/dev/null 2>&1") != 0) {
        state.SetLabel("ImageMagick convert not installed: no comparison");
        return;
    }
    const std::string command = "convert '" + f.input.string() + "' -dither FloydSteinberg -remap '" +
                                f.paletteImage.string() + "' '" + (f.dir / "theirs.bmp").string() +
                                "' >/dev/null 2>&1";
    double theirs = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const auto t1 = std::chrono::steady_clock::now();
        if (status != 0) {
            state.SetLabel("ImageMagick convert failed: no comparison");
            return;
        }
        theirs = std::min(theirs, Seconds(t0, t1));
    }
    state.counters["imagemagick_ms"] = theirs * 1000;
    // Above 1: faster than ImageMagick by that factor.
    state.counters["imagemagick_over_ours"] = theirs / best;
}
BENCHMARK(BM_DiffuseFileVsImageMagick)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
