// TIFF decode (there is no TIFF writer) of 2000 x 2000 LZW files, beside Pillow: one file on the
// scanline path and one on libtiff's RGBA path (tiled).
#include "FormatBench.h"
#include "formats/TiffFile.h"

namespace {

void TiffDecode(benchmark::State& state, const char* name, const char* args) {
    const auto file = orvbench::ScratchDir() / name;
    if (!std::filesystem::exists(file) && !orvbench::PillowSave(file, "RGB", args)) {
        state.SkipWithError("Pillow missing: no TIFF file to read");
        for (auto _ : state) {
        }
        return;
    }
    orvbench::RunAgainstPillow(state, "f = r'''" + file.string() + "'''", "Image.open(f).load()", [&] { benchmark::DoNotOptimize(ReadTiffFile(file.string())); });
}

}  // namespace

BENCHMARK_CAPTURE(TiffDecode, strips, "strips.tif", "compression='tiff_lzw'")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TiffDecode, tiled, "tiled.tif", "compression='tiff_lzw', tile=(256, 256)")->Unit(benchmark::kMillisecond);
