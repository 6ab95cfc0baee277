// Cursor previews: images of static and animated cursors, the picture drawn over the background,
// and the choice of the image that suits the list.

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "installer/CursorFixtures.h"
#include "installer/core/CursorPreview.h"

using namespace installertest;

namespace {

// Reduces each image to width and bit depth, so one comparison checks number, order and format
// together.
std::vector<std::pair<int, int>> Shapes(const std::vector<ImageNode>& nodes) {
    std::vector<std::pair<int, int>> out;
    for (const ImageNode& n : nodes) out.emplace_back(n.width, n.bitCount);
    return out;
}

// Leaves the pixels empty, as the nearest-image tests need only dimensions and depth.
ImageNode Node(int w, int h, int bits) {
    ImageNode n;
    n.width = w, n.height = h, n.bitCount = bits;
    return n;
}

}  // namespace

TEST(CursorPreview, StaticCursorImagesInFileOrderAndTheBestPick) {
    const Bytes cur = MakeCurFile({SolidImage(32, 4), SolidImage(32, 8), SolidImage(48, 32)});
    const auto nodes = DecodeCurImages(cur.data(), cur.size());
    ASSERT_EQ(Shapes(nodes), (std::vector<std::pair<int, int>>{{32, 4}, {32, 8}, {48, 32}}));
    // The file stores 64 here, colour and mask rows together; the decoder must report half of
    // that.
    EXPECT_EQ(nodes[0].height, 32);
    EXPECT_EQ(FindNearestImage(nodes, 2, 3), 2);
}

TEST(CursorPreview, NearestImageCosts) {
    // Size index 2 asks for 48 pixels and colour index 3 for 24 bits, so an exact 24-bit image
    // beats a 32-bit one of the same size. An empty list gives -1. In the case of 94 against 62,
    // width and height are together 64 and 32 pixels away from 48, which leaves 30 for the equal
    // depth of both.
    const struct {
        std::vector<ImageNode> nodes;
        int sizeIndex, colorIndex, expected;
    } cases[] = {
        {{}, 2, 3, -1},
        {{Node(48, 48, 8), Node(48, 48, 24), Node(48, 48, 32)}, 2, 3, 1},
        {{Node(32, 32, 32), Node(48, 48, 24)}, 2, 3, 1},
        {{Node(32, 32, 24), Node(32, 32, 24)}, 2, 3, 0},  // a tie keeps the first
        {{Node(16, 16, 32), Node(64, 64, 32)}, 2, 3, 1},  // 94 against 62
        {{Node(16, 16, 32), Node(64, 64, 32)}, 0, 0, 0},
        {{Node(32, 32, 16), Node(32, 32, 1)}, 1, 0, 1},   // 16 bits count as class 64
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindNearestImage(c.nodes, c.sizeIndex, c.colorIndex), c.expected) << c.nodes.size();
}

TEST(CursorPreview, OnlyTheListPreviewKeepsItsPixels) {
    // 64 x 64 at 32 bits is the nearest: kept stretched to 48 x 48, the others freed.
    const Bytes big = MakeDibImage(64, 64, 32, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x << 8 | y); });
    const Bytes cur = MakeCurFile({SolidImage(16, 4), {64, 64, 32, big}, SolidImage(32, 8)});
    auto nodes = DecodeCurImages(cur.data(), cur.size());
    ASSERT_EQ(nodes.size(), 3u);
    // The result is the number of pixel bytes kept: 48 * 48 * 4 = 9216.
    EXPECT_EQ(KeepListPreview(nodes), 48u * 48u * 4u);
    EXPECT_TRUE(nodes[0].pixels.empty());
    EXPECT_TRUE(nodes[2].pixels.empty());
    EXPECT_EQ(nodes[2].width, 32);  // the choice between images is unchanged
    // The original width stays beside the smaller pixelWidth, because a later FindNearestImage
    // call compares original sizes and must still pick this image.
    EXPECT_EQ(nodes[1].width, 64);
    EXPECT_EQ(nodes[1].pixelWidth, 48);
    EXPECT_EQ(nodes[1].pixelHeight, 48);
    // Nearest pixel: column x of the preview is column x * 64 / 48 of the image.
    EXPECT_EQ(nodes[1].pixels[47 * 48 + 47], 0xFF000000u | (62u << 8) | 62u);
    EXPECT_EQ(FindNearestImage(nodes, 2, 3), 1);
}

TEST(CursorPreview, MaskAndColoursOverTheBackground) {
    // Row 0: clear mask black, clear mask white, set mask black, set mask white.
    const Bytes image = MakeDibImage(
        4, 2, 1, [](int x, int) { return static_cast<uint32_t>(x % 2); }, [](int x, int y) { return y == 0 && x >= 2; });
    const Bytes cur = MakeCurFile({{4, 2, 1, image}});
    const uint32_t background = 0x336699;
    const auto nodes = DecodeCurImages(cur.data(), cur.size(), background);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].height, 2);
    // Under a set mask bit, black lets the background through and white comes out black, not as
    // the inverted background. The second row has no mask bits and shows plain colours. The
    // fixture got no colour table and stored two zero entries, yet index 1 must still appear
    // white.
    EXPECT_EQ(nodes[0].pixels,
              (std::vector<uint32_t>{0xFF000000, 0xFFFFFFFF, 0xFF336699, 0xFF000000, 0xFF000000, 0xFFFFFFFF,
                                     0xFF000000, 0xFFFFFFFF}));

    // 32 bits: the alpha byte blends with the background; 4 bits: high nibble is the left pixel.
    const Bytes alpha = MakeDibImage(2, 1, 32, [](int x, int) { return x ? 0x80FF0000u : 0x000000FFu; });
    // Indices 1 and 2 share the byte 0x12, so swapped nibbles would swap the two expected colours.
    const Bytes nibbles = MakeDibImage(2, 1, 4, [](int x, int) { return x ? 2u : 1u; }, {},
                                       {0, 0x00AABBCC, 0x00112233});
    // Data and size come from two separately built files. This works because the builders give
    // equal bytes for equal input, and both temporaries live until the whole statement ends.
    const auto blended = DecodeCurImages(MakeCurFile({{2, 1, 32, alpha}, {2, 1, 4, nibbles}}).data(),
                                         MakeCurFile({{2, 1, 32, alpha}, {2, 1, 4, nibbles}}).size(), 0xFFFFFF);
    ASSERT_EQ(blended.size(), 2u);
    // Alpha 0 leaves the white background. Alpha 0x80 over white keeps red at 255, while green and
    // blue become 255 * 127 / 255 = 127, or 0x7F.
    EXPECT_EQ(blended[0].pixels, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFF7F7F}));
    EXPECT_EQ(blended[1].pixels, (std::vector<uint32_t>{0xFFAABBCC, 0xFF112233}));
}

TEST(CursorPreview, PngImagesArePreviewed) {
    const Bytes png = MakePngImage(48, 48, [](int x, int y) { return x < 24 ? 0xFF00FF00u : (y < 24 ? 0u : 0xFF0000FFu); });
    const Bytes cur = MakeCurFile({{48, 48, 32, png}});
    const auto nodes = DecodeCurImages(cur.data(), cur.size(), 0xFFFFFF);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].width, 48);
    EXPECT_EQ(nodes[0].height, 48);
    EXPECT_EQ(nodes[0].pixels[0], 0xFF00FF00u);
    // Index 30 is row 0, column 30, in the upper right quarter, where the source alpha is 0.
    EXPECT_EQ(nodes[0].pixels[30], 0xFFFFFFFFu);          // transparent: the background
    EXPECT_EQ(nodes[0].pixels[47 * 48 + 30], 0xFF0000FFu);
}

TEST(CursorPreview, AnimatedCursorStepsFollowTheSequence) {
    std::vector<Bytes> frames;
    // Each frame has its own width, 16, 24, 32 or 40, so the list of decoded widths shows which
    // frame each step used.
    for (int i = 0; i < 4; ++i) frames.push_back(MakeCurFile({SolidImage(16 + 8 * i, 8)}));
    const Bytes ani = MakeAniFile(frames, {0, 1, 2, 3, 2, 1}, 6);
    std::vector<int> widths;
    for (const ImageNode& n : DecodeAniImages(ani.data(), ani.size())) widths.push_back(n.width);
    EXPECT_EQ(widths, (std::vector<int>{16, 24, 32, 40, 32, 24}));

    widths.clear();
    // Without a sequence the steps take the frames in stored order.
    const Bytes plain = MakeAniFile(frames, {}, 4);
    for (const ImageNode& n : DecodeAniImages(plain.data(), plain.size())) widths.push_back(n.width);
    EXPECT_EQ(widths, (std::vector<int>{16, 24, 32, 40}));

    // Frames in PNG form are previewed too.
    const Bytes pngFrame = MakeCurFile({{32, 32, 32, MakePngImage(32, 32, [](int, int) { return 0xFF123456u; })}});
    const Bytes pngAni = MakeAniFile({pngFrame}, {}, 1);
    ASSERT_EQ(DecodeAniImages(pngAni.data(), pngAni.size()).size(), 1u);
}

TEST(CursorPreview, UndecodableDataGivesNoImages) {
    std::vector<Bytes> frames = {MakeCurFile({SolidImage(32, 8)})};
    const Bytes ani = MakeAniFile(frames, {}, 1);
    const Bytes cur = MakeCurFile({SolidImage(32, 8), SolidImage(32, 4)});
    struct Case {
        const char* what;
        Bytes data;
        bool animated;
    };
    std::vector<Case> cases;
    cases.push_back({"no icon flag", MakeAniFile(frames, {}, 1, 0), true});
    cases.push_back({"no frames", MakeAniFile({}, {}, 1), true});
    Bytes truncatedAni = ani;
    // The LIST chunk comes last, so its declared size now runs past the end of the data.
    truncatedAni.resize(ani.size() - 10);
    cases.push_back({"truncated chunk", truncatedAni, true});
    Bytes wrongForm = ani;
    // Byte 8 is the first letter of the form type, after "RIFF" and the size.
    wrongForm[8] = 'X';
    cases.push_back({"not ACON", wrongForm, true});
    Bytes bigCount = cur;
    // The four bytes cover the count at 4 and the first entry's width and height at 6 and 7, which
    // become 0. Both images must still decode, so the pixel size cannot depend on those two
    // directory bytes.
    PutLe32(bigCount, 4, 0xFFFF);  // image count (and the first width/height bytes)
    bigCount[4] = 0xFF, bigCount[5] = 0xFF;
    Bytes shortImage = cur;
    // Only the last image loses a byte, so the first one must still decode.
    shortImage.resize(cur.size() - 1);
    Bytes farOffset = cur;
    // A directory entry holds its data size at byte 8 and its offset at byte 12; the first entry
    // starts at 6.
    PutLe32(farOffset, 6 + 12, 0x7FFFFFF0);
    Bytes bigDeclared = cur;
    // A declared size beyond the end of the file does not reject the image, unlike an offset
    // beyond it.
    PutLe32(bigDeclared, 6 + 8, 0xFFFFFFFF);
    Bytes smallDeclared = cur;
    // 100 bytes are too few for either image: header and colour table alone take 40 + 1024 at 8
    // bits and 40 + 64 = 104 at 4 bits.
    PutLe32(smallDeclared, 6 + 8, 100);
    PutLe32(smallDeclared, 6 + 16 + 8, 100);
    Bytes hugeImage = MakeCurFile({SolidImage(32, 8)});
    // With a single image the bitmap header starts at 6 + 16 = 22, and its width follows the
    // 4-byte header size.
    PutLe32(hugeImage, 6 + 16 + 4, 0x7FFFFFFF);  // width in the bitmap header
    // One byte less than the 40-byte bitmap header.
    Bytes headerOnly = MakeCurFile({{32, 32, 8, Bytes(39, 0)}});

    for (const Case& c : cases) EXPECT_TRUE(DecodeAniImages(c.data.data(), c.data.size()).empty()) << c.what;
    EXPECT_EQ(DecodeCurImages(bigCount.data(), bigCount.size()).size(), 2u);  // the directory ends the file
    EXPECT_EQ(DecodeCurImages(shortImage.data(), shortImage.size()).size(), 1u);
    EXPECT_EQ(DecodeCurImages(farOffset.data(), farOffset.size()).size(), 1u);
    EXPECT_EQ(DecodeCurImages(bigDeclared.data(), bigDeclared.size()).size(), 2u);
    EXPECT_TRUE(DecodeCurImages(smallDeclared.data(), smallDeclared.size()).empty());
    EXPECT_TRUE(DecodeCurImages(hugeImage.data(), hugeImage.size()).empty());
    EXPECT_TRUE(DecodeCurImages(headerOnly.data(), headerOnly.size()).empty());
    // Five bytes cannot hold even the 6-byte file header.
    EXPECT_TRUE(DecodeCurImages(cur.data(), 5).empty());
}

// A cursor written by an independent tool decodes to the pixels of the picture it was made from.
TEST(CursorPreview, CursorsWrittenByIcotool) {
    if (!orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool missing";
    orvtest::TempDir dir;
    auto color = [](int x, int y) -> uint32_t {
        if ((x + y) % 5 == 0) return 0;  // transparent
        // For 32 pixels x * 8 and y * 8 reach at most 248, so no channel spills into the next.
        // Opaque pixels have alpha 0xFF, so 0 can only mean transparent.
        return 0xFF000000u | static_cast<uint32_t>(x * 8) << 16 | static_cast<uint32_t>(y * 8) << 8 | 0x55;
    };
    orvtest::WriteAll(dir / "in.png", MakePngImage(32, 32, color));
    ASSERT_EQ(orvtest::RunCommand("icotool -c --cursor -X 1 -Y 2 -o '" + (dir / "out.cur").string() + "' '" +
                                  (dir / "in.png").string() + "' 2>&1"),
              0);
    const Bytes cur = orvtest::ReadAll(dir / "out.cur");
    const auto nodes = DecodeCurImages(cur.data(), cur.size(), 0xFFFFFF);
    ASSERT_EQ(nodes.size(), 1u);
    ASSERT_EQ(nodes[0].pixels.size(), 32u * 32u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t c = color(x, y);
            // Alpha is either 0 or 255, so blending involves no rounding and the pixels can be
            // compared exactly.
            const uint32_t expected = c == 0 ? 0xFFFFFFFFu : (0xFF000000u | c);
            ASSERT_EQ(nodes[0].pixels[static_cast<size_t>(y) * 32 + x], expected) << x << "," << y;
        }
}
