#pragma once
// The texts the program shows for counts, colour depths, byte counts and file sizes, MS-DOS dates
// and times and feed dates. Format texts come from the string table (so a language pack can
// translate them) and are filled in by orv::FormatText, never by printf.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace orv {

// One argument of FormatText: a number or a text.
struct TextArg {
    template <class T>
        requires std::is_integral_v<T>
    TextArg(T v) : isText(false), number(static_cast<int64_t>(v)) {}
    TextArg(std::string_view s) : isText(true), text(s) {}
    TextArg(const char* s) : isText(true), text(s) {}
    TextArg(const std::string& s) : isText(true), text(s) {}

    bool isText;
    int64_t number = 0;
    std::string_view text;
};

// Fills a printf-style format text: %d %i %u %x %X %s with optional '-', '0', a width (at most 64)
// and the length letters l, ll, h, I64, which are ignored; "%%" is one "%". Each conversion takes
// the next argument whatever its kind (a number into %s prints in decimal, a text into %d as it
// stands), a missing argument prints nothing, and an unknown sequence is copied unchanged: a
// translated text can never make this read beyond its arguments.
std::string FormatText(std::string_view format, std::initializer_list<TextArg> args);

// Fills the numbered markers "%1" to "%9" of a format text with the arguments; a missing one
// prints nothing and any other '%' stays as it is ("%1% Completed").
std::string FillNumberedText(std::string_view format, std::initializer_list<std::string_view> args);
// True when the text holds a conversion that FormatText fills (so "%2d" is printf, "%2 " is not).
bool HasFormatConversion(std::string_view format);

// Dates follow the interface language: 2 (French) gives the day-first style with a 24-hour clock,
// every other language the month-first style with a 12-hour clock. The application sets it once
// it has chosen the language.
void SetTextLanguage(int language);
int GetTextLanguage();

}  // namespace orv

// "No icon", "1 Icon", "7 Icons"; "No Cursor", "1 Cursor", "7 Cursors".
std::string FormatIconCount(int n);
std::string FormatCursorCount(int n);
// Singular for every n up to 1 ("0 Format"), plural above.
std::string FormatFormatCount(int n);
std::string FormatFrameCount(int n);

// Texts for a bit depth (compared as a 16-bit value): "256 colors", "16,8M colors", "Alpha
// Channel"...; empty for depths without a name. `alt32` picks the second string id for 32 bits.
std::string GetColorCountName(int bits);
std::string GetColorDepthName(int bits, bool alt32 = false);
std::string GetColorDepthShortName(int bits, bool alt32 = false);
// 0 (true colour) gives 24, 2 gives 1, 256 gives 8, anything else 4.
int ColorCountToBits(int colorCount);

// Step a zoom- or size-like value to the next round value up or down, within 1..5000.
int StepValueUp(int value, bool largeStep);
int StepValueDown(int value, bool largeStep);

// "1,5 Kb (1 536 bytes)": units of 1024 with two decimals (hundredths, rounded down, one trailing
// zero dropped) and the exact count grouped by blanks.
std::string FormatFileSizeLong(uint64_t n);
// "1.5 Kb", "500 b".
std::string FormatFileSizeShort(uint64_t n);
// "1,234,567 bytes": grouped by thousands.
std::string FormatByteCount(uint64_t n);
// Whole kilobytes, at least 1, grouped by thousands: "1,024 Kb".
std::string FormatKiloBytes(uint64_t n);
// FormatFileSizeLong of width x height x bitsPerPixel / 8.
std::string FormatImageByteSize(int width, int height, int bitsPerPixel);
// The file's size (FormatFileSizeLong) and local last-write time (FormatDosDateTime); false, and
// both outputs unchanged, when the file cannot be found.
bool GetFileSizeAndDate(const std::filesystem::path& path, std::string& size, std::string& date);

// MS-DOS date: day bits 0-4, month 5-8, year 9-15 + 1980; time: seconds / 2 bits 0-4, minute 5-10,
// hour 11-15. 0 means none: no date gives the empty text, no time the date alone.
// "03/05/2009 - 10:20 AM" (French "05/03/2009 - 10:20:30"); 12:xx is PM.
std::string FormatDosDateTime(uint16_t date, uint16_t time);
std::string FormatDosDate(uint16_t date);
// "10:20:30 am" (French "10:20:30").
std::string FormatDosTime(uint16_t time);
void GetCurrentDosDateTime(uint16_t& date, uint16_t& time);
// "YYYY-MM-DD" as "March 5th, 2009" (short names "Mar 5th, 2009"; French "05 mars 2009").
std::string FormatLongDate(std::string_view date, bool shortNames);
// "YYYYMMDD" as "MM/DD/YYYY" (French "DD/MM/YYYY").
std::string FormatCompactDate(std::string_view date);
