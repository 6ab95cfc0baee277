// Every format the loader reads, loaded on several threads at once as the File Browser's
// thumbnail workers and an open document do: each result equals the one read alone.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <QSize>

#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "formats/FormatHooks.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/ImageLoading.h"
#include "formats/GifWrite.h"
#include "formats/Jpeg2000File.h"
#include "formats/JpegFile.h"
#include "formats/MetafileFixture.h"
#include "formats/PngFile.h"
#include "formats/PsdWrite.h"
#include "formats/qt/InterfaceReaders.h"
#include "formats/qt/MetafileRead.h"
#include "image/BmpFile.h"
#include "image/Cdib.h"
#include "platform/core/Progress.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int kW = 40, kH = 30;

// A 24-bit picture of smooth ramps with a hard edge; rows bottom-up as the bitmap stores them.
PackedDib Picture() {
    PackedDib dib = CreateDib(kW, kH, 24);
    uint8_t* bits = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(kW, 24);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* p = bits + stride * size_t(y) + 3 * size_t(x);
            p[0] = uint8_t(x * 6), p[1] = uint8_t(y * 8), p[2] = x < kW / 2 ? 200 : 40;
        }
    return dib;
}

// Targa: plain true colour or run-length grey, large enough that reads overlap.
Bytes Targa(bool runs) {
    constexpr int w = 1024, h = 768;
    Bytes f(18, 0);
    f[2] = runs ? 11 : 2, f[13] = w >> 8, f[15] = h >> 8, f[16] = runs ? 8 : 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 8) {
            if (runs) f.insert(f.end(), {0x87, uint8_t(x + y)});
            else
                for (int i = 0; i < 8; ++i) f.insert(f.end(), {uint8_t(x + i), uint8_t(y), uint8_t(x ^ y)});
        }
    return f;
}

// PCX: one 8-bit plane, every byte below 0xC0 so it stands for itself, and a 256-colour table.
Bytes Pcx() {
    Bytes f(128, 0);
    f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8, f[8] = kW - 1, f[10] = kH - 1, f[65] = 1, f[66] = kW;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) f.push_back(uint8_t((x + 3 * y) % 0xC0));
    f.push_back(12);
    for (int i = 0; i < 256; ++i) f.insert(f.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)});
    return f;
}

// IFF ILBM: two planes, a four-colour map, rows uncompressed.
Bytes Iff() {
    Bytes body;  // rows of each plane padded to whole 16-bit words
    for (int y = 0; y < kH; ++y)
        for (int plane = 0; plane < 2; ++plane)
            for (int x = 0; x < 6; ++x) body.push_back(uint8_t(plane ? 0x0F ^ y : 0x55 << (x % 2)));
    auto chunk = [](Bytes& out, const char* id, const Bytes& data) {
        out.insert(out.end(), id, id + 4);
        for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(data.size() >> s));
        out.insert(out.end(), data.begin(), data.end());
    };
    const Bytes bmhd = {0, kW, 0, kH, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 1, 0, kW, 0, kH};
    Bytes form = {'I', 'L', 'B', 'M'};
    chunk(form, "BMHD", bmhd);
    chunk(form, "CMAP", {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255});
    chunk(form, "BODY", body);
    Bytes f;
    chunk(f, "FORM", form);
    return f;
}

// FLI or FLC: two frames of byte runs, each line one run of one value.
Bytes Fli(int magic) {
    auto le32 = [](Bytes& b, size_t at, size_t v) {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    Bytes f(128, 0);
    f[4] = uint8_t(magic), f[5] = uint8_t(magic >> 8), f[6] = 2, f[8] = kW, f[10] = kH;
    for (int k = 0; k < 2; ++k) {
        Bytes chunk = {0, 0, 0, 0, 15, 0};
        for (int y = 0; y < kH; ++y) chunk.insert(chunk.end(), {1, kW, uint8_t(y * 5 + k)});
        if (chunk.size() % 2) chunk.push_back(0);
        le32(chunk, 0, chunk.size());
        Bytes record(16, 0);
        le32(record, 0, record.size() + chunk.size());
        record[4] = 0xFA, record[5] = 0xF1, record[6] = 1;
        f.insert(f.end(), record.begin(), record.end());
        f.insert(f.end(), chunk.begin(), chunk.end());
    }
    le32(f, 0, f.size());
    return f;
}

// Photo CD: the signature sector and the smallest image (192 x 128) with grey chrominance; the
// larger stored images are there, all zero.
Bytes PhotoCd() {
    constexpr size_t kSector = 2048;
    Bytes f(4 * kSector, 0);
    std::memcpy(&f[kSector], "PCD_IPI", 7);
    for (int pair = 0; pair < 64; ++pair) {
        for (int r = 0; r < 2; ++r)
            for (int x = 0; x < 192; ++x) f.push_back(uint8_t(x + pair));
        f.insert(f.end(), 96, 156);
        f.insert(f.end(), 96, 137);
    }
    f.resize(96 * kSector + 768 * 512 * 3 / 2, 0);
    return f;
}

// An icon file of one 16 x 16 image of 32 bits.
Bytes Icon() {
    Bytes f = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0};
    const uint32_t size = 40 + 16 * 16 * 4 + 16 * 4;
    for (uint32_t v : {size, 22u})
        for (int i = 0; i < 4; ++i) f.push_back(uint8_t(v >> (8 * i)));
    Bytes header(40, 0);
    header[0] = 40, header[4] = 16, header[8] = 32, header[12] = 1, header[14] = 32;
    f.insert(f.end(), header.begin(), header.end());
    for (int i = 0; i < 16 * 16; ++i) f.insert(f.end(), {uint8_t(i), uint8_t(i * 3), 90, uint8_t(i < 128 ? 255 : 0)});
    f.resize(f.size() + 16 * 4, 0);
    return f;
}

void WriteTiff(const fs::path& file, const PackedDib& dib) {
    TIFF* t = TIFFOpen(file.c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(kW));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(kH));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    const uint8_t* bits = GetDibBits(dib.Data());
    for (int y = 0; y < kH; ++y) {
        const uint8_t* row = bits + DibRowBytes(kW, 24) * size_t(kH - 1 - y);
        Bytes rgb;
        for (int x = 0; x < kW; ++x) rgb.insert(rgb.end(), {row[3 * x + 2], row[3 * x + 1], row[3 * x]});
        TIFFWriteScanline(t, rgb.data(), uint32_t(y), 0);
    }
    TIFFClose(t);
}

struct Loaded {
    Bytes thumbnail, document;
};

Bytes BytesOf(const PackedDib& dib) { return dib ? Bytes(dib.Data(), dib.Data() + dib.Size()) : Bytes{}; }

// The File Browser's thumbnail and an image document's load.
Bytes Thumbnail(const std::string& path) { return BytesOf(LoadImageFileScaled(path, 63, 52, 32)); }
Bytes Document(const std::string& path) {
    CDIB image;
    image.LoadFromFile(path);
    return BytesOf(image.m_hDIB);
}

}  // namespace

TEST(ParallelLoading, EveryReaderGivesOnEightThreadsWhatItGivesAlone) {
    RegisterImageFormatReaders();
    RegisterInterfaceImageReaders();
    RegisterMetafileReader([] { return QSize(64, 48); });
    const int savedPhotoCd = g_nPhotoCdSize;
    g_nPhotoCdSize = 0;
    // A screen asked from a worker thread answers differently from the one the loads name.
    const std::thread::id interfaceThread = std::this_thread::get_id();
    std::atomic<bool> screenAskedOffThread{false};
    orv::FormatHooks hooks;
    hooks.screenColorBits = [&] {
        if (std::this_thread::get_id() != interfaceThread) screenAskedOffThread = true;
        return 8;
    };
    orv::SetFormatHooks(hooks);

    orvtest::TempDir dir;
    const PackedDib picture = Picture();
    ASSERT_EQ(WriteBmpFile(picture, dir / "a.bmp"), kBmpWriteOk);
    ASSERT_EQ(WritePngFile(picture, (dir / "a.png").string()), 0);
    ASSERT_EQ(WriteJpegFile(picture, (dir / "a.jpg").string(), 90), 0);
    ASSERT_EQ(WriteJpeg2000File(picture, (dir / "a.jp2").string(), 0), 0);
    ASSERT_EQ(WritePsdFile(picture, (dir / "a.psd").string()), 0);
    ASSERT_EQ(WriteGifFile(picture, (dir / "a.gif").string(), 256, nullptr, 0xFFFFFF, 128, true, false, 0, -1), 0);
    WriteTiff(dir / "a.tif", picture);
    const std::vector<std::pair<std::string, Bytes>> handMade = {
        {"a.tga", Targa(false)}, {"r.tga", Targa(true)}, {"a.pcx", Pcx()},
        {"a.iff", Iff()},  {"a.lbm", Iff()}, {"a.fli", Fli(0xAF11)}, {"a.flc", Fli(0xAF12)},
        {"a.pcd", PhotoCd()}, {"a.ico", Icon()},
        {"a.wmf", metatest::Wmf().Window(0, 0, 40, 30).Brush(0x0000FF).Select(0).Rectangle(5, 5, 30, 20).Placeable(0, 0, 40, 30, 96)},
    };
    for (const auto& [name, bytes] : handMade) orvtest::WriteAll(dir / name, bytes);

    std::vector<std::string> paths;
    std::vector<Loaded> alone;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        const std::string path = entry.path().string();
        paths.push_back(path);
        alone.push_back({Thumbnail(path), Document(path)});
        EXPECT_FALSE(alone.back().thumbnail.empty()) << path;
        EXPECT_FALSE(alone.back().document.empty()) << path;
    }

    // Each thread walks the files from its own start, half of them as thumbnails, half as
    // documents, so that every reader runs beside itself and beside the others.
    constexpr int kThreads = 8, kRounds = 6;
    std::vector<std::vector<std::string>> wrong(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            g_bShowProgress = false;
            for (int round = 0; round < kRounds; ++round)
                for (size_t i = 0; i < paths.size(); ++i) {
                    const size_t k = (i + size_t(t) * 3) % paths.size();
                    const bool thumbnail = (t + round) % 2 == 0;
                    const Bytes got = thumbnail ? Thumbnail(paths[k]) : Document(paths[k]);
                    if (got != (thumbnail ? alone[k].thumbnail : alone[k].document))
                        wrong[size_t(t)].push_back(fs::path(paths[k]).filename().string() +
                                                   (thumbnail ? " as thumbnail" : " as document"));
                }
        });
    for (std::thread& thread : threads) thread.join();
    orv::SetFormatHooks({});
    g_nPhotoCdSize = savedPhotoCd;

    for (int t = 0; t < kThreads; ++t) EXPECT_TRUE(wrong[size_t(t)].empty()) << "thread " << t << ": " << wrong[size_t(t)].front();
    EXPECT_FALSE(screenAskedOffThread);
}
