#include <gtest/gtest.h>

#include "browse/DownloadTexts.h"

TEST(DownloadTexts, SizesTimesAndRates) {
    struct SizeCase { int64_t bytes; const char* text; };
    for (const SizeCase& c : {SizeCase{0, "0 Bytes"}, SizeCase{1023, "1023 Bytes"}, SizeCase{1024, "1.0 KB"},
                              SizeCase{1048575, "1024.0 KB"}, SizeCase{1048576, "1.00 MB"},
                              SizeCase{int64_t{5} << 30, "5120.00 MB"}})
        EXPECT_EQ(DownloadSizeText(c.bytes), c.text) << c.bytes;
    struct TimeCase { int64_t seconds; const char* text; };
    for (const TimeCase& c : {TimeCase{0, "0 sec"}, TimeCase{59, "59 sec"}, TimeCase{60, "1 min"},
                              TimeCase{90, "1 min 30 sec"}, TimeCase{120, "2 min"}, TimeCase{3601, "60 min 1 sec"}})
        EXPECT_EQ(DownloadTimeLeftText(c.seconds), c.text) << c.seconds;
    // Bytes per millisecond: below 1 in bytes per second, below 10 with two decimals.
    EXPECT_EQ(DownloadRateText(0.5), "512 Bytes/Sec");
    EXPECT_EQ(DownloadRateText(2.5), "2.50 KB/Sec");
    EXPECT_EQ(DownloadRateText(120.4), "120 KB/Sec");
}

TEST(DownloadTexts, DisplayNameAndFilling) {
    EXPECT_EQ(DownloadDisplayName("/files/arrow.cur"), "arrow.cur");
    EXPECT_EQ(DownloadDisplayName("\\dir\\x.png"), "x.png");
    EXPECT_EQ(DownloadDisplayName("plain"), "plain");
    EXPECT_EQ(DownloadDisplayName("/"), "/");
    EXPECT_EQ(DownloadDisplayName("/dir/"), "");
    // A value that holds "%2" is never filled again; a missing argument prints nothing.
    EXPECT_EQ(FillDownloadText("%1% of %2 Completed", {"50", "a%2.png"}), "50% of a%2.png Completed");
    EXPECT_EQ(FillDownloadText("%1 (%2 copied)", {"9 sec"}), "9 sec ( copied)");
}

TEST(DownloadTexts, ProgressCaptionOnlyOnNewPercentAndRateOncePerSecond) {
    DownloadProgressTexts t;
    t.total = 4096;
    EXPECT_TRUE(t.Update(1024, 100, "f.png"));
    EXPECT_EQ(t.caption, "25% of f.png Completed");
    EXPECT_TRUE(t.rate.empty());
    EXPECT_FALSE(t.Update(1030, 200, "f.png"));  // still 25 %, within the second
    EXPECT_TRUE(t.Update(2048, 1500, "f.png"));
    EXPECT_EQ(t.caption, "50% of f.png Completed");
    EXPECT_EQ(t.rate, "1.37 KB/Sec");  // 2048 bytes in 1500 ms
    // 1500 ms for 2048 bytes, 2048 left: 1 second.
    EXPECT_EQ(t.timeLeft, "1 sec (2.0 KB of 4.0 KB copied)");
    // Without a length: no caption, no time left, but the rate.
    DownloadProgressTexts open;
    EXPECT_TRUE(open.Update(5000, 2000, "x"));
    EXPECT_TRUE(open.caption.empty());
    EXPECT_TRUE(open.timeLeft.empty());
    EXPECT_EQ(open.rate, "2.50 KB/Sec");  // bytes per millisecond count as KB per second
}
