// JPEG decode and encode (quality 80) of a 2000 x 2000 picture, beside Pillow.
#include "FormatBench.h"
#include "formats/JpegFile.h"

namespace {

const std::filesystem::path& JpegFile() {
    static const std::filesystem::path file = [] {
        auto f = orvbench::ScratchDir() / "bench.jpg";
        WriteJpegFile(orvbench::TestPicture(24), f.string(), 80);
        return f;
    }();
    return file;
}

void JpegDecode(benchmark::State& state) {
    const std::string file = JpegFile().string();
    const double pillow = orvbench::PillowSeconds("jpeg-decode", "f = r'''" + file + "'''", "Image.open(f).load()");
    orvbench::RunAgainstPillow(state, pillow, [&] { benchmark::DoNotOptimize(ReadJpegFile(file)); });
}

void JpegEncode(benchmark::State& state) {
    const PackedDib dib = orvbench::TestPicture(24);
    const std::string out = (orvbench::ScratchDir() / "out.jpg").string();
    const double pillow = orvbench::PillowSeconds(
        "jpeg-encode", "im = Image.open(r'''" + JpegFile().string() + "''')\nim.load()",
        "im.save(r'''" + out + "-pil.jpg''', quality=80)");
    orvbench::RunAgainstPillow(state, pillow, [&] { benchmark::DoNotOptimize(WriteJpegFile(dib, out, 80)); });
}

}  // namespace

BENCHMARK(JpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegEncode)->Unit(benchmark::kMillisecond);
