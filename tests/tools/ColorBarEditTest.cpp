// The colour bar's decisions without its window: grid hits and scrolling, slider snapping and
// typed values, HTML entries, swatch and palette commands; and the palette readers against
// files written by independent code (Python from the published layouts, Pillow).

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>

#include "common/TestSupport.h"
#include "tools/ColorBarModel.h"
#include "tools/Swatches.h"

namespace {

// Each test starts from the 256 default swatches with startup finished, in true colour. A test
// that needs another mode switches the model itself, and no window is involved.
struct BarModel : ::testing::Test {
    void SetUp() override {
        m.m_swatches.ResetToDefault();
        m.FinishStartup();
    }
    // Red alone differs between all 256 entries, so a wrong index shows up as a wrong colour.
    // Entry 10 is (10, 245, 5) and entry 12 is (12, 243, 6).
    void UsePalette() {
        Palette p;
        p.entries.resize(256);
        for (int i = 0; i < 256; ++i)
            p.entries[i] = PALETTEENTRY{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
        m.SwitchModes(8, &p);
    }
    ColorBarModel m;
};

// The grid is 16 by 16 cells of 9 pixels, so it covers x 4 to 147 and y 32 to 175. The points sit
// on both sides of its borders: x 12 is still column 0, x 13 gives (13 - 4) / 9 = 1, and (147,
// 175) is the last cell, 15 * 16 + 15 = 255.
TEST_F(BarModel, GridHitTable) {
    struct Case {
        int x, y, expected;
    };
    // Cells of 9 pixels from (4, 32); the pseudo boxes only outside true colour.
    const Case trueColor[] = {{4, 32, 0}, {12, 40, 0}, {13, 32, 1}, {147, 32, 15}, {148, 32, -1}, {4, 41, 16},
                              {147, 175, 255}, {4, 176, -1}, {3, 40, -1}, {4, 31, -1}, {10, 185, -1}, {90, 185, -1}};
    for (const Case& c : trueColor) EXPECT_EQ(m.GridHitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
    // The same rows below the grid that gave -1 in true colour now hold two boxes, from y 180 to
    // 196. Column 76 is the gap between them and belongs to neither.
    m.SwitchModes(1, nullptr);
    const Case mono[] = {{4, 180, kIndexTransparent}, {75, 196, kIndexTransparent}, {76, 190, -1},
                         {77, 180, kIndexInverse},    {147, 196, kIndexInverse},   {148, 190, -1}, {4, 197, -1}};
    for (const Case& c : mono) EXPECT_EQ(m.GridHitTest(c.x, c.y), c.expected) << c.x << "," << c.y;
    // A short swatch list: cells past its end have no index.
    m.SwitchModes(32, nullptr);
    while (m.m_swatches.GetSize() > 20) m.m_swatches.RemoveAt(20);
    // Row 1, column 3 is 16 + 3 = 19, the last of the 20 swatches left. The cell to its right
    // would be index 20, which must not be handed out.
    EXPECT_EQ(m.GridHitTest(4 + 9 * 3, 32 + 9), 19);
    EXPECT_EQ(m.GridHitTest(4 + 9 * 4, 32 + 9), -1);
}

// 300 swatches need 19 rows of 16, but a scrolling grid shows 14, so the largest offset is 19 - 14
// = 5. Offsets count rows, not swatches.
TEST_F(BarModel, ThreeHundredSwatchesScrollToOffsetFive) {
    for (int i = 256; i < 300; ++i) m.m_swatches.InsertSwatch(std::make_unique<CColorSwatch>(1, 2, 3), -1);
    ASSERT_TRUE(m.IsScrolling());
    EXPECT_EQ(m.MaxOffset(), 5);
    // 14 rows from y 41; the arrows take the rows above and below.
    EXPECT_EQ(m.GridHitTest(4, 32), -1);
    EXPECT_EQ(m.GridHitTest(4, 41), 0);
    // The last visible cell at offset 0 is row 13, column 15: 13 * 16 + 15 = 223. The rows end at
    // 41 + 14 * 9 = 167, the first pixel that misses.
    EXPECT_EQ(m.GridHitTest(147, 166), 223);
    EXPECT_EQ(m.GridHitTest(4, 167), -1);
    m.m_nSwatchOffset = 99;  // from the settings: kept within range when used
    EXPECT_EQ(m.EffectiveOffset(), 5);
    EXPECT_EQ(m.GridHitTest(4, 41), 80);
    // Visible row 13 at offset 5 is row 18 of the list, so column 11 gives 18 * 16 + 11 = 299, the
    // last swatch.
    EXPECT_EQ(m.GridHitTest(4 + 9 * 11, 41 + 9 * 13), 299);
    EXPECT_EQ(m.GridHitTest(4 + 9 * 12, 41 + 9 * 13), -1);  // four empty cells
    // A new entry outside the shown rows brings its row into view.
    m.m_nSwatchOffset = 0;
    m.ShowRange(290, -1);
    // The field takes the swatch's own row, 290 / 16 = 18, although that lies past the maximum.
    // EffectiveOffset brings it down to 5, so callers that need the offset in use must ask for
    // that and not read the field.
    EXPECT_EQ(m.m_nSwatchOffset, 18);
    EXPECT_EQ(m.EffectiveOffset(), 5);
    m.m_nSwatchOffset = 5;
    m.ShowRange(100, -1);  // shown already
    EXPECT_EQ(m.m_nSwatchOffset, 5);
}

// A drag is worked out from the start value and the pixels moved, without any stored state.
// Starting at 0 and sweeping 120 pixels both ways reaches the two ends of the range as well as the
// steps between them.
TEST(ColorBarSliders, DragSnapsAndShiftTakesCoarseSteps) {
    std::set<int> fine, coarse;
    for (int dx = -120; dx <= 120; ++dx) {
        fine.insert(ColorBarModel::SliderDragValue(0, dx, 255, false));
        coarse.insert(ColorBarModel::SliderDragValue(0, dx, 255, true));
    }
    // 255 is no multiple of 4, yet the slider has to reach it, so the maximum is allowed beside
    // the fine steps. The coarse set has the same exception: steps of 64, then 255.
    for (const int v : fine) EXPECT_TRUE(v % 4 == 0 || v == 255) << v;
    EXPECT_TRUE(fine.count(255));
    EXPECT_EQ(coarse, (std::set<int>{0, 64, 128, 192, 255}));
    // The step depends on the range: with a maximum of 360 the fine step keeps to multiples of 6.
    EXPECT_EQ(ColorBarModel::SliderDragValue(100, 10, 360, false) % 6, 0);
    // Moves far past either end stop at the maximum and at 0, with coarse steps as with fine ones.
    EXPECT_EQ(ColorBarModel::SliderDragValue(50, 1000, 100, true), 100);
    EXPECT_EQ(ColorBarModel::SliderDragValue(50, -1000, 100, false), 0);
}

TEST_F(BarModel, TypedValuesAreComparedWhole) {
    m.m_nEditedColor = ColorBarModel::FG;
    m.SelectIndex(ColorBarModel::FG, 0);
    // Row 0 is the opacity and row 1 the first colour component. A refused value returns false and
    // leaves the colour as it was, which the check for black after both refusals shows.
    EXPECT_FALSE(m.EnterSliderValue(1, 300));
    EXPECT_FALSE(m.EnterSliderValue(1, 65546));  // its low 16 bits would be 10
    EXPECT_EQ(m.Code(ColorBarModel::FG), 0u);
    EXPECT_TRUE(m.EnterSliderValue(1, 255));
    // Red is the low byte of a colour code, so 255 typed into row 1 gives 0x0000FF.
    EXPECT_EQ(m.Code(ColorBarModel::FG), 0x0000FFu);
    EXPECT_TRUE(m.EnterSliderValue(0, 128));
    EXPECT_EQ(m.Opacity(ColorBarModel::FG), 128);
    EXPECT_EQ(m.m_clrSavedTrue[ColorBarModel::FG], 0x0000FFu) << "saved for the queries";
    // Opacity of a transparent background changes the opacity only.
    m.SelectGridIndex(ColorBarModel::BG, kIndexTransparent);
    ASSERT_FALSE(m.m_bSlidersEnabled);
    // Selecting the background's grid index also made it the edited colour, so this row change
    // goes to the background. The opacity row still works while the sliders are disabled.
    m.SetSliderRowValue(0, 40);
    EXPECT_EQ(m.Code(ColorBarModel::BG), CLRCODE_TRANSPARENT);
    EXPECT_EQ(m.Opacity(ColorBarModel::BG), 40);
    // Setting the field by hand changes nothing else, so UpdateSlidersAndInfo has to follow.
    // Without it the sliders would still stand for the transparent background.
    m.m_nEditedColor = ColorBarModel::FG;
    m.UpdateSlidersAndInfo();
    m.SetSliderMode(1);
    EXPECT_EQ(m.SliderRowMax(1), 360);
    // The foreground is pure red at this point, hue 0 with full saturation. Changing the hue alone
    // to 120 therefore has to give pure green.
    EXPECT_TRUE(m.EnterSliderValue(1, 120));  // hue 120 at full saturation, lightness 50
    EXPECT_EQ(m.Code(ColorBarModel::FG), 0x00FF00u);
}

TEST_F(BarModel, HtmlEntries) {
    COLORREF c = 0;
    // Blanks around the digits are dropped, the leading # may be missing and lower case is
    // accepted.
    EXPECT_TRUE(ColorBarModel::ParseHtmlEntry("  00ff80 ", false, c));
    EXPECT_EQ(c, RGB(0, 255, 128));
    // The second argument asks for grey. Pure red becomes the mean of its three components, 255 /
    // 3 = 85.
    EXPECT_TRUE(ColorBarModel::ParseHtmlEntry("#FF0000", true, c));
    EXPECT_EQ(c, RGB(85, 85, 85));
    EXPECT_FALSE(ColorBarModel::ParseHtmlEntry("   ", false, c));
    EXPECT_FALSE(ColorBarModel::ParseHtmlEntry("#12", false, c));
    m.SwitchModes(1, nullptr);
    m.m_nEditedColor = ColorBarModel::FG;
    // In 1-bit mode TakeHtmlText asks for the grey form by itself, so the result matches the
    // direct parse above.
    EXPECT_TRUE(m.TakeHtmlText("#FF0000"));
    EXPECT_EQ(m.Rgb(ColorBarModel::FG), RGB(85, 85, 85));
    // A pseudo edited colour takes no text.
    m.SelectGridIndex(ColorBarModel::BG, kIndexTransparent);
    EXPECT_FALSE(m.TakeHtmlText("#123456"));
    EXPECT_EQ(m.EditedHtml(), "");
}

TEST_F(BarModel, GradientAtTheCurrentLocationStartsAtTheForeground) {
    // Foreground transparent: a pseudo index counts as 0, never as 65535.
    m.SelectGridIndex(ColorBarModel::FG, 5);
    m.SelectGridIndex(ColorBarModel::FG, kIndexTransparent);
    // The two steps go in at index 0 and are exactly the two end colours. What stood there before
    // moves back by two, hence Black at index 2.
    EXPECT_EQ(m.AddSwatchGradient(2, RGB(10, 20, 30), RGB(30, 40, 50), false), 0);
    EXPECT_EQ(m.m_swatches.GetAt(0)->GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(m.m_swatches.GetAt(1)->GetColor(), RGB(30, 40, 50));
    EXPECT_EQ(m.m_swatches.GetAt(2)->m_strName, "Black");
    m.SelectGridIndex(ColorBarModel::FG, 9);
    // The step count is capped at 256, so the list grows from 258 to 514 entries and the end
    // colour lands at 9 + 255. Step 128 of a black to white run is 255 * 128 / 255 = 128.
    EXPECT_EQ(m.AddSwatchGradient(300, 0, RGB(255, 255, 255), false), 9);  // 256 steps
    EXPECT_EQ(m.m_swatches.GetSize(), 258 + 256);
    EXPECT_EQ(m.m_swatches.GetAt(9 + 255)->GetColor(), RGB(255, 255, 255));
    EXPECT_EQ(m.m_swatches.GetAt(9 + 128)->GetColor(), RGB(128, 128, 128));
    const int before = m.m_swatches.GetSize();
    // With the last argument true the gradient goes to the end of the list, whatever is selected.
    // The return value is the index of its first swatch, which equals the size before the call.
    EXPECT_EQ(m.AddSwatchGradient(3, 0, RGB(200, 0, 0), true), before);
    EXPECT_EQ(m.m_swatches.GetAt(before + 1)->GetColor(), RGB(100, 0, 0));
}

TEST_F(BarModel, NewAndDeleteSwatches) {
    m.SelectGridIndex(ColorBarModel::FG, 3);
    // The new swatch takes the foreground's place at index 3 and pushes the rest back. The
    // foreground keeps its index, so its colour becomes that of the new swatch.
    EXPECT_EQ(m.AddSwatch(RGB(1, 2, 3), "Sky", false), 3);
    EXPECT_EQ(m.m_swatches.GetAt(3)->m_strName, "Sky");
    EXPECT_EQ(m.Code(ColorBarModel::FG), RGB(1, 2, 3));
    // Added at the end: the list held 257 swatches after the first insertion, so the new index is
    // 257.
    EXPECT_EQ(m.AddSwatch(RGB(4, 5, 6), "", true), 257);
    // Two swatches, the foreground on the last one: it moves to the remaining one.
    while (m.m_swatches.GetSize() > 2) m.m_swatches.RemoveAt(0);
    m.SelectGridIndex(ColorBarModel::BG, 0);
    // The foreground is selected last because the latest selection becomes the edited colour, and
    // DeleteEditedSwatch removes the swatch under that one.
    m.SelectGridIndex(ColorBarModel::FG, 1);
    EXPECT_TRUE(m.DeleteEditedSwatch());
    EXPECT_EQ(m.Index(ColorBarModel::FG), 0);
    // The index alone is not enough: after the deletion the colour must also be taken from the
    // swatch that the foreground now points to.
    EXPECT_EQ(m.Code(ColorBarModel::FG), m.m_swatches.GetAt(0)->GetColor());
    EXPECT_FALSE(m.DeleteEditedSwatch()) << "the last swatch stays";
    EXPECT_FALSE(m.CanEditSwatches() && m.m_swatches.GetSize() != 1);
}

TEST_F(BarModel, PaletteGradientAndLoadedEntries) {
    UsePalette();
    ASSERT_TRUE(m.IsPaletteMode());
    m.SelectGridIndex(ColorBarModel::FG, 10);
    m.SelectGridIndex(ColorBarModel::BG, 11);
    // Entries 10 and 11 are neighbours with nothing between them to fill, so a gradient needs ends
    // at least two apart.
    EXPECT_FALSE(m.CanPaletteGradient());
    m.SelectGridIndex(ColorBarModel::BG, 12);
    ASSERT_TRUE(m.CanPaletteGradient());
    // Copies, since the gradient writes into the same palette that the expected values are worked
    // out from.
    const PALETTEENTRY a = m.m_palette[10], b = m.m_palette[12];
    EXPECT_TRUE(m.PaletteGradient(RGB(a.peRed, a.peGreen, a.peBlue), RGB(b.peRed, b.peGreen, b.peBlue)));
    // Halves are cut off, not rounded: the blue values 5 and 6 give 11 / 2 = 5.
    EXPECT_EQ(m.m_palette[11].peRed, (a.peRed + b.peRed) / 2);
    EXPECT_EQ(m.m_palette[11].peGreen, (a.peGreen + b.peGreen) / 2);
    EXPECT_EQ(m.m_palette[11].peBlue, (a.peBlue + b.peBlue) / 2);
    EXPECT_EQ(m.m_palette[10].peRed, a.peRed);
    // The dialog's changed end colours are written too; codes stay index codes.
    EXPECT_TRUE(m.PaletteGradient(RGB(0, 0, 0), RGB(200, 100, 50)));
    EXPECT_EQ(m.m_palette[12].peRed, 200);
    // A palette colour is stored as 0x01000000 plus the index, here 12. Recolouring the entry
    // leaves the code alone, while Rgb looks the new colour up in the palette.
    EXPECT_EQ(m.Code(ColorBarModel::BG), 0x0100000Cu);
    EXPECT_EQ(m.Rgb(ColorBarModel::BG), RGB(200, 100, 50));

    // The background's sliders recolour its entry only; the foreground keeps its code.
    m.SelectGridIndex(ColorBarModel::FG, 3);
    // Selected after the foreground, so the sliders act on entry 7.
    m.SelectGridIndex(ColorBarModel::BG, 7);
    const PALETTEENTRY e3 = m.m_palette[3];
    m.SetSliderRowValue(1, 200);
    EXPECT_EQ(m.m_palette[7].peRed, 200);
    EXPECT_EQ(m.m_palette[3].peRed, e3.peRed);
    EXPECT_EQ(m.Code(ColorBarModel::BG), 0x01000007u);
    EXPECT_EQ(m.Code(ColorBarModel::FG), 0x01000003u);

    // A list shorter than the palette replaces the entries it has, 0 to 15, and leaves entry 16
    // and later ones alone. The blue value equals the index, so the order is checked too.
    CSwatches sixteen;
    for (int i = 0; i < 16; ++i) sixteen.InsertSwatch(std::make_unique<CColorSwatch>(7, 7, i), -1);
    const PALETTEENTRY e16 = m.m_palette[16];
    EXPECT_TRUE(m.LoadPaletteEntries(sixteen));
    EXPECT_EQ(m.m_palette[15].peBlue, 15);
    EXPECT_EQ(m.m_palette[16].peRed, e16.peRed);
    // The table is 256 entries of three bytes in the order red, green, blue. The blue of entry 15
    // is therefore at 15 * 3 + 2 = 47.
    const std::vector<uint8_t> table = m.PaletteTableBytes();
    ASSERT_EQ(table.size(), 768u);
    EXPECT_EQ(table[15 * 3 + 2], 15);
    // Without a view nothing is written back, and it says so.
    EXPECT_FALSE(m.WritePaletteBack());
}

TEST(PaletteReaders, JascLinesCountsAndEnds) {
    // The extension is passed separately because the bytes come from memory and have no file name.
    auto load = [](const std::string& text, CSwatches& list) {
        return list.LoadBytes(std::vector<uint8_t>(text.begin(), text.end()), "pal");
    };
    std::string lines;
    for (int i = 0; i < 16; ++i) lines += std::to_string(i) + " 1 2\n";
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        std::string text = std::string("JASC-PAL") + eol + "0100" + eol + "16" + eol;
        for (int i = 0; i < 16; ++i) text += std::to_string(i) + " 1 2" + eol;
        CSwatches list;
        // Adding 0 turns the character into an int, so a failure prints 13 or 10 and not an
        // invisible line end.
        EXPECT_TRUE(load(text, list)) << eol[0] + 0;
        ASSERT_EQ(list.GetSize(), 16);
        EXPECT_EQ(list.GetAt(15)->GetColor(), RGB(15, 1, 2));
    }
    CSwatches missing;
    // The text is cut where the line for 15 starts, which leaves 15 colours under a count of 16.
    // Loading reports failure but keeps the colours it read.
    const std::string fifteen = "JASC-PAL\n0100\n16\n" + lines.substr(0, lines.find("15 "));
    EXPECT_FALSE(load(fifteen, missing));
    EXPECT_EQ(missing.GetSize(), 15);
    CSwatches noCount;
    EXPECT_FALSE(load("JASC-PAL\n0100\n", noCount));
    CSwatches longLine;
    // A line of 300 digits must end in a refusal, not in an overrun or a wrapped number.
    EXPECT_FALSE(load("JASC-PAL\n0100\n1\n" + std::string(300, '1') + "\n", longLine));
    // Values out of 0-255 are refused, not wrapped; a text that is no palette at all is refused too.
    for (const char* text : {"JASC-PAL\n0100\n2\n1 2 3\n256 0 0\n", "JASC-PAL\n0100\n1\n0 -1 0\n",
                             "Palette\n0100\n1\n1 2 3\n", ""}) {
        CSwatches refused;
        EXPECT_FALSE(load(text, refused)) << text;
    }
    // The file claims 99999999 colours but holds 65535 lines. Loading succeeds just because the
    // count is cut to 65535 first; otherwise the file would look short, like the one with 15
    // colours.
    CSwatches huge;
    std::string many = "JASC-PAL\n0100\n99999999\n";
    for (int i = 0; i < 65535; ++i) many += "1 2 3\n";
    EXPECT_TRUE(load(many, huge)) << "the count is capped at 65535";
    EXPECT_EQ(huge.GetSize(), 65535);
}

// The process id in the name keeps test processes that run at the same time apart. The folder is
// created here, and the caller removes it when done.
std::filesystem::path TempFolder(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / (std::string("orv-palettes-") + name + "-" +
                                                               std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

// Checked in both directions: a table written by the Python script is read by LoadFile, and the
// bytes of PaletteTableBytes are read by the script.
TEST(PaletteReaders, AdobeColourTablesFromAnIndependentReaderAndWriter) {
    const auto dir = TempFolder("act");
    // Adobe's published layout: 256 x RGB, optionally followed by a colour count and the index
    // of the transparent colour (two big-endian words).
    orvtest::WriteText(dir / "act.py", R"PY(import struct, sys
mode, path = sys.argv[1], sys.argv[2]
if mode == "write":
    data = bytes(v for i in range(256) for v in (i, (i * 7) % 256, 255 - i))
    open(path, "wb").write(data + struct.pack(">HH", 200, 3))
else:
    data = open(path, "rb").read()
    assert len(data) in (768, 772), len(data)
    print(" ".join("%02x%02x%02x" % tuple(data[i * 3:i * 3 + 3]) for i in range(256)))
)PY");
    const auto written = dir / "theirs.act";
    ASSERT_EQ(orvtest::RunCommand(std::string(orvtest::kPython3) + " '" + (dir / "act.py").string() + "' write '" + written.string() + "'"), 0);
    CSwatches list;
    ASSERT_TRUE(list.LoadFile(written.string()));
    ASSERT_EQ(list.GetSize(), 200) << "the colours the table declares";
    // Entry 3 by the script's formula: 3, 3 * 7 = 21 and 255 - 3 = 252.
    EXPECT_EQ(list.GetAt(3)->GetColor(), RGB(3, 21, 252));

    // Our Save Palette bytes, read by their reader.
    ColorBarModel m;
    m.m_swatches.ResetToDefault();
    m.FinishStartup();
    Palette p;
    p.entries.resize(256);
    // The cast wraps the green value at 256, so entry 100 gets 300 - 256 = 44. The three
    // components follow different rules, which would expose swapped channels.
    for (int i = 0; i < 256; ++i) p.entries[i] = PALETTEENTRY{uint8_t(i), uint8_t(i * 3), uint8_t(i ^ 0x55), 0};
    m.SwitchModes(8, &p);
    const auto ours = dir / "ours.vtct";
    orvtest::WriteAll(ours, m.PaletteTableBytes());
    std::string out;
    ASSERT_EQ(orvtest::RunCommand(std::string(orvtest::kPython3) + " '" + (dir / "act.py").string() + "' read '" + ours.string() + "'", &out), 0);
    char expected[16];
    // Entry 10 is 10, 30 and 10 ^ 0x55 = 95, printed as 0a1e5f.
    std::snprintf(expected, sizeof expected, "%02x%02x%02x", 10, 30, 10 ^ 0x55);
    // The script prints six hex digits and a space for each entry, so entry 10 starts at character
    // 70.
    EXPECT_EQ(out.substr(10 * 7, 6), expected);
    std::filesystem::remove_all(dir);
}

TEST(PaletteReaders, ImageColourTablesWrittenByPillow) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "no Pillow";
    const auto dir = TempFolder("images");
    // The 16 by 16 picture uses each of the 256 indexes once, so no entry is unused when the files
    // are saved. The last file, rgb.bmp, has no colour table.
    orvtest::WriteText(dir / "make.py", R"PY(import sys
from PIL import Image
folder = sys.argv[1]
pal = []
for i in range(256):
    pal += [(i * 5) % 256, 255 - i, (i * 11) % 256]
im = Image.new("P", (16, 16))
im.putpalette(pal)
im.putdata([i for i in range(256)])
for ext in ("gif", "bmp", "tif", "pcx"):
    im.save(folder + "/pal." + ext, **({"optimize": False} if ext == "gif" else {}))
Image.new("RGB", (8, 8), (1, 2, 3)).save(folder + "/rgb.bmp")
)PY");
    ASSERT_EQ(orvtest::RunCommand(python + " '" + (dir / "make.py").string() + "' '" + dir.string() + "'"), 0);
    for (const char* ext : {"gif", "bmp", "tif", "pcx"}) {
        CSwatches list;
        ASSERT_TRUE(list.LoadFile((dir / (std::string("pal.") + ext)).string())) << ext;
        ASSERT_EQ(list.GetSize(), 256) << ext;
        // The casts wrap like the script's % 256: index 77 gives 385 - 256 = 129, then 178, then
        // 847 - 768 = 79.
        for (const int i : {0, 1, 77, 255})
            EXPECT_EQ(list.GetAt(i)->GetColor(), RGB(uint8_t(i * 5), uint8_t(255 - i), uint8_t(i * 11))) << ext << i;
    }
    // A picture without a colour table is a failure, not an empty palette.
    CSwatches rgb;
    EXPECT_FALSE(rgb.LoadFile((dir / "rgb.bmp").string()));
    // PICT pictures have no reader here.
    std::filesystem::copy_file(dir / "pal.bmp", dir / "pal.pct");
    // The same bytes load under the name pal.bmp, so here the extension decides the refusal.
    CSwatches pict;
    EXPECT_FALSE(pict.LoadFile((dir / "pal.pct").string()));
    std::filesystem::remove_all(dir);
}

}  // namespace
