/*
 * Tests reading and writing of BMP files against three kinds of evidence: byte layouts assembled
 * by hand, the decoding done by Pillow, and a round trip through the program's own reader. Build
 * turns a BmpRecipe into file bytes, which go to the reader from memory or by way of a temporary
 * directory. DecodeBlock and PillowDecode bring both views into the same Decoded form, so that
 * comparing pictures becomes comparing strings. Tests that need Pillow are skipped without it, and
 * ImageMagick's convert and identify add further checks where they are installed. The remaining
 * tests pin down refusals, RLE8 expansion, progress reports, and what is on disk after a write
 * succeeds or fails.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>

#include "common/TestSupport.h"
#include "image/BmpFile.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "image/ProgressRecorder.h"
#include "platform/core/Progress.h"

namespace fs = std::filesystem;
using orvtest::ReadAll;
using orvtest::TempDir;
using orvtest::WriteAll;

namespace {

// ---------------------------------------------------------------------------------------------
// Building files by hand

struct BmpRecipe {
    // The defaults describe an uncompressed 2 x 2 picture with 24 bits. The fields are not checked
    // against each other, so a test can describe a file that contradicts itself.
    uint32_t headerSize = 40;
    int32_t width = 2;
    // A negative height marks a top-down file, whose first stored row is the top one.
    int32_t height = 2;
    uint16_t bits = 24;
    uint32_t compression = BI_RGB;
    uint32_t clrUsed = 0;
    // Written as given and not worked out from the pixels; 0 leaves the reader to find the size
    // itself.
    uint32_t sizeImage = 0;
    std::vector<uint8_t> masks;    // after a 40-byte header, or inside a longer one
    std::vector<uint8_t> table;    // raw table bytes
    std::vector<uint8_t> pixels;   // raw pixel bytes
    int64_t offBits = -1;          // -1: directly after the table; 0 is written as it is
    // Just the first two characters reach the file, so the string must not be empty.
    const char* magic = "BM";
};

// Assembles file header, info header, masks, table and pixels in that order. The result may be
// damaged on purpose: the sizes and counts of the recipe are written even where the bytes that
// follow do not match them.
std::vector<uint8_t> Build(const BmpRecipe& s) {
    // At least 4 bytes, so that the size field has room even when a recipe claims a header size of
    // 0.
    std::vector<uint8_t> header(std::max<uint32_t>(s.headerSize, 4), 0);
    orv::WriteLe32(header.data(), s.headerSize);
    // The 12-byte header holds width and height as 16-bit values at offsets 4 and 6, where the
    // longer headers use 32 bits. Sizes below 40 other than 12 get just their size field, the rest
    // staying zero.
    if (s.headerSize == 12) {
        orv::WriteLe16(&header[4], static_cast<uint16_t>(s.width));
        orv::WriteLe16(&header[6], static_cast<uint16_t>(s.height));
        orv::WriteLe16(&header[8], 1);
        orv::WriteLe16(&header[10], s.bits);
    } else if (s.headerSize >= 40) {
        BITMAPINFOHEADER h;
        h.biSize = s.headerSize;
        h.biWidth = s.width;
        h.biHeight = s.height;
        h.biBitCount = s.bits;
        h.biCompression = s.compression;
        h.biSizeImage = s.sizeImage;
        h.biClrUsed = s.clrUsed;
        WriteDibInfoHeader(header.data(), h);
    }
    // A header longer than 40 bytes takes the masks at its offset 40 and must be long enough to
    // hold them. Otherwise they follow the header and push the table back, 12 bytes for three
    // masks.
    std::vector<uint8_t> afterHeader;
    if (s.headerSize > 40)
        std::copy(s.masks.begin(), s.masks.end(), header.begin() + 40);
    else
        afterHeader = s.masks;
    // With the defaults this is 14 + 40 = 54. An explicit offBits replaces it in the file header,
    // even when it points back into the headers.
    const size_t tableEnd = 14 + header.size() + afterHeader.size() + s.table.size();
    const size_t off = s.offBits >= 0 ? static_cast<size_t>(s.offBits) : tableEnd;
    std::vector<uint8_t> file(14);
    file[0] = static_cast<uint8_t>(s.magic[0]);
    file[1] = static_cast<uint8_t>(s.magic[1]);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), afterHeader.begin(), afterHeader.end());
    file.insert(file.end(), s.table.begin(), s.table.end());
    // An offset beyond the table leaves a gap of zeros before the pixels. A smaller one moves
    // nothing: the pixels still follow the table and just the stored offset differs.
    if (off > file.size()) file.resize(off, 0);
    file.insert(file.end(), s.pixels.begin(), s.pixels.end());
    // The total size is known only now that the pixels are in place, so both file header fields
    // are filled in last.
    orv::WriteLe32(&file[2], static_cast<uint32_t>(file.size()));
    orv::WriteLe32(&file[10], static_cast<uint32_t>(off));
    return file;
}

// Lays the masks out as consecutive little-endian 32-bit values, so 0xF800 becomes the bytes 00 F8
// 00 00.
std::vector<uint8_t> Masks(std::initializer_list<uint32_t> masks) {
    std::vector<uint8_t> out;
    for (uint32_t m : masks) {
        out.resize(out.size() + 4);
        orv::WriteLe32(&out[out.size() - 4], m);
    }
    return out;
}

PackedDib ReadBytes(const std::vector<uint8_t>& bytes) { return ReadBmpFromMemory(bytes.data(), bytes.size()); }

// ---------------------------------------------------------------------------------------------
// Decoding for comparisons: pixels top row first as hex "rrggbb..." and alpha "aa...".

struct Decoded {
    bool ok = false;
    int width = 0;
    int height = 0;
    std::string rgb;
    std::string alpha;  // "-" when there is none
};

// Two digits for each byte, high half first and in lower case, as Python's bytes.hex() prints
// them; the strings are compared directly.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Goes through DibToDdb, so the comparison covers the colour table and row order as well as the
// raw bytes. A block that cannot be converted comes back with ok false.
Decoded DecodeBlock(const PackedDib& dib) {
    Decoded d;
    DeviceBitmap b = DibToDdb(dib);
    if (b.IsNull()) return d;
    d.ok = true;
    d.width = b.Width();
    d.height = b.Height();
    std::vector<uint8_t> rgb, alpha;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            // The raw value holds alpha in the top byte, then red, green and blue: 0x80FF0010
            // gives "ff0010" and alpha "80".
            const uint32_t raw = b.GetRaw(x, y);
            rgb.push_back(static_cast<uint8_t>(raw >> 16));
            rgb.push_back(static_cast<uint8_t>(raw >> 8));
            rgb.push_back(static_cast<uint8_t>(raw));
            alpha.push_back(static_cast<uint8_t>(raw >> 24));
        }
    d.rgb = Hex(rgb);
    // The dash is the same mark the Python script prints for an image without an alpha band.
    d.alpha = GetDibBitCount(dib.Data()) == 32 ? Hex(alpha) : "-";
    return d;
}

// Prints one line for each file: path, width, height, colours and alpha, or the path and the word
// error. A file that fails is caught by itself, so the files after it are still decoded.
const char* kPillowDecode = R"(import sys
from PIL import Image
for f in sys.argv[1:]:
    try:
        im = Image.open(f)
        im.load()
        a = im.getchannel('A').tobytes().hex() if 'A' in im.getbands() else '-'
        print(f, im.size[0], im.size[1], im.convert('RGB').tobytes().hex(), a)
    except Exception as e:
        print(f, 'error')
)";

// Pillow's view of each file, keyed by path.
std::map<std::string, Decoded> PillowDecode(const std::string& python, const TempDir& dir,
                                            const std::vector<fs::path>& files) {
    // One Python process decodes the whole list. The paths are put in single quotes for the shell
    // and later split at white space, so they must contain neither quotes nor blanks.
    orvtest::WriteText(dir / "decode.py", kPillowDecode);
    std::string cmd = python + " '" + (dir / "decode.py").string() + "'";
    for (const auto& f : files) cmd += " '" + f.string() + "'";
    std::string out;
    EXPECT_EQ(orvtest::RunCommand(cmd, &out), 0);
    std::map<std::string, Decoded> result;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string file, w;
        in >> file >> w;
        // The second word is either the width or "error"; an error line leaves ok false and is
        // still entered under its path, so a lookup finds it.
        Decoded d;
        if (w != "error") {
            d.ok = true;
            d.width = std::stoi(w);
            in >> d.height >> d.rgb >> d.alpha;
        }
        result[file] = d;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Files written by other programs are read as they read them

const char* kMakeFixtures = R"(import sys, os
from PIL import Image
d = sys.argv[1]
W, H = 13, 7
rgb = Image.new('RGB', (W, H))
rgba = Image.new('RGBA', (W, H))
for y in range(H):
    for x in range(W):
        c = ((x * 37) % 256, (y * 53) % 256, ((x + y) * 29) % 256)
        rgb.putpixel((x, y), c)
        rgba.putpixel((x, y), c + ((x * 19 + y * 7 + 1) % 256,))
rgb.save(os.path.join(d, 'src.png'))
rgba.save(os.path.join(d, 'srca.png'))
rgb.quantize(16).save(os.path.join(d, 'pal16.png'))
rgb.convert('1').save(os.path.join(d, 'pil_1.bmp'))
rgb.convert('L').save(os.path.join(d, 'pil_l8.bmp'))
rgb.quantize(60).save(os.path.join(d, 'pil_p8.bmp'))
rgb.save(os.path.join(d, 'pil_24.bmp'))
rgba.save(os.path.join(d, 'pil_32.bmp'))
)";

// Collects files from Pillow, from convert where present, and from Build, then checks two things
// for each: the block has the normal form our reader promises, and its pixels equal Pillow's.
TEST(BmpRead, FilesOfOtherProgramsDecodeAsPillowSees) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
    TempDir dir;
    orvtest::WriteText(dir / "make.py", kMakeFixtures);
    ASSERT_EQ(orvtest::RunCommand(python + " '" + (dir / "make.py").string() + "' '" + dir.path().string() + "'"), 0);

    struct Case {
        std::string file;
        int bits;               // depth of the block we return
        std::string alphaFrom;  // file whose alpha we must match ("" = none)
    };
    std::vector<Case> cases = {
        {"pil_1.bmp", 1, ""}, {"pil_l8.bmp", 8, ""}, {"pil_p8.bmp", 8, ""},
        {"pil_24.bmp", 24, ""}, {"pil_32.bmp", 32, "srca.png"},
    };
    if (orvtest::HasProgram("convert")) {
        // The opening quote here is closed inside each argument below. For the first one the shell
        // sees '<dir>/pal16.png' BMP3:'<dir>/im_4.bmp', where the format prefix and the quoted
        // path join into one word.
        const std::string in = "'" + dir.path().string() + "/";
        const std::pair<const char*, const char*> made[] = {
            {"pal16.png' BMP3:", "im_4.bmp"},
            {"pal16.png' -compress RLE BMP3:", "im_rle8.bmp"},
            {"srca.png' BMP:", "im_v5_32.bmp"},
            {"src.png' -define bmp:subtype=RGB565 BMP:", "im_565.bmp"},
            {"src.png' -define bmp:subtype=RGB555 BMP:", "im_555.bmp"},
            {"src.png' BMP2:", "im_os2.bmp"},
        };
        for (const auto& [args, out] : made)
            ASSERT_EQ(orvtest::RunCommand("convert " + in + args + "'" + (dir / out).string() + "'"), 0) << out;
        cases.push_back({"im_4.bmp", 4, ""});
        cases.push_back({"im_rle8.bmp", 8, ""});
        cases.push_back({"im_v5_32.bmp", 32, "srca.png"});
        // The 16-bit files are expected as 24-bit blocks, since the reader widens them.
        cases.push_back({"im_565.bmp", 24, ""});
        cases.push_back({"im_555.bmp", 24, ""});
        cases.push_back({"im_os2.bmp", 24, ""});
    }
    // Made here: forms no tool above writes.
    {
        // Three pixels take 9 bytes and 3 more pad the row to 12. With the height negative, the
        // row starting 1, 2, 3 is the top one.
        BmpRecipe td;  // top-down 24 bits, 3 x 2
        td.width = 3;
        td.height = -2;
        td.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 11, 12, 13, 14, 15, 16, 17, 18, 0, 0, 0};
        WriteAll(dir / "td24.bmp", Build(td));
        cases.push_back({"td24.bmp", 24, ""});

        // Five 4-bit pixels fill two and a half bytes, padded to 4. The first row, 01 23 40, holds
        // the indices 0 to 4 and the second, FE DC B0, holds 15 down to 11.
        BmpRecipe core;  // 12-byte header, 4 bits, 16 three-byte entries
        core.headerSize = 12;
        core.width = 5;
        core.height = 2;
        core.bits = 4;
        for (int i = 0; i < 16; ++i) core.table.insert(core.table.end(), {uint8_t(i * 16), uint8_t(255 - i), uint8_t(i * 7)});
        core.pixels = {0x01, 0x23, 0x40, 0, 0xFE, 0xDC, 0xB0, 0};
        WriteAll(dir / "core4.bmp", Build(core));
        cases.push_back({"core4.bmp", 4, ""});

        // The table starts at 14 + 108 = 122 and the pixels at 122 + 12 = 134. A reader that
        // assumed a 40-byte header would take header bytes for colours.
        BmpRecipe v4;  // 108-byte header, 8 bits: the table follows the whole header
        v4.headerSize = 108;
        v4.width = 3;
        v4.height = 2;
        v4.bits = 8;
        v4.clrUsed = 3;
        v4.table = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
        v4.pixels = {0, 1, 2, 0, 2, 1, 0, 0};
        WriteAll(dir / "v4_8.bmp", Build(v4));
        cases.push_back({"v4_8.bmp", 8, ""});

        // The pixels are 0xFFFF, 0xF81F, 0x07E0 and 0x0821. The last has the value 1 in each of
        // its three fields, so it shows how the lowest steps are widened to 8 bits.
        BmpRecipe bf;  // 40-byte header with 5-6-5 masks after it, top-down
        bf.width = 2;
        bf.height = -2;
        bf.bits = 16;
        bf.compression = BI_BITFIELDS;
        bf.masks = Masks({0xF800, 0x07E0, 0x001F});
        bf.pixels = {0xFF, 0xFF, 0x1F, 0xF8, 0xE0, 0x07, 0x21, 0x08};
        WriteAll(dir / "bf565.bmp", Build(bf));
        cases.push_back({"bf565.bmp", 24, ""});
    }

    std::vector<fs::path> files;
    for (const Case& c : cases) files.push_back(dir / c.file);
    // The source image is decoded along with the rest because its alpha is the reference for the
    // 32-bit cases.
    files.push_back(dir / "srca.png");
    const auto pillow = PillowDecode(python, dir, files);
    const Decoded& srcAlpha = pillow.at((dir / "srca.png").string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        PackedDib dib = ReadDibFile(dir / c.file);
        DibInfo info;
        EXPECT_TRUE(GetDibInfo(dib, info));
        // The failed check above has already reported a null block; going on to the next case
        // keeps the other files tested.
        if (!dib) continue;
        // Whatever the file looked like, the block must have a 40-byte header, no compression,
        // rows stored bottom-up, and size and colour counts filled in to match its real layout.
        EXPECT_EQ(info.headerSize, 40u);
        EXPECT_EQ(info.bitCount, c.bits);
        const BITMAPINFOHEADER h = ReadDibInfoHeader(dib.Data());
        EXPECT_EQ(h.biCompression, BI_RGB);
        EXPECT_GT(h.biHeight, 0);
        EXPECT_EQ(h.biSizeImage, info.pixelBytes);
        EXPECT_EQ(h.biClrUsed, static_cast<uint32_t>(info.tableColors));
        EXPECT_EQ(h.biClrImportant, h.biClrUsed);
        const Decoded ours = DecodeBlock(dib);
        const Decoded& theirs = pillow.at((dir / c.file).string());
        EXPECT_TRUE(theirs.ok);
        EXPECT_EQ(ours.width, theirs.width);
        EXPECT_EQ(ours.height, theirs.height);
        EXPECT_EQ(ours.rgb, theirs.rgb);
        // Alpha is compared with the source picture and not with Pillow's reading of the BMP, so
        // the check does not depend on Pillow reporting an alpha band for that file.
        if (!c.alphaFrom.empty()) {
            EXPECT_EQ(ours.alpha, srcAlpha.alpha);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Files we write are read by other programs as we meant them

PackedDib PatternDib(int w, int h, int bits) {
    // Makes a block whose pixels vary in both directions, so that swapped rows, columns or
    // channels show up. Here y counts stored rows, so y = 0 is the bottom of the picture.
    PackedDib dib = CreateDib(w, h, static_cast<uint16_t>(bits));
    DibInfo info;
    EXPECT_TRUE(GetDibInfo(dib, info));
    uint8_t* rows = dib.Data() + info.bitsOffset;
    // Gives the 1-bit block a known table of black and white, 8 bytes straight after the 40-byte
    // header.
    if (bits == 1) {
        const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
        std::memcpy(dib.Data() + 40, bw, 8);
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = rows + static_cast<size_t>(y) * info.rowBytes;
        for (int x = 0; x < w; ++x) {
            const int v = x * 7 + y * 13;
            switch (bits) {
                // The leftmost pixel is the top bit of its byte. The OR here and in the 4-bit case
                // needs rows that start out as zeros.
                case 1: if (v % 3 == 0) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8)); break;
                // An even x goes into the high half of the byte and an odd x into the low half.
                case 4: row[x / 2] |= static_cast<uint8_t>((v % 16) << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = static_cast<uint8_t>(v); break;
                case 24:
                case 32: {
                    uint8_t* p = row + x * (bits / 8);
                    p[0] = static_cast<uint8_t>(v);
                    p[1] = static_cast<uint8_t>(v * 3);
                    p[2] = static_cast<uint8_t>(255 - v);
                    // Alpha runs 0, 40, 80 and so on, wrapping at x = 7 to 280 - 256 = 24. Some of
                    // it must be nonzero, because the reader turns a 32-bit file with no alpha at
                    // all into 24 bits.
                    if (bits == 32) p[3] = static_cast<uint8_t>(x * 40);
                    break;
                }
            }
        }
    }
    return dib;
}

// Writes one file at each depth and checks it twice, through our own reader and through Pillow.
// The width of 11 makes the rows need padding at each depth below 32.
TEST(BmpWrite, OtherProgramsReadOurFiles) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
    TempDir dir;
    std::vector<fs::path> files;
    std::map<std::string, Decoded> expected;
    for (int bits : {1, 4, 8, 24, 32}) {
        PackedDib dib = PatternDib(11, 5, bits);
        const fs::path file = dir / ("w" + std::to_string(bits) + ".bmp");
        ASSERT_EQ(WriteBmpFile(dib, file), kBmpWriteOk);
        files.push_back(file);
        expected[file.string()] = DecodeBlock(dib);

        // And back through our own reader unchanged (32-bit alpha is not all 0 here).
        PackedDib back = ReadDibFile(file);
        ASSERT_TRUE(back);
        DibInfo a, b;
        ASSERT_TRUE(GetDibInfo(dib, a));
        ASSERT_TRUE(GetDibInfo(back, b));
        // Compares table and pixels in one stretch. The headers are left out, and the offsets come
        // from each block's own information.
        EXPECT_EQ(0, std::memcmp(dib.Data() + a.tableOffset, back.Data() + b.tableOffset,
                                 a.bitsOffset - a.tableOffset + a.pixelBytes))
            << bits;
    }
    const auto pillow = PillowDecode(python, dir, files);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.filename().string());
        const Decoded& theirs = pillow.at(f.string());
        const Decoded& ours = expected[f.string()];
        ASSERT_TRUE(theirs.ok);
        EXPECT_EQ(theirs.width, 11);
        EXPECT_EQ(theirs.height, 5);
        EXPECT_EQ(theirs.rgb, ours.rgb);
        if (orvtest::HasProgram("identify")) {
            std::string out;
            EXPECT_EQ(orvtest::RunCommand("identify -format '%w %h' '" + f.string() + "'", &out), 0);
            EXPECT_EQ(out, "11 5");
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Hand-made files

TEST(BmpRead, DamagedOrUnsupportedFilesGiveNull) {
    // The sound file that the cases start from: 3 pixels padded to 4 bytes, times 2 rows, is 8
    // bytes after a full table of 1024.
    BmpRecipe good;
    good.bits = 8;
    good.width = 3;
    good.height = 2;
    good.table.assign(256 * 4, 0x55);
    good.pixels.assign(8, 1);
    // The unchanged recipe must be readable, or the refusals below would prove nothing about the
    // changes.
    ASSERT_TRUE(ReadBytes(Build(good)));

    // Each case alters a fresh copy of the good recipe, so changes do not add up from one case to
    // the next.
    struct Case {
        const char* what;
        std::function<void(BmpRecipe&)> change;
    };
    const Case cases[] = {
        {"not BM", [](BmpRecipe& s) { s.magic = "BA"; }},
        {"OS/2 header with Huffman coding", [](BmpRecipe& s) { s.headerSize = 64; s.compression = 3; }},
        {"header size 0", [](BmpRecipe& s) { s.headerSize = 0; }},
        {"width 0", [](BmpRecipe& s) { s.width = 0; }},
        {"negative width", [](BmpRecipe& s) { s.width = -3; }},
        {"width above the cap", [](BmpRecipe& s) { s.width = 30001; }},
        {"height above the cap", [](BmpRecipe& s) { s.height = -30001; }},
        {"most negative height", [](BmpRecipe& s) { s.height = INT32_MIN; }},
        {"depth 7", [](BmpRecipe& s) { s.bits = 7; }},
        {"RLE4", [](BmpRecipe& s) { s.bits = 4; s.compression = BI_RLE4; }},
        {"RLE8 top-down", [](BmpRecipe& s) { s.compression = BI_RLE8; s.height = -2; }},
        {"JPEG coding", [](BmpRecipe& s) { s.compression = 4; }},
        {"bit fields on 8 bits", [](BmpRecipe& s) { s.compression = BI_BITFIELDS; }},
        {"257 table entries", [](BmpRecipe& s) { s.clrUsed = 257; }},
        {"huge table count", [](BmpRecipe& s) { s.clrUsed = 0x40000000; }},
        {"pixel offset past the end", [](BmpRecipe& s) { s.offBits = 100000; s.pixels.clear(); }},
        {"pixel offset inside the header", [](BmpRecipe& s) { s.offBits = 20; }},
        {"pixel data cut short", [](BmpRecipe& s) { s.pixels.pop_back(); }},
        {"table cut short", [](BmpRecipe& s) { s.table.resize(100); s.pixels.clear(); s.offBits = 0; }},
        {"RLE8 size past the end", [](BmpRecipe& s) { s.compression = BI_RLE8; s.sizeImage = 9; }},
        {"large and empty", [](BmpRecipe& s) { s.width = 30000; s.height = 30000; s.bits = 24; s.table.clear(); }},
    };
    for (const Case& c : cases) {
        BmpRecipe s = good;
        c.change(s);
        EXPECT_FALSE(ReadBytes(Build(s))) << c.what;
    }
    EXPECT_FALSE(ReadBytes({}));
    EXPECT_FALSE(ReadDibFile("/nonexistent/file.bmp"));
}

// The three-byte entries of the old header must grow to four bytes with a zero at the end. The
// block is then 40 + 16 * 4 + 4 = 108 bytes, the last 4 being the single padded row.
TEST(BmpRead, CoreHeaderIsWidened) {
    BmpRecipe s;
    s.headerSize = 12;
    s.width = 2;
    s.height = 1;
    s.bits = 4;
    for (int i = 0; i < 16; ++i) s.table.insert(s.table.end(), {uint8_t(i), uint8_t(i + 100), uint8_t(i + 200)});
    s.pixels = {0x5F, 0, 0, 0};
    PackedDib dib = ReadBytes(Build(s));
    ASSERT_TRUE(dib);
    const BITMAPINFOHEADER h = ReadDibInfoHeader(dib.Data());
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biClrUsed, 16u);
    EXPECT_EQ(h.biClrImportant, 16u);
    EXPECT_EQ(dib.Size(), 40u + 64 + 4);
    const uint8_t* t = dib.Data() + 40;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(t[4 * i], i);
        EXPECT_EQ(t[4 * i + 1], i + 100);
        EXPECT_EQ(t[4 * i + 2], i + 200);
        EXPECT_EQ(t[4 * i + 3], 0);
    }
    EXPECT_EQ(dib.Data()[40 + 64], 0x5F);
}

// The fourth byte counts as alpha only if some pixel has it nonzero. The two files differ in one
// byte, the alpha of the second pixel, and that alone keeps the depth at 32.
TEST(BmpRead, ThirtyTwoBitsWithoutAlphaBecomeTwentyFour) {
    TempDir dir;
    BmpRecipe s;
    s.bits = 32;
    s.width = 2;
    s.height = 1;
    s.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    WriteAll(dir / "a.bmp", Build(s));
    PackedDib dib = ReadDibFile(dir / "a.bmp");
    ASSERT_TRUE(dib);
    EXPECT_EQ(GetDibBitCount(dib.Data()), 24);
    // At 24 bits the second pixel starts at byte 3, so finding 4 there shows that the fourth bytes
    // were taken out and not just ignored.
    EXPECT_EQ(GetDibBits(dib.Data())[3], 4);
    s.pixels[7] = 1;
    WriteAll(dir / "b.bmp", Build(s));
    dib = ReadDibFile(dir / "b.bmp");
    ASSERT_TRUE(dib);
    EXPECT_EQ(GetDibBitCount(dib.Data()), 32);
    EXPECT_EQ(GetDibBits(dib.Data())[7], 1);
}

TEST(BmpRead, TableRunningPastThePixelOffsetIsReadToTheFileEnd) {
    // 8 bits, no count, but only two entries before the pixel data: the table goes on into the
    // pixel bytes as far as the file goes, the rest is black.
    BmpRecipe s;
    s.bits = 8;
    s.width = 2;
    s.height = 1;
    s.table = {0, 0, 255, 0, 0, 255, 0, 0};
    s.pixels = {1, 0, 0, 0};
    PackedDib dib = ReadBytes(Build(s));
    ASSERT_TRUE(dib);
    EXPECT_EQ(GetDibTableColors(dib.Data()), 256);
    // The pixel's index 1 picks the second entry, whose bytes 0, 255, 0 are pure green. The pixels
    // are still read from the stored offset although the table ran over them.
    EXPECT_EQ(DibToDdb(dib).GetPixel(0, 0), 0x0000FF00u);

    // No entry at all before the pixel data: the entries come from the pixel bytes.
    s.bits = 1;
    // The file now ends 4 bytes after its headers. Those bytes supply the first entry and also the
    // pixel row, and the second entry has no bytes left to come from.
    s.table.clear();
    s.pixels = {0x80, 0, 0, 0};
    dib = ReadBytes(Build(s));
    ASSERT_TRUE(dib);
    DibInfo info;
    EXPECT_TRUE(GetDibInfo(dib, info));
    EXPECT_EQ(info.tableColors, 2);
}

// Walks through each kind of RLE8 code in one stream. The delta starts at column 4 of the second
// stored row and leads to column 5 of the third.
TEST(BmpRead, Rle8ExpandsToPlainRows) {
    BmpRecipe s;
    s.bits = 8;
    s.width = 6;
    s.height = 3;
    s.compression = BI_RLE8;
    s.table.assign(256 * 4, 0);
    s.pixels = {
        3, 7,                  // run of three 7s
        0, 3, 1, 2, 3, 0,      // absolute run of 3 and its pad byte
        0, 0,                  // end of line
        0, 4, 4, 5, 6, 8,      // absolute run of 4: no pad
        0, 2, 1, 1,            // delta: one right, one up
        2, 9,                  // run at column 5 of the top row, on into its padding
        0, 1,                  // end of bitmap
        5, 5,                  // never reached
    };
    PackedDib dib = ReadBytes(Build(s));
    ASSERT_TRUE(dib);
    const BITMAPINFOHEADER h = ReadDibInfoHeader(dib.Data());
    EXPECT_EQ(h.biCompression, BI_RGB);
    // Six pixels are padded to 8 bytes a row. The size must describe the expanded rows and not the
    // length of the codes.
    EXPECT_EQ(h.biSizeImage, 8u * 3);
    const uint8_t* rows = GetDibBits(dib.Data());
    const std::vector<uint8_t> got(rows, rows + 24);
    const std::vector<uint8_t> want = {7, 7, 7, 1, 2, 3, 0, 0,   //
                                       4, 5, 6, 8, 0, 0, 0, 0,   //
                                       0, 0, 0, 0, 0, 9, 9, 0};  // the run went on into the padding
    EXPECT_EQ(got, want);
}

TEST(BmpRead, Rle8NeverWritesOutsideTheRows) {
    // Codes that overrun every way; ASan would catch a write outside the block. Codes that run
    // out before the picture's end (no end-of-bitmap code, rows not reached) are a cut file.
    const struct {
        // The flag tells whether the codes count as a complete picture. Overrunning the image is
        // tolerated; stopping short of it is refused.
        std::vector<uint8_t> codes;
        bool whole;
    } streams[] = {
        {{255, 1, 255, 2, 255, 3, 255, 4}, true},                  // runs far beyond the image
        {{0, 2, 255, 255, 1, 1}, true},                            // delta beyond the image, then a run
        {{0, 2, 3, 0, 0, 255, 9, 9, 9}, false},                    // absolute run longer than the codes
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}, true},              // end of line past the last row
        {{0, 2}, false},                                           // delta without its bytes
        {{200, 3, 0, 0, 200, 4, 0, 0, 200, 5, 0, 0, 9, 9}, true},  // rows overrun, then end of line
        {{3, 1, 0, 0, 3, 2}, true},                                // both rows, no end-of-bitmap code
        {{3, 1, 0, 0, 2, 2}, false},                               // the last row cut short
        {{3, 1, 0, 0}, false},                                     // the last row missing
    };
    for (const auto& stream : streams) {
        BmpRecipe s;
        s.bits = 8;
        s.width = 3;
        s.height = 2;
        s.compression = BI_RLE8;
        s.table.assign(8, 0);
        // A count of 2 keeps the table at 8 bytes, so a good result is 40 + 8 + 2 * 4 = 56 bytes
        // however far the codes overrun.
        s.clrUsed = 2;
        s.pixels = stream.codes;
        PackedDib dib = ReadBytes(Build(s));
        ASSERT_EQ(static_cast<bool>(dib), stream.whole) << ::testing::PrintToString(stream.codes);
        if (dib) EXPECT_EQ(dib.Size(), 40u + 8 + 8);
    }
    // The decoder on its own, with a block smaller than the header says.
    std::vector<uint8_t> rows(5, 0xEE);
    BITMAPINFOHEADER h;
    h.biWidth = 4;
    h.biHeight = 100;
    const uint8_t codes[] = {255, 1};
    DecodeRle8(h, rows.data(), 4, codes, sizeof codes);
    EXPECT_EQ(rows[3], 1);
    EXPECT_EQ(rows[4], 0xEE);
}

// A row of 200 pixels is 600 bytes and needs no padding, so 100 rows make 60000. The reports show
// a first piece of 32767 bytes and then the remaining 27233.
TEST(BmpRead, ProgressWhileShownAndSilenceWhenQuiet) {
    BmpRecipe s;
    s.width = 200;
    s.height = 100;
    s.pixels.assign(60000, 3);
    const std::vector<uint8_t> bytes = Build(s);
    {
        orvtest::ProgressRecorder rec;
        ASSERT_TRUE(ReadBytes(bytes));
        EXPECT_EQ(rec.log, (std::vector<std::string>{"begin Reading BMP...", "set 32767/60000", "set 60000/60000", "end"}));
    }
    {
        orvtest::ProgressRecorder rec;
        // This shortens the recipe and not the bytes built earlier, so the last block still reads
        // the complete file.
        s.pixels.resize(59999);  // cut short: refused before any progress is begun
        EXPECT_FALSE(ReadBytes(Build(s)));
        EXPECT_TRUE(rec.log.empty());
    }
    {
        orvtest::ProgressRecorder rec;
        // Silences progress until the end of the block while the recorder is still listening, so
        // an empty log means that nothing was reported.
        orv::QuietProgress quiet;
        ASSERT_TRUE(ReadBytes(bytes));
        EXPECT_TRUE(rec.log.empty());
    }
}

// The BMP starts 4 bytes into the file, so its pixel offset of 54 means position 58. An offset
// taken from the start of the file would miss the pixels by 4 bytes.
TEST(BmpRead, FromHandleCountsFromTheCurrentPosition) {
    TempDir dir;
    BmpRecipe s;
    s.width = 1;
    s.height = 1;
    s.pixels = {1, 2, 3, 0};
    std::vector<uint8_t> bytes = {'j', 'u', 'n', 'k'};
    const std::vector<uint8_t> bmp = Build(s);
    bytes.insert(bytes.end(), bmp.begin(), bmp.end());
    WriteAll(dir / "x.bin", bytes);
    FILE* f = std::fopen((dir / "x.bin").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::fseek(f, 4, SEEK_SET);
    PackedDib dib = ReadBmpFromHandle(fileno(f));
    std::fclose(f);
    ASSERT_TRUE(dib);
    EXPECT_EQ(GetDibBits(dib.Data())[2], 3);
}

// ---------------------------------------------------------------------------------------------
// Writing

TEST(BmpWrite, LayoutOfSmallFiles) {
    // For 2 x 2 at 24 bits a row is 6 bytes padded to 8, giving 54 + 16 = 70. For one 8-bit pixel
    // the full table puts the pixels at 54 + 1024 = 1078, and the padded row ends the file at
    // 1082.
    TempDir dir;
    ASSERT_EQ(WriteBmpFile(CreateDib(2, 2, 24), dir / "a.bmp"), kBmpWriteOk);
    std::vector<uint8_t> a = ReadAll(dir / "a.bmp");
    ASSERT_EQ(a.size(), 70u);
    EXPECT_EQ(a[0], 'B');
    EXPECT_EQ(a[1], 'M');
    EXPECT_EQ(orv::ReadLe32(&a[2]), 70u);
    EXPECT_EQ(orv::ReadLe32(&a[6]), 0u);
    EXPECT_EQ(orv::ReadLe32(&a[10]), 54u);
    EXPECT_EQ(orv::ReadLe32(&a[14 + 20]), 16u);  // biSizeImage filled in

    ASSERT_EQ(WriteBmpFile(CreateDib(1, 1, 8), dir / "b.bmp"), kBmpWriteOk);
    std::vector<uint8_t> b = ReadAll(dir / "b.bmp");
    EXPECT_EQ(orv::ReadLe32(&b[10]), 1078u);
    EXPECT_EQ(b.size(), 1082u);
}

// Tells the result codes apart: no bitmap at all, a block the writer does not accept, and a path
// that cannot be written.
TEST(BmpWrite, RefusedBitmapsAndPaths) {
    TempDir dir;
    EXPECT_EQ(WriteBmpFile(PackedDib(), dir / "a.bmp"), kBmpWriteNoBitmap);
    PackedDib fields = CreateDib(2, 2, 32);
    // Offset 16 in the info header is the compression field; bit fields are refused on writing
    // although the reader accepts them.
    orv::WriteLe32(fields.Data() + 16, BI_BITFIELDS);
    EXPECT_EQ(WriteBmpFile(fields, dir / "a.bmp"), kBmpWriteBadBitmap);
    // A block with the 12-byte header is refused too, even though files with that header can be
    // read.
    PackedDib core = PackedDib::Allocate(12 + 8);
    orv::WriteLe32(core.Data(), 12);
    orv::WriteLe16(core.Data() + 4, 1);
    orv::WriteLe16(core.Data() + 6, 1);
    orv::WriteLe16(core.Data() + 10, 24);
    EXPECT_EQ(WriteBmpFile(core, dir / "a.bmp"), kBmpWriteBadBitmap);
    PackedDib shortBlock = CreateDib(4, 4, 24);
    // Offset 8 is the height. Five rows of 12 bytes need 60, but the block was made for four rows
    // and has 48.
    orv::WriteLe32(shortBlock.Data() + 8, 5);  // taller than its block
    EXPECT_EQ(WriteBmpFile(shortBlock, dir / "a.bmp"), kBmpWriteBadBitmap);
    // Checked after the four refusals, which must come before a file is created at the target.
    EXPECT_FALSE(fs::exists(dir / "a.bmp"));
    EXPECT_EQ(WriteBmpFile(CreateDib(2, 2, 24), dir / "missing" / "a.bmp"), kBmpWriteFailed);
}

TEST(BmpWrite, FailedWriteLeavesTheOldFile) {
    TempDir dir;
    const fs::path target = dir / "keep.bmp";
    ASSERT_EQ(WriteBmpFile(CreateDib(3, 3, 24), target), kBmpWriteOk);
    const std::vector<uint8_t> before = ReadAll(target);

    // A file-size limit makes the write of a larger image fail part-way.
    struct sigaction ignore {}, old {};
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call returns an error instead and the writer can deal with it.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limit = saved;
    // Lowering just the soft limit lets the process raise it again afterwards. The image needs 54
    // + 300 * 900 = 270054 bytes, well over 50000.
    limit.rlim_cur = 50000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // The result is kept and checked later, so that the limit and the signal handler are restored
    // before an assertion can leave the test.
    const uint16_t code = WriteBmpFile(CreateDib(300, 300, 24), target);
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);

    EXPECT_EQ(code, kBmpWriteFailed);
    EXPECT_EQ(ReadAll(target), before);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
}

// Writing must copy RLE8 codes as they stand, while reading the file back expands them.
TEST(BmpWrite, ReplacesAnExistingFileAndKeepsRleAsStored) {
    TempDir dir;
    const fs::path target = dir / "x.bmp";
    orvtest::WriteText(target, "old contents");
    PackedDib rle = CreateDib(4, 2, 8);
    BITMAPINFOHEADER h = ReadDibInfoHeader(rle.Data());
    h.biCompression = BI_RLE8;
    // The 8 bytes of pixel space hold just 4 bytes of codes, a run of four 9s and the end of the
    // bitmap. This size decides how much is written, as the expected file length shows.
    h.biSizeImage = 4;
    WriteDibInfoHeader(rle.Data(), h);
    const uint8_t codes[] = {4, 9, 0, 1};
    std::memcpy(GetDibBits(rle.Data()), codes, 4);
    ASSERT_EQ(WriteBmpFile(rle, target), kBmpWriteOk);
    const std::vector<uint8_t> file = ReadAll(target);
    ASSERT_EQ(file.size(), 14u + 40 + 1024 + 4);
    PackedDib back = ReadDibFile(target);
    ASSERT_TRUE(back);
    // Byte 3 is the last pixel of the run once expanded; in the stored codes it would be 1.
    EXPECT_EQ(GetDibBits(back.Data())[3], 9);
}

// The total of 60000 covers the pixel data alone; the 54 bytes of headers are not counted. The
// pieces are the same as when reading.
TEST(BmpWrite, ProgressInPieces) {
    TempDir dir;
    orvtest::ProgressRecorder rec;
    ASSERT_EQ(WriteBmpFile(CreateDib(200, 100, 24), dir / "p.bmp"), kBmpWriteOk);
    EXPECT_EQ(rec.log, (std::vector<std::string>{"begin Writing BMP...", "set 32767/60000", "set 60000/60000", "end"}));
}

}  // namespace
