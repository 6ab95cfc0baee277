#pragma once
// Text inside Windows file formats (cursor and library names, .ani titles, package texts, the
// sized strings of our binary files) is Windows-1252 on disk; in memory every string is UTF-8.
// These two functions are the one conversion at that boundary.
//
// Cp1252ToUtf8 maps all 256 byte values (the five bytes Windows-1252 leaves undefined, 0x81,
// 0x8D, 0x8F, 0x90 and 0x9D, become the control characters U+0081 ... as Windows maps them), so
// every byte string survives a round trip. Utf8ToCp1252 writes '?' for each character the code
// page cannot hold and for each byte that is not part of a valid UTF-8 sequence.

#include <string>
#include <string_view>

std::string Cp1252ToUtf8(std::string_view cp1252);
std::string Utf8ToCp1252(std::string_view utf8);

// The text as this program stores it in those formats: Windows-1252 whenever the code page holds
// it whole, so such text is byte for byte what every reader of the format expects; otherwise a
// UTF-8 byte-order mark and the UTF-8 text (bytes that are not UTF-8 become '?'), which a reader
// that knows only the code page shows as odd letters instead of losing them. At most `limit`
// bytes; UTF-8 text is cut between characters.
std::string Utf8ToWindowsText(std::string_view utf8, size_t limit = std::string_view::npos);
// UTF-8 of stored text: after a byte-order mark the UTF-8 (a character cut off at the end
// dropped), otherwise Windows-1252. At most `maxChars` characters.
std::string WindowsTextToUtf8(std::string_view stored, size_t maxChars = std::string_view::npos);
