// Cursor and icon files judged by independent readers and writers: icotool (icoutils) and
// Pillow read what we write, and we read what they write.

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "common/TestSupport.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "cursor/IconPng.h"
#include "image/PixelAccess.h"

namespace fs = std::filesystem;
using cursortest::EncodePng;
using cursortest::MakeImage;
using orvtest::TempDir;

namespace {

// Wraps a path in single quotes so the shell passes it on as one word, with spaces and special
// characters untouched. Nothing inside is escaped, so the path must not contain a single quote
// itself.
std::string Quote(const fs::path& p) {
    std::string quoted(1, '\'');
    quoted += p.string();
    quoted += '\'';
    return quoted;
}

// RGBA bytes (top row first) of our rendering of an image: alpha 0 where masked.
std::vector<uint8_t> OurRgba(const CIconImage& image) {
    // The 32-bit rendering gives pictures of every source depth the same form, so one comparison
    // serves them all.
    const PackedDib dib = image.RenderDib32();
    std::vector<uint8_t> out;
    for (int y = 0; y < image.m_nHeight; ++y) {
        for (int x = 0; x < image.m_nWidth; ++x) {
            uint8_t r = 0, g = 0, b = 0, a = 0;
            GetDibPixel(dib, x, y, r, g, b, a);
            out.insert(out.end(), {r, g, b, a});
        }
    }
    return out;
}

// RGBA bytes of a PNG file, through libpng.
std::vector<uint8_t> PngRgba(const fs::path& file, int* w = nullptr, int* h = nullptr) {
    const auto bytes = orvtest::ReadAll(file);
    DecodedPngIcon d;
    // A file that is missing or no valid PNG gives an empty vector and leaves w and h as they
    // were. The size check in ExpectSamePixels then turns that into a test failure.
    if (!DecodePngIconStream(bytes.data(), bytes.size(), d)) return {};
    if (w) *w = d.width;
    if (h) *h = d.height;
    std::vector<uint8_t> out(d.bgra.size());
    for (size_t i = 0; i < out.size(); i += 4) {
        // The decoder delivers blue first, so bytes 0 and 2 change places: B,G,R,A of 10,20,30,255
        // becomes R,G,B,A of 30,20,10,255.
        out[i] = d.bgra[i + 2], out[i + 1] = d.bgra[i + 1], out[i + 2] = d.bgra[i], out[i + 3] = d.bgra[i + 3];
    }
    return out;
}

// Pixels agree when both are transparent, or colour and alpha are equal.
void ExpectSamePixels(const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs, const std::string& what) {
    // The loop indexes both arrays with one i, so their sizes must match first. ASSERT leaves only
    // this helper; the calling test goes on with its next picture.
    ASSERT_EQ(ours.size(), theirs.size()) << what;
    int bad = 0;
    for (size_t i = 0; i < ours.size(); i += 4) {
        const bool same = (ours[i + 3] == 0 && theirs[i + 3] == 0) ||
                          std::equal(ours.begin() + static_cast<long>(i), ours.begin() + static_cast<long>(i) + 4,
                                     theirs.begin() + static_cast<long>(i));
        // The counter goes up for each differing pixel, but only the first three are printed. Ten
        // bad pixels give three messages here and a total of 10 from the check after the loop. The
        // number shown is y * width + x, so pixel 50 of a picture 48 wide is x 2, y 1.
        if (!same && bad++ < 3)
            ADD_FAILURE() << what << ": pixel " << i / 4 << " ours " << int(ours[i]) << "," << int(ours[i + 1]) << ","
                          << int(ours[i + 2]) << "," << int(ours[i + 3]) << " theirs " << int(theirs[i]) << ","
                          << int(theirs[i + 1]) << "," << int(theirs[i + 2]) << "," << int(theirs[i + 3]);
    }
    EXPECT_EQ(bad, 0) << what;
}

// A picture that uses at most `colours` colours (fully transparent or opaque), or partial alpha
// when `colours` is 0.
std::vector<uint8_t> Picture(int w, int h, int colours, uint32_t seed) {
    std::vector<uint8_t> px = cursortest::PatternRgba(w, h, seed);
    static const uint8_t palette[16][3] = {{0, 0, 0},       {255, 255, 255}, {128, 0, 0},   {0, 128, 0},
                                           {0, 0, 128},     {128, 128, 0},   {128, 0, 128}, {0, 128, 128},
                                           {192, 192, 192}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                                           {0, 0, 255},     {255, 255, 0},   {255, 0, 255}, {0, 255, 255}};
    for (size_t i = 0; i < px.size(); i += 4) {
        if (colours == 0) continue;
        // Stepping by 7 reaches every palette entry, because 7 shares no factor with 2 or 16: with
        // 16 colours, pixels 0 to 3 take entries 0, 7, 14 and 5. Larger counts keep 4 bits of red
        // and 3 of green and drop blue, which leaves at most 16 x 8 = 128 colours, few enough for
        // an 8-bit palette.
        if (colours <= 16) std::copy(palette[(i / 4 * 7) % colours], palette[(i / 4 * 7) % colours] + 3, &px[i]);
        else px[i] = static_cast<uint8_t>(px[i] & 0xF0), px[i + 1] = static_cast<uint8_t>(px[i + 1] & 0xE0), px[i + 2] = 0;
        // A 1-bit mask can only say shown or hidden, so partial alpha is raised to 255 and only 0
        // stays transparent. Otherwise a palette image could not hold the picture exactly.
        px[i + 3] = px[i + 3] == 0 ? 0 : 255;
    }
    return px;
}

// Prints one line per picture: path, width, height, mode and the RGBA bytes in hex. An .ico gives
// a line for each size it holds, any other file a single line whose mode is the one before
// conversion to RGBA. PillowDump parses exactly these five fields, so both must change together.
const char* kPillowDump = R"(import sys
from PIL import Image
for f in sys.argv[1:]:
    im = Image.open(f)
    if f.endswith('.ico'):
        for size in sorted(im.ico.sizes()):
            frame = im.ico.getimage(size).convert('RGBA')
            print(f, frame.size[0], frame.size[1], 'RGBA', frame.tobytes().hex())
    else:
        mode = im.mode
        print(f, im.size[0], im.size[1], mode, im.convert('RGBA').tobytes().hex())
)";

// One parsed line of the script's output. The mode tells whether the alpha in rgba was read from
// the file or filled in by the conversion.
struct PillowImage {
    int w = 0, h = 0;
    std::string mode;
    std::vector<uint8_t> rgba;
};

// Runs the script once over all files and parses what it prints. The key is the path as passed in,
// so callers look results up by path.string(); a multimap is needed because an icon yields several
// pictures under one path. Fields are split at white space, so paths must contain none.
std::multimap<std::string, PillowImage> PillowDump(const std::string& python, const TempDir& dir,
                                                   const std::vector<fs::path>& files) {
    orvtest::WriteText(dir / "dump.py", kPillowDump);
    std::string cmd = python + " " + Quote(dir / "dump.py");
    for (const auto& f : files) cmd += " " + Quote(f);
    std::string out;
    // ASSERT cannot be used in a function that returns a value, so a failed run is recorded here
    // and the callers find the missing pictures by counting.
    EXPECT_EQ(orvtest::RunCommand(cmd, &out), 0);
    std::multimap<std::string, PillowImage> result;
    std::istringstream lines(out);
    std::string file, hex;
    PillowImage im;
    // The same im is refilled for each line and copied into the map, so its bytes must be cleared
    // first or they would pile up from picture to picture.
    while (lines >> file >> im.w >> im.h >> im.mode >> hex) {
        im.rgba.clear();
        // Two hex digits make one byte, so "ff" becomes 255.
        for (size_t i = 0; i + 1 < hex.size(); i += 2) im.rgba.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
        result.emplace(file, im);
    }
    return result;
}

// Reports a failed read but still returns the list, so callers check its size before they index
// it.
IconImageList ReadOurs(const fs::path& file) {
    IconImageList images;
    EXPECT_TRUE(ReadCurIcoFile(file, images)) << file;
    return images;
}

}  // namespace

TEST(ExternalTools, IcotoolListsAndExtractsOurCursors) {
    if (!orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool is not installed";
    TempDir dir;
    IconImageList images;
    images.push_back(MakeImage(48, 48, 32, 1, 40, 2));
    images.push_back(MakeImage(32, 32, 24, 2, 3, 4));
    images.push_back(MakeImage(32, 32, 8, 3, 31, 31));
    // A width of 21 makes row padding matter: 4-bit rows take 11 bytes padded to 12, and mask rows
    // 3 bytes padded to 4. The hot spots of the list include corners, such as 31,31 in a 32 x 32
    // image.
    images.push_back(MakeImage(21, 13, 4, 4, 0, 0));
    images.push_back(MakeImage(16, 16, 1, 5, 15, 0));
    ASSERT_TRUE(SaveCurFile(dir / "ours.cur", ImagePointers(images)));

    std::string listing;
    // icotool warns on stderr that the header counts its important colours; the listing is stdout.
    ASSERT_EQ(orvtest::RunCommand("icotool -l " + Quote(dir / "ours.cur") + " 2>/dev/null", &listing), 0);
    std::istringstream lines(listing);
    std::string line;
    for (size_t i = 0; i < images.size(); ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << listing;
        const CIconImage& im = *images[i];
        const int bits = im.GetBitCount();
        std::ostringstream want;
        // The line is rebuilt in icotool's own wording, with indexes from 1 and entries in the
        // order of the list. The palette size is 1 << bits up to 8 bits, so 4 bits give 16, and 0
        // for deeper images.
        want << "--cursor --index=" << i + 1 << " --width=" << im.m_nWidth << " --height=" << im.m_nHeight
             << " --bit-depth=" << bits << " --palette-size=" << (bits <= 8 ? 1 << bits : 0)
             << " --hotspot-x=" << im.m_wHotSpotX << " --hotspot-y=" << im.m_wHotSpotY;
        EXPECT_EQ(line, want.str());
    }
    // No line may be left over, so the file holds exactly the images that were saved.
    EXPECT_FALSE(std::getline(lines, line)) << listing;

    fs::create_directory(dir / "x");
    ASSERT_EQ(orvtest::RunCommand("icotool -x -o " + Quote(dir / "x") + " " + Quote(dir / "ours.cur") + " 2>&1"), 0);
    for (size_t i = 0; i < images.size(); ++i) {
        const CIconImage& im = *images[i];
        // Follows the names icotool gives extracted files, so the fourth image is looked for as
        // ours_4_21x13x4.png.
        const std::string name = "ours_" + std::to_string(i + 1) + "_" + std::to_string(im.m_nWidth) + "x" +
                                 std::to_string(im.m_nHeight) + "x" + std::to_string(im.GetBitCount()) + ".png";
        ExpectSamePixels(OurRgba(im), PngRgba(dir / "x" / name), name);
    }
}

TEST(ExternalTools, PillowReadsOurCursors) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
    TempDir dir;
    std::vector<fs::path> files;
    // Keeps each source image alive under the path it was saved to, the same string that
    // PillowDump uses as its key.
    std::map<std::string, std::unique_ptr<CIconImage>> written;
    for (int bits : {1, 4, 8, 24, 32}) {
        // 23 x 19 has rows that need padding at 1, 4, 8 and 24 bits: a 24-bit row is 69 bytes
        // padded to 72.
        auto image = MakeImage(23, 19, bits, static_cast<uint32_t>(bits));
        const fs::path file = dir / ("d" + std::to_string(bits) + ".cur");
        const CIconImage* one[] = {image.get()};
        ASSERT_TRUE(SaveCurFile(file, one));
        files.push_back(file);
        written[file.string()] = std::move(image);
    }
    const auto pillow = PillowDump(python, dir, files);
    // One picture is expected per file. The count is compared first because the loop below checks
    // only what Pillow returned and would pass over a lost file.
    ASSERT_EQ(pillow.size(), files.size());
    for (const auto& [file, theirs] : pillow) {
        SCOPED_TRACE(file);
        const CIconImage& image = *written.at(file);
        ASSERT_EQ(theirs.w, 23);
        ASSERT_EQ(theirs.h, 19);
        // Pillow reads the colour rows of a cursor and leaves its mask alone: compare colours
        // with our image bitmap, and the alpha of 32-bit images.
        DeviceBitmap colour, mask;
        ASSERT_TRUE(image.ToBitmaps(colour, mask));
        const PackedDib ours = image.RenderDib32();
        for (int y = 0; y < 19; ++y) {
            for (int x = 0; x < 23; ++x) {
                // Four bytes per pixel, rows from the top: x 2, y 1 starts at byte 4 * (23 + 2) =
                // 100.
                const uint8_t* p = &theirs.rgba[4 * (static_cast<size_t>(y) * 23 + x)];
                const uint32_t c = colour.GetRaw(x, y);
                ASSERT_EQ(p[0], (c >> 16) & 0xFF) << x << "," << y;
                ASSERT_EQ(p[1], (c >> 8) & 0xFF) << x << "," << y;
                ASSERT_EQ(p[2], c & 0xFF) << x << "," << y;
                // When Pillow opened the file in a mode without alpha, the conversion to RGBA
                // filled in 255, which says nothing about our file. Only a mode of RGBA makes the
                // alpha worth comparing.
                if (image.GetBitCount() == 32 && theirs.mode == "RGBA") {
                    uint8_t r, g, b, a;
                    GetDibPixel(ours, x, y, r, g, b, a);
                    ASSERT_EQ(p[3], a) << x << "," << y;
                }
            }
        }
    }
}

TEST(ExternalTools, WeReadWhatIcotoolWrites) {
    if (!orvtest::HasProgram("icotool")) GTEST_SKIP() << "icotool is not installed";
    TempDir dir;
    // Each picture has just enough colours to lead icotool to one depth: 2 colours to 1 bit, 16 to
    // 4 bits, up to 128 to 8 bits, and partial alpha to 32 bits.
    struct Source {
        const char* name;
        int w, h, colours;
        int bits;  // what icotool picks for it
    } sources[] = {{"mono.png", 16, 16, 2, 1}, {"vga.png", 24, 20, 16, 4}, {"few.png", 32, 32, 200, 8},
                   {"alpha.png", 48, 48, 0, 32}};
    std::string args;
    for (const Source& s : sources) {
        orvtest::WriteAll(dir / s.name, EncodePng(s.w, s.h, Picture(s.w, s.h, s.colours, 11)));
        args += " " + Quote(dir / s.name);
    }
    ASSERT_EQ(orvtest::RunCommand("icotool -c -o " + Quote(dir / "t.ico") + args + " 2>&1"), 0);
    ASSERT_EQ(orvtest::RunCommand("icotool -c --cursor -X 7 -Y 9 -o " + Quote(dir / "t.cur") + " " +
                                  Quote(dir / "alpha.png") + " 2>&1"),
              0);
    // With -r icotool stores the PNG files unconverted, which exercises the path for
    // PNG-compressed entries.
    ASSERT_EQ(orvtest::RunCommand("icotool -c -o " + Quote(dir / "raw.ico") + " -r " + Quote(dir / "alpha.png") +
                                  " -r " + Quote(dir / "mono.png") + " 2>&1"),
              0);

    const IconImageList ico = ReadOurs(dir / "t.ico");
    ASSERT_EQ(ico.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(sources[i].name);
        EXPECT_EQ(ico[i]->GetBitCount(), sources[i].bits);
        // The two words that hold the hot spot in a cursor entry hold planes and bit depth in an
        // icon entry, and the reader keeps them in the same fields. So vga.png must give 1 and 4.
        EXPECT_EQ(ico[i]->m_wHotSpotX, 1);  // planes
        EXPECT_EQ(ico[i]->m_wHotSpotY, sources[i].bits);
        ExpectSamePixels(OurRgba(*ico[i]), PngRgba(dir / sources[i].name), sources[i].name);
    }
    const IconImageList cur = ReadOurs(dir / "t.cur");
    ASSERT_EQ(cur.size(), 1u);
    // In a cursor file the same fields are the real hot spot, here the -X and -Y values from the
    // command line.
    EXPECT_EQ(cur[0]->m_wHotSpotX, 7);
    EXPECT_EQ(cur[0]->m_wHotSpotY, 9);
    ExpectSamePixels(OurRgba(*cur[0]), PngRgba(dir / "alpha.png"), "t.cur");

    const IconImageList raw = ReadOurs(dir / "raw.ico");
    ASSERT_EQ(raw.size(), 2u);
    EXPECT_TRUE(raw[0]->m_bPngCompressed);
    ExpectSamePixels(OurRgba(*raw[0]), PngRgba(dir / "alpha.png"), "raw alpha");
    ExpectSamePixels(OurRgba(*raw[1]), PngRgba(dir / "mono.png"), "raw mono");
}

TEST(ExternalTools, WeReadWhatPillowWrites) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
    TempDir dir;
    orvtest::WriteAll(dir / "src.png", EncodePng(48, 48, Picture(48, 48, 0, 5)));
    // Pillow scales the 48 x 48 source down for the smaller sizes itself, so src.png cannot serve
    // as the expected picture. The test compares our reading with Pillow's own reading of the same
    // files instead.
    orvtest::WriteText(dir / "make.py", R"(import sys
from PIL import Image
d = sys.argv[1]
im = Image.open(d + '/src.png')
im.save(d + '/png.ico', sizes=[(16, 16), (32, 32), (48, 48)])
im.save(d + '/bmp.ico', sizes=[(16, 16), (48, 48)], bitmap_format='bmp')
)");
    ASSERT_EQ(orvtest::RunCommand(python + " " + Quote(dir / "make.py") + " " + Quote(dir.path())), 0);
    const auto pillow = PillowDump(python, dir, {dir / "png.ico", dir / "bmp.ico"});
    for (const char* name : {"png.ico", "bmp.ico"}) {
        SCOPED_TRACE(name);
        IconImageList ours = ReadOurs(dir / name);
        auto [from, to] = pillow.equal_range((dir / name).string());
        // Both readers must find the same number of images: three in png.ico and two in bmp.ico.
        ASSERT_EQ(static_cast<size_t>(std::distance(from, to)), ours.size());
        for (auto it = from; it != to; ++it) {
            const PillowImage& theirs = it->second;
            // The script prints sizes in sorted order, which need not be our order, so images are
            // paired by width. That is unambiguous because the sizes are square and each occurs
            // once per file.
            auto match = std::find_if(ours.begin(), ours.end(), [&](const auto& im) { return im->m_nWidth == theirs.w; });
            ASSERT_NE(match, ours.end()) << theirs.w;
            // Checks that the two files really take different paths: PNG entries in one, plain
            // bitmaps in the other.
            EXPECT_EQ((*match)->m_bPngCompressed, std::string(name) == "png.ico");
            ExpectSamePixels(OurRgba(**match), theirs.rgba, std::string(name) + " " + std::to_string(theirs.w));
        }
    }
}
