// Swatch lists, the swatch file and the palette files.

#include <gtest/gtest.h>

#include <fstream>

#include "common/TestSupport.h"
#include "image/BmpFile.h"
#include "tools/Swatches.h"

namespace {

// Builds file content from 16-bit words, high byte first, which is the byte order of the swatch
// file. Values above 65535 lose their upper bits.
std::vector<uint8_t> Words(std::initializer_list<int> words) {
    std::vector<uint8_t> out;
    for (int w : words) out.push_back(static_cast<uint8_t>(w >> 8)), out.push_back(static_cast<uint8_t>(w));
    return out;
}

TEST(Swatches, SkyIsWrittenAsTheEntryBytes) {
    CSwatches list;
    list.InsertSwatch(std::make_unique<CColorSwatch>(255, 0, 128, "Sky"), -1);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(list.ToSwatchFileBytes(bytes));
    // Version 0 and count 1 come first, then the entry: colour space 0 and four component words. A
    // channel goes into the high byte with a zero low byte, so 255 becomes FF 00 and 128 becomes
    // 80 00. The name follows as a length byte that includes the closing zero, 4 for Sky, and then
    // its characters.
    const std::vector<uint8_t> expected = {0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00,
                                           0x80, 0x00, 0x00, 0x00, 0x04, 'S',  'k',  'y',  0x00};
    EXPECT_EQ(bytes, expected);
}

TEST(Swatches, DefaultEntries) {
    CSwatches list;
    list.ResetToDefault();
    ASSERT_EQ(list.GetSize(), 256);
    struct Case {
        int index, r, g, b;
    };
    const Case cases[] = {{32, 63, 0, 0},   {39, 255, 7, 7},   {47, 255, 233, 233}, {48, 63, 23, 0},
                          {96, 31, 63, 0},  {160, 0, 63, 63},  {255, 252, 233, 255}, {15, 255, 255, 255}};
    for (const Case& c : cases) {
        const CColorSwatch* s = list.GetAt(c.index);
        EXPECT_EQ((std::vector<int>{s->m_nRed, s->m_nGreen, s->m_nBlue}), (std::vector<int>{c.r, c.g, c.b})) << c.index;
    }
    EXPECT_EQ(list.GetAt(0)->m_strName, "Black");
    EXPECT_EQ(list.GetAt(31)->m_strName, "95% Gray");
    // An entry without a name is displayed as its colour in hex: 63, 0, 0 gives #3F0000.
    EXPECT_EQ(list.GetAt(32)->GetDisplayName(), "#3F0000");
}

// A file that begins with a version 2 section is refused, and so is a count of zero. The version 1
// file holds three entries of five words each, with no names between them, so the names come out
// empty.
TEST(Swatches, VersionsAndCounts) {
    CSwatches list;
    EXPECT_FALSE(list.LoadBytes(Words({2, 1, 0, 0, 0, 0, 0}), "aco"));
    EXPECT_FALSE(list.LoadBytes(Words({0, 0}), "aco"));
    EXPECT_TRUE(list.LoadBytes(Words({1, 3, 0, 0xFF00, 0, 0, 0, 0, 0, 0xFF00, 0, 0, 0, 0, 0, 0xFF00, 0}), "aco"));
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list.GetAt(1)->GetColor(), RGB(0, 255, 0));
    EXPECT_EQ(list.GetAt(2)->m_strName, "");
    EXPECT_EQ(list.GetAt(2)->m_nColorSpace, 0);
}

// The third entry breaks off after its colour space word. Loading reports failure, but the two
// complete entries stay in the list, so a caller that wants all or nothing has to clear it. A
// single byte is too short even for the version word.
TEST(Swatches, ShortFileFailsKeepingWhatWasRead) {
    CSwatches list;
    EXPECT_FALSE(list.LoadBytes(Words({1, 3, 0, 0xFF00, 0, 0, 0, 0, 0, 0xFF00, 0, 0, 0}), "vtco"));
    EXPECT_EQ(list.GetSize(), 2);
    EXPECT_FALSE(list.LoadBytes(std::vector<uint8_t>{0}, "vtco"));
}

// An entry in an unknown colour space becomes a black swatch without a name, but its four
// components and its name must still be read past. Otherwise the second entry would start in the
// wrong place and its colour and name would be garbage.
TEST(Swatches, UnknownSpaceConsumesItsComponentsAndName) {
    std::vector<uint8_t> data = Words({0, 2, 7, 1, 2, 3, 4});
    data.insert(data.end(), {3, 'a', 'b', 0});
    const std::vector<uint8_t> second = Words({0, 0x1200, 0x3400, 0x5600, 0});
    data.insert(data.end(), second.begin(), second.end());
    data.insert(data.end(), {3, 'O', 'k', 0});
    CSwatches list;
    ASSERT_TRUE(list.LoadBytes(data, ""));
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list.GetAt(0)->GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(list.GetAt(0)->m_strName, "");
    EXPECT_EQ(list.GetAt(1)->GetColor(), RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(list.GetAt(1)->m_strName, "Ok");
}

// The same space number 1 is read differently by version: as brightness in version 1 and as
// lightness in version 0. Pure red is therefore full brightness in the one and half lightness,
// 32767, in the other. The ink values run backwards, with 0 as full ink, and grey runs from 0 for
// white to 10000 for black.
TEST(Swatches, SpacesReadAsColours) {
    struct Case {
        int version, space, c0, c1, c2, c3;
        COLORREF expected;
    };
    const Case cases[] = {
        {0, 2, 0, 0, 0, 0, RGB(0, 0, 0)},                    // CMYK, full ink
        {0, 2, 65535, 65535, 65535, 65535, RGB(255, 255, 255)},  // no ink
        {0, 8, 0, 0, 0, 0, RGB(255, 255, 255)},              // grey 0 is white
        {0, 8, 10000, 0, 0, 0, RGB(0, 0, 0)},
        {1, 1, 0, 65535, 65535, 0, RGB(255, 0, 0)},          // Photoshop HSB: pure red
        {0, 1, 0, 65535, 32767, 0, RGB(255, 0, 0)},          // our own files: HSL, half lightness
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = Words({c.version, 1, c.space, c.c0, c.c1, c.c2, c.c3});
        // Version 0 entries carry a name, so an empty one is added: length 1 and the closing zero.
        // Without it the file would end too early and the load would fail.
        if (c.version == 0) data.insert(data.end(), {1, 0});
        CSwatches list;
        ASSERT_TRUE(list.LoadBytes(data, "aco"));
        EXPECT_EQ(list.GetAt(0)->GetColor(), c.expected) << c.space << " " << c.c0;
    }
}

TEST(Swatches, HsbSwatchSurvivesSaveAndLoad) {
    orvtest::TempDir dir;
    CSwatches list;
    list.InsertSwatch(std::make_unique<CColorSwatch>(30, 140, 200, "Café", 1), -1);
    list.InsertSwatch(std::make_unique<CColorSwatch>(1, 2, 3, std::string(300, 'n')), -1);
    const std::string path = (dir / "mine.vtco").string();
    ASSERT_TRUE(list.SaveFile(path));
    CSwatches back;
    ASSERT_TRUE(back.LoadFile(path));
    ASSERT_EQ(back.GetSize(), 2);
    const CColorSwatch* s = back.GetAt(0);
    EXPECT_EQ(s->m_nColorSpace, 1);
    EXPECT_NEAR(s->m_nRed, 30, 1);
    EXPECT_NEAR(s->m_nGreen, 140, 1);
    EXPECT_NEAR(s->m_nBlue, 200, 1);
    EXPECT_EQ(s->m_strName, "Café");
    // The length byte holds at most 255 and counts the closing zero, so 254 characters of the 300
    // remain.
    EXPECT_EQ(back.GetAt(1)->m_strName, std::string(254, 'n'));
}

// A hue, saturation and brightness or lightness swatch read back is its own colour, however
// often it goes through the program's own file (each start reads it, each end writes it); a
// name the code page cannot hold keeps its letters.
TEST(Swatches, ColoursAndNamesReadBackAsWritten) {
    orvtest::TempDir dir;
    const std::string path = (dir / "mine.vtco").string();
    // Photoshop's H240 S61% B76%, and every 7th step of each channel kept as an HSL swatch.
    std::vector<uint8_t> photoshop = Words({1, 1, 1, 43690, 39976, 49807, 0});
    CSwatches list;
    ASSERT_TRUE(list.LoadBytes(photoshop, "aco"));
    const COLORREF read = list.GetAt(0)->GetColor();
    // The value 49807 is 76% of 65535, which gives 193.8 for the strongest channel, and the
    // weakest is 193.8 * 0.39 = 75.6. Rounding gives 194 and 76, where cutting would give 193 and
    // 75.
    EXPECT_EQ(read, RGB(76, 76, 194)) << "rounded, not cut";
    list.GetAt(0)->m_strName = "Grün Ωmega 日本";
    // Each channel takes 37 values, 0 to 252, so this adds 37 * 37 * 37 = 50653 swatches. With the
    // first one that still fits the 16-bit count of the file.
    for (int r = 0; r < 256; r += 7)
        for (int g = 0; g < 256; g += 7)
            for (int b = 0; b < 256; b += 7)
                list.InsertSwatch(std::make_unique<CColorSwatch>(r, g, b, "", 1), -1);
    const int count = list.GetSize();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(list.SaveFile(path));
        CSwatches back;
        ASSERT_TRUE(back.LoadFile(path));
        ASSERT_EQ(back.GetSize(), count);
        EXPECT_EQ(back.GetAt(0)->m_strName, "Grün Ωmega 日本");
        int differing = 0;
        for (int k = 0; k < count; ++k) differing += back.GetAt(k)->GetColor() != list.GetAt(k)->GetColor();
        EXPECT_EQ(differing, 0);
        // The next round starts from what was just read, so each save works on the result of the
        // one before, and a colour that drifts a little each time would show up.
        list.RemoveAll();
        list.AppendCopies(&back);
    }
}

// An index past the end is cut to the end, and the return value is the position actually used: 5
// in an empty list gives 0, and 9 in a list of two gives 2. Inserting at 0 puts the second swatch
// in front, which is why the first quad has red 2.
TEST(Swatches, InsertPastTheEndAppends) {
    CSwatches list;
    EXPECT_EQ(list.InsertSwatch(std::make_unique<CColorSwatch>(1, 1, 1), 5), 0);
    EXPECT_EQ(list.InsertSwatch(std::make_unique<CColorSwatch>(2, 2, 2), 0), 0);
    EXPECT_EQ(list.InsertSwatch(std::make_unique<CColorSwatch>(3, 3, 3), 9), 2);
    EXPECT_EQ(list.GetAt(2)->m_nRed, 3);
    const std::vector<RGBQUAD> quads = list.ToRgbQuads();
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[0].rgbRed, 2);
    EXPECT_EQ(quads[0].rgbReserved, 0);
}

TEST(Swatches, PaletteFiles) {
    // A six-byte mark followed by records of four bytes, of which the first three are the colour.
    // The number of entries follows from the length of the data. Dropping one byte leaves the last
    // record incomplete, so the load fails but keeps the 47 whole ones.
    std::vector<uint8_t> pal = {'V', 'T', 'P', 'A', 'L', 0};
    for (int i = 0; i < 48; ++i) pal.insert(pal.end(), {uint8_t(i), 2, 3, 9});
    CSwatches a;
    EXPECT_TRUE(a.LoadBytes(pal, "pal"));
    EXPECT_EQ(a.GetSize(), 48);
    pal.pop_back();
    CSwatches b;
    EXPECT_FALSE(b.LoadBytes(pal, "pal"));
    EXPECT_EQ(b.GetSize(), 47);

    // Neither kind of palette: refused, not taken for an empty one.
    CSwatches none;
    const std::string junk = "hello there";
    EXPECT_FALSE(none.LoadBytes(std::vector<uint8_t>(junk.begin(), junk.end()), "pal"));
    EXPECT_EQ(none.GetSize(), 0);

    std::string jasc = "JASC-PAL\r\n0100\r\n16\r\n";
    for (int i = 0; i < 16; ++i) jasc += std::to_string(i) + " 1 2\r\n";
    CSwatches j;
    EXPECT_TRUE(j.LoadBytes(std::vector<uint8_t>(jasc.begin(), jasc.end()), "pal"));
    ASSERT_EQ(j.GetSize(), 16);
    EXPECT_EQ(j.GetAt(15)->GetColor(), RGB(15, 1, 2));

    CSwatches p8;
    EXPECT_FALSE(p8.LoadBytes(std::vector<uint8_t>(1030, 0), "pa8"));
    EXPECT_EQ(p8.GetSize(), 0);

    // The table is 256 entries of three bytes. The four bytes after it must be accepted and must
    // not become a further entry.
    std::vector<uint8_t> act(768 + 4, 7);
    CSwatches t;
    EXPECT_TRUE(t.LoadBytes(act, "act"));
    EXPECT_EQ(t.GetSize(), 256);
}

// The swatches come from the colour table of the image, so a 4-bit bitmap gives 16. A 24-bit
// bitmap has no such table and is refused, and a file that cannot be opened fails in the same way.
TEST(Swatches, ColourTableOfAnImage) {
    orvtest::TempDir dir;
    PackedDib indexed = CreateDib(4, 4, 4);  // the VGA colours
    ASSERT_EQ(WriteBmpFile(indexed, dir / "vga.bmp"), kBmpWriteOk);
    CSwatches list;
    ASSERT_TRUE(list.LoadFile((dir / "vga.bmp").string()));
    ASSERT_EQ(list.GetSize(), 16);
    EXPECT_EQ(list.GetAt(15)->GetColor(), RGB(VgaColorTable[15].rgbRed, VgaColorTable[15].rgbGreen, VgaColorTable[15].rgbBlue));
    ASSERT_EQ(WriteBmpFile(CreateDib(4, 4, 24), dir / "true.bmp"), kBmpWriteOk);
    CSwatches none;
    EXPECT_FALSE(none.LoadFile((dir / "true.bmp").string()));
    EXPECT_FALSE(none.LoadFile((dir / "missing.aco").string()));
}

// A writer of Photoshop's own layout (a version-1 section, then a version-2 section with UTF-16
// names), independent of ours.
TEST(Swatches, ReadsAPhotoshopFileMadeByAnIndependentWriter) {
    orvtest::TempDir dir;
    const auto script = dir / "aco.py";
    orvtest::WriteText(script, R"PY(
import struct, sys
entries = [
    (0, (255 * 257, 128 * 257, 0, 0), "Orange"),
    (1, (0, 65535, 65535, 0), "Red"),
    (2, (65535, 0, 65535, 65535), "Magenta"),
    (8, (5000, 0, 0, 0), "Grey"),
    (7, (10000, 0, 0, 0), "Lab"),
    (0, (0, 0, 255 * 257, 0), "Blue"),
]
out = struct.pack(">HH", 1, len(entries))
for space, comps, _ in entries:
    out += struct.pack(">HHHHH", space, *comps)
out += struct.pack(">HH", 2, len(entries))
for space, comps, name in entries:
    out += struct.pack(">HHHHH", space, *comps)
    out += struct.pack(">I", len(name) + 1) + (name + "\0").encode("utf-16-be")
open(sys.argv[1], "wb").write(out)
)PY");
    const auto aco = dir / "swatches.aco";
    // The script needs a working Python 3. The single quotes keep a temporary path with spaces
    // together as one argument.
    ASSERT_EQ(orvtest::RunCommand(std::string(orvtest::kPython3) + " '" + script.string() + "' '" + aco.string() + "'"), 0);
    CSwatches list;
    ASSERT_TRUE(list.LoadFile(aco.string()));
    // The file lists the six entries twice, once in each section. Six swatches and an empty last
    // name show that the load stops after the first section, which has no names.
    ASSERT_EQ(list.GetSize(), 6);
    // The script multiplies each byte by 257, which repeats it in both halves of the word: 128
    // becomes 0x8080. Taking the high byte gives back 128.
    EXPECT_EQ(list.GetAt(0)->GetColor(), RGB(255, 128, 0));
    EXPECT_EQ(list.GetAt(1)->GetColor(), RGB(255, 0, 0));
    EXPECT_EQ(list.GetAt(2)->GetColor(), RGB(255, 0, 255));
    // Grey 5000 of 10000 is half ink, 127.5, and comes out as 127.
    EXPECT_EQ(list.GetAt(3)->GetColor(), RGB(127, 127, 127));
    EXPECT_EQ(list.GetAt(4)->GetColor(), RGB(255, 255, 255)) << "Lab: L 100 is white";
    EXPECT_EQ(list.GetAt(5)->GetColor(), RGB(0, 0, 255));
    EXPECT_EQ(list.GetAt(5)->m_strName, "");
}

}  // namespace
