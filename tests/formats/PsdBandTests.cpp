// Run-length composites unpacked band by band from the file: runs that cross rows, bands and
// read chunks, runs cut at a plane's end, and data that ends early.
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "PsdFixture.h"
#include "common/TestSupport.h"
#include "formats/PsdLayers.h"
#include "formats/PsdRead.h"

using namespace fmttest;
using namespace psdfix;

namespace {

// The plain reading of one PackBits plane of n bytes: runs past n are cut, their bytes consumed.
std::vector<uint8_t> Unpacked(const std::vector<uint8_t>& in, size_t& pos, size_t n) {
    std::vector<uint8_t> out;
    while (out.size() < n && pos < in.size()) {
        const uint8_t h = in[pos++];
        if (h < 128) {
            for (int i = 0; i <= h && pos < in.size(); ++i, ++pos)
                if (out.size() < n) out.push_back(in[pos]);
        } else if (h > 128 && pos < in.size()) {
            const uint8_t v = in[pos++];
            for (int i = 0; i < 257 - h && out.size() < n; ++i) out.push_back(v);
        }
    }
    return out;
}

// A plane's PackBits of mixed runs whose lengths ignore row ends, and a literal cut at the end.
std::vector<uint8_t> MixedRuns(size_t n, uint32_t seed) {
    std::vector<uint8_t> rle;
    size_t made = 0;
    while (made < n) {
        seed = seed * 1103515245u + 12345u;
        const size_t len = 1 + (seed >> 16) % 128;
        if ((seed >> 8) & 1) {
            rle.push_back(static_cast<uint8_t>(257 - std::max<size_t>(len, 2)));
            rle.push_back(static_cast<uint8_t>(seed >> 20));
            made += std::max<size_t>(len, 2);
        } else {
            rle.push_back(static_cast<uint8_t>(len - 1));
            for (size_t i = 0; i < len; ++i) rle.push_back(static_cast<uint8_t>(seed >> (i % 24)));
            made += len;
        }
    }
    return rle;
}

PackedDib ReadBytes(const orvtest::TempDir& dir, const std::vector<uint8_t>& bytes) {
    orvtest::WriteAll(dir / "band.psd", bytes);
    return ReadPsdFile((dir / "band.psd").string(), nullptr, true);
}

}  // namespace

TEST(PsdBands, RunsAcrossRowsBandsAndChunksReadAsOneStream) {
    orvtest::TempDir dir;
    // 300 pixels a side gives bands of 218 rows; planes of 120000 bytes span read chunks.
    const int w = 300, h = 400;
    const size_t n = static_cast<size_t>(w) * h;
    for (int channels : {3, 4}) {
        SCOPED_TRACE(channels);
        std::vector<uint8_t> composite(2 * static_cast<size_t>(h) * channels, 0);
        std::vector<uint8_t> stream;
        for (int c = 0; c < channels; ++c) Append(stream, MixedRuns(n, 7u + static_cast<uint32_t>(c)));
        Append(composite, stream);
        PackedDib dib = ReadBytes(dir, MakePsd({.channels = channels, .height = h, .width = w, .compression = 1,
                                                .composite = composite}));
        ASSERT_TRUE(dib);
        size_t pos = 0;
        std::vector<std::vector<uint8_t>> planes;
        for (int c = 0; c < channels; ++c) planes.push_back(Unpacked(stream, pos, n));
        const Pixels p = DibPixels(dib);
        ASSERT_EQ(p.width, w);
        ASSERT_EQ(p.height, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(y) * w + x;
                const Rgba want{planes[0][i], planes[1][i], planes[2][i], channels == 4 ? planes[3][i] : uint8_t{255}};
                ASSERT_EQ(p.at(x, y), want) << x << "," << y;
            }
        // Cut inside the last plane: nothing is returned.
        composite.resize(composite.size() - stream.size() / 8);
        EXPECT_FALSE(ReadBytes(dir, MakePsd({.channels = channels, .height = h, .width = w, .compression = 1,
                                             .composite = composite})));
    }
}

TEST(PsdBands, ImageMagickRunLengthFilesOfManyBandsMatchPillow) {
    if (Pillow().empty() || !orvtest::HasProgram("convert")) GTEST_SKIP() << "Pillow or ImageMagick missing";
    orvtest::TempDir dir;
    ASSERT_TRUE(PillowWrite(Pattern(523, 611, true), "RGBA", dir / "src.png"));
    for (const char* alpha : {"-alpha off", ""}) {
        SCOPED_TRACE(alpha);
        const auto file = dir / "im.psd";
        ASSERT_EQ(orvtest::RunCommand("convert '" + (dir / "src.png").string() + "' -depth 8 " + alpha +
                                      " -compress RLE '" + file.string() + "'"),
                  0);
        PackedDib dib = ReadPsdFile(file.string(), nullptr, true);
        ASSERT_TRUE(dib);
        EXPECT_EQ(MaxDiff(DibPixels(dib), PillowRead(file), true), 0);
    }
}

TEST(PsdBands, ACompositeWithoutChannelsIsRefused) {
    // No plane to unpack, compressed or not: a damaged file, not a black picture.
    orvtest::TempDir dir;
    for (int compression : {0, 1}) {
        SCOPED_TRACE(compression);
        EXPECT_FALSE(ReadBytes(dir, MakePsd({.channels = 0, .compression = compression, .composite = {}})));
    }
}
