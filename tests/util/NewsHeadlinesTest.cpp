// The headline file: lines, fields, numbers and which headlines become unread.
#include <gtest/gtest.h>

#include <string>

#include "util/NewsHeadlines.h"

TEST(NewsHeadlines, NumbersAboveTheLastSeenBecomeUnread) {
    const std::vector<std::string> lines =
        ParseNewsHeadlineLines("2026-01-10;Ten;10;x\r\n2026-02-12;Twelve;12;x\n2026-03-15;Fifteen;15;x\n");
    ASSERT_EQ(lines.size(), 3u);
    const NewsUpdateResult first = ApplyNewsHeadlines(lines, 11, {}, false);
    EXPECT_EQ(first.unread, (std::vector<uint32_t>{12, 15}));
    EXPECT_EQ(first.mostRecent, 15);
    EXPECT_TRUE(first.newHeadlines);
    const NewsUpdateResult again = ApplyNewsHeadlines(lines, first.mostRecent, first.unread, false);
    EXPECT_EQ(again.unread, first.unread);
    EXPECT_EQ(again.mostRecent, 15);
    EXPECT_FALSE(again.newHeadlines);
    // The first update after the question keeps two.
    EXPECT_EQ(ApplyNewsHeadlines(lines, 0, {}, true).unread, (std::vector<uint32_t>{10, 12}));
}

TEST(NewsHeadlines, MalformedFilesStayBounded) {
    // Short lines have empty fields and number 0; numbers that are not decimal or overflow are 0.
    const NewsHeadlineFields f = SplitNewsHeadline("2026-01-01;Only a title");
    EXPECT_EQ(f.date, "2026-01-01");
    EXPECT_EQ(f.title, "Only a title");
    EXPECT_EQ(f.number, "");
    struct Case {
        const char* text;
        int32_t number;
    };
    for (const Case c : {Case{"42", 42}, Case{" 7 ", 7}, Case{"-3", -3}, Case{"+5", 5}, Case{"12abc", 0}, Case{"", 0},
                         Case{"0x10", 0}, Case{"2147483647", 2147483647}, Case{"2147483648", 0},
                         Case{"99999999999999999999", 0}, Case{"1;2", 0}})
        EXPECT_EQ(NewsHeadlineNumber(c.text), c.number) << c.text;
    EXPECT_FALSE(ApplyNewsHeadlines(ParseNewsHeadlineLines("no fields at all\n;;;\n"), 0, {}, false).newHeadlines);

    // Lines are cut, control bytes and empty lines dropped, the count and file size capped.
    std::string longLine(5000, 'a');
    longLine += "\n\x01\x02\n\n" + std::string(kNewsLineMax - 1, 'b') + "\xC3\xA9\n";
    const std::vector<std::string> cut = ParseNewsHeadlineLines(longLine);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].size(), kNewsLineMax);
    EXPECT_EQ(cut[1].size(), kNewsLineMax - 1);  // the two-byte letter does not fit whole
    std::string many;
    for (int i = 0; i < 1000; ++i) many += "d;t;" + std::to_string(i + 1) + ";x\n";
    EXPECT_EQ(ParseNewsHeadlineLines(many).size(), kNewsLinesMax);
    EXPECT_LE(ParseNewsHeadlineLines(std::string(10 * kNewsFileMax, 'z')).size(), kNewsFileMax / kNewsLineMax + 1);
    std::vector<uint32_t> full(kNewsUnreadMax, 1);
    EXPECT_EQ(ApplyNewsHeadlines(ParseNewsHeadlineLines(many), 0, full, false).unread.size(), kNewsUnreadMax);
}
