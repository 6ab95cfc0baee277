#pragma once
// The texts of the download progress window: sizes, time left, transfer rate and the file name
// shown for an address.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// Fills "%1" to "%9" of a string-table text with the arguments; a missing one prints nothing and
// any other '%' stays as it is.
std::string FillDownloadText(std::string_view format, std::initializer_list<std::string_view> args);
// "1023 Bytes", "1.0 KB", "1.00 MB".
std::string DownloadSizeText(int64_t bytes);
// "59 sec", "2 min", "1 min 30 sec".
std::string DownloadTimeLeftText(int64_t seconds);
// The rate from bytes per millisecond: "512 Bytes/Sec", "2.50 KB/Sec", "120 KB/Sec".
std::string DownloadRateText(double bytesPerMs);
// The file name of an address's path: the text after its last '/' (or '\'); the whole path when
// it has neither or is shorter than 2 characters.
std::string DownloadDisplayName(std::string_view object);

// What the progress window shows while the body arrives; the caller feeds it the bytes received
// and the clock (milliseconds) after every piece.
struct DownloadProgressTexts {
    int64_t total = -1;          // -1: the server sent no length
    int lastPercent = 0;
    int64_t startMs = 0, lastRateMs = 0, lastRateBytes = 0;
    // The bytes already there when the timing began (a transfer shown only after it started):
    // the time left counts only what arrived since.
    int64_t startBytes = 0;
    // Texts that changed in the last Update (empty when unchanged).
    std::string caption, rate, timeLeft;
    int percent = -1;            // the new percentage, -1 when unchanged
    // Returns true when any text changed.
    bool Update(int64_t received, int64_t nowMs, std::string_view displayName);
};
