// New-project templates: the description reader's rules as a table, and templates cut out of a
// picture.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>

#include "app/Templates.h"
#include "image/PackedDib.h"

namespace {

// The REF text " 12x" has a leading blank and a trailing letter; it has to read as 12, which the
// description test expects for every file built here. The type and the formats go in unchanged, so
// an empty formats string gives a description without any FORMAT element.
std::string TemplateFile(const std::string& type, const std::string& formats) {
    return "<TEMPLATE>\n<REF> 12x</REF>\n<NAME>Windows set</NAME>\n<TYPE>" + type +
           "</TYPE>\n<TARGET_OS>Windows</TARGET_OS>\n" + formats + "</TEMPLATE>\n";
}

// x and y are the left and top pixel of the rectangle to cut from the picture, w and h its size.
// An empty compression string still writes the element, only with nothing in it.
std::string Format(int w, int h, int bpp, const char* compression, int x, int y) {
    return "<FORMAT><WIDTH>" + std::to_string(w) + "</WIDTH><HEIGHT>" + std::to_string(h) + "</HEIGHT><BPP>" +
           std::to_string(bpp) + "</BPP><COMPRESSION>" + compression + "</COMPRESSION><X_POS>" + std::to_string(x) +
           "</X_POS><Y_POS>" + std::to_string(y) + "</Y_POS></FORMAT>\n";
}

// The temporary stream is closed at the end of the statement, so the text is complete on disk
// before the next call reads it.
void WriteText(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

}  // namespace

// Sizes are held to 8..1024 and positions to 0..4096. The depth goes up to the next of 1, 4, 8, 24
// and 32: 3 gives 4, 5 gives 8, 16 gives 24 and 25 gives 32, while 0 and "abc" give 1. Compression
// is matched without regard to case (PNG 1, JPEG2000 or j2k 2, other words 0) and may be absent,
// but the tag names themselves are case-sensitive, so x_pos does not count as X_POS.
TEST(Templates, FormatValuesAreClampedAndRounded) {
    struct {
        const char* text;
        bool ok;
        int w, h, bpp, compression, x, y;
    } const rows[] = {
        {"<WIDTH>4</WIDTH><HEIGHT>5000</HEIGHT><BPP>16</BPP><COMPRESSION>JPEG2000</COMPRESSION><X_POS>-3</X_POS><Y_POS>9000</Y_POS>",
         true, 8, 1024, 24, 2, 0, 4096},
        {"<WIDTH>32</WIDTH><HEIGHT>32</HEIGHT><BPP>0</BPP><COMPRESSION>jpg</COMPRESSION><X_POS>1</X_POS><Y_POS>2</Y_POS>",
         true, 32, 32, 1, 0, 1, 2},
        {"<WIDTH>32</WIDTH><HEIGHT>32</HEIGHT><BPP>abc</BPP><X_POS>1</X_POS><Y_POS>2</Y_POS>", true, 32, 32, 1, 0, 1, 2},
        {"<WIDTH>16</WIDTH><HEIGHT>16</HEIGHT><BPP>5</BPP><COMPRESSION>PnG</COMPRESSION><X_POS>0</X_POS><Y_POS>0</Y_POS>",
         true, 16, 16, 8, 1, 0, 0},
        {"<WIDTH>16</WIDTH><HEIGHT>16</HEIGHT><BPP>25</BPP><COMPRESSION>j2k</COMPRESSION><X_POS>0</X_POS><Y_POS>0</Y_POS>",
         true, 16, 16, 32, 2, 0, 0},
        // 99999999999 is beyond 32 bits: clamped, never undefined
        {"<WIDTH>99999999999</WIDTH><HEIGHT>16</HEIGHT><BPP>3</BPP><X_POS>0</X_POS><Y_POS>0</Y_POS>", true, 1024, 16, 4, 0, 0, 0},
        // the first missing or empty required element stops; what came before stays
        {"<WIDTH>16</WIDTH><HEIGHT></HEIGHT><BPP>3</BPP><X_POS>0</X_POS><Y_POS>0</Y_POS>", false, 16, 0, 0, 0, 0, 0},
        {"<WIDTH>16</WIDTH><HEIGHT>16</HEIGHT><BPP>3</BPP><x_pos>0</x_pos><Y_POS>0</Y_POS>", false, 16, 16, 4, 0, 0, 0},
        {"</WIDTH>16<WIDTH><HEIGHT>16</HEIGHT>", false, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& r : rows) {
        // A fresh value set for each row: on a failing row the fields the reader never reached
        // must still be 0, so nothing may carry over from the row before.
        SlTemplateFormatValues v;
        EXPECT_EQ(ParseTemplateFormat(r.text, v), r.ok) << r.text;
        EXPECT_EQ((std::vector<int>{v.width, v.height, v.bitsPerPixel, v.compression, v.x, v.y}),
                  (std::vector<int>{r.w, r.h, r.bpp, r.compression, r.x, r.y}))
            << r.text;
    }
    std::string out;
    // An element that is present but empty counts as found and does not take the default "d". Only
    // a missing element does, as the lower-case tag below shows.
    EXPECT_TRUE(GetXmlTag("<A></A>", "A", "d", out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(GetXmlTag("<a>x</a>", "A", "d", out));
    EXPECT_EQ(out, "d");
    std::vector<std::string> list;
    EXPECT_FALSE(GetXmlTagList("<A>1</A>", "A", nullptr));
    // The stray closing tag between the elements is passed over, and the empty last element still
    // adds an entry.
    EXPECT_TRUE(GetXmlTagList("<A>1</A> </A> <A>2</A><A></A>", "A", &list));
    EXPECT_EQ(list, (std::vector<std::string>{"1", "2", ""}));
}

TEST(Templates, DescriptionsTypesTargetsAndLookUp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    // The reference number and the full parse are judged separately: a wrong type, no format or a
    // lower-case type tag fails the parse but still yields the number. A REF outside TEMPLATE
    // yields none.
    struct {
        const char* name;
        std::string text;
        int ref;  // GetTemplateRef
        bool parses;
    } const files[] = {
        {"icon.xml", TemplateFile("Icon", Format(16, 16, 32, "png", 0, 0)), 12, true},
        {"project.XML", TemplateFile("PROJECT", Format(16, 16, 32, "", 0, 0)), 12, true},
        {"bad-type.xml", TemplateFile("cursor", Format(16, 16, 32, "", 0, 0)), 12, false},
        {"no-format.xml", TemplateFile("icon", ""), 12, false},
        {"lower.xml", "<TEMPLATE><REF>4</REF><NAME>n</NAME><type>icon</type><TARGET_OS>linux</TARGET_OS>" +
                          Format(16, 16, 32, "", 0, 0) + "</TEMPLATE>", 4, false},
        {"empty-ref.xml", "<TEMPLATE><REF></REF><NAME>n</NAME></TEMPLATE>", -1, false},
        {"no-template.xml", "<REF>7</REF>", -1, false},
    };
    // The files stay in the folder after the loop; the look-ups by number further down search
    // among them.
    for (const auto& f : files) {
        WriteText(folder / f.name, f.text);
        EXPECT_EQ(GetTemplateRef(folder / f.name), f.ref) << f.name;
        SlTemplateValues v;
        EXPECT_EQ(ParseTemplateText(LoadTemplateText(folder / f.name), v), f.parses) << f.name;
    }
    SlTemplateValues v;
    ASSERT_TRUE(ParseTemplateText(LoadTemplateText(folder / "icon.xml"), v));
    EXPECT_EQ(v.number, 12);
    EXPECT_EQ(v.name, "Windows set");
    EXPECT_EQ(v.type, 1);
    EXPECT_EQ(v.target, 1);
    EXPECT_FALSE(IsTemplateFile(folder / "empty-ref.xml"));
    // A readable number is enough here, although the same file fails the full parse.
    EXPECT_TRUE(IsTemplateFile(folder / "lower.xml"));

    // A missing file reads as 0xFF: nothing found.
    EXPECT_EQ(LoadTemplateText(folder / "none.xml"), std::string(1, '\xFF'));
    EXPECT_EQ(GetTemplateRef(folder / "none.xml"), -1);
    // Number 4 occurs in one file only, so the result does not depend on the order in which the
    // folder is listed; 12 is shared by four files.
    EXPECT_EQ(FindTemplateFileByRef(folder, 4), folder / "lower.xml");
    EXPECT_TRUE(FindTemplateFileByRef(folder, 99).empty());
    // A folder whose name ends in .xml must not upset the search or be returned by it.
    std::filesystem::create_directory(folder / "sub.xml");
    EXPECT_TRUE(FindTemplateFileByRef(folder, 99).empty());

    // Only about the first 100 KB count.
    WriteText(folder / "long.xml", "<TEMPLATE><REF>5</REF>" + std::string(120000, 'x') + "\n</TEMPLATE>");
    // The closing TEMPLATE tag lies behind 120000 characters and is cut off, so the element never
    // ends and its REF of 5 is not found.
    EXPECT_EQ(GetTemplateRef(folder / "long.xml"), -1);
}

TEST(Templates, FormatsAreCutOutOfThePicture) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    // The last format ends exactly at the picture's last column and row.
    WriteText(folder / "t.xml", TemplateFile("icon", Format(32, 32, 32, "png", 0, 0) + Format(16, 16, 8, "", 48, 16)));
    CSlTemplate t;
    // The picture has to be set before Load, because the formats are cut from it while the
    // description is read.
    EXPECT_FALSE(t.Load(folder / "t.xml"));  // no picture yet
    EXPECT_FALSE(t.SetImage(PackedDib()));
    ASSERT_TRUE(t.SetImage(CreateDib(64, 32, 24)));
    EXPECT_EQ(GetDibBitCount(t.GetImage().Data()), 32);
    ASSERT_TRUE(t.Load(folder / "t.xml"));
    ASSERT_EQ(t.GetFormatCount(), 2);
    // Formats are counted from 0, so this is the 16x16 one at 48,16: 48 + 16 = 64 and 16 + 16 =
    // 32, just inside the 64x32 picture.
    EXPECT_EQ(GetDibWidth(t.GetFormat(1)->m_hDib.Data()), 16);
    EXPECT_EQ(t.GetFormat(1)->m_nBitsPerPixel, 8);
    EXPECT_EQ(t.GetFormat(2), nullptr);

    // One pixel further fails; the format before it stays.
    WriteText(folder / "u.xml", TemplateFile("icon", Format(32, 32, 32, "", 0, 0) + Format(16, 16, 8, "", 49, 16)));
    CSlTemplate u;
    ASSERT_TRUE(u.SetImage(CreateDib(64, 32, 32)));
    // 49 + 16 = 65 passes the width of 64. A false result therefore does not mean an empty
    // template; the count can still be above 0.
    EXPECT_FALSE(u.Load(folder / "u.xml"));
    EXPECT_EQ(u.GetFormatCount(), 1);
    // Clear drops the picture together with the formats.
    u.Clear();
    EXPECT_EQ(u.GetFormatCount(), 0);
    EXPECT_FALSE(u.GetImage());

    // A 16-bit picture is kept as it is, and its formats are cut at its own depth.
    CSlTemplate w;
    ASSERT_TRUE(w.SetImage(CreateDib(64, 32, 16)));
    EXPECT_EQ(GetDibBitCount(w.GetImage().Data()), 16);
    ASSERT_TRUE(w.Load(folder / "t.xml"));
    ASSERT_EQ(w.GetFormatCount(), 2);
    // The description asks for 8 bits here, yet the cut piece keeps the 16 of its picture.
    EXPECT_EQ(GetDibBitCount(w.GetFormat(1)->m_hDib.Data()), 16);
    EXPECT_EQ(GetDibWidth(w.GetFormat(1)->m_hDib.Data()), 16);
}
