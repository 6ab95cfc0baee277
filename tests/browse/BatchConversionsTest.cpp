// The batch commands' per-file steps: output names beside the source, images from cursors,
// static and animated cursors from pictures, and icons rewritten in order; the files judged by
// icotool and Pillow.
#include <gtest/gtest.h>

#include "BrowseFixtures.h"
#include "browse/BatchConversions.h"
#include "cursor/AniFile.h"
#include "cursor/IconGroup.h"
#include "formats/ImageLoading.h"
#include "formats/PngFile.h"
#include "library/AnyFileCursors.h"

namespace fs = std::filesystem;
using namespace browsetest;

namespace {

// Stands in for a real converter in the name test: PlaceBatchOutput hands it the path to write,
// and the true it returns reports success. The lambda that returns false further down is the
// failing counterpart.
bool WriteText(const std::string& path) {
    orvtest::WriteAll(path, {'x'});
    return true;
}

// icotool's listing of a file, one line per image.
std::string IcotoolList(const fs::path& path) {
    // RunCommand puts the program's output here; errors go to /dev/null, so a file icotool can't
    // read shows up as missing lines in the listing.
    std::string out;
    orvtest::RunCommand("icotool -l '" + path.string() + "' 2>/dev/null", &out);
    return out;
}

// Builds an animated cursor of square 32-bit frames in memory, then stores it. The ASSERT ends
// just this helper, so after a failure here the calling test still runs on, without the file.
void WriteAni(const fs::path& path, int frames, int side) {
    IconImageList images;
    for (int i = 0; i < frames; ++i) images.push_back(cursortest::MakeImage(side, side, 32, i + 1));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteAniToMemory(bytes, ImagePointers(images), "t", "a"));
    orvtest::WriteAll(path, bytes);
}

}  // namespace

// Outputs take the first free name; a trailing " (n)" of the source is dropped first; nothing is
// ever replaced and the temporary file goes.
TEST(BatchOutputs, NamesBesideTheSource) {
    orvtest::TempDir dir;
    // This source is not created on disk: the output name comes from the path alone.
    const std::string arrow = (dir / "arrow.cur").string();
    // Takes the plain name in advance, so the first case has to move on to "arrow (2).png".
    orvtest::WriteAll(dir / "arrow.png", {'o', 'l', 'd'});
    struct Case {
        std::string source;
        std::string expected;
    };
    // The order matters, because each output stays in the folder. The second source, "arrow
    // (2).cur", is cut back to "arrow"; arrow.png and the first case's "arrow (2).png" are taken
    // by then, so it gets number 3. "hand (7)" is cut to "hand", which is free.
    const Case cases[] = {
        {arrow, "arrow (2).png"},
        {(dir / "arrow (2).cur").string(), "arrow (3).png"},
        {(dir / "hand (7).cur").string(), "hand.png"},
    };
    for (const Case& c : cases) {
        const std::string out = PlaceBatchOutput(c.source, "png", WriteText);
        EXPECT_EQ(fs::path(out).filename().string(), c.expected) << c.source;
    }
    EXPECT_EQ(orvtest::ReadAll(dir / "arrow.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
    // A writer that fails gives an empty path. The count below comes after this call, so it covers
    // what a failed write leaves behind too.
    EXPECT_TRUE(PlaceBatchOutput(arrow, "png", [](const std::string&) { return false; }).empty());
    size_t entries = 0;
    // Adds 1 for a name that starts with a dot, the form a leftover temporary file would have.
    for (const auto& e : fs::directory_iterator(dir.path())) entries += e.path().filename().string()[0] == '.';
    EXPECT_EQ(entries, 0u) << "no temporary file left";
}

TEST(BatchImages, FromStaticAndAnimatedCursors) {
    orvtest::TempDir dir;
    WriteCursorFile(dir / "arrow.cur", 3);  // 32, 16 and 48 pixels
    WriteAni(dir / "busy.ani", 8, 32);
    struct Case {
        std::string file;
        int size, colorClass;
        int width, height;
    };
    // For a static cursor the size asked picks the image: 48 finds the third one, 16 the second.
    const Case cases[] = {
        {"arrow.cur", 48, 66, 48, 48},
        {"arrow.cur", 16, 66, 16, 16},
        // 8 frames of 32 x 32: a 256 x 32 filmstrip, whatever the size asked.
        {"busy.ani", 16, 1, 256, 32},
    };
    for (const Case& c : cases) {
        CDIB image;
        ASSERT_TRUE(BatchImageFromCursor((dir / c.file).string(), c.size, c.colorClass, image)) << c.file;
        EXPECT_EQ(image.GetWidth(), c.width) << c.file << c.size;
        EXPECT_EQ(image.GetHeight(), c.height) << c.file << c.size;
        // The result has 32 bits per pixel for both colour classes used in the table.
        EXPECT_EQ(image.GetBitCount(), 32);
    }
    CDIB none;
    orvtest::WriteAll(dir / "broken.cur", {'x'});
    EXPECT_FALSE(BatchImageFromCursor((dir / "broken.cur").string(), 32, 66, none));
    // Both functions take a zero-based choice and return the value behind it, not the position
    // itself.
    EXPECT_EQ(BatchImageSize(2), 48);
    EXPECT_EQ(BatchImageColorClass(3), 18);
}

// The default choices (rows 02, 05, 08, 11): 32 x 32 at 32, 8, 4 and 1 bits, hot spot (0, 0), as
// icotool lists the written cursor.
TEST(BatchCursors, StaticDefaultsJudgedByIcotool) {
    if (!orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool missing";
    orvtest::TempDir dir;
    RegisterImageFormatReaders();
    orvtest::WriteAll(dir / "wide.png", cursortest::EncodePng(64, 48, cursortest::PatternRgba(64, 48)));
    CDIB source;
    ASSERT_TRUE(BatchSourceImage((dir / "wide.png").string(), false, 0, source));
    EXPECT_EQ(source.GetWidth(), 64);
    EXPECT_EQ(source.GetHeight(), 64) << "made square";
    // Zero-based places of the rows named above: row 02 is ticked[1], row 05 is ticked[4], and so
    // on.
    std::array<int, 16> ticked{};
    ticked[1] = ticked[4] = ticked[7] = ticked[10] = 1;
    CursorObjectList formats = BuildBatchStaticCursor(source, ticked, true);
    ASSERT_EQ(formats.size(), 4u);
    // The formats are written under a temporary name first. The source is wide.png, so "wide.cur"
    // is still free and needs no number.
    const std::string out = PlaceBatchOutput((dir / "wide.png").string(), "cur",
                                             [&](const std::string& temp) { return WriteCurFile(formats, temp); });
    ASSERT_EQ(fs::path(out).filename(), "wide.cur");
    const std::string listing = IcotoolList(out);
    for (const char* depth : {"--bit-depth=32", "--bit-depth=8", "--bit-depth=4", "--bit-depth=1"})
        EXPECT_NE(listing.find(depth), std::string::npos) << listing;
    EXPECT_NE(listing.find("--hotspot-x=0 --hotspot-y=0"), std::string::npos) << listing;
    // One line per image: together with the four depths found above, this rules out extra or
    // doubled images.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 4) << listing;
    EXPECT_TRUE(BuildBatchStaticCursor(source, {}, true).empty()) << "nothing ticked, nothing made";
}

// Shows when the chosen frame count applies: a strip brings its own count, other sources are
// filled up to format.frames.
TEST(BatchCursors, AnimatedFramesFromStripsAndStills) {
    orvtest::TempDir dir;
    RegisterImageFormatReaders();
    orvtest::WriteAll(dir / "strip.png", cursortest::EncodePng(320, 32, cursortest::PatternRgba(320, 32)));
    orvtest::WriteAll(dir / "still.png", cursortest::EncodePng(64, 48, cursortest::PatternRgba(64, 48)));
    WriteCursorFile(dir / "arrow.cur", 2);
    BatchAniFormat format;
    // Differs from the strip's 320 / 32 = 10 frames on purpose, so the test can tell which of the
    // two counts was used.
    format.frames = 5;
    format.jiffies = 12;
    struct Case {
        std::string file;
        size_t frames;
    };
    // A 320 x 32 strip: 10 frames; a 64 x 48 picture (no grid): squared and repeated; a cursor:
    // the chosen number of frames.
    for (const Case& c : {Case{"strip.png", 10}, Case{"still.png", 5}, Case{"arrow.cur", 5}}) {
        CDIB source;
        ASSERT_TRUE(BatchAnimatedSource((dir / c.file).string(), false, 0, source)) << c.file;
        CursorObjectList frames = BuildBatchAnimatedCursor(source, format, true);
        ASSERT_EQ(frames.size(), c.frames) << c.file;
        // The still is 64 pixels wide and squared to 64, yet its frames come out 32 wide like the
        // others.
        EXPECT_EQ(frames.front()->m_nWidth, 32);
        // Read from the last frame, which shows that the rate set in format.jiffies reaches the
        // end of the list.
        EXPECT_EQ(frames.back()->m_iconImage.m_wRate, 12);
    }
}

// An icon's images sorted by depth, then size; the file stays an icon (type 1) with planes and
// bit counts in its entries, as icotool and Pillow read it.
TEST(BatchIcons, RewrittenInOrder) {
    orvtest::TempDir dir;
    IconImageList images;
    // The images go in as 32, 8 and 4 bits, the reverse of the order expected after the rewrite.
    images.push_back(cursortest::MakeImage(16, 16, 32, 1));
    images.push_back(cursortest::MakeImage(48, 48, 8, 2));
    images.push_back(cursortest::MakeImage(32, 32, 4, 3));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteCurToMemory(bytes, ImagePointers(images)));
    // Byte 2 of the header holds the file type. The cursor writer fills the entry fields at
    // offsets 4 and 6 with the hot spot, where an icon has planes and bit count, so the rewrite
    // has to supply these.
    bytes[2] = 1;  // an icon file
    const fs::path icon = dir / "app.ico";
    orvtest::WriteAll(icon, bytes);
    ASSERT_TRUE(RewriteIconFile(icon.string()));
    const std::vector<uint8_t> out = orvtest::ReadAll(icon);
    // A 6-byte header and three 16-byte entries must be there before the bytes below are read.
    ASSERT_GE(out.size(), 6u + 3 * 16);
    EXPECT_EQ(out[2], 1) << "an icon file";
    // Entries start at 6, 22 and 38. Within an entry, byte 0 is the width, byte 4 the low byte of
    // the planes and byte 6 the low byte of the bit count.
    const int sides[] = {out[6], out[6 + 16], out[6 + 32]};
    const int bits[] = {out[6 + 6], out[6 + 16 + 6], out[6 + 32 + 6]};
    EXPECT_EQ(std::vector<int>(std::begin(bits), std::end(bits)), (std::vector<int>{4, 8, 32}));
    // Sorting by size first would give 16, 32, 48; the order 32, 48, 16 follows from the depths 4,
    // 8, 32.
    EXPECT_EQ(std::vector<int>(std::begin(sides), std::end(sides)), (std::vector<int>{32, 48, 16}));
    EXPECT_EQ(out[6 + 4], 1) << "planes";
    if (orvtest::HasProgram("icotool")) {
        const std::string listing = IcotoolList(icon);
        EXPECT_NE(listing.find("--icon --index=1 --width=32 --height=32 --bit-depth=4"), std::string::npos) << listing;
    }
    const std::string python = orvtest::PythonWithPillow();
    if (!python.empty()) {
        std::string sizes;
        // The sizes are sorted in Python, so this checks that Pillow finds the three images, not
        // their order in the file.
        orvtest::RunCommand(python + " -c \"from PIL import Image; im = Image.open('" + icon.string() +
                                "'); print(im.format, sorted(im.info['sizes']))\"",
                            &sizes);
        EXPECT_EQ(sizes, "ICO [(16, 16), (32, 32), (48, 48)]\n");
    }
    // A file that can't be read as an icon is refused and keeps its content.
    orvtest::WriteAll(dir / "bad.ico", {'x'});
    EXPECT_FALSE(RewriteIconFile((dir / "bad.ico").string()));
    EXPECT_EQ(orvtest::ReadAll(dir / "bad.ico"), (std::vector<uint8_t>{'x'}));
}
