// Icon files and animated cursors through the image loader, and the Qt screen of the capture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QtTest/QTest>

#include <cstring>

#include "common/TestSupport.h"
#include "formats/ImageLoading.h"
#include "formats/qt/InterfaceReaders.h"
#include "image/Cdib.h"
#include "image/Filmstrip.h"
#include "image/PackedDib.h"

namespace {

struct Px {
    int r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Px&) const = default;
};

// A pixel of a 32-bit bitmap, top row first.
Px At(const PackedDib& dib, int x, int y) {
    // Rows are stored bottom-up, so row y from the top is row height - 1 - y in memory: in a
    // bitmap 4 high, y = 1 is stored row 2. The stride is computed for 32 bits, so other depths
    // must not be passed in.
    const uint8_t* p = GetDibBits(dib.Data()) + DibRowBytes(GetDibWidth(dib.Data()), 32) *
                                                    static_cast<size_t>(GetDibHeight(dib.Data()) - 1 - y) +
                       4 * static_cast<size_t>(x);
    // The bytes are stored as blue, green, red, alpha.
    return {p[2], p[1], p[0], p[3]};
}

// RGBA bytes of a file's first (for icons: largest) image as Pillow reads it; empty without Pillow.
std::vector<uint8_t> PillowRgba(const std::filesystem::path& file, int& width, int& height) {
    const std::string py = orvtest::PythonWithPillow();
    if (py.empty()) return {};
    orvtest::TempDir dir;
    // The script leaves the raw pixels in a file and prints only the size, so the output can be
    // parsed with sscanf. A failed run or an unreadable size gives the same empty result as having
    // no Pillow.
    orvtest::WriteText(dir / "r.py", "from PIL import Image\nim = Image.open(r'''" + file.string() +
                                         "''').convert('RGBA')\nopen(r'''" + (dir / "o.raw").string() +
                                         "''', 'wb').write(im.tobytes())\nprint(im.size[0], im.size[1])\n");
    std::string out;
    if (orvtest::RunCommand(py + " " + (dir / "r.py").string(), &out) != 0 ||
        std::sscanf(out.c_str(), "%d %d", &width, &height) != 2)
        return {};
    return orvtest::ReadAll(dir / "o.raw");
}

class InterfaceReaders : public ::testing::Test {
protected:
    // Runs before each test, so the loaders used below find both sets of readers in place.
    void SetUp() override {
        RegisterImageFormatReaders();
        RegisterInterfaceImageReaders();
    }
    // The screen source is shared by the whole process, so it is cleared to keep one test's
    // setting from reaching the next.
    void TearDown() override { SetScreenSource(nullptr); }
    orvtest::TempDir dir;
};

}  // namespace

TEST_F(InterfaceReaders, IconFilesOpenAndHaveThumbnails) {
    const std::string py = orvtest::PythonWithPillow();
    if (py.empty()) GTEST_SKIP() << "Pillow not installed";
    const auto ico = dir / "a.ico";
    // Pillow writes every size as a PNG stream; ImageMagick writes the small sizes as bitmaps.
    orvtest::WriteText(dir / "w.py", "from PIL import Image\nim = Image.new('RGBA', (48, 48))\n"
                                     "for y in range(48):\n    for x in range(48):\n"
                                     "        im.putpixel((x, y), (x * 5, y * 5, 100, 255 if x < 30 else 90))\n"
                                     "im.save(r'''" + ico.string() + "''', sizes=[(16, 16), (48, 48)])\n"
                                     "im.save(r'''" + (dir / "src.png").string() + "''')\n");
    ASSERT_EQ(orvtest::RunCommand(py + " " + (dir / "w.py").string()), 0);
    std::vector<std::filesystem::path> files = {ico};
    // ImageMagick is optional: if the command fails, only Pillow's file is tested.
    if (orvtest::RunCommand("/usr/bin/convert " + (dir / "src.png").string() + " -define icon:auto-resize=32,16 " +
                            (dir / "im.ico").string() + " 2>/dev/null") == 0)
        files.push_back(dir / "im.ico");
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        CDIB image;
        image.LoadFromFile(file.string());
        ASSERT_FALSE(image.IsEmpty());
        int w = 0, h = 0;
        const std::vector<uint8_t> theirs = PillowRgba(file, w, h);
        // Pillow takes the largest image, so the loader has to choose the same one: 48 x 48 from
        // the first file, 32 x 32 from the second.
        ASSERT_EQ(image.GetWidth(), w);
        ASSERT_EQ(image.GetHeight(), h);
        // Also catches an empty result from PillowRgba before its bytes are indexed.
        ASSERT_EQ(theirs.size(), static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* t = theirs.data() + 4 * (static_cast<size_t>(y) * w + x);
                ASSERT_EQ(At(image.m_hDIB, x, y), (Px{t[0], t[1], t[2], t[3]})) << x << "," << y;
            }
        PackedDib thumb = LoadImageFileScaled(file.string(), 24, 24, 32, "", nullptr);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(GetDibWidth(thumb.Data()), 24);
    }
}

TEST_F(InterfaceReaders, AnimatedCursorsBecomeFilmstrips) {
    // Two frames, each a one-image icon file of 4 x 4 32-bit pixels (one red, one blue).
    auto icon = [](uint8_t r, uint8_t g, uint8_t b) {
        // The 6-byte icon header (type 1, one image) and the start of its 16-byte entry: 4 x 4
        // pixels, 1 plane, 32 bits.
        std::vector<uint8_t> f = {0, 0, 1, 0, 1, 0, 4, 4, 0, 0, 1, 0, 32, 0};
        // Bitmap header, 4 * 4 * 4 bytes of colour, and a mask of 4 rows padded to 4 bytes each:
        // 120 in all.
        const uint32_t size = 40 + 64 + 16;
        for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(size >> (8 * i)));
        // The image starts right after the 6 + 16 header bytes.
        f.insert(f.end(), {22, 0, 0, 0});
        std::vector<uint8_t> h(40, 0);
        // The height is given as 8 because an icon's bitmap header counts the colour rows and the
        // mask rows together.
        h[0] = 40, h[4] = 4, h[8] = 8, h[12] = 1, h[14] = 32;
        f.insert(f.end(), h.begin(), h.end());
        for (int i = 0; i < 16; ++i) f.insert(f.end(), {b, g, r, 255});
        f.insert(f.end(), 16, 0);
        return f;
    };
    // Builds a RIFF chunk: four-character id, little-endian size, data. Odd data gets a padding
    // byte that the size does not count.
    auto chunk = [](const char* id, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> c(id, id + 4);
        for (int i = 0; i < 4; ++i) c.push_back(static_cast<uint8_t>(data.size() >> (8 * i)));
        c.insert(c.end(), data.begin(), data.end());
        if (data.size() & 1) c.push_back(0);
        return c;
    };
    std::vector<uint8_t> anih(36, 0);
    // Header size 36, 2 frames, 2 steps, 6 ticks of 1/60 second per step, and the flag saying that
    // the frames are icon data.
    anih[0] = 36, anih[4] = 2, anih[8] = 2, anih[28] = 6, anih[32] = 1;
    // The data of a LIST or RIFF chunk begins with its four-character type, so that goes in before
    // the nested chunks.
    std::vector<uint8_t> fram = {'f', 'r', 'a', 'm'};
    for (const auto& f : {chunk("icon", icon(255, 0, 0)), chunk("icon", icon(0, 0, 255))}) fram.insert(fram.end(), f.begin(), f.end());
    std::vector<uint8_t> body = {'A', 'C', 'O', 'N'};
    for (const auto& c : {chunk("anih", anih), chunk("LIST", fram)}) body.insert(body.end(), c.begin(), c.end());
    orvtest::WriteAll(dir / "a.ani", chunk("RIFF", body));

    PackedDib strip = LoadImageFileAsDib((dir / "a.ani").string());
    ASSERT_TRUE(strip);
    // The two 4-pixel frames lie side by side. Column 1 is in the red frame, and column 6 is
    // column 2 of the blue one.
    EXPECT_EQ(GetDibWidth(strip.Data()), 8);
    EXPECT_EQ(GetDibHeight(strip.Data()), 4);
    EXPECT_EQ(At(strip, 1, 1), (Px{255, 0, 0, 255}));
    EXPECT_EQ(At(strip, 6, 2), (Px{0, 0, 255, 255}));
}

TEST_F(InterfaceReaders, ScreenCaptureGrabsWhatIsShown) {
    QWidget window;
    // A title bar or border would shift the coloured area away from the rectangle captured below.
    window.setWindowFlags(Qt::FramelessWindowHint);
    window.setStyleSheet("background: rgb(200, 30, 60)");
    window.setAutoFillBackground(true);
    window.setGeometry(0, 0, 40, 30);
    window.show();
    // The pixels can be grabbed only once the window is on screen, and the pending events are then
    // handled so that its painting is done.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    CQtScreenSource screen;
    EXPECT_GT(screen.ScreenWidth(), 0);
    // Right and bottom are exclusive: 25 - 5 = 20 wide and 20 - 5 = 15 high, well inside the 40 x
    // 30 window.
    DeviceBitmap grabbed = CaptureRectToBitmap(Rect(5, 5, 25, 20));
    if (grabbed.IsNull()) GTEST_SKIP() << "the platform gives no screen pixels";
    ASSERT_EQ(grabbed.Width(), 20);
    ASSERT_EQ(grabbed.Height(), 15);
    // The mask drops the top byte. Red 200, green 30 and blue 60 are C8, 1E and 3C, with red in
    // the lowest byte.
    EXPECT_EQ(grabbed.GetPixel(3, 3) & 0xFFFFFF, 0x3C1EC8u);  // COLORREF 0x00BBGGRR
    // Without a screen there is nothing to capture.
    SetScreenSource(nullptr);
    EXPECT_TRUE(CaptureRectToBitmap(Rect(0, 0, 5, 5)).IsNull());
}
