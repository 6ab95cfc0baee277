/*
 * Encodes small bitmaps with WriteGifFile and reads the files back through Pillow, an independent
 * decoder, so that an encoder and a reader of ours sharing one mistake would not hide it. Inspect
 * gives the stored facts of a file, such as its palette, indices and transparent index, while
 * PillowRead gives the colours a viewer would see. Lossy writes are held to a tolerance and
 * lossless ones to exact equality. Tests that read through Pillow skip when it is not installed;
 * the failure test needs only return codes and the directory, so it runs regardless.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/GifRead.h"
#include "formats/GifWrite.h"
#include "image/ColorCodes.h"

using namespace fmttest;

namespace {

// What Pillow sees in a GIF file.
struct GifFacts {
    std::string version;
    // Entries, not bytes: the script divides the length of the raw palette by 3.
    int paletteSize = 0;
    std::vector<Rgba> palette;
    int transparency = -1;  // -1: no graphic control extension with transparency
    int background = -1;
    std::vector<int> indices;  // top row first
};

// When Python fails the defaults come back, so a palette size of 0 or an empty index list makes
// the caller's checks fail.
GifFacts Inspect(const std::filesystem::path& file) {
    GifFacts f;
    std::string out;
    if (!RunPython("from PIL import Image\n"
                   "im = Image.open(r'''" + file.string() + "''')\n"
                   "pal = im.palette.getdata()[1]\n"
                   "print(im.info.get('version', b'').decode(), len(pal) // 3, im.info.get('transparency', -1), "
                   "im.info.get('background', -1))\n"
                   "print(' '.join(str(v) for v in pal))\n"
                   "print(' '.join(str(v) for v in im.getdata()))\n",
                   &out))
        return f;
    // The order of extraction must match the order of the print calls. Line breaks count as plain
    // whitespace here, so paletteSize alone tells where the palette ends and the pixel indices
    // begin.
    std::istringstream in(out);
    in >> f.version >> f.paletteSize >> f.transparency >> f.background;
    for (int i = 0; i < f.paletteSize; ++i) {
        int r, g, b;
        in >> r >> g >> b;
        // Alpha is set to 255 because the palette carries none; transparency is reported only
        // through its index.
        f.palette.push_back({static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255});
    }
    int v;
    while (in >> v) f.indices.push_back(v);
    return f;
}

// The two alphas lie on either side of a threshold of 120: at width 20, columns 0 to 9 get 119 and
// columns 10 to 19 get 120.
Pixels AlphaSteps(int width, int height) {
    Pixels p = Pattern(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.at(x, y).a = static_cast<uint8_t>(x < width / 2 ? 119 : 120);
    return p;
}

}  // namespace

TEST(GifWrite, AlphaBecomesTheReservedLastColour) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const Pixels pattern = AlphaSteps(20, 10);
    PackedDib dib = MakeDib(pattern, 32);
    // Threshold 120 makes alpha 119 transparent and keeps 120 opaque. With 256 colours, the
    // reserved last entry is index 255.
    ASSERT_EQ(WriteGifFile(dib, (dir / "a.gif").string(), 256, nullptr, 0xFFFFFF, 120, false, true, 0, -1), 0);
    const std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "a.gif");
    // Graphic control extensions, which carry the transparent index, belong to the 89a version of
    // the format.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    GifFacts f = Inspect(dir / "a.gif");
    ASSERT_EQ(f.paletteSize, 256);
    EXPECT_EQ(f.palette[255], (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(f.transparency, 255);
    EXPECT_EQ(f.background, 255);
    ASSERT_EQ(f.indices.size(), 200u);
    // The equality works both ways: a left pixel without index 255 fails, and so does an opaque
    // right pixel that was given the reserved index.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(f.indices[static_cast<size_t>(y * 20 + x)] == 255, x < 10) << x;

    // Without transparency: laid over the matte, no control block, background index 255.
    ASSERT_EQ(WriteGifFile(dib, (dir / "b.gif").string(), 32, nullptr, 0x0000FF, 120, true, false, 0, -1), 0);
    f = Inspect(dir / "b.gif");
    EXPECT_EQ(f.paletteSize, 32);
    EXPECT_EQ(f.transparency, -1);
    EXPECT_EQ(f.background, 255);
    const Pixels back = PillowRead(dir / "b.gif");
    Rgba over = pattern.at(0, 0);  // alpha 119 over red
    // The matte 0x0000FF is red, as the low byte of a COLORREF is red. Alpha 119 leaves it a
    // weight of 255 - 119 = 136, so a source red of 0 becomes 136 and a source green of 255
    // becomes 119.
    over.r = static_cast<uint8_t>((255 * 136 + over.r * 119) / 255);
    over.g = static_cast<uint8_t>(over.g * 119 / 255);
    over.b = static_cast<uint8_t>(over.b * 119 / 255);
    // Only one pixel is compared, with a wide tolerance, since 32 colours can't hold every blended
    // shade.
    EXPECT_LE(MaxDiff(Pixels{1, 1, {back.at(0, 0)}}, Pixels{1, 1, {over}}), 40);
}

TEST(GifWrite, FixedPalettesUseOnlyTheirColours) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(24, 16, false);
    PackedDib dib = MakeDib(pattern, 24);
    // A set of colours, so the check does not depend on where the writer places a colour in its
    // table.
    std::set<std::tuple<int, int, int>> web;
    for (const RGBQUAD& q : MakeWebPaletteTable(false)) web.insert({q.rgbRed, q.rgbGreen, q.rgbBlue});
    for (int colours : {256, 16}) {
        SCOPED_TRACE(colours);
        ASSERT_EQ(WriteGifFile(dib, (dir / "w.gif").string(), colours, nullptr, 0xFFFFFF, 0, false, false, 1, -1), 0);
        const GifFacts f = Inspect(dir / "w.gif");
        EXPECT_EQ(f.paletteSize, colours);
        const Pixels back = PillowRead(dir / "w.gif");
        for (const Rgba& c : back.px) ASSERT_TRUE(web.count({c.r, c.g, c.b})) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    // Without dithering every pixel takes its nearest web colour (steps of 51).
    ASSERT_EQ(WriteGifFile(dib, (dir / "w.gif").string(), 256, nullptr, 0xFFFFFF, 0, false, false, 1, -1), 0);
    const Pixels back = PillowRead(dir / "w.gif");
    for (int i = 0; i < static_cast<int>(back.px.size()); ++i) {
        const Rgba c = back.px[static_cast<size_t>(i)], want = pattern.px[static_cast<size_t>(i)];
        // With steps of 51 the nearest level is at most 25 away: 76 goes to 51 and 77 to 102. The
        // bound of 26 leaves one to spare.
        ASSERT_LE(std::abs(c.r - want.r), 26);
        ASSERT_LE(std::abs(c.g - want.g), 26);
        ASSERT_LE(std::abs(c.b - want.b), 26);
    }
}

TEST(GifWrite, PaletteBitmapsAndColourCounts) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    // An 8-bit bitmap with the automatic count keeps its own colours and indices.
    PackedDib dib8 = CreateDib(16, 16, 8);
    uint8_t* bits = GetDibBits(dib8.Data());
    // 7 and 256 share no factor, so all 256 indices occur once; i = 37 gives 259 % 256 = 3. Rows
    // of 16 bytes need no padding to a multiple of 4, so the bits can be filled as one run.
    for (int i = 0; i < 256; ++i) bits[i] = static_cast<uint8_t>((i * 7) % 256);
    ASSERT_EQ(WriteGifFile(dib8, (dir / "p8.gif").string(), 0, nullptr, 0xFFFFFF, 128, false, true, 0, -1), 0);
    GifFacts f = Inspect(dir / "p8.gif");
    ASSERT_EQ(f.paletteSize, 256);
    ASSERT_EQ(f.indices.size(), 256u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(f.indices[static_cast<size_t>(y * 16 + x)], DibIndex(dib8, x, y));

    // A 4-bit bitmap with the automatic count: 16 colours.
    PackedDib dib4 = CreateDib(9, 3, 4);
    ASSERT_EQ(WriteGifFile(dib4, (dir / "p4.gif").string(), 0, nullptr, 0xFFFFFF, 128, false, true, 0, -1), 0);
    EXPECT_EQ(Inspect(dir / "p4.gif").paletteSize, 16);

    // A picture already on its own colours with its transparent index: 16 colours, that index.
    ASSERT_EQ(WriteGifFile(dib8, (dir / "own.gif").string(), 16, nullptr, 0, 128, false, false, 0, 3), 0);
    f = Inspect(dir / "own.gif");
    EXPECT_EQ(f.paletteSize, 16);
    EXPECT_EQ(f.transparency, 3);

    // An all-black picture on an optimal palette still writes (onto the spectrum palette).
    PackedDib black = CreateDib(5, 5, 24);
    ASSERT_EQ(WriteGifFile(black, (dir / "black.gif").string(), 64, nullptr, 0xFFFFFF, 128, false, true, 0, -1), 0);
    // Expecting alpha 255 also shows that no black pixel was taken for transparent.
    for (const Rgba& c : PillowRead(dir / "black.gif").px) ASSERT_EQ(c, (Rgba{0, 0, 0, 255}));
}

TEST(GifWrite, OptimalPaletteKeepsThePicture) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(64, 48, false);
    ASSERT_EQ(WriteGifFile(MakeDib(pattern, 24), (dir / "o.gif").string(), 256, nullptr, 0, 0, false, false, 0, -1), 0);
    // A mean, because single pixels may be further off when 256 colours stand in for the whole
    // picture.
    EXPECT_LT(MeanDiff(PillowRead(dir / "o.gif"), pattern), 6.0);
    // And our own reader agrees with Pillow about the file.
    int t = 0, b = 0;
    PackedDib back = ReadGifFile((dir / "o.gif").string(), &t, &b);
    ASSERT_TRUE(back);
    // Exact, since both readers decode the same file; the colours lost in writing don't matter
    // here.
    EXPECT_EQ(MaxDiff(DibPixels(back), PillowRead(dir / "o.gif")), 0);
}

TEST(GifWrite, MaskBitmapDecidesTransparency) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    PackedDib dib = MakeDib(Pattern(8, 4, false), 24);
    Pixels maskPixels = Pattern(8, 4, false);
    // Red and green run opposite to blue, so the result shows that blue decides: 128 keeps a pixel
    // and 127 makes it transparent.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) maskPixels.at(x, y) = y < 2 ? Rgba{0, 0, 128, 255} : Rgba{255, 255, 127, 255};
    PackedDib mask = MakeDib(maskPixels, 24);
    ASSERT_EQ(WriteGifFile(dib, (dir / "m.gif").string(), 64, &mask, 0, 0, false, false, 0, -1), 0);
    const GifFacts f = Inspect(dir / "m.gif");
    EXPECT_EQ(f.transparency, 63);
    // Two rows of 8 pixels come first, so indices from 16 on are the transparent half. The
    // reserved entry is 63, the last of 64.
    for (int i = 0; i < 32; ++i) ASSERT_EQ(f.indices[static_cast<size_t>(i)] == 63, i >= 16) << i;
    PackedDib small = CreateDib(2, 2, 24);
    // A mask of another size than the picture is refused.
    EXPECT_EQ(WriteGifFile(dib, (dir / "bad.gif").string(), 64, &small, 0, 0, false, false, 0, -1), 1);
}

TEST(GifWrite, FailuresLeaveTheOldFile) {
    orvtest::TempDir dir;
    orvtest::WriteText(dir / "keep.gif", "old");
    PackedDib dib16 = CreateDib(4, 4, 16);
    PackedDib dib24 = CreateDib(4, 4, 24);
    // The three refusals are a 16-bit source, an unknown palette number and a folder that does not
    // exist.
    EXPECT_EQ(WriteGifFile(dib16, (dir / "keep.gif").string(), 0, nullptr, 0, 0, false, false, 0, -1), 1);
    EXPECT_EQ(WriteGifFile(dib24, (dir / "keep.gif").string(), 0, nullptr, 0, 0, false, false, 9, -1), 1);
    EXPECT_EQ(WriteGifFile(dib24, (dir / "none" / "x.gif").string(), 0, nullptr, 0, 0, false, false, 0, -1), 1);
    EXPECT_EQ(orvtest::ReadAll(dir / "keep.gif"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // Exactly one entry means that no partial or temporary file stays behind and that the absent
    // folder was not created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST(GifWrite, FewColoursKeepTheirOwnOptimalTable) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    // Two-colour pictures written with 8 colours on the optimal palette, dithered: every pixel
    // comes back exactly, with no colour of a fixed palette mixed in.
    const struct {
        // Black and white are also web colours, so the other pairs matter more: 200, 30 and 90 are
        // not multiples of 51, and a fixed web colour in their place would show.
        Rgba ink, paper;
    } cases[] = {
        {{0, 0, 0, 255}, {255, 255, 255, 255}},
        {{0, 0, 0, 255}, {200, 30, 90, 255}},
        {{10, 120, 250, 255}, {250, 240, 10, 255}},
    };
    for (const auto& c : cases) {
        Pixels two{20, 12, {}};
        // One pixel in four is ink, and the pattern shifts every three rows: x = 0, 4, 8 in rows 0
        // to 2, then x = 3, 7, 11 in rows 3 to 5.
        for (int y = 0; y < two.height; ++y)
            for (int x = 0; x < two.width; ++x) two.px.push_back((x + y / 3) % 4 ? c.paper : c.ink);
        const auto file = dir / "two.gif";
        ASSERT_EQ(WriteGifFile(MakeDib(two, 24), file.string(), 8, nullptr, 0xFFFFFF, 128, false, true, 0, -1), 0);
        EXPECT_EQ(MaxDiff(PillowRead(file), two), 0) << int(c.paper.r) << "," << int(c.paper.g) << "," << int(c.paper.b);
    }
}
