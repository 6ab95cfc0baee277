/*
 * Checks that metafiles become 32-bit bitmaps of the right size, with the drawing in its place and
 * the untouched background transparent. The drawing tests build a file in memory with Emf or Wmf,
 * pass its bytes through Render, which loads and plays them, and probe single pixels with At. The
 * size and settings tests write files to the fixture's directory and go through the file readers
 * instead. Colours given to the builders hold red in the low byte, so 0x0000FF is red and 0xFF0000
 * is blue. Objects are selected by number: Wmf counts them from 0 in order of creation, while Emf
 * uses the number given when the object is made.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <ostream>

#include "common/TestSupport.h"
#include "formats/MetafileFixture.h"
#include "formats/qt/MetafileRead.h"
#include "image/Cdib.h"

using namespace metatest;

namespace {

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};
// Lets a failed EXPECT_EQ print the four channels instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << "," << c.a << ")";
}
constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kWhite{255, 255, 255, 255};
// The comparison covers all four channels, so a clear pixel has to be white underneath as well as
// have alpha 0.
constexpr Rgba kClear{255, 255, 255, 0};  // what the background gives

// A pixel of a 32-bit bitmap, top row first.
Rgba At(const PackedDib& dib, int x, int y) {
    const int w = GetDibWidth(dib.Data()), h = GetDibHeight(dib.Data());
    // Rows are stored from the bottom, so in a picture 100 high y = 0 reads stored row 99. The
    // bytes of a pixel lie in the order blue, green, red, alpha. Nothing checks x and y against
    // the size.
    const uint8_t* p = GetDibBits(dib.Data()) + DibRowBytes(w, 32) * size_t(h - 1 - y) + 4 * size_t(x);
    return {p[2], p[1], p[0], p[3]};
}

// A null bitmap gives the default, invalid QSize, which is what the cases written as {} expect.
QSize SizeOf(const PackedDib& dib) {
    return dib ? QSize(GetDibWidth(dib.Data()), GetDibHeight(dib.Data())) : QSize();
}

// The picture at its own size: frames of `pixels` square on the reference screen.
PackedDib Render(const std::vector<uint8_t>& bytes, int pixels = 100) {
    const HENHMETAFILE emf = orv::LoadMetafileFromBytes(bytes.data(), bytes.size());
    if (!emf) return nullptr;
    return orv::RenderMetafile(*emf, QSize(pixels, pixels));
}

class MetafileRead : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        orvtest::WriteAll(dir / name, bytes);
        return dir / name;
    }
    orvtest::TempDir dir;
};

// The .wmf name on enhanced metafile bytes is deliberate in effect: the size must come out right
// although name and content disagree. Placeable units are per inch, so 1440 x 720 at 1440 to the
// inch is 1 x 0.5 inch, or 96 x 48 pixels. A picture of zero width gives no bitmap at all.
TEST_F(MetafileRead, SizeFollowsTheBoxOrTheMetafileInThumbnails) {
    const auto wide = Write("wide.emf", Emf(Himetric(100), Himetric(50)).File());
    const auto tall = Write("tall.wmf", Emf(Himetric(50), Himetric(100)).File());
    const auto placeable = Write("placeable.wmf", Wmf().Placeable(0, 0, 1440, 720, 1440));
    const auto flat = Write("flat.emf", Emf(0, Himetric(100)).File());
    struct Case {
        std::filesystem::path file;
        bool thumbnail;
        QSize size;
    } cases[] = {
        {wide, false, {512, 256}}, {tall, false, {256, 512}}, {wide, true, {100, 50}},
        {tall, true, {50, 100}},   {placeable, false, {512, 256}}, {placeable, true, {96, 48}},
        {flat, false, {}},         {flat, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + (c.thumbnail ? " thumbnail" : ""));
        PackedDib dib = orv::ReadMetafileInBox(c.file, 512, 512, c.thumbnail);
        EXPECT_EQ(SizeOf(dib), c.size);
        if (dib) {
            EXPECT_EQ(GetDibBitCount(dib.Data()), 32);
        }
    }
    // Extreme shapes keep a pixel; thumbnails of huge pictures stay within bounds.
    EXPECT_EQ(orv::MetafileBitmapSize(10000, 1, false, 512, 512), QSize(512, 1));
    // The four to one shape is kept: 8000 x 2000 comes down to 2048 x 512.
    EXPECT_EQ(orv::MetafileBitmapSize(8000, 2000, true, 512, 512), QSize(2048, 512));
    EXPECT_EQ(orv::MetafileBitmapSize(0, 20, true, 512, 512), QSize());
}

TEST_F(MetafileRead, BoxComesFromTheSettingsAndTheFileKindFindsTheReader) {
    const auto file = Write("picture.wmf", Emf(Himetric(100), Himetric(50)).File());
    QSize settings(300, 100);
    // The callback reads the local variable by reference, so assigning to settings below changes
    // the box for later reads without registering again.
    RegisterMetafileReader([&] { return settings; });
    // The height limits here: a two to one picture in a 300 x 100 box becomes 200 x 100.
    EXPECT_EQ(SizeOf(ReadMetafile(file)), QSize(200, 100));
    // Values the preferences would not store are held to their range.
    settings = QSize(1, -40);
    // The width of 1 is raised to 5; half of that is 2.5, which ends as 2 rows.
    EXPECT_EQ(SizeOf(ReadMetafile(file)), QSize(5, 2));

    settings = QSize(64, 64);
    CDIB image;
    // CDIB is given nothing but the path, so a 64 x 32 result shows that the registered reader was
    // found and its box used.
    image.LoadFromFile(file.string());
    EXPECT_EQ(image.GetWidth(), 64);
    EXPECT_EQ(image.GetHeight(), 32);
    // Registering without a callback restores the default box of 512 x 512. It has to happen
    // before the test ends, because the earlier callback refers to a local variable.
    RegisterMetafileReader();
    EXPECT_EQ(SizeOf(ReadMetafile(file)), QSize(512, 256));
}

TEST_F(MetafileRead, ShapesAreOpaqueAndTheBackgroundTransparent) {
    Wmf wmf;
    wmf.Window(0, 0, 100, 100)
        .Brush(0x0000FF)
        .Pen(0, 5)  // no outline
        .Select(0)
        .Select(1)
        .Rectangle(20, 20, 60, 60)
        .Brush(0xFF0000)
        .Select(2)
        .Rec(META_ELLIPSE, {90, 90, 70, 70});
    // A window of 100 units drawn 200 pixels wide doubles coordinates: the rectangle covers pixels
    // 40 to 120 and the ellipse 140 to 180. Windows metafiles list the ellipse's box as bottom,
    // right, top, left.
    PackedDib dib = Render(wmf.Placeable(0, 0, 100, 100, 96), 200);
    ASSERT_EQ(SizeOf(dib), QSize(200, 200));
    EXPECT_EQ(At(dib, 80, 80), kRed);
    EXPECT_EQ(At(dib, 45, 115), kRed);
    EXPECT_EQ(At(dib, 160, 160), kBlue);
    for (auto [x, y] : {std::pair{5, 5}, {190, 10}, {100, 140}, {10, 190}}) EXPECT_EQ(At(dib, x, y), kClear) << x << "," << y;

    // Drawing that combines with what is below differs on white and black: transparent.
    Wmf xored;
    // Mode 7 is XOR. Red over white gives cyan and red over black gives red, so no single opaque
    // colour explains both.
    xored.Window(0, 0, 100, 100).Brush(0x0000FF).Select(0).Rec(META_SETROP2, {7}).Rectangle(0, 0, 100, 100);
    PackedDib x = Render(xored.Placeable(0, 0, 100, 100, 96));
    EXPECT_EQ(At(x, 50, 50), kClear);
}

TEST_F(MetafileRead, MappingModesPlaceTheDrawing) {
    // A 100 x 100 pixel picture; each case fills a rectangle 20 pixels square, 10 to 29 unless
    // an origin moves it.
    struct Case {
        const char* what;
        std::function<void(Emf&)> setup;
        int left, top, right, bottom;
        QPoint inside, outside;
    };
    // The rectangle is given in logical units chosen so that each mapping lands it on the same
    // pixels. The viewport origin case is the one that moves it, from 10 to 60 in x. For tenths of
    // a millimetre, 26 is 2.6 mm, about 9.8 pixels at 96 per inch, and y is negative because that
    // mode points upwards.
    const Case cases[] = {
        {"device units", [](Emf&) {}, 10, 10, 30, 30, {20, 20}, {40, 40}},
        {"anisotropic", [](Emf& e) {
             // Ten units to a pixel across and five down: 100 / 10 and 50 / 5 both give 10.
             e.Rec(EMR_SETMAPMODE, {8}).Rec(EMR_SETWINDOWEXTEX, {1000, 500}).Rec(EMR_SETVIEWPORTEXTEX, {100, 100});
         }, 100, 50, 300, 150, {20, 20}, {40, 20}},
        {"isotropic keeps the shape", [](Emf& e) {
             // The extents alone would scale x by 0.5 and y by 1; the isotropic mode takes the
             // smaller for both, so 20 to 60 becomes 10 to 30. The outside point (20, 40) would be
             // filled if y kept its scale of 1.
             e.Rec(EMR_SETMAPMODE, {7}).Rec(EMR_SETWINDOWEXTEX, {200, 100}).Rec(EMR_SETVIEWPORTEXTEX, {100, 100});
         }, 20, 20, 60, 60, {20, 20}, {20, 40}},
        {"viewport origin", [](Emf& e) { e.Rec(EMR_SETVIEWPORTORGEX, {50, 0}); }, 10, 10, 30, 30, {70, 20}, {20, 20}},
        {"window origin", [](Emf& e) {
             // The origin is subtracted: -30 - (-40) = 10 and -10 - (-40) = 30.
             e.Rec(EMR_SETMAPMODE, {8}).Rec(EMR_SETWINDOWORGEX, {-40, 0});
         }, -30, 10, -10, 30, {20, 20}, {60, 20}},
        {"tenths of a millimetre, y upwards", [](Emf& e) { e.Rec(EMR_SETMAPMODE, {2}); }, 26, -26, 79, -79, {20, 20},
         {20, 40}},
        {"world transform", [](Emf& e) {
             e.Rec(EMR_SETWORLDTRANSFORM, {FloatBits(2), 0, 0, FloatBits(2), 0, 0});
         }, 5, 5, 15, 15, {20, 20}, {35, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Emf emf(Himetric(100), Himetric(100));
        // The mapping has to be recorded before the rectangle, as records act on what is played
        // after them.
        c.setup(emf);
        emf.Brush(1, 0x00FF00).Select(1).NoPen().Rectangle(c.left, c.top, c.right, c.bottom);
        PackedDib dib = Render(emf.File());
        ASSERT_TRUE(dib);
        EXPECT_EQ(At(dib, c.inside.x(), c.inside.y()), kGreen);
        // Eight pixels up and left is still inside but only about two from the corner, so a small
        // error in scale or offset shows.
        EXPECT_EQ(At(dib, c.inside.x() - 8, c.inside.y() - 8), kGreen);
        EXPECT_EQ(At(dib, c.outside.x(), c.outside.y()), kClear);
    }
}

TEST_F(MetafileRead, ClippingAndSavedStates) {
    auto region = [](int left, int top, int right, int bottom) {
        std::vector<uint8_t> p;
        // 48 is the 32-byte region header plus a single rectangle of 16 bytes; the bounds in the
        // header repeat that rectangle.
        Put32(p, 48);  // region bytes
        Put32(p, 5);   // RGN_COPY
        for (int v : {32, 1, 1, 16, left, top, right, bottom, left, top, right, bottom}) Put32(p, v);
        return p;
    };
    Emf clipped(Himetric(100), Himetric(100));
    // The copied region replaces the first clip instead of intersecting with it. The two areas are
    // disjoint, so an intersection would be empty and no blue would appear; the red drawn earlier
    // has to survive the second fill.
    clipped.Brush(1, 0x0000FF)
        .Select(1)
        .NoPen()
        .Rec(EMR_INTERSECTCLIPRECT, {10, 10, 50, 50})
        .Rectangle(0, 0, 100, 100)
        .Raw(EMR_EXTSELECTCLIPRGN, region(60, 60, 90, 90))
        .Brush(2, 0xFF0000)
        .Select(2)
        .Rectangle(0, 0, 100, 100);
    PackedDib dib = Render(clipped.File());
    EXPECT_EQ(At(dib, 20, 20), kRed);
    EXPECT_EQ(At(dib, 75, 75), kBlue);
    EXPECT_EQ(At(dib, 55, 20), kClear);
    EXPECT_EQ(At(dib, 20, 75), kClear);

    Emf states(Himetric(100), Himetric(100));
    states.Brush(1, 0xFF0000)
        .Brush(2, 0x0000FF)
        .NoPen()
        .Select(1)
        .Rec(EMR_SAVEDC, {})
        .Select(2)
        .Rec(EMR_INTERSECTCLIPRECT, {0, 0, 10, 10})
        .Rec(EMR_RESTOREDC, {-1})
        .Rec(EMR_DELETEOBJECT, {1})  // deleting the selected brush leaves the selection alone
        .Rec(EMR_RESTOREDC, {-5})    // no such state
        .Rectangle(0, 0, 50, 50);
    PackedDib restored = Render(states.File());
    // Pixel (30, 30) lies outside the 10 x 10 clip set after the save, so colour here proves the
    // clip was restored, and blue proves the brush was too.
    EXPECT_EQ(At(restored, 30, 30), kBlue);
}

TEST_F(MetafileRead, PathsBitmapsAndText) {
    // A triangle filled through a path.
    std::vector<uint8_t> triangle;
    for (int v : {0, 0, 100, 100, 3}) Put32(triangle, v);
    for (int v : {10, 10, 90, 10, 50, 90}) Put16(triangle, v);
    Emf path(Himetric(100), Himetric(100));
    // The polygon between the begin and end records only adds to the path; the green appears when
    // the fill record plays.
    path.Brush(1, 0x00FF00).Select(1).Rec(EMR_BEGINPATH, {}).Raw(EMR_POLYGON16, triangle).Rec(EMR_ENDPATH, {});
    path.Rec(EMR_FILLPATH, {0, 0, 100, 100});
    PackedDib filled = Render(path.File());
    EXPECT_EQ(At(filled, 50, 30), kGreen);
    // At y = 80 the triangle has narrowed to about 45 to 55, so x = 15 is inside its bounding box
    // but outside its shape.
    EXPECT_EQ(At(filled, 15, 80), kClear);

    // A 2 x 2 bitmap (rows stored from the bottom) stretched over the picture.
    std::vector<uint8_t> dib;
    // The bitmap header sits at 80, after 8 bytes of record header and 18 values. With 24 bits
    // there is no colour table, so the pixels start at 120.
    for (int v : {0, 0, 100, 100, 0, 0, 0, 0, 2, 2, 80, 40, 120, 16, 0, 0xCC0020, 100, 100}) Put32(dib, v);
    for (int v : {40, 2, 2}) Put32(dib, v);
    Put16(dib, 1);
    Put16(dib, 24);
    for (int i = 0; i < 6; ++i) Put32(dib, 0);
    // Two pixels of 3 bytes are padded to 8 per row. The first stored row is the bottom one, blue
    // then green; the second is red then white, and its last two bytes are padding, whatever they
    // hold.
    for (uint8_t b : {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 0}) dib.push_back(b);
    Emf bitmap(Himetric(100), Himetric(100));
    bitmap.Raw(EMR_STRETCHDIBITS, dib);
    PackedDib picture = Render(bitmap.File());
    // The probes sit at the centres of the four quarters, away from the seams where stretching may
    // mix colours.
    EXPECT_EQ(At(picture, 25, 25), kRed);
    EXPECT_EQ(At(picture, 75, 25), kWhite);
    EXPECT_EQ(At(picture, 25, 75), kBlue);
    EXPECT_EQ(At(picture, 75, 75), kGreen);

    // Text in black, and an opaque text box without characters.
    std::vector<uint8_t> font;
    for (int v : {1, -30, 0, 0, 0, 700}) Put32(font, v);
    for (int i = 0; i < 8; ++i) font.push_back(0);
    for (char16_t c : std::u16string(u"DejaVu Sans")) Put16(font, c);
    // The font description is 92 bytes after the 4-byte object number: 20 of sizes, 8 single-byte
    // fields and 64 for the name. The zero fill also ends the name.
    font.resize(4 + 92, 0);
    auto text = [](const std::u16string& s, int x, int y, int options, int box[4]) {
        std::vector<uint8_t> p;
        // The string offset 76 is 8 bytes of record header plus 17 values: these 12, the four of
        // the box and one more for the advances.
        for (int v : {0, 0, 100, 100, 1, 0, 0, x, y, int(s.size()), 76, options}) Put32(p, v);
        for (int i = 0; i < 4; ++i) Put32(p, box[i]);
        Put32(p, 0);
        for (char16_t c : s) Put16(p, c);
        while (p.size() % 4) p.push_back(0);
        return p;
    };
    int noBox[4] = {0, 0, 0, 0}, band[4] = {0, 80, 100, 100};
    Emf written(Himetric(100), Himetric(100));
    // Background mode 1 is transparent, so the letters bring no box of their own. Option 2 asks
    // for an opaque box, which is filled with the background colour even though the string is
    // empty.
    written.Raw(EMR_EXTCREATEFONTINDIRECTW, font)
        .Select(1)
        .Rec(EMR_SETBKMODE, {1})
        .Raw(EMR_EXTTEXTOUTW, text(u"HHHH", 5, 10, 0, noBox))
        .Rec(0x19, {0x00FF00})  // background colour
        .Raw(EMR_EXTTEXTOUTW, text(u"", 0, 80, 2, band));
    PackedDib words = Render(written.File());
    int dark = 0;
    for (int y = 5; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            const Rgba c = At(words, x, y);
            // Only opaque, nearly black pixels count, which leaves out softened glyph edges. The
            // check below is a floor, since the exact number depends on the font found.
            dark += c.a == 255 && c.r < 64 && c.g < 64 && c.b < 64;
        }
    EXPECT_GT(dark, 40);
    EXPECT_EQ(At(words, 50, 70), kClear);
    EXPECT_EQ(At(words, 50, 90), kGreen);
}

TEST_F(MetafileRead, ImageMagickPlacesAnEllipseAlike) {
    if (!orvtest::HasProgram("convert")) GTEST_SKIP() << "no ImageMagick";
    // ImageMagick reads Windows metafiles through libwmf at 72 pixels per inch and crops the
    // picture to what is drawn: a white rectangle over the whole window keeps the frame, and
    // the red ellipse must land at the same place relative to it.
    Wmf wmf;
    wmf.Window(0, 0, 100, 100).Brush(0xFFFFFF).Pen(0, 5).Select(0).Select(1).Rectangle(0, 0, 100, 100);
    wmf.Brush(0x0000FF).Select(2).Rec(META_ELLIPSE, {45, 45, 5, 5});
    const auto file = Write("ellipse.wmf", wmf.Placeable(0, 0, 100, 100, 96));
    const auto png = dir / "ellipse.png";
    ASSERT_EQ(orvtest::RunCommand("convert '" + file.string() + "' '" + png.string() + "' 2>/dev/null"), 0)
        << "ImageMagick cannot read metafiles: its extra coders (scripts/setup.sh) are missing";
    const QImage theirs(QString::fromStdString(png.string()));
    ASSERT_FALSE(theirs.isNull());
    PackedDib ours = Render(orvtest::ReadAll(file), 200);
    // The two pictures differ in size, so points are fractions of each. The ellipse spans 0.05 to
    // 0.45: the first point is its centre, and the last is the corner of its box, which the curve
    // leaves white.
    for (auto [fx, fy] : {std::pair{0.25, 0.25}, {0.75, 0.75}, {0.25, 0.75}, {0.05, 0.05}}) {
        SCOPED_TRACE(testing::Message() << fx << "," << fy);
        const QColor c = theirs.pixelColor(int(fx * theirs.width()), int(fy * theirs.height()));
        // The other renderer gets some tolerance, while ours must be pure red; what is compared is
        // whether both call the point red.
        const bool theirsRed = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        EXPECT_EQ(At(ours, int(fx * 200), int(fy * 200)) == kRed, theirsRed);
    }
}

}  // namespace
