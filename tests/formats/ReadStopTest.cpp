#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/ImageLoading.h"
#include "formats/ReaderProgress.h"

using namespace fmttest;

// A thumbnail read that is no longer wanted fails at once, in every reader that reads rows (a
// tiled TIFF through libtiff's colour conversion, JPEG 2000 in one tile or several), and only
// on the thread whose read was stopped.
TEST(ReadStop, StoppedReadsFailOnTheirThreadOnly) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    RegisterImageFormatReaders();
    orvtest::TempDir dir;
    struct Case {
        const char* name;
        const char* mode;
        const char* args;
        const char* magick = nullptr;  // ImageMagick makes the file from Pillow's PNG with these options
    };
    const Case cases[] = {
        {"p.png", "RGB", ""},          {"p.jpg", "RGB", "quality=90"}, {"p.tif", "RGB", ""},
        {"g.tif", "L", ""},            {"p.gif", "P", ""},             {"p.pcx", "RGB", ""},
        {"p.tga", "RGB", "compression='tga_rle'"},
        {"p.bmp", "RGB", ""},
        {"p.jp2", "RGB", ""},
        {"t.jp2", "RGB", "tile_size=(64, 64)"},
        {"t.tif", "RGBA", "", "-define tiff:tile-geometry=64x64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir / c.name).string();
        if (c.magick) {
            if (!orvtest::HasProgram("convert")) continue;
            const std::string png = file + ".png";
            ASSERT_TRUE(PillowWrite(Pattern(640, 480, true), c.mode, png, c.args));
            ASSERT_EQ(orvtest::RunCommand("convert '" + png + "' " + c.magick + " '" + file + "'"), 0);
        } else {
            ASSERT_TRUE(PillowWrite(Pattern(640, 480, false), c.mode, file, c.args));
        }

        std::atomic<bool> stop{false};
        {
            const orv::ReadStopGuard guard(&stop);
            EXPECT_TRUE(LoadImageFileScaled(file, 63, 52, 32));
            stop = true;
            EXPECT_TRUE(orv::ReadStopped());
            EXPECT_FALSE(LoadImageFileScaled(file, 63, 52, 32));
            bool otherThreadRead = false;
            std::thread other([&] { otherThreadRead = static_cast<bool>(LoadImageFileScaled(file, 63, 52, 32)); });
            other.join();
            EXPECT_TRUE(otherThreadRead);
        }
        EXPECT_FALSE(orv::ReadStopped());
        PackedDib again = LoadImageFileScaled(file, 63, 52, 32);
        ASSERT_TRUE(again);
        EXPECT_EQ(GetDibWidth(again.Data()), 63);
    }
}
