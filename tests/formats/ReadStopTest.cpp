#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/ImageLoading.h"
#include "formats/ReaderProgress.h"

using namespace fmttest;

// A thumbnail read that is no longer wanted fails at once, in every reader that reads rows, and
// only on the thread whose read was stopped.
TEST(ReadStop, StoppedReadsFailOnTheirThreadOnly) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    RegisterImageFormatReaders();
    orvtest::TempDir dir;
    struct Case {
        const char* name;
        const char* mode;
        const char* args;
    };
    const Case cases[] = {
        {"p.png", "RGB", ""},          {"p.jpg", "RGB", "quality=90"}, {"p.tif", "RGB", ""},
        {"g.tif", "L", ""},            {"p.gif", "P", ""},             {"p.pcx", "RGB", ""},
        {"p.tga", "RGB", "compression='tga_rle'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = (dir / c.name).string();
        ASSERT_TRUE(PillowWrite(Pattern(640, 480, false), c.mode, file, c.args));

        std::atomic<bool> stop{false};
        {
            const orv::FormatStopGuard guard(&stop);
            EXPECT_TRUE(LoadImageFileScaled(file, 63, 52, 32));
            stop = true;
            EXPECT_TRUE(orv::FormatReadStopped());
            EXPECT_FALSE(LoadImageFileScaled(file, 63, 52, 32));
            bool otherThreadRead = false;
            std::thread other([&] { otherThreadRead = static_cast<bool>(LoadImageFileScaled(file, 63, 52, 32)); });
            other.join();
            EXPECT_TRUE(otherThreadRead);
        }
        EXPECT_FALSE(orv::FormatReadStopped());
        PackedDib again = LoadImageFileScaled(file, 63, 52, 32);
        ASSERT_TRUE(again);
        EXPECT_EQ(GetDibWidth(again.Data()), 63);
    }
}
