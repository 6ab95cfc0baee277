#pragma once
// Small text tools: fields of the program's own settings and data lines, text files as lines, and
// search terms for web addresses.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The field of that index (from 0) between separators; the last field runs to the end. Empty for a
// negative index or one beyond the last field.
std::string GetTextField(std::string_view text, int index, char separator);
// left = the text before the first `ch`, right = the text after it; without one, left = the whole
// text and right is emptied.
void SplitAtChar(std::string_view text, char ch, std::string& left, std::string& right);
// "c;b;a;d..." : C before the first ';', B up to the second, A up to the third, D the rest.
void SplitFourFields(std::string_view text, std::string& a, std::string& b, std::string& c, std::string& d);
// Empties `lines`, then adds each line of the file without its line end ("\n" or "\r\n"). A file
// that cannot be opened or read ends the reading quietly with the lines read so far.
void ReadTextFileLines(std::vector<std::string>& lines, const std::filesystem::path& path);
// ASCII letters and digits kept, blanks as '+', every other byte as "%xx" (lower-case hex).
std::string UrlEncode(std::string_view text);
// The first two characters as an upper-case hexadecimal byte ("%02X" texts); a missing or
// non-hexadecimal character counts as 0.
uint8_t ParseHexByte(std::string_view text);
