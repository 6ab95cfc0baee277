// Reading a Photo CD image pack: the 768 x 512 image beside Pillow reading the same file, and
// the 1536 x 1024 image with a correction for every pixel. Parsing a metafile of many records.
#include <cstring>
#include <fstream>
#include <vector>

#include "FormatBench.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/Metafile.h"
#include "formats/PhotoCd.h"
#include "platform/core/Progress.h"

namespace {

// Builds both inputs in code: an image pack written to the scratch folder on first use, and a
// metafile kept in memory. Both sit in function-local statics, so later calls reuse them and the
// timed loops never pay for making them. The two image benchmarks read the same pack and pick the
// image through the global g_nPhotoCdSize, which each sets before reading.
constexpr size_t kSector = 2048;

// A pack with a 768 x 512 image and corrections of every row: codes "0" (no change), "10"
// (+3) and "11" (-3) mixed.
const std::string& PhotoCdFile() {
    static const std::string path = [] {
        std::vector<uint8_t> b(96 * kSector, 0);
        std::memcpy(&b[kSector], "PCD_IPI", 7);
        for (int i = 0; i < 256; ++i) {
            for (int r = 0; r < 2; ++r)
                for (int x = 0; x < 768; ++x) b.push_back(uint8_t((x + 2 * i + r) & 0xFF));
            for (int x = 0; x < 384; ++x) b.push_back(uint8_t(100 + (x & 63)));
            for (int x = 0; x < 384; ++x) b.push_back(uint8_t(140 + (i & 63)));
        }
        // The rows above take 256 * 2304 bytes, which is 288 sectors, and so end at sector 384.
        // Zeros up to 388 put the code table in sector 388 and the correction bits from 389 on.
        b.resize(388 * kSector, 0);
        std::vector<uint8_t> table(kSector, 0);
        // The first byte is the number of codes less one. Each entry holds the code length less
        // one, the code left-aligned in 16 bits, and the signed correction: 1, 0x80, 0x00, 3 is
        // the two-bit code 10 for +3.
        const uint8_t entries[] = {2, 0, 0x00, 0x00, 0, 1, 0x80, 0x00, 3, 1, 0xC0, 0x00, uint8_t(-3)};
        std::memcpy(table.data(), entries, sizeof entries);
        b.insert(b.end(), table.begin(), table.end());
        std::vector<uint8_t> bits;
        int used = 0;
        // Appends the low n bits of v, highest first, running on across byte borders: put(2, 2) on
        // an empty stream gives 0x80.
        auto put = [&](uint32_t v, int n) {
            for (int i = n - 1; i >= 0; --i, ++used) {
                if (used % 8 == 0) bits.push_back(0);
                if ((v >> i) & 1) bits.back() |= uint8_t(0x80 >> (used % 8));
            }
        };
        uint32_t seed = 7;
        for (int row = 0; row <= 1024; ++row) {
            put(0xFFFFFE, 24);
            put(uint32_t(row << 1), 16);
            // Row 1024 gets a marker and a number but no codes, which closes the stream after the
            // last real row, 1023.
            if (row == 1024) break;
            for (int x = 0; x < 1536; ++x) {
                seed = seed * 1103515245u + 12345u;
                const int pick = int((seed >> 16) % 4);
                if (pick < 2) put(0, 1);
                else put(pick == 2 ? 2 : 3, 2);
            }
        }
        b.insert(b.end(), bits.begin(), bits.end());
        b.resize((b.size() / kSector + 1) * kSector, 0);
        const auto file = orvbench::ScratchDir() / "image.pcd";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return file.string();
    }();
    return path;
}

void PhotoCdBase(benchmark::State& state) {
    g_bShowProgress = false;
    g_nPhotoCdSize = 2;
    const std::string& file = PhotoCdFile();
    orvbench::RunAgainstPillow(state, "f = r'''" + file + "'''", "Image.open(f).load()", [&] { benchmark::DoNotOptimize(ReadPhotoCdFile(file)); });
}

void PhotoCdLargest(benchmark::State& state) {
    g_bShowProgress = false;
    g_nPhotoCdSize = 3;
    const std::string& file = PhotoCdFile();
    for (auto _ : state) benchmark::DoNotOptimize(ReadPhotoCdFile(file));
    // The global outlives this benchmark, so it goes back to the size PhotoCdBase uses.
    g_nPhotoCdSize = 2;
}

// An enhanced metafile of 200 000 small records: rectangles, polygons and selections.
void MetafileParse(benchmark::State& state) {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> out;
        auto put = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
        };
        // Header: type, size, bounds, frame, signature, version, bytes, records, handles (8) with
        // the reserved half, description, palette, device, pixel format, micrometres.
        const uint32_t header[] = {1, 108, 0, 0, 100, 100, 0, 0, 2646, 2646, 0x464D4520, 0x10000, 0, 0,
                                   8, 0,   0, 0, 1920, 1440, 508, 381, 0, 0, 0, 508000, 381000};
        for (uint32_t v : header) put(v);
        for (int i = 0; i < 200000; ++i) {
            switch (i % 3) {
            case 0:
                for (uint32_t v : {43u, 24u, uint32_t(i % 90), 5u, 60u, 70u}) put(v);
                break;
            case 1:
                // Seven fixed words (28 bytes) and four packed points (16 bytes) make the stated
                // size of 44. Each point has x in its low half and y in its high half.
                for (uint32_t v : {86u, 44u, 0u, 0u, 10u, 10u, 4u}) put(v);
                for (int k = 0; k < 4; ++k) put(uint32_t(k * 3) | (uint32_t(k * 5) << 16));
                break;
            default:
                // The high bit names a stock object, so no earlier record has to create it.
                for (uint32_t v : {37u, 12u, 0x80000000u | uint32_t(i % 5)}) put(v);
            }
        }
        for (uint32_t v : {14u, 20u, 0u, 16u, 20u}) put(v);
        return out;
    }();
    for (auto _ : state) benchmark::DoNotOptimize(orv::LoadMetafileFromBytes(bytes.data(), bytes.size()));
}

}  // namespace

BENCHMARK(PhotoCdBase)->Unit(benchmark::kMillisecond);
BENCHMARK(PhotoCdLargest)->Unit(benchmark::kMillisecond);
BENCHMARK(MetafileParse)->Unit(benchmark::kMillisecond);
