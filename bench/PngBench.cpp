// PNG decode and encode of a 2000 x 2000 picture with alpha, beside Pillow.
#include "FormatBench.h"
#include "formats/PngFile.h"

namespace {

// Writes the test picture to a scratch PNG file once and hands out its path. Decoding reads that
// file on both sides, while encoding starts from the picture in memory and uses the file only to
// give Pillow its input.
const std::filesystem::path& PngFile() {
    static const std::filesystem::path file = [] {
        auto f = orvbench::ScratchDir() / "bench.png";
        orvbench::Require(WritePngFile(orvbench::TestPicture(32), f.string()) == 0, "its PNG file");
        return f;
    }();
    return file;
}

void PngDecode(benchmark::State& state) {
    const std::string file = PngFile().string();
    orvbench::RunAgainstPillow(state, "f = r'''" + file + "'''", "Image.open(f).load()", [&] { benchmark::DoNotOptimize(ReadPngFile(file)); });
}

void PngEncode(benchmark::State& state) {
    const PackedDib dib = orvbench::TestPicture(32);
    const std::string out = (orvbench::ScratchDir() / "out.png").string();
    // Image.open is lazy, so load() decodes the pixels before save; the two sides write to
    // different names.
    orvbench::RunAgainstPillow(state, "im = Image.open(r'''" + PngFile().string() + "''')\nim.load()", "im.save(r'''" + out + "-pil.png''')", [&] { benchmark::DoNotOptimize(WritePngFile(dib, out)); });
}

}  // namespace

BENCHMARK(PngDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(PngEncode)->Unit(benchmark::kMillisecond);
