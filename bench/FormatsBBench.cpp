// Decoding 2000 x 2000 Photoshop, Targa and PCX files, beside Pillow decoding the same files.
#include "FormatBench.h"
#include "formats/PcxFile.h"
#include "formats/PsdLayers.h"
#include "formats/PsdRead.h"
#include "formats/PsdWrite.h"
#include "formats/TargaFile.h"

namespace {

// A file made once per run; empty when it cannot be made (Pillow or ImageMagick missing).
using Maker = bool (*)(const std::filesystem::path&);

std::string MadeFile(const std::string& name, Maker make) {
    static std::map<std::string, std::string> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    const auto file = orvbench::ScratchDir() / name;
    return made[name] = make(file) ? file.string() : std::string();
}

template <typename Read>
void DecodeBeside(benchmark::State& state, const std::string& file, const std::string& key, Read read) {
    if (file.empty()) {
        state.SkipWithError("no test file (Pillow or ImageMagick missing)");
        return;
    }
    const double pillow = orvbench::PillowSeconds(key, "f = r'''" + file + "'''", "Image.open(f).load()");
    orvbench::RunAgainstPillow(state, pillow, [&] { benchmark::DoNotOptimize(read(file)); });
}

bool PsdRaw(const std::filesystem::path& f) { return WritePsdFile(orvbench::TestPicture(32), f.string()) == 0; }
bool PsdRle(const std::filesystem::path& f) {
    const auto raw = orvbench::ScratchDir() / "rle-source.psd";
    return PsdRaw(raw) && std::system(("convert '" + raw.string() + "[0]' -compress RLE '" + f.string() +
                                       "' >/dev/null 2>&1").c_str()) == 0;
}
bool TgaRaw(const std::filesystem::path& f) { return orvbench::PillowSave(f, "RGB", "compression=None"); }
bool TgaRle(const std::filesystem::path& f) { return orvbench::PillowSave(f, "RGB", "compression='tga_rle'"); }
bool PcxRgb(const std::filesystem::path& f) { return orvbench::PillowSave(f, "RGB", "format='PCX'"); }
bool PcxPalette(const std::filesystem::path& f) { return orvbench::PillowSave(f, "P", "format='PCX'"); }

void PsdDecodeRaw(benchmark::State& state) {
    DecodeBeside(state, MadeFile("raw.psd", PsdRaw), "psd-raw",
                 [](const std::string& f) { return ReadPsdFile(f, nullptr, true); });
}
void PsdDecodeRle(benchmark::State& state) {
    DecodeBeside(state, MadeFile("rle.psd", PsdRle), "psd-rle",
                 [](const std::string& f) { return ReadPsdFile(f, nullptr, true); });
}
void TgaDecodeRaw(benchmark::State& state) { DecodeBeside(state, MadeFile("raw.tga", TgaRaw), "tga-raw", ReadTgaFile); }
void TgaDecodeRle(benchmark::State& state) { DecodeBeside(state, MadeFile("rle.tga", TgaRle), "tga-rle", ReadTgaFile); }
void PcxDecodeRgb(benchmark::State& state) { DecodeBeside(state, MadeFile("rgb.pcx", PcxRgb), "pcx-rgb", ReadPcxFile); }
void PcxDecodePalette(benchmark::State& state) {
    DecodeBeside(state, MadeFile("p.pcx", PcxPalette), "pcx-p", ReadPcxFile);
}

}  // namespace

BENCHMARK(PsdDecodeRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(PsdDecodeRle)->Unit(benchmark::kMillisecond);
BENCHMARK(TgaDecodeRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(TgaDecodeRle)->Unit(benchmark::kMillisecond);
BENCHMARK(PcxDecodeRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(PcxDecodePalette)->Unit(benchmark::kMillisecond);
