// Decoding 2000 x 2000 Photoshop, Targa and PCX files, beside Pillow decoding the same files, and
// run-length Photoshop files at 1, 4 and 16 times the pixels.
#include "FormatBench.h"
#include "formats/PcxFile.h"
#include "formats/PsdLayers.h"
#include "formats/PsdRead.h"
#include "formats/PsdWrite.h"
#include "formats/TargaFile.h"

namespace {

// A file made once per run; empty when it cannot be made (Pillow or ImageMagick missing).
using Maker = bool (*)(const std::filesystem::path&);

// The map remembers a failure too, as an empty string, so a maker that failed is not run again
// when the library calls the benchmark function another time. Callers fetch the file before the
// timed loop starts, so making it is not measured.
std::string MadeFile(const std::string& name, Maker make) {
    static std::map<std::string, std::string> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    const auto file = orvbench::ScratchDir() / name;
    return made[name] = make(file) ? file.string() : std::string();
}

// Answers the median of our runs in seconds, or 0 when the file name is empty and nothing ran.
template <typename Read>
double DecodeBeside(benchmark::State& state, const std::string& file, const std::string&, Read read) {
    if (file.empty()) {
        state.SkipWithError("no test file (Pillow missing)");
        return 0;
    }
    // Image.open reads little more than the header; load() is what makes Pillow decode the pixels.
    // Both sides open the file anew on each pass.
    return orvbench::RunAgainstPillow(state, "f = r'''" + file + "'''", "Image.open(f).load()",
                                      [&] { benchmark::DoNotOptimize(read(file)); });
}

bool PsdRaw(const std::filesystem::path& f) { return WritePsdFile(orvbench::TestPicture(32), f.string()) == 0; }

// PackBits of one row as Photoshop writes it: repeats of 3 or more bytes, literals between.
void PackRow(const uint8_t* row, int n, std::vector<uint8_t>& out) {
    int i = 0;
    while (i < n) {
        // A run stops at 128, the most one count byte can express: 2000 equal bytes become 15 runs
        // of 128 and one of 80.
        int run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            // A repeat of n is stored as 257 - n, so 3 gives 254 and 128 gives 129, apart from the
            // literal counts 0 to 127.
            out.push_back(static_cast<uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // Literals go on until three equal bytes begin. Since the run at i was shorter than 3, len
        // reaches at least 1 and the outer loop moves on. Example: 5 5 7 7 7 becomes 1 5 5, then
        // 254 7.
        int len = 0;
        while (i + len < n && len < 128 &&
               !(i + len + 2 < n && row[i + len] == row[i + len + 1] && row[i + len] == row[i + len + 2]))
            ++len;
        out.push_back(static_cast<uint8_t>(len - 1));
        out.insert(out.end(), row + i, row + i + len);
        i += len;
    }
}

// A run-length Photoshop file of the test picture (4 channels, no layers), written here.
bool PsdRleOfSide(const std::filesystem::path& f, int side) {
    const PackedDib dib = orvbench::TestPicture(32, side);
    const uint8_t* bits = GetDibBits(dib.Data());
    std::vector<uint8_t> out;
    // Photoshop files are big-endian: be(4000, 4) appends 0, 0, 15, 160.
    auto be = [&](uint32_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    out.insert(out.end(), {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0});
    // Channels, height, width, bits per channel and colour mode (3 is RGB), in the order the
    // header fixes.
    be(4, 2), be(static_cast<uint32_t>(side), 4), be(static_cast<uint32_t>(side), 4), be(8, 2), be(3, 2);
    // Three empty sections (colour mode data, resources, layers), each just a zero length, then
    // compression 1 for run-length rows.
    be(0, 4), be(0, 4), be(0, 4), be(1, 2);
    // The row lengths stand before the packed data but are known only after packing, so their room
    // is reserved here, two bytes per row and channel (16,000 bytes at side 2000), and filled in
    // below.
    const size_t table = out.size();
    out.resize(table + 2 * static_cast<size_t>(side) * 4);
    std::vector<uint8_t> row(static_cast<size_t>(side));
    const int byteOf[4] = {2, 1, 0, 3};  // red, green, blue, alpha in blue-green-red-alpha pixels
    for (int c = 0; c < 4; ++c)
        for (int y = 0; y < side; ++y) {
            // The DIB keeps its bottom row first and the file its top row, so y = 0 reads row side
            // - 1. Rows of 32-bit pixels need no padding, hence the plain side * 4.
            const uint8_t* src = bits + static_cast<size_t>(side - 1 - y) * static_cast<size_t>(side) * 4;
            for (int x = 0; x < side; ++x) row[static_cast<size_t>(x)] = src[4 * x + byteOf[c]];
            const size_t before = out.size();
            PackRow(row.data(), side, out);
            // Channels follow one another whole, so row 5 of channel 1 at side 2000 is entry 2005.
            // The entry is reached by index because PackRow may have moved the vector's storage.
            const size_t length = out.size() - before, at = table + 2 * (static_cast<size_t>(c) * side + y);
            out[at] = static_cast<uint8_t>(length >> 8), out[at + 1] = static_cast<uint8_t>(length);
        }
    std::ofstream file(f, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}
bool PsdRle(const std::filesystem::path& f) { return PsdRleOfSide(f, orvbench::kSide); }
bool PsdRle4000(const std::filesystem::path& f) { return PsdRleOfSide(f, 4000); }
bool PsdRle8000(const std::filesystem::path& f) { return PsdRleOfSide(f, 8000); }
// Pillow picks the format from the extension here, so the name passed to MadeFile must end in
// .tga.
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
// Argument: the side. Counter ns_per_pixel should stay level from 4000 to 8000.
void PsdDecodeRleSide(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    // A Maker is a plain function pointer and cannot carry the side, so each size has its own
    // function. Any other argument would get the 2000 file and a wrong ns_per_pixel.
    const Maker maker = side == 8000 ? PsdRle8000 : side == 4000 ? PsdRle4000 : PsdRle;
    const double seconds = DecodeBeside(state, MadeFile("rle" + std::to_string(side) + ".psd", maker), "",
                                        [](const std::string& f) { return ReadPsdFile(f, nullptr, true); });
    // For example, 0.08 s at side 4000 is 5 ns per pixel. The median comes back without Pillow as
    // well.
    state.counters["ns_per_pixel"] = seconds * 1e9 / (static_cast<double>(side) * side);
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
BENCHMARK(PsdDecodeRleSide)->Arg(2000)->Arg(4000)->Arg(8000)->Iterations(7)->Unit(benchmark::kMillisecond);
BENCHMARK(TgaDecodeRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(TgaDecodeRle)->Unit(benchmark::kMillisecond);
BENCHMARK(PcxDecodeRgb)->Unit(benchmark::kMillisecond);
BENCHMARK(PcxDecodePalette)->Unit(benchmark::kMillisecond);
