// JPEG decode and encode (quality 80) of a 2000 x 2000 picture beside Pillow, and decoding at
// 1, 4 and 16 times the pixels to see that time grows with the pixels.
#include "FormatBench.h"
#include "formats/JpegFile.h"
#include "image/BmpFile.h"

namespace {

const std::filesystem::path& JpegFileOfSide(int side) {
    static std::map<int, std::filesystem::path> files;
    auto& file = files[side];
    if (file.empty()) {
        file = orvbench::ScratchDir() / ("bench" + std::to_string(side) + ".jpg");
        orvbench::Require(WriteJpegFile(orvbench::TestPicture(24, side), file.string(), 80) == 0, "its JPEG file");
    }
    return file;
}

void JpegDecode(benchmark::State& state) {
    const std::string file = JpegFileOfSide(orvbench::kSide).string();
    orvbench::RunAgainstPillow(state, "f = r'''" + file + "'''", "Image.open(f).load()",
                               [&] { benchmark::DoNotOptimize(ReadJpegFile(file)); });
}

// Both sides encode the same pixels (Pillow reads them from a BMP file) into a file that does not
// exist yet, so that neither pays for replacing an old one.
void JpegEncode(benchmark::State& state) {
    const PackedDib dib = orvbench::TestPicture(24);
    const auto bmp = orvbench::ScratchDir() / "encode-source.bmp";
    orvbench::Require(WriteBmpFile(dib, bmp) == kBmpWriteOk, "its BMP file");
    const std::filesystem::path out = orvbench::ScratchDir() / "out.jpg";
    const std::string pil = (orvbench::ScratchDir() / "out-pil.jpg").string();
    orvbench::RunAgainstPillow(state,
                               "import os\nim = Image.open(r'''" + bmp.string() + "''')\nim.load()\no = r'''" + pil + "'''",
                               "(os.path.exists(o) and os.remove(o), im.save(o, quality=80))", [&] {
                                   std::filesystem::remove(out);
                                   benchmark::DoNotOptimize(WriteJpegFile(dib, out.string(), 80));
                               });
}

// Argument: the side. Counter ns_per_pixel should stay level from 4000 to 8000.
void JpegDecodeSide(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const std::string file = JpegFileOfSide(side).string();
    const double seconds = orvbench::RunAgainstPillow(state, "f = r'''" + file + "'''", "Image.open(f).load()",
                                                      [&] { benchmark::DoNotOptimize(ReadJpegFile(file)); });
    state.counters["ns_per_pixel"] = seconds * 1e9 / (static_cast<double>(side) * side);
}

}  // namespace

BENCHMARK(JpegDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegDecodeSide)->Arg(2000)->Arg(4000)->Arg(8000)->Iterations(7)->Unit(benchmark::kMillisecond);
