// Image objects: the .vio reader and writer against the byte layout (also as an independent
// Python writer makes it), and the composition arithmetic.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "imagedoc/core/ImageObject.h"
#include "util/Vtzb.h"

namespace {

// Bytes of a file built field by field.
struct Bytes {
    std::vector<uint8_t> b;
    // Little-endian, low byte first: 0x0102 is stored as 02 01 00 00. The builders return *this,
    // so a record can be written as one chain in file order.
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& u16(uint16_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& raw(std::initializer_list<uint8_t> v) {
        b.insert(b.end(), v);
        return *this;
    }
    // Writes the bare characters, with neither a length nor a terminator; a sized string needs
    // both added around it, as layer() does.
    Bytes& str(const std::string& s) { return raw(s.begin(), s.end()); }
    template <class It>
    Bytes& raw(It first, It last) {
        b.insert(b.end(), first, last);
        return *this;
    }
    // The size field counts the bytes after it, so the first four bytes of the packed data are
    // dropped and left out of the count. Empty data is a single zero size with nothing behind it.
    Bytes& block(const std::vector<uint8_t>& data) {
        if (data.empty()) return u32(0);
        const auto packed = CompressToVtzb(data.data(), data.size());
        u32(uint32_t(packed->size() - 4));
        return raw(packed->begin() + 4, packed->end());
    }
    // A layer record: name, opacity, visible, w x h pixels at (x, y), no styles.
    Bytes& layer(const std::string& name, uint32_t opacity, bool visible, int w, int h, int x, int y,
                 const std::vector<uint8_t>& rgba) {
        // The stored length includes the terminating zero: "L" is written as 2, 'L', 0.
        u32(uint32_t(name.size() + 1)).str(name).raw({0});
        u32(0).u32(opacity).raw({uint8_t(visible)}).u32(0).u32(0).u32(uint32_t(w)).u32(uint32_t(h));
        // The second, empty block must still be there as a zero size, since the fields after it
        // are found by position.
        block(rgba).u32(0);
        // The bounds are inclusive, hence the - 1: a 2 x 1 layer at (1, 1) is written as 1, 1, 2,
        // 1.
        u32(uint32_t(x)).u32(uint32_t(y)).u32(uint32_t(x + w - 1)).u32(uint32_t(y + h - 1));
        // Three style records follow, each opening with four bytes of which the first switches the
        // style on; here all three are off. The first record is the drop shadow and has four
        // values, the other two have three.
        raw({0, 0, 0, 0}).u32(75).u32(135).u32(5).u32(5);
        raw({0, 0, 0, 0}).u32(75).u32(10).u32(10);
        raw({0, 0, 0, 0}).u32(75).u32(5).u32(5);
        return *this;
    }
};

// Ends after the metadata block, so the caller has to append the image count next. `skip` is
// written as a count followed by that many 0xEE bytes, which the reader must step over and keep.
Bytes Header(uint32_t w, uint32_t h, const std::string& metadata = {}, uint32_t skip = 0) {
    Bytes f;
    f.str("VTHO").u16(1).u32(w).u32(h).u32(skip);
    for (uint32_t i = 0; i < skip; ++i) f.raw({0xEE});
    f.block(std::vector<uint8_t>(metadata.begin(), metadata.end()));
    return f;
}

std::vector<uint8_t> Pixels(int n, std::initializer_list<uint8_t> rgba) {
    std::vector<uint8_t> v;
    for (int i = 0; i < n; ++i) v.insert(v.end(), rgba);
    return v;
}

// B, G, R, A of the composite at (x, y) from the top.
std::array<uint8_t, 4> At(const PackedDib& dib, int x, int y) {
    int32_t w = 0, h = 0;
    std::memcpy(&w, dib.Data() + 4, 4);
    std::memcpy(&h, dib.Data() + 8, 4);
    // Rows are stored bottom up after the 40-byte header, and 32-bit rows need no padding. In a 6
    // x 4 picture, (2, 1) is in stored row 2, at byte 40 + (2 * 6 + 2) * 4 = 96.
    const uint8_t* p = dib.Data() + 40 + (size_t(h - 1 - y) * w + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Takes the colour as R, G, B, A, while At() gives B, G, R, A back, so expected values have the
// first and third numbers swapped.
std::unique_ptr<CImageLayer> Layer(int w, int h, std::initializer_list<uint8_t> rgba, uint32_t opacity = 100) {
    auto layer = std::make_unique<CImageLayer>();
    layer->m_nWidth = uint32_t(w);
    layer->m_nHeight = uint32_t(h);
    layer->m_pixels = Pixels(w * h, rgba);
    layer->m_nOpacity = opacity;
    layer->m_rcBounds[2] = w - 1;
    layer->m_rcBounds[3] = h - 1;
    return layer;
}

}  // namespace

TEST(ImageObjectFile, ReadsTheLayoutAndWritesItBackUnchanged) {
    // The empty Author element is there to be read as an empty string.
    const std::string metadata = "<Title>Sunset</Title><Type>12</Type><Author></Author><MainPassword>x</MainPassword>";
    Bytes f = Header(4, 2, metadata, 3);
    f.u32(1);
    // The second string has length 5 and ends in 'X' instead of zero, which shows that the last
    // byte is dropped whatever its value.
    f.u32(6).str("first").raw({0}).u32(5).raw({'a', 'b', 'c', 'd', 'X'}).u32(4).u32(2).u32(2);
    f.layer("Background", 100, true, 4, 2, 0, 0, Pixels(8, {10, 20, 30, 255}));
    f.layer("Layer 1", 50, false, 2, 1, 1, 1, Pixels(2, {200, 0, 0, 255}));
    ImageObjectFile file;
    ASSERT_TRUE(ReadImageObject(f.b, file));
    EXPECT_EQ(file.width, 4u);
    EXPECT_EQ(file.skipped, (std::vector<uint8_t>{0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(file.properties.title, "Sunset");
    EXPECT_EQ(file.properties.type, 12);
    EXPECT_EQ(file.properties.author, "");
    EXPECT_EQ(file.properties.mainPassword, "x");
    ASSERT_EQ(file.images.size(), 1u);
    const CLayeredImage& image = *file.images[0];
    EXPECT_EQ(image.m_strName, "first");
    EXPECT_EQ(image.m_strName2, "abcd") << "the last byte of a sized string is its terminator";
    ASSERT_EQ(image.m_layers.size(), 2u);
    EXPECT_EQ(image.m_layers[1]->m_strName, "Layer 1");
    EXPECT_FALSE(image.m_layers[1]->m_bVisible);
    EXPECT_EQ(image.m_layers[1]->m_rcBounds[2], 2);

    // Written back: the same bytes, the metadata block included.
    const auto written = WriteImageObject(file);
    ASSERT_TRUE(written);
    ImageObjectFile again;
    ASSERT_TRUE(ReadImageObject(*written, again));
    // Compares two writes with a read between them, so anything the reader lost or the writer
    // changed on the way would show up.
    EXPECT_EQ(WriteImageObject(again), written);
    EXPECT_EQ(again.metadataBlock, file.metadataBlock);
}

TEST(ImageObjectFile, RefusesWhatDoesNotAddUp) {
    // Builds a valid file with one 4 x 4 layer, lets `change` spoil one thing in it, and returns
    // whether the reader accepts it.
    const auto one = [](auto&& change) {
        Bytes f = Header(4, 4);
        f.u32(1).u32(0).u32(0).u32(4).u32(4).u32(1);
        std::vector<uint8_t> pixels = Pixels(16, {1, 2, 3, 4});
        uint32_t opacity = 100;
        int w = 4;
        change(pixels, opacity, w);
        f.layer("L", opacity, true, w, 4, 0, 0, pixels);
        ImageObjectFile file;
        return ReadImageObject(f.b, file);
    };
    // The unchanged file must be read, or the refusals below would prove nothing about their own
    // change.
    EXPECT_TRUE(one([](auto&, auto&, auto&) {}));
    // 63 bytes instead of 64; the block is compressed after the change, so it unpacks properly and
    // just its length is wrong.
    EXPECT_FALSE(one([](auto& p, auto&, auto&) { p.pop_back(); })) << "block not w x h x 4";
    EXPECT_FALSE(one([](auto&, auto& o, auto&) { o = 101; })) << "opacity above 100";
    // The pixels grow along with the width, so the block length is right and the side alone is the
    // cause of the refusal.
    EXPECT_FALSE(one([](auto& p, auto&, auto& w) { w = 20000, p = Pixels(20000 * 4, {0, 0, 0, 0}); }))
        << "side above 16384";

    Bytes f = Header(4, 4);
    f.u32(1).u32(0).u32(0).u32(4).u32(4).u32(1).layer("L", 100, true, 4, 4, 0, 0, Pixels(16, {1, 2, 3, 4}));
    ImageObjectFile file;
    // A copy, so that f.b keeps its magic for the cuts below.
    auto bytes = f.b;
    bytes[0] = 'X';
    EXPECT_FALSE(ReadImageObject(bytes, file)) << "magic";
    // The cuts fall inside the magic, inside the metadata size field (bytes 18 to 21 of the
    // 22-byte header), and one byte before the end of the last style.
    for (size_t cut : {size_t(3), size_t(20), f.b.size() - 1}) {
        ImageObjectFile part;
        EXPECT_FALSE(ReadImageObject(std::span(f.b).first(cut), part)) << cut;
    }
    // Counts larger than the bytes left fail without reading past the end.
    Bytes many = Header(4, 4);
    many.u32(0xFFFFFFFF);
    EXPECT_FALSE(ReadImageObject(many.b, file));
}

TEST(ImageObjectFile, MetadataTags) {
    // An element that is present but empty gives the empty string; the default is for a missing or
    // unclosed one.
    EXPECT_EQ(GetTagText("<Title></Title>", "Title", "d"), "");
    EXPECT_EQ(GetTagText("</Title>x<Title>", "Title", "d"), "d") << "closing before opening";
    EXPECT_EQ(GetTagText("<Title>x", "Title", "d"), "d");
    EXPECT_EQ(GetTagText("<title>x</title>", "Title", "d"), "d") << "case matters";
    EXPECT_EQ(GetTagInt("<Type> 12</Type>", "Type", 7), 12);
    // The same holds for numbers: an empty element is 0, and 7 comes back when there is no
    // element.
    EXPECT_EQ(GetTagInt("<Type></Type>", "Type", 7), 0);
    EXPECT_EQ(GetTagInt("<Type>-3x</Type>", "Type", 7), -3);
    EXPECT_EQ(GetTagInt("", "Type", 7), 7);
}

TEST(ImageObjectComposition, PixelArithmetic) {
    CLayeredImage image;
    image.m_nWidth = 2;
    image.m_nHeight = 1;
    // Opacity 50: alpha 255 becomes 127; alpha 1 becomes transparent grey.
    auto half = Layer(2, 1, {0, 0, 0, 0}, 50);
    (*half->m_pixels) = {10, 20, 30, 255, 10, 20, 30, 1};
    image.m_layers.push_back(std::move(half));
    // Layers changed directly do not reach the composite until Recompose() is called.
    image.Recompose();
    // 255 * 50 / 100 is 127 in whole numbers, and 1 * 50 / 100 is 0, which gives the grey pixel
    // checked next.
    EXPECT_EQ(At(image.m_dibComposite, 0, 0), (std::array<uint8_t, 4>{30, 20, 10, 127}));
    EXPECT_EQ(At(image.m_dibComposite, 1, 0), (std::array<uint8_t, 4>{128, 128, 128, 0}));

    // An opaque layer over an opaque one replaces it exactly; a hidden layer changes nothing.
    image.m_layers.clear();
    image.m_layers.push_back(Layer(2, 1, {1, 2, 3, 255}));
    image.m_layers.push_back(Layer(2, 1, {200, 100, 50, 255}));
    image.Recompose();
    EXPECT_EQ(At(image.m_dibComposite, 0, 0), (std::array<uint8_t, 4>{50, 100, 200, 255}));
    image.m_layers[1]->m_bVisible = false;
    image.Recompose();
    EXPECT_EQ(At(image.m_dibComposite, 0, 0), (std::array<uint8_t, 4>{3, 2, 1, 255}));

    // Half-transparent red over opaque blue, by the blend's integer formula.
    image.m_layers[1] = Layer(2, 1, {255, 0, 0, 128});
    image.Recompose();
    // outA is 65152 / 255 = 255 and w, the weight left to the lower layer {1, 2, 3, 255}, is 32512
    // / 255 = 127. The expected bytes come to B 1, G 1, R 128, A 255.
    const int outA = (128 * 255 + 127 * 255 + 127) / 255, w = (127 * 255 + 127) / 255;
    EXPECT_EQ(At(image.m_dibComposite, 0, 0),
              (std::array<uint8_t, 4>{uint8_t((w * 3 + outA / 2) / outA), uint8_t((w * 2 + outA / 2) / outA),
                                      uint8_t((128 * 255 + w * 1 + outA / 2) / outA), uint8_t(outA)}));

    // Deleting the last layers leaves a transparent composite.
    ASSERT_TRUE(image.DeleteLayer(1));
    ASSERT_TRUE(image.DeleteLayer(0));
    // With no layers left even index 0 is refused. The composite checked next is already up to
    // date, because DeleteLayer() refreshes it.
    EXPECT_FALSE(image.DeleteLayer(0));
    EXPECT_EQ(At(image.m_dibComposite, 1, 0)[3], 0);
}

TEST(ImageObjectComposition, NamesMarginsAndNewLayers) {
    CLayeredImage image;
    EXPECT_EQ(image.MakeUniqueLayerName(), "Layer 1");
    for (const char* name : {"Layer 1", "Layer 7", "Background"}) {
        image.m_layers.push_back(std::make_unique<CImageLayer>());
        image.m_layers.back()->m_strName = name;
    }
    // The number is one above the highest in use, not the first gap: 1 and 7 give 8, not 2.
    EXPECT_EQ(image.MakeUniqueLayerName(), "Layer 8");
    // Leaves just "Background", which has no number, so the counting starts again at 1.
    image.m_layers.erase(image.m_layers.begin(), image.m_layers.begin() + 2);
    EXPECT_EQ(image.MakeUniqueLayerName(), "Layer 1");

    CImageLayer shadow;
    shadow.m_bDropShadow = true;
    shadow.m_rcBounds[0] = 10, shadow.m_rcBounds[1] = 20, shadow.m_rcBounds[2] = 29, shadow.m_rcBounds[3] = 39;
    int l = 0, r = 0, t = 0, b = 0, w = 0, h = 0;
    shadow.GetEffectMargins(l, r, t, b);
    EXPECT_EQ((std::array{l, r, t, b}), (std::array{2, 8, 8, 2}));
    // The bounds span 20 x 20 pixels, both ends included; the margins add 2 + 8 each way, which
    // makes 30.
    shadow.GetBitmapSize(w, h);
    EXPECT_EQ(w, 30);
    EXPECT_EQ(h, 30);

    // A first layer from a bitmap sizes the image; a later, smaller one is centred.
    CLayeredImage fresh;
    PackedDib big = CreateDib(6, 4, 32), small = CreateDib(3, 1, 24);
    ASSERT_TRUE(fresh.AddLayer(0, &big, 0, 0));
    ASSERT_TRUE(fresh.AddLayer(1, &small, 0, 0));
    EXPECT_EQ(fresh.m_nWidth, 6);
    EXPECT_EQ(fresh.m_layers[1]->m_strName, "Layer 2");
    // (6 - 3) / 2 and (4 - 1) / 2 both round down to 1, so the small layer covers columns 1 to 3
    // of row 1, where (2, 1) is checked below.
    EXPECT_EQ(fresh.m_layers[1]->m_rcBounds[0], 1);
    EXPECT_EQ(fresh.m_layers[1]->m_rcBounds[1], 1);
    EXPECT_EQ(At(fresh.m_dibComposite, 2, 1)[3], 255) << "a 24-bit picture is opaque";
}

// An independent writer from the byte tables (Python, zlib), read by us.
TEST(ImageObjectFile, ReadsAFileWrittenByPython) {
    if (std::system("/usr/bin/python3 -c 'import zlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
    const auto dir = std::filesystem::temp_directory_path() / ("orv-vio-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto script = dir / "w.py", out = dir / "py.vio";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before Python runs it.
    std::ofstream(script) << R"PY(
import struct, sys, zlib
def u32(v): return struct.pack('<I', v & 0xFFFFFFFF)
def sized(s): return u32(0) if not s else u32(len(s) + 1) + s.encode() + b'\0'
def block(d): return u32(0) if not d else u32(len(zlib.compress(d)) + 4) + u32(len(d)) + zlib.compress(d)
def layer(name, w, h, x, y, px, opacity=100, visible=1):
    r = sized(name) + u32(0) + u32(opacity) + bytes([visible]) + u32(0) + u32(0) + u32(w) + u32(h)
    r += block(px) + block(b'') + b''.join(u32(v) for v in (x, y, x + w - 1, y + h - 1))
    r += bytes([1]) + bytes([0, 0, 0]) + u32(75) + u32(135) + u32(5) + u32(5)
    r += bytes([0]) + bytes([0, 0, 0]) + u32(75) + u32(10) + u32(10)
    r += bytes([0]) + bytes([0, 0, 0]) + u32(75) + u32(5) + u32(5)
    return r
meta = b'<Title>From Python</Title><LicenseType>2</LicenseType>'
f = b'VTHO' + struct.pack('<H', 3) + u32(3) + u32(2) + u32(0) + block(meta) + u32(1)
f += sized('img') + sized('') + u32(3) + u32(2) + u32(1)
f += layer('Background', 3, 2, 0, 0, bytes([255, 0, 0, 255]) * 6)
open(sys.argv[1], 'wb').write(f)
)PY";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script.string() + " " + out.string()).c_str()), 0);
    std::ifstream in(out, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImageObjectFile file;
    ASSERT_TRUE(ReadImageObject(bytes, file));
    // The script writes version 3 where Header() writes 1, so the reader must accept both and keep
    // the number.
    EXPECT_EQ(file.version, 3);
    EXPECT_EQ(file.properties.title, "From Python");
    EXPECT_EQ(file.properties.licenseType, 2);
    ASSERT_EQ(file.images.size(), 1u);
    CLayeredImage& image = *file.images[0];
    ASSERT_EQ(image.m_layers.size(), 1u);
    EXPECT_TRUE(image.m_layers[0]->m_bDropShadow);
    image.Recompose();
    // The drop shadow leaves room (2 left, 8 above) but draws nothing: the red layer is in place.
    EXPECT_EQ(At(image.m_dibComposite, 0, 0), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(At(image.m_dibComposite, 2, 1), (std::array<uint8_t, 4>{0, 0, 255, 255}));
    const auto again = WriteImageObject(file);
    ASSERT_TRUE(again);
    ImageObjectFile reread;
    ASSERT_TRUE(ReadImageObject(*again, reread));
    // Compared with our own first write rather than Python's bytes, as two compressors may pack
    // the same data differently.
    EXPECT_EQ(WriteImageObject(reread), again);
    std::filesystem::remove_all(dir);
}
