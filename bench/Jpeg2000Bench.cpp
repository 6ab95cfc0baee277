// JPEG 2000 decode and lossless encode of a 2000 x 2000 picture, beside Pillow.
#include "FormatBench.h"
#include "formats/Jpeg2000File.h"

namespace {

// Built on the first call and kept for the run, so both benchmarks share one file and its encoding
// happens before either starts measuring.
const std::filesystem::path& Jp2File() {
    static const std::filesystem::path file = [] {
        auto f = orvbench::ScratchDir() / "bench.jp2";
        orvbench::Require(WriteJpeg2000File(orvbench::TestPicture(24), f.string(), 0) == 0, "its JPEG 2000 file");
        return f;
    }();
    return file;
}

void Jpeg2000Decode(benchmark::State& state) {
    const std::string file = Jp2File().string();
    // Image.open reads only the header; load() forces Pillow to decode the pixels, as our reader
    // does.
    orvbench::RunAgainstPillow(state, "f = r'''" + file + "'''", "Image.open(f).load()", [&] { benchmark::DoNotOptimize(ReadJpeg2000File(file)); });
}

void Jpeg2000Encode(benchmark::State& state) {
    const PackedDib dib = orvbench::TestPicture(24);
    const std::string out = (orvbench::ScratchDir() / "out.jp2").string();
    // Pillow's source is loaded beforehand, since a lazy open would put decoding into the save.
    // irreversible=False picks the reversible wavelet, and the "-pil.jp2" suffix keeps the two
    // outputs apart.
    orvbench::RunAgainstPillow(state, "im = Image.open(r'''" + Jp2File().string() + "''')\nim.load()", "im.save(r'''" + out + "-pil.jp2''', irreversible=False)", [&] { benchmark::DoNotOptimize(WriteJpeg2000File(dib, out, 0)); });
}

}  // namespace

BENCHMARK(Jpeg2000Decode)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Jpeg2000Encode)->Unit(benchmark::kMillisecond)->Iterations(3);
