// Error diffusion of a 1024 x 1024 true-colour picture onto the standard 256-colour palette:
// the kernel alone, and file to file as whole processes beside ImageMagick doing the same work
// on the same file (convert in.bmp -dither FloydSteinberg -remap palette.bmp out.bmp).

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "ProcessBench.h"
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

// File to file as whole processes: our bench command reads the BMP, diffuses and writes the BMP;
// convert does the same with -remap on the same file.
void BM_DiffuseFileVsImageMagick(benchmark::State& state)
{
    Fixture& f = GetFixture();
    if (!f.ok) {
        state.SkipWithError("cannot write the test pictures");
        return;
    }
    orvbench::ProcessPair p;
    p.ours = orvbench::BenchCommand() + " diffuse " + orvbench::Quoted(f.input) + " " + orvbench::Quoted(f.dir / "ours.bmp");
    if (orvbench::HasProgram("convert"))
        p.theirs = "convert " + orvbench::Quoted(f.input) + " -dither FloydSteinberg -remap " +
                   orvbench::Quoted(f.paletteImage) + " " + orvbench::Quoted(f.dir / "theirs.bmp");
    p.counter = "vs_convert";
    orvbench::RunProcessPair(state, p);
}
BENCHMARK(BM_DiffuseFileVsImageMagick)->UseManualTime()->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace
