#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "RasterFixtures.h"
#include "common/TestSupport.h"
#include "image/BmpFile.h"
#include "image/DisplayScaling.h"
#include "image/FixedPalettes.h"
#include "platform/core/Progress.h"

namespace {

// A thumbnail no longer wanted: the BMP reader and the scaling after a read fail once the read
// of their thread is stopped, and only on that thread; without a stop they give their picture.
TEST(ReadStopImage, StoppedBmpReadsAndScalingFailOnTheirThreadOnly)
{
    orvtest::TempDir dir;
    const PackedDib picture =
        rasterfix::MakeDib(640, 480, [](int x, int y) { return uint32_t((x * 7) % 256) << 16 | uint32_t(y % 256) << 8 | 90u; },
                           24);
    const auto file = dir / "p.bmp";
    ASSERT_EQ(WriteBmpFile(picture, file), kBmpWriteOk);
    ASSERT_EQ(WriteBmpFile(rasterfix::Uniform(640, 480, 0x80204060u, 32), dir / "a.bmp"), kBmpWriteOk);

    struct Case {
        const char* what;
        std::function<PackedDib()> run;
    } const cases[] = {
        {"24-bit BMP", [&] { return ReadDibFile(file); }},
        {"32-bit BMP", [&] { return ReadDibFile(dir / "a.bmp"); }},
        {"scaled to 24 bits", [&] { return ScaleDibTo24(picture, 63, 47); }},
        {"scaled onto the display palette", [&] { return ReduceDibTo8Scaled(picture, 63, 47, FIXED_PALETTE_DISPLAY); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<bool> stop{false};
        {
            const orv::ReadStopGuard guard(&stop);
            EXPECT_TRUE(c.run());
            stop = true;
            EXPECT_TRUE(orv::ReadStopped());
            EXPECT_FALSE(c.run());
            bool otherThread = false;
            std::thread other([&] { otherThread = static_cast<bool>(c.run()); });
            other.join();
            EXPECT_TRUE(otherThread);
        }
        EXPECT_FALSE(orv::ReadStopped());
        EXPECT_TRUE(c.run());
    }
}

}  // namespace
