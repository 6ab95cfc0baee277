// GIF decode and encode (256 colours on an optimal palette with error diffusion) of a
// 2000 x 2000 picture, beside Pillow (adaptive palette, Floyd-Steinberg).
#include "FormatBench.h"
#include "formats/GifRead.h"
#include "formats/GifWrite.h"

namespace {

// Made on the first call and shared: GifDecode reads it, and Pillow's side of GifEncode takes its
// source picture from it. A failure aborts in Require, so callers need no check.
const std::filesystem::path& GifFile() {
    static const std::filesystem::path file = [] {
        auto f = orvbench::ScratchDir() / "bench.gif";
        orvbench::Require(WriteGifFile(orvbench::TestPicture(24), f.string(), 256, nullptr, 0xFFFFFF, 128, true, true, 0, -1) == 0,
                          "its GIF file");
        return f;
    }();
    return file;
}

void GifDecode(benchmark::State& state) {
    const std::string file = GifFile().string();
    orvbench::RunAgainstPillow(state, "f = r'''" + file + "'''", "Image.open(f).load()", [&] {
        int transparent = 0, bits = 0;
        benchmark::DoNotOptimize(ReadGifFile(file, &transparent, &bits));
    });
}

void GifEncode(benchmark::State& state) {
    // Built ahead of the loop, so only reducing the colours and writing the file are timed.
    const PackedDib dib = orvbench::TestPicture(24);
    const std::string out = (orvbench::ScratchDir() / "out.gif").string();
    // Opening and converting to RGB is setup, which Pillow's time leaves out. Its output name ends
    // in "-pil.gif", so it does not overwrite ours and still tells Pillow the format.
    orvbench::RunAgainstPillow(state, "im = Image.open(r'''" + GifFile().string() + "''').convert('RGB')", "im.convert('P', palette=Image.ADAPTIVE, colors=256, dither=Image.FLOYDSTEINBERG).save(r'''" + out + "-pil.gif''')", [&] {
        benchmark::DoNotOptimize(WriteGifFile(dib, out, 256, nullptr, 0xFFFFFF, 128, true, true, 0, -1));
    });
}

}  // namespace

BENCHMARK(GifDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(GifEncode)->Unit(benchmark::kMillisecond);
