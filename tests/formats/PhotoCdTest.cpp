#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/ImageLoading.h"
#include "formats/PhotoCd.h"
#include "formats/PhotoCdHuffman.h"
#include "image/Cdib.h"
#include "platform/core/Progress.h"

using namespace fmttest;

namespace {

constexpr size_t kSector = 2048;
// Neutral chrominance: luminance 0 gives black, 188 white, 128 grey 174.
constexpr uint8_t kC1 = 156, kC2 = 137;

// A synthetic image pack: sector 1 carries the rotation, the stored images their planes.
struct PcdImage {
    std::vector<uint8_t> bytes;

    explicit PcdImage(int rotation = 0) {
        Ensure(2 * kSector);
        std::memcpy(&bytes[kSector], "PCD_IPI", 7);
        bytes[kSector + 1538] = static_cast<uint8_t>(rotation);
    }
    void Ensure(size_t size) {
        if (bytes.size() < size) bytes.resize(size, 0);
    }
    // Stores a w x h image at `sector`: luminance from `luma`, chrominance per row pair.
    void Store(int sector, int w, int h, const std::function<uint8_t(int x, int y)>& luma, uint8_t c1 = kC1,
               uint8_t c2 = kC2) {
        size_t at = static_cast<size_t>(sector) * kSector;
        Ensure(at + static_cast<size_t>(3 * w) * (h / 2));
        for (int i = 0; i < h / 2; ++i) {
            for (int r = 0; r < 2; ++r)
                for (int x = 0; x < w; ++x) bytes[at++] = luma(x, 2 * i + r);
            for (int x = 0; x < w / 2; ++x) bytes[at++] = c1;
            for (int x = 0; x < w / 2; ++x) bytes[at++] = c2;
        }
    }
    void StoreAll(const std::function<uint8_t(int x, int y)>& luma) {
        Store(4, 192, 128, luma);
        Store(23, 384, 256, luma);
        Store(96, 768, 512, luma);
    }
};

// Bits of a correction stream, most significant first.
struct BitWriter {
    std::vector<uint8_t> bytes;
    int used = 0;
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used % 8 == 0) bytes.push_back(0);
            if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(0x80 >> (used % 8));
            ++used;
        }
    }
    void Row(int plane, int row) {
        Put(0xFFFFFE, 24);
        Put(static_cast<uint32_t>((plane << 14) | (row << 1)), 16);
    }
};

// One full row of corrections: the `first` codes given, "0" for the rest.
void FullRow(BitWriter& w, int row, const std::vector<std::pair<uint32_t, int>>& first) {
    w.Row(0, row);
    for (auto [bits, n] : first) w.Put(bits, n);
    for (size_t i = first.size(); i < kPcdCorrectedWidth; ++i) w.Put(0, 1);
}

// A table of three codes: "0" no change, "10" +10, "110" -5.
std::vector<uint8_t> CodeTable() {
    std::vector<uint8_t> t(kSector, 0);
    t[0] = 2;
    const uint8_t entries[3][4] = {{0, 0x00, 0x00, 0}, {1, 0x80, 0x00, 10}, {2, 0xC0, 0x00, static_cast<uint8_t>(-5)}};
    for (int k = 0; k < 3; ++k)
        for (int b = 0; b < 4; ++b) t[1 + 4 * k + b] = entries[k][b];
    return t;
}

class PhotoCd : public ::testing::Test {
protected:
    void SetUp() override {
        savedSize = g_nPhotoCdSize;
        g_bShowProgress = false;
    }
    void TearDown() override {
        g_nPhotoCdSize = savedSize;
        g_bShowProgress = true;
    }
    PackedDib Read(const PcdImage& image, int sizeSetting) {
        const auto file = dir / "image.pcd";
        orvtest::WriteAll(file, image.bytes);
        g_nPhotoCdSize = sizeSetting;
        return ReadPhotoCdFile(file);
    }
    orvtest::TempDir dir;
    int savedSize = 2;
};

TEST_F(PhotoCd, ResolutionFollowsTheSettingAndRotationTurnsTheImage) {
    struct Case {
        int setting;
        int rotation;
        int width, height;
    } cases[] = {
        {0, 0, 192, 128}, {1, 0, 384, 256}, {2, 0, 768, 512}, {0, 3, 128, 192}, {2, 1, 512, 768},
        {2, 2, 768, 512}, {-4, 0, 192, 128},  // outside 0..3: the nearest setting
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << " rotation " << c.rotation);
        PcdImage image(c.rotation);
        image.StoreAll([](int, int) { return uint8_t{0}; });
        PackedDib dib = Read(image, c.setting);
        ASSERT_TRUE(dib);
        EXPECT_EQ(GetDibBitCount(dib.Data()), 24);
        EXPECT_EQ(GetDibWidth(dib.Data()), c.width);
        EXPECT_EQ(GetDibHeight(dib.Data()), c.height);
    }
}

TEST_F(PhotoCd, RotationPlacesTheCornersAsTurned) {
    // The source's bottom-left 16 x 16 pixels are white, the rest black.
    auto luma = [](int x, int y) -> uint8_t { return x < 16 && y >= 512 - 16 ? 188 : 0; };
    struct Case {
        int rotation;
        int x, y;  // where the white corner lands in the 768 x 512 picture
    } cases[] = {{0, 0, 511}, {1, 511, 767}, {2, 767, 0}, {3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        PcdImage image(c.rotation);
        image.Store(96, 768, 512, luma);
        Pixels p = DibPixels(Read(image, 2));
        ASSERT_GT(p.width, 0);
        EXPECT_EQ(p.at(c.x, c.y), (Rgba{255, 255, 255, 255}));
        // The opposite corner stays black.
        EXPECT_EQ(p.at(p.width - 1 - c.x, p.height - 1 - c.y), (Rgba{0, 0, 0, 255}));
    }
}

TEST_F(PhotoCd, ColourConversionOfNeutralChrominance) {
    struct Case {
        uint8_t y;
        Rgba rgb;
    } cases[] = {{0, {0, 0, 0, 255}}, {188, {255, 255, 255, 255}}, {128, {174, 174, 174, 255}}};
    for (const Case& c : cases) {
        PcdImage image;
        image.Store(4, 192, 128, [&](int, int) { return c.y; });
        image.Ensure(96 * kSector + 768 * 512 * 3 / 2);  // the larger images present, all zero
        Pixels p = DibPixels(Read(image, 0));
        ASSERT_EQ(p.width, 192);
        EXPECT_EQ(p.at(100, 60), c.rgb) << int(c.y);
    }
}

TEST_F(PhotoCd, LoadedThroughTheFileKindAndAsThumbnail) {
    RegisterImageFormatReaders();
    PcdImage image;
    image.StoreAll([](int, int) { return uint8_t{128}; });
    const auto file = dir / "kind.PCD";
    orvtest::WriteAll(file, image.bytes);
    g_nPhotoCdSize = 1;
    CDIB dib;
    dib.LoadFromFile(file.string());
    EXPECT_EQ(dib.GetWidth(), 384);
    EXPECT_EQ(g_lastLoadedImage.nWidth, 384);
    // Thumbnails use the smallest resolution and leave the setting as it was.
    PackedDib thumb = LoadImageFileScaled(file.string(), 63, 52, 24);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(GetDibWidth(thumb.Data()), 63);
    EXPECT_EQ(GetDibHeight(thumb.Data()), 42);
    EXPECT_EQ(g_lastLoadedImage.nWidth, 192);
    EXPECT_EQ(g_nPhotoCdSize, 1);
}

TEST_F(PhotoCd, UpsamplingInterpolatesBetweenSamples) {
    PcdPlane plane;
    ASSERT_TRUE(PcdAllocPlane(plane, 4, 2));
    plane.width = 2;
    plane.height = 1;
    plane.Row(0)[0] = 10;
    plane.Row(0)[1] = 20;
    PcdUpsample2x(plane);
    ASSERT_EQ(plane.width, 4);
    ASSERT_EQ(plane.height, 2);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(std::vector<uint8_t>(plane.Row(y), plane.Row(y) + 4), (std::vector<uint8_t>{10, 15, 20, 20}));

    // Two rows: the row between them averages its neighbours, diagonally at odd columns.
    ASSERT_TRUE(PcdAllocPlane(plane, 4, 4));
    plane.width = plane.height = 2;
    const uint8_t src[2][2] = {{0, 100}, {200, 40}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) plane.Row(y)[x] = src[y][x];
    PcdUpsample2x(plane);
    const uint8_t want[4][4] = {{0, 50, 100, 100}, {100, 85, 70, 70}, {200, 120, 40, 40}, {200, 120, 40, 40}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(plane.Row(y)[x], want[y][x]) << x << "," << y;

    // A plane without room to grow is left alone.
    ASSERT_TRUE(PcdAllocPlane(plane, 3, 2));
    plane.width = 2;
    plane.height = 1;
    ClearPcdFault();
    PcdUpsample2x(plane);
    EXPECT_EQ(plane.width, 2);
    EXPECT_EQ(GetPcdLastFault(), PCD_FAULT_GEOMETRY);
}

// A pack cut anywhere before its largest stored image ends gives nothing, whichever image is
// asked for: no cleared planes stand in for rows the file does not have.
TEST_F(PhotoCd, ShortOrMissingFiles) {
    ProgressRecorder progress;
    g_bShowProgress = true;
    PcdImage image;
    image.StoreAll([](int, int) { return uint8_t{128}; });
    const std::vector<uint8_t> whole = image.bytes;
    int reads = 0;
    for (int size = 0; size < 4; ++size, ++reads) EXPECT_FALSE(Read(image, size).IsNull()) << size;
    EXPECT_EQ(GetPcdLastFault(), PCD_FAULT_NONE);
    for (size_t keep : {size_t{3 * kSector}, 4 * kSector + 3 * 192 * 32, whole.size() / 2, whole.size() - 1}) {
        image.bytes.assign(whole.begin(), whole.begin() + static_cast<long>(keep));
        for (int size = 0; size < 4; ++size, ++reads) EXPECT_TRUE(Read(image, size).IsNull()) << keep << " " << size;
    }

    g_nPhotoCdSize = 2;
    EXPECT_TRUE(ReadPhotoCdFile(dir / "missing.pcd").IsNull());
    ++reads;
    EXPECT_EQ(progress.log.begins, reads);
    EXPECT_EQ(progress.log.ends, reads);
}

TEST_F(PhotoCd, PillowReadsTheSamePicture) {
    if (Pillow().empty()) GTEST_SKIP() << "no Pillow";
    // Pillow reads the 768 x 512 image with the same integer conversion (its rounding differs
    // by up to two steps); constant chrominance keeps its nearest-sample doubling out of it.
    PcdImage image;
    image.Store(96, 768, 512, [](int x, int y) { return static_cast<uint8_t>((x * 3 + y * 5) % 256); }, 100, 180);
    const auto file = dir / "layout.pcd";
    orvtest::WriteAll(file, image.bytes);
    Pixels pillow = PillowRead(file);
    Pixels ours = DibPixels(Read(image, 2));
    ASSERT_EQ(pillow.width, 768);
    ASSERT_EQ(pillow.height, 512);
    EXPECT_LE(MaxDiff(ours, pillow), 2);
}

// ---------------------------------------------------------------------------------------------
// Corrections of the largest resolution

class PhotoCdCorrections : public ::testing::Test {
protected:
    // Decodes `stream` with `table` into a plane filled with `fill`.
    PcdPlane Decode(const std::vector<uint8_t>& table, const std::vector<uint8_t>& stream, uint8_t fill = 100) {
        std::vector<uint8_t> bytes = table;
        bytes.resize(kSector, 0);
        bytes.insert(bytes.end(), stream.begin(), stream.end());
        bytes.resize(kSector + (stream.size() + kSector - 1) / kSector * kSector, 0);
        PcdPlane plane;
        EXPECT_TRUE(PcdAllocPlane(plane, kPcdCorrectedWidth, kPcdCorrectedHeight));
        plane.width = kPcdCorrectedWidth;
        plane.height = kPcdCorrectedHeight;
        std::fill(plane.data.begin(), plane.data.end(), fill);
        ClearPcdFault();
        PcdSource source(fmemopen(bytes.data(), bytes.size(), "rb"));
        PcdCodeTable codes;
        PcdReadHuffmanTables(source, codes);
        PcdDecodeResiduals(source, codes, plane);
        return plane;
    }
};

TEST_F(PhotoCdCorrections, TableParsing) {
    struct Case {
        std::vector<uint8_t> bytes;
        size_t entries;
        int fault;
    } cases[] = {
        {{0, 3, 0xA0, 0x00, 7}, 1, 0},                  // count byte 0: one entry
        {{1, 3, 0xA0, 0x00, 7, 15, 0x12, 0x34, 1}, 2, 0},  // 16-bit code
        {{1, 3, 0xA0, 0x00, 7, 16, 0x12, 0x34, 1}, 1, PCD_FAULT_CODE_LENGTH},
        {{255, 0, 0, 0, 0}, 1, 0},  // entries past the bytes given are not read
    };
    for (const Case& c : cases) {
        ClearPcdFault();
        PcdCodeTable table;
        PcdParseHuffmanTable(c.bytes.data(), c.bytes.size(), table);
        EXPECT_EQ(table.size(), c.entries);
        EXPECT_EQ(GetPcdLastFault(), c.fault);
    }
    PcdCodeTable table;
    const std::vector<uint8_t> one{0, 3, 0xA0, 0x00, static_cast<uint8_t>(-7)};
    PcdParseHuffmanTable(one.data(), one.size(), table);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].length, 4);
    EXPECT_EQ(table[0].code, 0xA0000000u);
    EXPECT_EQ(table[0].mask, 0xF0000000u);
    EXPECT_EQ(table[0].correction, -7);
}

TEST_F(PhotoCdCorrections, CorrectionsAreAddedAndClamped) {
    BitWriter w;
    FullRow(w, 0, {{2, 2}, {6, 3}, {2, 2}});  // +10, -5, +10
    FullRow(w, 7, {{6, 3}});
    w.Row(0, 1024);
    FullRow(w, 3, {{2, 2}});  // after the end: ignored
    PcdPlane plane = Decode(CodeTable(), w.bytes, 250);
    EXPECT_EQ(plane.Row(0)[0], 255);
    EXPECT_EQ(plane.Row(0)[1], 245);
    EXPECT_EQ(plane.Row(0)[2], 255);
    EXPECT_EQ(plane.Row(0)[3], 250);
    EXPECT_EQ(plane.Row(7)[0], 245);
    EXPECT_EQ(plane.Row(3)[0], 250);
    EXPECT_EQ(GetPcdLastFault(), PCD_FAULT_NONE);

    BitWriter low;
    FullRow(low, 2, {{6, 3}});
    low.Row(0, 1024);
    EXPECT_EQ(Decode(CodeTable(), low.bytes, 3).Row(2)[0], 0);
}

TEST_F(PhotoCdCorrections, DamagedStreams) {
    {  // garbage before the first marker is searched through
        BitWriter w;
        w.Put(0x12345678, 32);
        FullRow(w, 5, {{2, 2}});
        w.Row(0, 1024);
        PcdPlane plane = Decode(CodeTable(), w.bytes);
        EXPECT_EQ(plane.Row(5)[0], 110);
        EXPECT_EQ(GetPcdLastFault(), PCD_FAULT_NO_SYNC);
    }
    {  // a stream that ends early leaves the other rows as they were
        BitWriter w;
        FullRow(w, 0, {{2, 2}});
        PcdPlane plane = Decode(CodeTable(), w.bytes);
        EXPECT_EQ(plane.Row(0)[0], 110);
        EXPECT_EQ(plane.Row(1)[0], 100);
        EXPECT_EQ(GetPcdLastFault(), PCD_FAULT_READ);
    }
    {  // a short row, a row number beyond the image, a bit pattern without a code
        BitWriter w;
        w.Row(0, 0);
        w.Put(2, 2);
        w.Row(0, 2000);
        w.Put(0, 8);
        w.Row(0, 9);
        w.Put(0xE, 4);  // "1110": no code
        FullRow(w, 10, {{2, 2}});
        w.Row(0, 1024);
        PcdPlane plane = Decode(CodeTable(), w.bytes);
        EXPECT_EQ(plane.Row(0)[0], 110);
        EXPECT_EQ(plane.Row(9)[0], 100);
        EXPECT_EQ(plane.Row(10)[0], 110);
    }
    {  // chrominance rows end the decoding
        BitWriter w;
        w.Row(2, 0);
        FullRow(w, 1, {{2, 2}});
        EXPECT_EQ(Decode(CodeTable(), w.bytes).Row(1)[0], 100);
    }
}

TEST_F(PhotoCd, LargestResolutionDoublesAndCorrects) {
    PcdImage image;
    image.Store(96, 768, 512, [](int, int) { return uint8_t{128}; });
    image.Ensure(388 * kSector);
    const std::vector<uint8_t> table = CodeTable();
    image.bytes.insert(image.bytes.end(), table.begin(), table.end());
    BitWriter w;
    FullRow(w, 0, {{2, 2}});  // +10 on the first pixel: luminance 138
    w.Row(0, 1024);
    image.bytes.insert(image.bytes.end(), w.bytes.begin(), w.bytes.end());
    image.Ensure(image.bytes.size() + kSector);

    Pixels p = DibPixels(Read(image, 7));  // above 3: the largest
    ASSERT_EQ(p.width, 1536);
    ASSERT_EQ(p.height, 1024);
    EXPECT_EQ(p.at(0, 0), (Rgba{187, 187, 187, 255}));
    EXPECT_EQ(p.at(1, 0), (Rgba{174, 174, 174, 255}));
    EXPECT_EQ(p.at(1535, 1023), (Rgba{174, 174, 174, 255}));
    EXPECT_EQ(GetPcdLastFault(), PCD_FAULT_NONE);

    // Corrections cut inside their table or their stream: the largest image is refused; the
    // stored ones still read.
    const std::vector<uint8_t> whole = image.bytes;
    for (size_t keep : {388 * kSector + 100, 389 * kSector + w.bytes.size() / 2}) {
        image.bytes.assign(whole.begin(), whole.begin() + static_cast<long>(keep));
        EXPECT_TRUE(Read(image, 3).IsNull()) << keep;
        EXPECT_FALSE(Read(image, 2).IsNull()) << keep;
    }
}

}  // namespace
