#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/IcnsFile.h"
#include "formats/Jpeg2000File.h"
#include "image/ColorCodes.h"

using namespace fmttest;

namespace {

using Bytes = std::vector<uint8_t>;

void Be32(Bytes& f, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) f.push_back(static_cast<uint8_t>(v >> s));
}

Bytes Element(const std::string& type, const Bytes& data) {
    Bytes e(type.begin(), type.end());
    Be32(e, static_cast<uint32_t>(8 + data.size()));
    e.insert(e.end(), data.begin(), data.end());
    return e;
}

Bytes Family(const std::vector<Bytes>& elements, int64_t total = -1) {
    Bytes body;
    for (const Bytes& e : elements) body.insert(body.end(), e.begin(), e.end());
    Bytes f = {'i', 'c', 'n', 's'};
    Be32(f, static_cast<uint32_t>(total >= 0 ? total : static_cast<int64_t>(8 + body.size())));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// A 1-bit part of w x h: bit set where on(x, y).
template <typename On>
Bytes Bits(int w, int h, On on) {
    const int row = (w + 7) / 8;
    Bytes b(static_cast<size_t>(row * h), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (on(x, y)) b[static_cast<size_t>(y * row + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return b;
}

// One plane packed as literal packets of up to 128 bytes.
Bytes PackPlane(const Bytes& plane) {
    Bytes out;
    for (size_t i = 0; i < plane.size(); i += 128) {
        const size_t n = std::min<size_t>(128, plane.size() - i);
        out.push_back(static_cast<uint8_t>(n - 1));
        out.insert(out.end(), plane.begin() + static_cast<std::ptrdiff_t>(i), plane.begin() + static_cast<std::ptrdiff_t>(i + n));
    }
    return out;
}

// The resource form read back: pixels through the colour table (alpha from 32-bit pixels) and the
// AND bits, top row first.
struct Decoded {
    int width = 0, height = 0, bits = 0;
    Pixels px;
    std::vector<int> index;
    std::vector<bool> andBit;
};
Decoded Decode(const IcnsIconImage& image) {
    Decoded d;
    const uint8_t* p = image.resource.data();
    const BITMAPINFOHEADER h = ReadDibInfoHeader(p);
    d.width = h.biWidth;
    d.height = h.biHeight / 2;
    d.bits = h.biBitCount;
    const size_t colorRow = DibRowBytes(d.width, d.bits), maskRow = DibRowBytes(d.width, 1);
    EXPECT_EQ(image.resource.size(), 40 + 4 * h.biClrUsed + (colorRow + maskRow) * static_cast<size_t>(d.height));
    const uint8_t* table = p + 40;
    const uint8_t* rows = table + 4 * h.biClrUsed;
    const uint8_t* masks = rows + colorRow * static_cast<size_t>(d.height);
    d.px.width = d.width;
    d.px.height = d.height;
    d.px.px.resize(static_cast<size_t>(d.width * d.height));
    for (int y = 0; y < d.height; ++y) {
        const uint8_t* row = rows + colorRow * static_cast<size_t>(d.height - 1 - y);
        const uint8_t* andRow = masks + maskRow * static_cast<size_t>(d.height - 1 - y);
        for (int x = 0; x < d.width; ++x) {
            d.andBit.push_back((andRow[x / 8] >> (7 - x % 8)) & 1);
            if (d.bits == 32) {
                d.px.at(x, y) = {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]};
                d.index.push_back(-1);
                continue;
            }
            int i = d.bits == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : d.bits == 4 ? (x & 1 ? row[x / 2] & 15 : row[x / 2] >> 4) : row[x];
            d.index.push_back(i);
            d.px.at(x, y) = {table[4 * i + 2], table[4 * i + 1], table[4 * i], 255};
        }
    }
    return d;
}

std::vector<std::vector<IcnsIconImage>> ReadBytes(const orvtest::TempDir& dir, const Bytes& bytes,
                                                  const std::vector<uint32_t>* offsets = nullptr) {
    orvtest::WriteAll(dir / "t.icns", bytes);
    std::vector<std::vector<IcnsIconImage>> families;
    ReadMacIconFamilies((dir / "t.icns").string(), offsets, families);
    return families;
}

}  // namespace

TEST(Icns, PaletteElementsAndTheirMasks) {
    orvtest::TempDir dir;
    // ICN# alone: image bits set in the left half, mask opaque in the top half.
    Bytes icn = Bits(32, 32, [](int x, int) { return x < 16; });
    const Bytes topHalf = Bits(32, 32, [](int, int y) { return y < 16; });
    icn.insert(icn.end(), topHalf.begin(), topHalf.end());
    auto families = ReadBytes(dir, Family({Element("ICN#", icn)}));
    ASSERT_EQ(families.size(), 1u);
    ASSERT_EQ(families[0].size(), 1u);
    Decoded mono = Decode(families[0][0]);
    EXPECT_EQ(mono.bits, 1);
    EXPECT_EQ(families[0][0].colors, 2);
    EXPECT_EQ(mono.px.at(0, 0), (Rgba{0, 0, 0, 255})) << "black under an opaque mask";
    EXPECT_EQ(mono.px.at(20, 0), (Rgba{255, 255, 255, 255})) << "white under an opaque mask";
    EXPECT_EQ(mono.index[20 * 32 + 20], 0) << "transparent: 0";
    EXPECT_TRUE(mono.andBit[20 * 32 + 20]);
    EXPECT_FALSE(mono.andBit[0]);

    // icl8 takes its mask from ICNm when there is one (here the left column only), icl4 too.
    Bytes icl8(32 * 32, 5), icl4(16 * 32, 0x12);
    const Bytes leftColumn = Bits(32, 32, [](int x, int) { return x == 0; });
    families = ReadBytes(dir, Family({Element("icl8", icl8), Element("icl4", icl4), Element("ICN#", icn),
                                      Element("ICNm", leftColumn), Element("what", Bytes(5, 1))}));
    ASSERT_EQ(families.size(), 1u);
    ASSERT_EQ(families[0].size(), 3u) << "icl8, icl4, ICN# in file order; unknown types skipped";
    const Decoded eight = Decode(families[0][0]);
    EXPECT_EQ(eight.bits, 8);
    EXPECT_EQ(eight.index[0], 5);
    EXPECT_EQ(eight.index[1], 255) << "transparent 8-bit pixels become 255";
    EXPECT_EQ(eight.px.at(0, 0), (Rgba{MacPaletteTable[5][0], MacPaletteTable[5][1], MacPaletteTable[5][2], 255}));
    const Decoded four = Decode(families[0][1]);
    EXPECT_EQ(four.bits, 4);
    EXPECT_EQ(four.index[0], 1);
    EXPECT_EQ(four.index[1], 15) << "transparent 4-bit pixels become 15";
    EXPECT_EQ(four.px.at(0, 0), (Rgba{0xFF, 0xFF, 0x00, 255}));
    EXPECT_TRUE(Decode(families[0][2]).andBit[1]) << "ICN# takes ICNm's mask too";

    // An image whose mask element is missing, and mask-only families, give nothing.
    EXPECT_TRUE(ReadBytes(dir, Family({Element("ics8", Bytes(256, 1))})).empty());
    EXPECT_TRUE(ReadBytes(dir, Family({Element("s8mk", Bytes(256, 1))})).empty());
    // A wrong element size passes the element over.
    EXPECT_TRUE(ReadBytes(dir, Family({Element("icl8", Bytes(100, 1)), Element("ICNm", leftColumn)})).empty());
}

TEST(Icns, RgbElementsAgreeWithPillow) {
    orvtest::TempDir dir;
    // is32 and it32 (4 leading zero bytes) packed as literal packets, with their 8-bit masks.
    auto rgbData = [](int side, bool lead) {
        Bytes data(lead ? 4 : 0, 0);
        for (int c = 0; c < 3; ++c) {
            Bytes plane(static_cast<size_t>(side * side));
            for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i * (c + 1) + 40 * c);
            const Bytes packed = PackPlane(plane);
            data.insert(data.end(), packed.begin(), packed.end());
        }
        return data;
    };
    auto maskData = [](int side) {
        Bytes m(static_cast<size_t>(side * side));
        for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint8_t>(255 - i % 256);
        return m;
    };
    const Bytes file = Family({Element("is32", rgbData(16, false)), Element("s8mk", maskData(16)),
                               Element("it32", rgbData(128, true)), Element("t8mk", maskData(128)),
                               Element("il32", rgbData(32, false))});  // no l8mk: nothing
    auto families = ReadBytes(dir, file);
    ASSERT_EQ(families.size(), 1u);
    ASSERT_EQ(families[0].size(), 2u);
    const Decoded small = Decode(families[0][0]), large = Decode(families[0][1]);
    EXPECT_EQ(small.bits, 32);
    EXPECT_TRUE(families[0][0].alpha);
    EXPECT_EQ(large.width, 128);
    EXPECT_EQ(small.px.at(3, 1), (Rgba{19, 78, 137, 236}));
    EXPECT_FALSE(small.andBit[5]) << "the AND rows of alpha images stay 0";
    if (Pillow().empty()) return;
    for (const Decoded* d : {&small, &large}) {
        const auto png = dir / ("p" + std::to_string(d->width) + ".png");
        const std::string side = std::to_string(d->width);
        ASSERT_TRUE(RunPython("from PIL.IcnsImagePlugin import IcnsFile\n"
                              "im = IcnsFile(open(r'''" + (dir / "t.icns").string() + "''', 'rb')).getimage((" + side +
                              ", " + side + ", 1))\nim.convert('RGBA').save(r'''" + png.string() + "''')\n"));
        EXPECT_EQ(MaxDiff(d->px, PillowRead(png), true), 0) << d->width;
    }
}

TEST(Icns, RgbPackets) {
    // 0x80 repeats its byte 3 times, 0xFF 130 times, 0x7F copies 128 bytes; a packet that would
    // run past the plane ends it and the next plane starts after its header.
    Bytes data = {0x80, 7, 0xFF, 8, 0x7F};
    for (int i = 0; i < 128; ++i) data.push_back(static_cast<uint8_t>(i));
    const std::vector<uint8_t> one = UnpackIcnsRgb(data.data(), data.size(), 261, 1);
    ASSERT_EQ(one.size(), 3u * 261);
    EXPECT_EQ(one[3 * 2 + 2], 7);
    EXPECT_EQ(one[3 * 3 + 2], 8);
    EXPECT_EQ(one[3 * 132 + 2], 8);
    EXPECT_EQ(one[3 * 133 + 2], 0);
    EXPECT_EQ(one[3 * 260 + 2], 127);
    // Red: a run of 5 into a plane of 4 ends it; green starts at the run's byte (9: a literal of
    // 10, too long again); blue is a run of 4 fives.
    const Bytes cut = {0x82, 9, 0x81, 5};
    const std::vector<uint8_t> two = UnpackIcnsRgb(cut.data(), cut.size(), 4, 1);
    EXPECT_EQ(two, (std::vector<uint8_t>{5, 0, 0, 5, 0, 0, 5, 0, 0, 5, 0, 0}));
}

TEST(Icns, JpegTwoThousandElements) {
    orvtest::TempDir dir;
    const auto jp2 = dir / "a.jp2";
    ASSERT_EQ(WriteJpeg2000File(MakeDib(Pattern(256, 256, false), 24), jp2.string(), 0), 0);
    auto families = ReadBytes(dir, Family({Element("ic08", orvtest::ReadAll(jp2))}));
    ASSERT_EQ(families.size(), 1u);
    ASSERT_EQ(families[0].size(), 1u);
    const Decoded d = Decode(families[0][0]);
    EXPECT_EQ(d.bits, 32);
    EXPECT_EQ(MaxDiff(d.px, Pattern(256, 256, false), true), 0);

    // Another size and damaged data are left out.
    ASSERT_EQ(WriteJpeg2000File(MakeDib(Pattern(128, 128, false), 24), jp2.string(), 0), 0);
    EXPECT_TRUE(ReadBytes(dir, Family({Element("ic08", orvtest::ReadAll(jp2))})).empty());
    EXPECT_TRUE(ReadBytes(dir, Family({Element("ic08", Bytes(300, 0x55))})).empty());
    // The same 128 x 128 stream is an "ic07" element.
    families = ReadBytes(dir, Family({Element("ic07", orvtest::ReadAll(jp2))}));
    ASSERT_EQ(families.size(), 1u);
    EXPECT_EQ(MaxDiff(Decode(families[0][0]).px, Pattern(128, 128, false), true), 0);
}

// Current icns files: PNG streams in "ic07" to "ic14", several megabytes in all.
TEST(Icns, PngElementsOfLargeFamiliesAgreeWithPillow) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const auto file = dir / "pil.icns";
    ASSERT_TRUE(RunPython("import random\nfrom PIL import Image\nrandom.seed(5)\n"
                          "im = Image.frombytes('RGBA', (1024, 1024), random.randbytes(1024 * 1024 * 4))\n"
                          "im.save(r'''" + file.string() + "''')\n"));
    ASSERT_GT(std::filesystem::file_size(file), 4u << 20);
    std::vector<std::vector<IcnsIconImage>> families;
    ReadMacIconFamilies(file.string(), nullptr, families);
    ASSERT_EQ(families.size(), 1u);
    std::set<int> sides;
    const IcnsIconImage* largest = nullptr;
    for (const IcnsIconImage& image : families[0]) {
        sides.insert(image.width);
        if (!largest || image.width > largest->width) largest = &image;
    }
    for (int side : {32, 64, 128, 256, 512, 1024}) EXPECT_TRUE(sides.count(side)) << side;
    ASSERT_TRUE(largest);
    EXPECT_EQ(MaxDiff(Decode(*largest).px, PillowRead(file), true), 0);
}

TEST(Icns, FindingAndWalkingFamilies) {
    orvtest::TempDir dir;
    Bytes icn = Bits(32, 32, [](int, int) { return false; });
    icn.resize(256, 0xFF);
    const Bytes family = Family({Element("ICN#", icn)});
    // Inside a resource fork: searched from offset 4; a MacBinary file (first byte 0) from 128.
    Bytes fork(40, 1);
    fork.insert(fork.end(), family.begin(), family.end());
    EXPECT_EQ(ReadBytes(dir, fork).size(), 1u);
    Bytes macBinary(60, 0);
    macBinary.insert(macBinary.end(), family.begin(), family.end());
    EXPECT_TRUE(ReadBytes(dir, macBinary).empty()) << "before offset 128";
    macBinary.insert(macBinary.begin() + 1, 100, 0);
    EXPECT_EQ(ReadBytes(dir, macBinary).size(), 1u);

    // Families at given offsets.
    Bytes two = family;
    two.insert(two.end(), family.begin(), family.end());
    const std::vector<uint32_t> offsets = {0, static_cast<uint32_t>(family.size())};
    EXPECT_EQ(ReadBytes(dir, two, &offsets).size(), 2u);

    // Lengths are bounded by the file, not by a fixed cap: a 3 MiB family is read, a total one
    // byte beyond the file is refused; so are zero lengths and a family that runs past the end
    // of the file.
    Bytes big = Family({Element("ICN#", icn), Element("pad ", Bytes(0x300000, 0))});
    EXPECT_EQ(ReadBytes(dir, big).size(), 1u);
    const auto total = static_cast<uint32_t>(big.size() + 1);
    for (int i = 0; i < 4; ++i) big[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(total >> (24 - 8 * i));
    EXPECT_TRUE(ReadBytes(dir, big).empty());
    EXPECT_TRUE(ReadBytes(dir, Family({Element("ICN#", icn)}, 0)).empty());
    Bytes zero = Family({Element("ICN#", icn), Element("pad ", {})});
    zero[zero.size() - 1] = 0;  // element length 0
    EXPECT_TRUE(ReadBytes(dir, zero).empty());
    const Bytes cut(family.begin(), family.end() - 10);
    EXPECT_TRUE(ReadBytes(dir, cut).empty());
}

TEST(Icns, MacBinarySignature) {
    orvtest::TempDir dir;
    Bytes b(128, 0);
    std::memcpy(b.data() + 102, "mBIN", 4);
    orvtest::WriteAll(dir / "a.bin", b);
    EXPECT_TRUE(IsMacBinaryFile((dir / "a.bin").string()));
    orvtest::WriteAll(dir / "short.bin", Bytes(b.begin(), b.begin() + 105));
    EXPECT_FALSE(IsMacBinaryFile((dir / "short.bin").string()));
    Bytes elsewhere(128, 0);
    std::memcpy(elsewhere.data() + 20, "mBIN", 4);
    orvtest::WriteAll(dir / "b.bin", elsewhere);
    EXPECT_FALSE(IsMacBinaryFile((dir / "b.bin").string()));
    EXPECT_FALSE(IsMacBinaryFile((dir / "missing.bin").string()));
}
