// Thumbnails of a folder of 200 ordinary pictures (PNG, JPEG, GIF, BMP, JPEG 2000) with 20 "tiny
// file, huge header" files added, reported as a ratio to the same folder without them
// ("vs_plain", near 1 when the bombs cost little).
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <vector>

#include "FormatBench.h"
#include "formats/GifWrite.h"
#include "formats/ImageLoading.h"
#include "formats/Jpeg2000File.h"
#include "formats/JpegFile.h"
#include "formats/PngFile.h"
#include "image/BmpFile.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}
void PutBe16(std::vector<uint8_t>& b, size_t at, unsigned v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// A 320 x 240 photo-like picture, varied by `seed`.
PackedDib Ordinary(int seed) {
    constexpr int w = 320, h = 240;
    PackedDib dib = CreateDib(w, h, 24);
    uint8_t* p = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(w, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = p + stride * static_cast<size_t>(y) + 3 * static_cast<size_t>(x);
            q[0] = static_cast<uint8_t>(x + seed * 7);
            q[1] = static_cast<uint8_t>(y * 2 + seed);
            q[2] = static_cast<uint8_t>(((x / 20 + y / 20 + seed) % 3) * 100);
        }
    return dib;
}

// The 20 bombs: a few dozen or hundred bytes each, naming pictures of up to 30000 x 30000.
void WriteBombs(const fs::path& dir) {
    const PackedDib small = Ordinary(0);
    // GIF: a 30000 x 30000 screen and one pixel.
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 0x30, 0x75, 0x30, 0x75, 0x80, 0, 0, 0, 0, 0,
                                      255, 255, 255, ',', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, ';'};
    // PNG: IHDR of 16000 x 16000, the data cut short.
    orvbench::Require(WritePngFile(small, (dir / "p.png").string()) == 0, "a PNG file");
    std::vector<uint8_t> png = ReadBytes(dir / "p.png");
    fs::remove(dir / "p.png");
    for (size_t at : {size_t{16}, size_t{20}}) png[at] = 0, png[at + 1] = 0, PutBe16(png, at + 2, 16000);
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    png.resize(200);
    // JPEG 2000 codestream: SIZ of 30000 x 30000.
    orvbench::Require(WriteJpeg2000Lossy(small, (dir / "j.j2k").string(), 0.05) == 0, "a JPEG 2000 file");
    std::vector<uint8_t> j2k = ReadBytes(dir / "j.j2k");
    fs::remove(dir / "j.j2k");
    for (size_t at : {size_t{8}, size_t{12}}) j2k[at] = 0, j2k[at + 1] = 0, PutBe16(j2k, at + 2, 30000);
    // JPEG: a frame of 16000 x 16000, cut after 632 bytes.
    orvbench::Require(WriteJpegFile(small, (dir / "j.jpg").string(), 75) == 0, "a JPEG file");
    std::vector<uint8_t> jpg = ReadBytes(dir / "j.jpg");
    fs::remove(dir / "j.jpg");
    for (size_t i = 0; i + 8 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && jpg[i + 1] == 0xC0) {
            PutBe16(jpg, i + 5, 16000);
            PutBe16(jpg, i + 7, 16000);
            break;
        }
    jpg.resize(std::min<size_t>(jpg.size(), 632));
    for (int i = 0; i < 5; ++i) {
        WriteBytes(dir / ("bomb" + std::to_string(i) + ".gif"), gif);
        WriteBytes(dir / ("bomb" + std::to_string(i) + ".png"), png);
    }
    for (int i = 0; i < 4; ++i) {
        // TIFF: a directory of 30000 x 30000 and no strips.
        TIFF* t = TIFFOpen((dir / ("bomb" + std::to_string(i) + ".tif")).c_str(), "w");
        if (!t) continue;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 30000u);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, 30000u);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 30000u);
        TIFFWriteDirectory(t);
        TIFFClose(t);
    }
    for (int i = 0; i < 3; ++i) {
        WriteBytes(dir / ("bomb" + std::to_string(i) + ".j2k"), j2k);
        WriteBytes(dir / ("bomb" + std::to_string(i) + ".jpg"), jpg);
    }
}

const fs::path& Folder(bool bombs) {
    static const fs::path plain = [] {
        const fs::path dir = orvbench::ScratchDir() / "thumbs-plain";
        fs::create_directories(dir);
        for (int i = 0; i < 200; ++i) {
            const PackedDib dib = Ordinary(i);
            const std::string base = (dir / ("pic" + std::to_string(i))).string();
            switch (i % 5) {
                case 0: orvbench::Require(WritePngFile(dib, base + ".png") == 0, "a PNG file"); break;
                case 1: orvbench::Require(WriteJpegFile(dib, base + ".jpg", 85) == 0, "a JPEG file"); break;
                case 2:
                    orvbench::Require(
                        WriteGifFile(dib, base + ".gif", 256, nullptr, 0xFFFFFF, 128, true, true, 0, -1) == 0, "a GIF file");
                    break;
                case 3: orvbench::Require(WriteBmpFile(dib, base + ".bmp") == kBmpWriteOk, "a BMP file"); break;
                default: orvbench::Require(WriteJpeg2000File(dib, base + ".jp2", 0.1) == 0, "a JPEG 2000 file"); break;
            }
        }
        return dir;
    }();
    static const fs::path mixed = [] {
        const fs::path dir = orvbench::ScratchDir() / "thumbs-bombs";
        fs::create_directories(dir);
        for (const auto& entry : fs::directory_iterator(plain)) fs::copy_file(entry.path(), dir / entry.path().filename());
        WriteBombs(dir);
        return dir;
    }();
    return bombs ? mixed : plain;
}

// Thumbnails of every file of the folder, as the explorer asks for them.
int ThumbnailFolder(const fs::path& dir) {
    int made = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        if (LoadImageFileScaled(entry.path().string(), 96, 96, 32, "", nullptr)) ++made;
    return made;
}

// Each iteration thumbnails the plain folder and then the one with the bombs, so that the
// ratio of the two totals holds up on a busy machine; the reported time is the bombs' folder.
void ThumbnailFolderWithBombs(benchmark::State& state) {
    RegisterImageFormatReaders();
    using Clock = std::chrono::steady_clock;
    const fs::path& plain = Folder(false);
    const fs::path& mixed = Folder(true);
    double plainTotal = 0, mixedTotal = 0;
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto plainStart = Clock::now();
        benchmark::DoNotOptimize(ThumbnailFolder(plain));
        plainTotal += std::chrono::duration<double>(Clock::now() - plainStart).count();
        state.ResumeTiming();
        const auto start = Clock::now();
        made = ThumbnailFolder(mixed);
        mixedTotal += std::chrono::duration<double>(Clock::now() - start).count();
    }
    if (plainTotal > 0) state.counters["vs_plain"] = mixedTotal / plainTotal;
    state.counters["thumbnails"] = made;
}

}  // namespace

BENCHMARK(ThumbnailFolderWithBombs)->Unit(benchmark::kMillisecond)->Iterations(4);
