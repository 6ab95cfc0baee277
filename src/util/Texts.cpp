/*
 * Turns counts, sizes, colour depths and packed dates into display text. Most count and size
 * functions pick a string id, fetch its text with Load and let orv::FormatText fill it, after
 * SplitSize or the digit grouping has prepared the numbers. DOS dates are unpacked into fields and
 * printed with fixed formats instead, and the feed dates are cut straight from their text. The one
 * piece of changeable shared state is the language number, which the date functions read at each
 * call, so a change affects only texts made afterwards.
 */
#include "util/Texts.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/core/StringTable.h"
#include "util/TextFields.h"

namespace {

// These values are the keys handed to orv::LoadString, so changing one makes it look up a
// different entry.
enum : uint32_t {
    IDS_COLORS_32768 = 55000,
    IDS_COLORS_32768_SHORT = 55001,
    IDS_COLORS_65536 = 55002,
    IDS_COLORS_65536_SHORT = 55003,
    IDS_COLORS_16M = 55004,
    IDS_COLORS_16M_SHORT = 55005,
    IDS_COLORS_MONO = 55006,
    IDS_COLORS_MONO_SHORT = 55007,
    IDS_COLORS_RGBA = 55008,
    IDS_COLORS_ALPHA = 55009,
    IDS_COLORS_RGBA_SHORT = 55010,
    IDS_COLORS_16 = 55011,
    IDS_COLORS_16_SHORT = 55012,
    IDS_COLORS_256 = 55014,
    IDS_COLORS_256_SHORT = 55015,
    IDS_COLORS_COUNT = 55017,
    IDS_COLORS_RGBA_SHORT_ALT = 55036,
    IDS_COLORS_RGBA_ALT = 55037,
    IDS_FORMAT_COUNT_ONE = 55314,
    IDS_FORMAT_COUNT = 55323,
    IDS_FRAME_COUNT_ONE = 55328,
    IDS_FRAME_COUNT = 55331,
    IDS_CURSOR_COUNT = 55584,
    IDS_ICON_COUNT = 55587,
    IDS_CURSOR_NONE = 55609,
    IDS_ICON_NONE = 55615,
    IDS_CURSOR_ONE = 55629,
    IDS_ICON_ONE = 55630,
    IDS_SIZE_BYTES = 55303,
    IDS_SIZE_KB_BYTES = 55304,
    IDS_SIZE_MB_BYTES = 55305,
    IDS_SIZE_B = 55803,
    IDS_SIZE_KB = 55804,
    IDS_SIZE_MB = 55805,
    IDS_BYTES_1 = 55806,
    IDS_BYTES_2 = 55807,
    IDS_BYTES_3 = 55808,
    IDS_KB_1 = 55809,
    IDS_KB_2 = 55810,
    IDS_MONTH_NAMES = 56028,
    IDS_MONTH_NAMES_SHORT = 56029,
};

constexpr int kLanguageFrench = 2;
// Atomic so that one thread may set the language while others format. Relaxed order is enough
// because no other data is published along with it.
std::atomic<int> g_textLanguage{0};

bool IsFrench() { return g_textLanguage.load(std::memory_order_relaxed) == kLanguageFrench; }

std::string Load(uint32_t id) { return orv::LoadString(id); }

std::string Printf(const char* format, auto... args) {
    char buffer[128];
    int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length the full text would have had, or a negative number on error. The
    // clamp turns an error into an empty text and cuts a long result to the 127 characters that
    // were stored.
    return std::string(buffer, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof buffer) - 1)));
}

// n with `separator` before every group of three digits counted from the right.
std::string GroupDigits(uint64_t n, std::string_view separator) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // For "1234567" a separator goes in before index 1 (six digits left) and index 4 (three
        // left), giving 1,234,567. The test on i keeps one from leading a number such as 123.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

// The text between the first two conversions of a grouped format ("%d,%03d bytes" gives ","), so
// that a leading group too large for its field is split the way the translation splits the rest.
std::string GroupSeparatorOf(std::string_view format) {
    size_t first = format.find('%');
    if (first == std::string_view::npos) return ",";
    // Searching for the conversion letter passes over flags and width, so the separator starts
    // right after the whole first conversion. A format with fewer than two conversions falls back
    // to ",".
    size_t end = format.find_first_of("diuxXs", first + 1);
    size_t second = end == std::string_view::npos ? end : format.find('%', end + 1);
    if (second == std::string_view::npos) return ",";
    return std::string(format.substr(end + 1, second - end - 1));
}

// The leading group of a thousands-grouped format: a plain number while it fits three digits,
// else itself grouped.
orv::TextArg LeadingGroup(uint64_t lead, std::string_view format, std::string& storage) {
    if (lead < 1000) return orv::TextArg(lead);
    storage = GroupDigits(lead, GroupSeparatorOf(format));
    return orv::TextArg(std::string_view(storage));
}

// Whole units and the two-digit fraction of FormatFileSizeLong/Short; `decimal` is ',' or '.'.
struct SizeUnits {
    int unit;  // 0 bytes, 1 Kb, 2 Mb
    std::string number;
};

// Gives 1536 as unit 1 with "1,5": whole 1, remainder 512, fraction 512 * 100 / 1024 = 50, then
// the last zero is dropped. 1100 gives "1,07", because the fraction is printed with two digits
// first.
SizeUnits SplitSize(uint64_t n, char decimal) {
    if (n < 1024) return {0, std::to_string(n)};
    uint64_t whole, remainder;
    int unit;
    if (n >= 1048576) {
        whole = n / 1048576;
        // Counted in units of 1024 bytes, so that both branches leave a remainder of 0 to 1023 and
        // share the division below.
        remainder = (n % 1048576) / 1024;
        unit = 2;
    } else {
        whole = n / 1024;
        remainder = n % 1024;
        unit = 1;
    }
    uint64_t fraction = remainder * 100 / 1024;  // hundredths of the unit, rounded down
    std::string number = std::to_string(whole);
    if (fraction > 0) {
        number += Printf("%c%02u", decimal, static_cast<unsigned>(fraction));
        // The fraction is above zero here, so removing one zero cannot leave the decimal mark
        // bare.
        if (number.back() == '0') number.pop_back();
    }
    return {unit, number};
}

int Hour12(int hour) { return hour == 0 ? 12 : (hour > 12 ? hour - 12 : hour); }
bool IsPm(int hour) { return hour >= 12; }

struct DosDate {
    int day, month, year;
};
// 14949 unpacks to day 5 (low five bits), month 3 and year 29 + 1980 = 2009. The fields are not
// checked, so a month of 0 or 15 passes through.
DosDate SplitDosDate(uint16_t date) { return {date & 31, (date >> 5) & 15, (date >> 9) + 1980}; }

struct DosTime {
    int hour, minute, second;
};
DosTime SplitDosTime(uint16_t time) { return {time >> 11, (time >> 5) & 63, (time & 31) * 2}; }

// Packs in the layout that SplitDosDate and SplitDosTime read. Seconds are stored halved, so 31
// becomes 15 and comes back as 30.
void ToDosDateTime(const std::tm& t, uint16_t& date, uint16_t& time) {
    // Seven bits hold the year, 0 to 127 from 1980. A year outside is moved to the nearest end
    // while month and day stay: June 1st, 1975 becomes June 1st, 1980.
    int year = std::clamp(t.tm_year + 1900, 1980, 2107);
    date = static_cast<uint16_t>(((year - 1980) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    time = static_cast<uint16_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
}

// A decimal field of a date text ("03" gives 3); 0 when it holds anything else.
int ParseNumber(std::string_view s) {
    int v = 0;
    if (s.empty()) return 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

// string_view::substr throws when the position lies past the end; this gives an empty field for a
// date text that is too short.
std::string_view Sub(std::string_view s, size_t pos, size_t len) {
    return pos >= s.size() ? std::string_view() : s.substr(pos, len);
}

int RoundStep(int v) {
    if (v < 50) return 5;
    if (v < 200) return 10;
    if (v < 500) return 50;
    if (v < 1000) return 100;
    if (v < 2000) return 200;
    return 500;
}

// Same steps as RoundStep, but each limit belongs to the smaller step. From 50 the way up uses 10
// and reaches 60, while the way down uses 5 and reaches 45.
int StepDownStep(int v) {
    if (v <= 50) return 5;
    if (v <= 200) return 10;
    if (v <= 500) return 50;
    if (v <= 1000) return 100;
    if (v <= 2000) return 200;
    return 500;
}

// Round to the nearest multiple of the step the value's size calls for (halves go up), then hold
// within 1..5000.
int FinishStep(int64_t v) {
    // The step comes from the value after the move, not before it. The clamp keeps the conversion
    // to int from changing a value that has left the int range.
    int64_t step = RoundStep(static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
    // Adding half a step and dividing by the step, with both sides doubled to stay in whole
    // numbers: 83 with step 10 gives 176 / 20 = 8, so 80, and 75 gives 160 / 20 = 8, also 80.
    int64_t twice = 2 * v + step;
    int64_t q = twice / (2 * step);
    if (twice % (2 * step) != 0 && twice < 0) --q;  // floor division
    return static_cast<int>(std::clamp<int64_t>(q * step, 1, 5000));
}

}  // namespace

namespace orv {

void SetTextLanguage(int language) { g_textLanguage.store(language, std::memory_order_relaxed); }
int GetTextLanguage() { return g_textLanguage.load(std::memory_order_relaxed); }

namespace {

// One parsed conversion of a format text, shared by HasFormatConversion and FormatText so that
// both accept exactly the same sequences.
struct Conversion {
    bool left = false, zero = false;
    size_t width = 0;
    char conv = 0;
    size_t end = 0;  // just past the conversion letter
};

// Reads the conversion that starts with the '%' at `i`; false when there is none we know.
bool ParseConversion(std::string_view format, size_t i, Conversion& conversion) {
    size_t k = i + 1;
    for (; k < format.size() && (format[k] == '-' || format[k] == '0'); ++k) (format[k] == '-' ? conversion.left : conversion.zero) = true;
    // Capped after every digit, so a long run of digits can neither overflow nor ask for huge
    // padding: "%999d" goes 9, 64, 64.
    for (; k < format.size() && format[k] >= '0' && format[k] <= '9'; ++k)
        conversion.width = std::min<size_t>(conversion.width * 10 + static_cast<size_t>(format[k] - '0'), 64);
    // Length marks are skipped because TextArg holds every number in 64 bits.
    if (format.substr(k, 3) == "I64") k += 3;
    while (k < format.size() && (format[k] == 'l' || format[k] == 'h')) ++k;
    if (k >= format.size() || std::string_view("diuxXs").find(format[k]) == std::string_view::npos) return false;
    conversion.conv = format[k];
    conversion.end = k + 1;
    return true;
}

}  // namespace

bool HasFormatConversion(std::string_view format) {
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%') continue;
        if (format[i + 1] == '%') {
            // Steps over both signs, so that the second one is not taken as the start of a
            // conversion: "100%%d" has none.
            ++i;
            continue;
        }
        Conversion conversion;
        if (ParseConversion(format, i, conversion)) return true;
    }
    return false;
}

std::string FillNumberedText(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '%' && i + 1 < format.size() && format[i + 1] >= '1' && format[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(format[i + 1] - '1');
            if (n < args.size()) out += *(args.begin() + n);
            // The digit is used up even when its argument is missing. Only one digit counts, so
            // "%12" is marker 1 followed by a plain "2". Inserted text goes straight to the output
            // and is not searched for markers.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormatText(std::string_view format, std::initializer_list<TextArg> args) {
    std::string out;
    auto next = args.begin();
    size_t i = 0;
    while (i < format.size()) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            ++i;
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        Conversion conversion;
        if (!ParseConversion(format, i, conversion)) {
            out += c;  // not a conversion we know: keep the text as it stands
            ++i;
            continue;
        }
        const bool left = conversion.left, zero = conversion.zero;
        const size_t width = conversion.width;
        const char conv = conversion.conv;
        // Moves on before the argument is looked up, so a conversion without an argument
        // disappears whole, padding included.
        i = conversion.end;
        if (next == args.end()) continue;
        const TextArg& arg = *next++;
        std::string body;
        bool negative = false;
        if (arg.isText) {
            body = arg.text;
        } else if (conv == 'x' || conv == 'X') {
            body = Printf(conv == 'x' ? "%llx" : "%llX", static_cast<unsigned long long>(arg.number));
        } else if (conv == 'u') {
            body = std::to_string(static_cast<uint64_t>(arg.number));
        } else {
            negative = arg.number < 0;
            // Negating in unsigned arithmetic also works for INT64_MIN, whose magnitude does not
            // fit in int64_t.
            uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(arg.number) : static_cast<uint64_t>(arg.number);
            body = std::to_string(magnitude);
        }
        // The sign takes up part of the width.
        size_t length = body.size() + (negative ? 1 : 0);
        size_t pad = width > length ? width - length : 0;
        if (left) {
            if (negative) out += '-';
            out += body;
            out.append(pad, ' ');
        } else if (zero && !arg.isText && conv != 's') {
            if (negative) out += '-';
            out.append(pad, '0');
            out += body;
        } else {
            out.append(pad, ' ');
            if (negative) out += '-';
            out += body;
        }
    }
    return out;
}

}  // namespace orv

using orv::FormatText;

std::string FormatIconCount(int n) {
    if (n == 0) return Load(IDS_ICON_NONE);
    if (n == 1) return Load(IDS_ICON_ONE);
    return FormatText(Load(IDS_ICON_COUNT), {n});
}

std::string FormatCursorCount(int n) {
    if (n == 0) return Load(IDS_CURSOR_NONE);
    if (n == 1) return Load(IDS_CURSOR_ONE);
    return FormatText(Load(IDS_CURSOR_COUNT), {n});
}

std::string FormatFormatCount(int n) {
    return FormatText(Load(n <= 1 ? IDS_FORMAT_COUNT_ONE : IDS_FORMAT_COUNT), {n});
}

std::string FormatFrameCount(int n) {
    return FormatText(Load(n <= 1 ? IDS_FRAME_COUNT_ONE : IDS_FRAME_COUNT), {n});
}

std::string GetColorCountName(int bits) {
    switch (static_cast<uint16_t>(bits)) {
        case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 15: case 16:
            // The case labels limit the shift to at most 16; a depth of 15 gives 32768.
            return FormatText(Load(IDS_COLORS_COUNT), {int64_t{1} << static_cast<uint16_t>(bits)});
        case 24: return Load(IDS_COLORS_16M);
        case 32: return Load(IDS_COLORS_ALPHA);
        default: return {};
    }
}

namespace {
struct DepthNames {
    uint16_t bits;
    uint32_t name, shortName;
};
// Depth 32 is left out because its text also depends on `alt32`, which DepthName settles before it
// searches here.
constexpr DepthNames kDepthNames[] = {
    {1, IDS_COLORS_MONO, IDS_COLORS_MONO_SHORT},        {4, IDS_COLORS_16, IDS_COLORS_16_SHORT},
    {8, IDS_COLORS_256, IDS_COLORS_256_SHORT},          {15, IDS_COLORS_32768, IDS_COLORS_32768_SHORT},
    {16, IDS_COLORS_65536, IDS_COLORS_65536_SHORT},     {24, IDS_COLORS_16M, IDS_COLORS_16M_SHORT},
};

std::string DepthName(int bits, bool alt32, bool shortName) {
    auto b = static_cast<uint16_t>(bits);
    if (b == 32)
        return Load(shortName ? (alt32 ? IDS_COLORS_RGBA_SHORT_ALT : IDS_COLORS_RGBA_SHORT)
                              : (alt32 ? IDS_COLORS_RGBA_ALT : IDS_COLORS_RGBA));
    for (const auto& d : kDepthNames)
        if (d.bits == b) return Load(shortName ? d.shortName : d.name);
    return {};
}
}  // namespace

std::string GetColorDepthName(int bits, bool alt32) { return DepthName(bits, alt32, false); }

std::string GetColorDepthShortName(int bits, bool alt32) { return DepthName(bits, alt32, true); }

int ColorCountToBits(int colorCount) {
    switch (colorCount) {
        case 0: return 24;
        case 2: return 1;
        case 256: return 8;
        default: return 4;
    }
}

// The step is chosen from the old value, then FinishStep rounds with the step of the new one: 1990
// moves to 2190, where the step is 500, and ends at 2000. The sum is 64-bit so that a value near
// the int limit cannot overflow.
int StepValueUp(int value, bool largeStep) {
    int64_t step = RoundStep(value) * (largeStep ? 3 : 1);
    return FinishStep(static_cast<int64_t>(value) + step);
}

// A move below the range ends at 1: a large step from 10 gives -5, which FinishStep raises to 1.
// Stepping up from there gives 6, rounded to 5, so the values return to the round series.
int StepValueDown(int value, bool largeStep) {
    int64_t step = StepDownStep(value) * (largeStep ? 3 : 1);
    return FinishStep(static_cast<int64_t>(value) - step);
}

std::string FormatFileSizeLong(uint64_t n) {
    SizeUnits s = SplitSize(n, ',');
    if (s.unit == 0) return FormatText(Load(IDS_SIZE_BYTES), {s.number});
    // The arguments only view the number texts; the temporary from GroupDigits lives until the end
    // of this statement, after FormatText has returned its own string.
    return FormatText(Load(s.unit == 1 ? IDS_SIZE_KB_BYTES : IDS_SIZE_MB_BYTES), {s.number, GroupDigits(n, " ")});
}

std::string FormatFileSizeShort(uint64_t n) {
    SizeUnits s = SplitSize(n, '.');
    // Indexed by SizeUnits::unit, so the order has to stay bytes, Kb, Mb.
    static constexpr uint32_t ids[3] = {IDS_SIZE_B, IDS_SIZE_KB, IDS_SIZE_MB};
    return FormatText(Load(ids[s.unit]), {s.number});
}

std::string FormatByteCount(uint64_t n) {
    if (n < 1000) return FormatText(Load(IDS_BYTES_1), {n});
    if (n < 1000000) return FormatText(Load(IDS_BYTES_2), {n / 1000, n % 1000});
    std::string format = Load(IDS_BYTES_3);
    std::string lead;
    // 1234567 is passed as 1, 234 and 567. From 1000 million on, the first group is itself split:
    // 1234567890 passes "1,234", 567 and 890 when the format separates with commas.
    return FormatText(format, {LeadingGroup(n / 1000000, format, lead), (n % 1000000) / 1000, n % 1000});
}

std::string FormatKiloBytes(uint64_t n) {
    // Anything under 1024 bytes, even 0, counts as 1; above that the division rounds down, so 2047
    // is also 1.
    uint64_t k = n >= 1024 ? n / 1024 : 1;
    if (k < 1000) return FormatText(Load(IDS_KB_1), {k});
    std::string format = Load(IDS_KB_2);
    std::string lead;
    return FormatText(format, {LeadingGroup(k / 1000, format, lead), k % 1000});
}

std::string FormatImageByteSize(int width, int height, int bitsPerPixel) {
    // Multiplied as double because the product of three ints can exceed the int range.
    double bytes = static_cast<double>(width) * height * bitsPerPixel / 8.0;
    // The limit lies just under 2^64, beyond which converting to uint64_t would be undefined. Zero
    // or negative products give 0.
    uint64_t n = bytes > 0 ? (bytes < 1.8e19 ? static_cast<uint64_t>(bytes) : UINT64_MAX) : 0;
    return FormatFileSizeLong(n);
}

bool GetFileSizeAndDate(const std::filesystem::path& path, std::string& size, std::string& date) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    std::tm local{};
    time_t mtime = st.st_mtime;
    uint16_t dosDate = 0, dosTime = 0;
    // If the local time cannot be worked out, both values stay 0 and the date comes out empty,
    // while the size is still filled in and the call succeeds.
    if (localtime_r(&mtime, &local)) ToDosDateTime(local, dosDate, dosTime);
    size = FormatFileSizeLong(static_cast<uint64_t>(st.st_size));
    date = FormatDosDateTime(dosDate, dosTime);
    return true;
}

std::string FormatDosDate(uint16_t date) {
    if (date == 0) return {};
    DosDate d = SplitDosDate(date);
    return IsFrench() ? Printf("%02d/%02d/%04d", d.day, d.month, d.year)
                      : Printf("%02d/%02d/%04d", d.month, d.day, d.year);
}

std::string FormatDosTime(uint16_t time) {
    if (time == 0) return {};
    DosTime t = SplitDosTime(time);
    if (IsFrench()) return Printf("%02d:%02d:%02d", t.hour, t.minute, t.second);
    // Midnight hours print as 12 with "am" and noon as 12 with "pm", since Hour12 maps 0 to 12 and
    // leaves 12 alone.
    return Printf("%02d:%02d:%02d %s", Hour12(t.hour), t.minute, t.second, IsPm(t.hour) ? "pm" : "am");
}

std::string FormatDosDateTime(uint16_t date, uint16_t time) {
    if (date == 0) return {};
    if (time == 0) return FormatDosDate(date);
    DosDate d = SplitDosDate(date);
    DosTime t = SplitDosTime(time);
    if (IsFrench())
        return Printf("%02d/%02d/%04d - %02d:%02d:%02d", d.day, d.month, d.year, t.hour, t.minute, t.second);
    // Unlike FormatDosTime, this form leaves out the seconds, pads the hour with a blank and
    // writes the half of the day in capitals: 9:05 in the morning gives " 9:05 AM".
    return Printf("%02d/%02d/%04d - %2d:%02d %s", d.month, d.day, d.year, Hour12(t.hour), t.minute,
                  IsPm(t.hour) ? "PM" : "AM");
}

void GetCurrentDosDateTime(uint16_t& date, uint16_t& time) {
    time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) {
        // A zero date is what the formatters show as an empty text.
        date = time = 0;
        return;
    }
    ToDosDateTime(local, date, time);
}

std::string FormatLongDate(std::string_view date, bool shortNames) {
    std::string_view year = Sub(date, 0, 4);
    int month = ParseNumber(Sub(date, 5, 2));
    // The day is taken from the end of the text rather than from a fixed position.
    std::string_view day = date.size() >= 2 ? date.substr(date.size() - 2) : date;
    // The names are one comma-separated text whose first field is January's, hence the minus one.
    // An unreadable month parses as 0 and asks for field -1, which GetTextField answers with an
    // empty name.
    std::string monthName = GetTextField(Load(shortNames ? IDS_MONTH_NAMES_SHORT : IDS_MONTH_NAMES), month - 1, ',');
    if (IsFrench()) return FormatText("%s %s %s", {day, monthName, year});
    std::string dayText(day);
    // A leading '1' is tested before the last digit, so that 11, 12 and 13 get "th" while 21, 22
    // and 23 get "st", "nd" and "rd".
    if (!dayText.empty() && dayText[0] == '1') {
        dayText += "th";
    } else if (!dayText.empty() && dayText.back() == '1') {
        dayText += "st";
    } else if (!dayText.empty() && dayText.back() == '2') {
        dayText += "nd";
    } else if (!dayText.empty() && dayText.back() == '3') {
        dayText += "rd";
    } else {
        dayText += "th";
    }
    // The zero goes only after the suffix is chosen: "03" becomes "03rd", then "3rd". A suffix has
    // been added by now, so the first character exists even for an empty day.
    if (dayText[0] == '0') dayText.erase(0, 1);
    return FormatText("%s %s, %s", {monthName, dayText, year});
}

std::string FormatCompactDate(std::string_view date) {
    // Parts missing from a short text are empty but the slashes stay: "200903" gives "03//2009" in
    // the month-first style.
    std::string_view year = Sub(date, 0, 4), month = Sub(date, 4, 2), day = Sub(date, 6, 2);
    if (IsFrench()) return FormatText("%s/%s/%s", {day, month, year});
    return FormatText("%s/%s/%s", {month, day, year});
}
