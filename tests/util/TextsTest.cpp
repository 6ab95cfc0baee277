/*
 * Pins down the exact wording of texts shown to the user: counts, colour depths, file sizes, dates
 * and times, as well as the small parsers for fields, hex and text lines. Most tests are tables of
 * input and expected text, so a change in spacing, separator or rounding shows up at once. Text
 * language and string override are global to the process: a test that sets one has to put it back
 * before it ends, or later tests would see other texts.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "common/TestSupport.h"
#include "platform/core/StringTable.h"
#include "util/TextFields.h"
#include "util/Texts.h"

namespace {

// Restores language 0, which the tests without a guard rely on, even when an ASSERT leaves the
// test early.
struct LanguageGuard {
    explicit LanguageGuard(int language) { orv::SetTextLanguage(language); }
    ~LanguageGuard() { orv::SetTextLanguage(0); }
};

// Seven bits of years since 1980, four of month, five of day. For 5 March 2009 that is 29 << 9 | 3
// << 5 | 5 = 14949.
constexpr uint16_t DosDate(int year, int month, int day) {
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}
// Seconds are stored in steps of two to fit five bits, so 30 becomes 15 and an odd second is
// rounded down.
constexpr uint16_t DosTime(int hour, int minute, int second) {
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(Texts, Counts) {
    // The functions differ at the edges: icons and cursors say "No" for zero, formats print the 0.
    // Formats use the singular for -1 as well, while -3 icons take the plural.
    struct Case {
        std::string (*format)(int);
        int n;
        const char* text;
    } cases[] = {
        {FormatIconCount, 0, "No icon"},       {FormatIconCount, 1, "1 Icon"},
        {FormatIconCount, 7, "7 Icons"},       {FormatIconCount, -3, "-3 Icons"},
        {FormatCursorCount, 0, "No Cursor"},   {FormatCursorCount, 1, "1 Cursor"},
        {FormatCursorCount, 12, "12 Cursors"}, {FormatFormatCount, 0, "0 Format"},
        {FormatFormatCount, 1, "1 Format"},    {FormatFormatCount, -1, "-1 Format"},
        {FormatFormatCount, 2, "2 Formats"},   {FormatFrameCount, 1, "1 Frame"},
        {FormatFrameCount, 5, "5 Frames"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.format(c.n), c.text) << c.n;
}

TEST(Texts, ColourDepths) {
    struct Case {
        int bits;
        const char* count;
        const char* name;
        const char* shortName;
    } cases[] = {
        {1, "2 colors", "Mono", "Mono"},
        {2, "4 colors", "", ""},
        {4, "16 colors", "16 colors", "16"},
        {7, "128 colors", "", ""},
        {8, "256 colors", "256 colors", "256"},
        {15, "32768 colors", "32768 colors", "32K"},
        {16, "65536 colors", "65536 colors", "64K"},
        {24, "16,8M colors", "16,8M colors", "16,8M"},
        {32, "Alpha Channel", "RGB/A", "RGB/A"},
        {12, "", "", ""},
        {0, "", "", ""},
        {0x10008, "256 colors", "256 colors", "256"},  // compared as a 16-bit value
    };
    // A depth can have a count text but no name: 2 and 7 bits give "4 colors" and "128 colors"
    // with both names empty.
    for (const auto& c : cases) {
        EXPECT_EQ(GetColorCountName(c.bits), c.count) << c.bits;
        EXPECT_EQ(GetColorDepthName(c.bits), c.name) << c.bits;
        EXPECT_EQ(GetColorDepthShortName(c.bits), c.shortName) << c.bits;
    }
    // The flag picks the second pair of 32-bit texts (equal in English).
    orv::SetStringOverride([](uint32_t id) -> std::optional<std::string> {
        if (id == 55037) return std::string("long alt");
        if (id == 55036) return std::string("short alt");
        return std::nullopt;
    });
    EXPECT_EQ(GetColorDepthName(32, true), "long alt");
    EXPECT_EQ(GetColorDepthShortName(32, true), "short alt");
    EXPECT_EQ(GetColorDepthName(32, false), "RGB/A");
    orv::SetStringOverride({});

    // Zero colours stand for 24 bits. Counts without a case of their own, 65536 and negative ones
    // included, end up at 4.
    for (auto [count, bits] : {std::pair{0, 24}, {2, 1}, {256, 8}, {16, 4}, {65536, 4}, {-1, 4}})
        EXPECT_EQ(ColorCountToBits(count), bits) << count;
}

TEST(Texts, SteppedValues) {
    // The step depends on direction as well as on size: from 200 it goes up by 50 but down by only
    // 10. Going up also lands on round values, 48 becoming 50, and the results stay between 1 and
    // 5000.
    struct Case {
        bool up;
        int value;
        bool large;
        int result;
    } cases[] = {
        {true, 48, false, 50},   {true, 1, false, 5},     {true, 195, false, 200}, {true, 200, false, 250},
        {true, 4900, true, 5000}, {true, 5000, false, 5000}, {false, 1, false, 1},   {false, 50, false, 45},
        {false, 200, false, 190}, {false, 5000, false, 4500}, {false, 1000, true, 700},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.up ? StepValueUp(c.value, c.large) : StepValueDown(c.value, c.large), c.result)
            << (c.up ? "up " : "down ") << c.value;
}

TEST(Texts, FileSizes) {
    // The two decimals are cut, not rounded: 2047 leaves 1023 / 1024 of a kilobyte, shown as 99
    // hundredths instead of 2 Kb. The long text uses a decimal comma and groups digits with
    // spaces, the short one a decimal point. Below 1024 bytes there is no grouping.
    struct Case {
        uint64_t n;
        const char* longText;
        const char* shortText;
    } cases[] = {
        {0, "0 bytes", "0 b"},
        {500, "500 bytes", "500 b"},
        {1000, "1000 bytes", "1000 b"},
        {1023, "1023 bytes", "1023 b"},
        {1024, "1 Kb (1 024 bytes)", "1 Kb"},
        {1126, "1,09 Kb (1 126 bytes)", "1.09 Kb"},  // 102/1024 of a kilobyte
        {1127, "1,1 Kb (1 127 bytes)", "1.1 Kb"},    // one trailing zero dropped
        {1536, "1,5 Kb (1 536 bytes)", "1.5 Kb"},
        {2047, "1,99 Kb (2 047 bytes)", "1.99 Kb"},
        {2048, "2 Kb (2 048 bytes)", "2 Kb"},
        {1048576, "1 Mb (1 048 576 bytes)", "1 Mb"},
        {1572864, "1,5 Mb (1 572 864 bytes)", "1.5 Mb"},
        {2359296, "2,25 Mb (2 359 296 bytes)", "2.25 Mb"},
        {5368709120ull, "5120 Mb (5 368 709 120 bytes)", "5120 Mb"},  // beyond 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFileSizeLong(c.n), c.longText) << c.n;
        EXPECT_EQ(FormatFileSizeShort(c.n), c.shortText) << c.n;
    }
    // Width x height x bits / 8, without padding of rows: 32 x 32 x 32 / 8 = 4096.
    EXPECT_EQ(FormatImageByteSize(32, 32, 32), "4 Kb (4 096 bytes)");
    // Three bits are less than one byte, and the division rounds down to 0.
    EXPECT_EQ(FormatImageByteSize(3, 1, 1), "0 bytes");
    EXPECT_EQ(FormatImageByteSize(-5, 3, 8), "0 bytes");
    // The product passes 32 bits even after the division, so it has to be computed in 64 bits.
    EXPECT_EQ(FormatImageByteSize(65536, 65536, 32), "16384 Mb (17 179 869 184 bytes)");
}

TEST(Texts, ByteAndKilobyteCountsGroupByThousands) {
    // Groups after the first keep their zeros: 1005 is "1,005", not "1,5". Kilobytes are rounded
    // down but never below 1, so an empty file shows "1 Kb" and 999 Kb plus 1023 bytes stays at
    // 999.
    struct Case {
        uint64_t n;
        const char* text;
    } bytes[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "1,000 bytes"},
        {1005, "1,005 bytes"},
        {999999, "999,999 bytes"},
        {1000000, "1,000,000 bytes"},
        {1234567, "1,234,567 bytes"},
        {4294967295ull, "4,294,967,295 bytes"},
        {1234567890123ull, "1,234,567,890,123 bytes"},
    },
      kilobytes[] = {
          {0, "1 Kb"},
          {1023, "1 Kb"},
          {1024, "1 Kb"},
          {1048576, "1,024 Kb"},
          {1234567ull * 1024, "1,234,567 Kb"},
          {999ull * 1024 + 1023, "999 Kb"},
      };
    for (const auto& c : bytes) EXPECT_EQ(FormatByteCount(c.n), c.text) << c.n;
    for (const auto& c : kilobytes) EXPECT_EQ(FormatKiloBytes(c.n), c.text) << c.n;

    // A translation's own separator is used for the leading groups as well.
    orv::SetStringOverride([](uint32_t id) -> std::optional<std::string> {
        // The pattern has room for three groups, but this number needs four, so one more has to be
        // put in front with the dot taken from the pattern.
        if (id == 55808) return std::string("%d.%03d.%03d octets");
        return std::nullopt;
    });
    EXPECT_EQ(FormatByteCount(4294967295ull), "4.294.967.295 octets");
    orv::SetStringOverride({});
}

TEST(Texts, DosDatesAndTimes) {
    const uint16_t date = DosDate(2009, 3, 5);
    // The hour is padded differently in the two texts: 13:05 gives " 1:05 PM" with a space next to
    // the date, but "01:05:00 pm" with a zero on its own.
    struct Case {
        uint16_t time;
        const char* dateTime;
        const char* timeOnly;
    } cases[] = {
        {DosTime(10, 20, 30), "03/05/2009 - 10:20 AM", "10:20:30 am"},
        {DosTime(12, 5, 0), "03/05/2009 - 12:05 PM", "12:05:00 pm"},  // noon hour is PM
        {DosTime(12, 30, 0), "03/05/2009 - 12:30 PM", "12:30:00 pm"},
        {DosTime(0, 5, 0), "03/05/2009 - 12:05 AM", "12:05:00 am"},
        {DosTime(13, 5, 0), "03/05/2009 -  1:05 PM", "01:05:00 pm"},
        {DosTime(23, 59, 58), "03/05/2009 - 11:59 PM", "11:59:58 pm"},
        {0, "03/05/2009", ""},  // midnight exactly counts as no time
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDosDateTime(date, c.time), c.dateTime) << c.time;
        EXPECT_EQ(FormatDosTime(c.time), c.timeOnly) << c.time;
    }
    EXPECT_EQ(FormatDosDate(date), "03/05/2009");
    EXPECT_EQ(FormatDosDate(0), "");
    // A zero date means no date, and the time is then dropped too, although it is valid.
    EXPECT_EQ(FormatDosDateTime(0, DosTime(10, 0, 0)), "");

    // Holds until the end of the test, so the English checks have to come before it. From here on
    // the day comes first, and the clock has 24 hours and shows seconds.
    LanguageGuard french(2);
    EXPECT_EQ(FormatDosDateTime(date, DosTime(10, 20, 30)), "05/03/2009 - 10:20:30");
    EXPECT_EQ(FormatDosDateTime(date, DosTime(12, 5, 0)), "05/03/2009 - 12:05:00");
    EXPECT_EQ(FormatDosTime(DosTime(0, 5, 2)), "00:05:02");
    EXPECT_EQ(FormatDosDate(date), "05/03/2009");
}

TEST(Texts, FeedDates) {
    // The ending follows the day, with 11 and 12 as exceptions that take "th" while 22 and 23 take
    // "nd" and "rd". Bad input is not refused: month 13 just loses its name, and an empty text
    // leaves only the fixed parts.
    struct Case {
        const char* text;
        bool shortNames;
        const char* result;
    } cases[] = {
        {"2009-03-05", false, "March 5th, 2009"}, {"2009-03-05", true, "Mar 5th, 2009"},
        {"2009-03-12", false, "March 12th, 2009"}, {"2009-03-22", false, "March 22nd, 2009"},
        {"2009-01-01", false, "January 1st, 2009"}, {"2009-12-23", true, "Dec 23rd, 2009"},
        {"2009-11-11", false, "November 11th, 2009"}, {"2009-13-05", false, " 5th, 2009"},
        {"", false, " th, "},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatLongDate(c.text, c.shortNames), c.result) << c.text;
    EXPECT_EQ(FormatCompactDate("20090305"), "03/05/2009");

    LanguageGuard french(2);
    EXPECT_EQ(FormatLongDate("2009-03-05", false), "05 March 2009");
    EXPECT_EQ(FormatCompactDate("20090305"), "05/03/2009");
}

TEST(Texts, FileSizeAndDate) {
    orvtest::TempDir dir;
    orvtest::WriteAll(dir / "f.bin", std::vector<uint8_t>(1536, 1));
    std::tm local{};
    local.tm_year = 2009 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 12;
    local.tm_min = 20;
    local.tm_sec = 30;
    // Lets mktime work out daylight saving by itself, so the file time reads 12:20 local time in
    // whatever zone the test runs.
    local.tm_isdst = -1;
    struct timespec times[2] = {{std::mktime(&local), 0}, {std::mktime(&local), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "f.bin").c_str(), times, 0), 0);
    std::string size = "x", date = "y";
    ASSERT_TRUE(GetFileSizeAndDate(dir / "f.bin", size, date));
    EXPECT_EQ(size, "1,5 Kb (1 536 bytes)");
    EXPECT_EQ(date, "03/05/2009 - 12:20 PM");
    EXPECT_FALSE(GetFileSizeAndDate(dir / "missing", size, date));
    // A missing file leaves both outputs as they were, so the size from the first call is still
    // there.
    EXPECT_EQ(size, "1,5 Kb (1 536 bytes)");
}

TEST(Texts, CurrentDosDateTimeIsNow) {
    // The clock can move on to the next minute between the two readings, so a mismatch is tried
    // again before it counts as a failure.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        uint16_t date = 0, time = 0;
        GetCurrentDosDateTime(date, time);
        // Shifting by 5 drops the seconds field, so only hour and minute are compared.
        if (date == DosDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) && (time >> 5) == (t.tm_hour << 6 | t.tm_min))
            return;
    }
    ADD_FAILURE() << "GetCurrentDosDateTime does not match the local time";
}

TEST(Texts, FormatTextFillsOnlyWhatItKnows) {
    // A placeholder without an argument gives nothing, while an unknown one such as %q, or a lone
    // percent sign at the end, is kept as written. A width far beyond the range of an int is cut
    // down to a modest padding.
    struct Case {
        const char* format;
        std::initializer_list<orv::TextArg> args;
        const char* result;
    } cases[] = {
        {"%d", {}, ""},
        {"%5d|%-5d|%05d", {42, 42, 42}, "   42|42   |00042"},
        {"%d %03d", {-7, -7}, "-7 -07"},
        {"%s=%d", {"x", "text"}, "x=text"},
        {"%x %X %u", {255, 255, 7}, "ff FF 7"},
        {"%ld %I64d %lld", {1, 2, 3}, "1 2 3"},
        {"100%% %q %", {}, "100% %q %"},
        {"%9999999999d", {1}, "                                                               1"},
    };
    for (const auto& c : cases) EXPECT_EQ(orv::FormatText(c.format, c.args), c.result) << c.format;
}

TEST(TextFields, Fields) {
    struct Case {
        const char* text;
        int index;
        const char* field;
    } cases[] = {
        {"a,b,c", 0, "a"}, {"a,b,c", 1, "b"}, {"a,b,c", 2, "c"}, {"a,b,c", 3, ""},
        {"a,b,c", -1, ""}, {"", 0, ""},       {"a,,c", 1, ""},   {"a,b,", 2, ""},
    };
    // Fields count from 0. An empty field, an index past the end and a negative one all give an
    // empty text, so a caller cannot tell them apart.
    for (const auto& c : cases) EXPECT_EQ(GetTextField(c.text, c.index, ','), c.field) << c.text << c.index;

    std::string a = "?", b = "?", c = "?", d = "?";
    // The outputs are not filled in argument order: the first field goes to the third output, the
    // second to the second, the third to the first. The last output takes the rest with its
    // separators, "more;x".
    SplitFourFields("2009-03-05;Title;id;more;x", a, b, c, d);
    EXPECT_EQ(c, "2009-03-05");
    EXPECT_EQ(b, "Title");
    EXPECT_EQ(a, "id");
    EXPECT_EQ(d, "more;x");
    // Without a separator the whole text goes to the third output and the others are cleared.
    SplitFourFields("no separator", a, b, c, d);
    EXPECT_EQ(c, "no separator");
    EXPECT_EQ(a + b + d, "");

    std::string left, right = "?";
    // The first separator splits, so the value keeps its own "=".
    SplitAtChar("key=value=x", '=', left, right);
    EXPECT_EQ(left, "key");
    EXPECT_EQ(right, "value=x");
    SplitAtChar(left, ':', left, right);  // the text may be one of the outputs
    EXPECT_EQ(left, "key");
    EXPECT_EQ(right, "");
}

TEST(TextFields, UrlEncodeAndHex) {
    // Only letters and digits pass unchanged; a space becomes "+", and other bytes become a
    // percent sign with two lower-case hex digits.
    EXPECT_EQ(UrlEncode("a b&c"), "a+b%26c");
    // A byte above 127 has to be treated as unsigned, since a sign-extended value would print more
    // than two digits.
    EXPECT_EQ(UrlEncode("\xE9"), "%e9");
    EXPECT_EQ(UrlEncode("Az09-_.~"), "Az09%2d%5f%2e%7e");
    // The first digit is always the upper half, so a lone "7" means 0x70, and anything after the
    // second digit is ignored.
    for (auto [text, value] : {std::pair{"FF", 255}, {"0A", 10}, {"7", 0x70}, {"", 0}, {"C3xyz", 0xC3}})
        EXPECT_EQ(ParseHexByte(text), value) << text;
}

TEST(TextFields, ReadsLinesOfATextFile) {
    orvtest::TempDir dir;
    // Mixes both line endings, an empty line that has to be kept, and a last line without an
    // ending.
    orvtest::WriteText(dir / "t.txt", "one\r\ntwo\n\nthree");
    // The list starts filled to show that reading replaces it instead of appending; a missing file
    // empties it as well.
    std::vector<std::string> lines = {"old"};
    ReadTextFileLines(lines, dir / "t.txt");
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three"}));
    ReadTextFileLines(lines, dir / "missing.txt");
    EXPECT_TRUE(lines.empty());
}

}  // namespace
