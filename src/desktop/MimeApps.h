#pragma once
// The desktop's choice of program per file type: "mimeapps.list" (groups of "type=id;id;"
// lines, the default program of a type first in [Default Applications]), read and written
// without touching the lines it does not change; and the command lines of desktop entries, which
// are argument lists in the entry's own quoting, never shell text. Core code (no Qt).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CMimeAppsList {
public:
    static CMimeAppsList Parse(std::string_view text);
    std::string Serialize() const;

    // The first desktop id of the type in [Default Applications]; empty when there is none.
    std::string GetDefault(const std::string& mimeType) const;
    // Makes the id the type's default (the other ids of its line follow it); an empty id removes
    // the type's line.
    void SetDefault(const std::string& mimeType, const std::string& desktopId);

private:
    struct Line {
        std::string group;  // the group the line belongs to ("" before the first header)
        std::string key;    // the key of a "key=value" line, empty for other lines
        std::string text;   // the line as it stands
    };
    std::vector<Line> m_lines;
};

// Reads the file (an empty list when it is missing); false when it exists but cannot be read.
bool LoadMimeAppsList(const std::filesystem::path& file, CMimeAppsList& list);
// Replaces the file whole (atomically), making its folder when missing.
[[nodiscard]] bool SaveMimeAppsList(const std::filesystem::path& file, const CMimeAppsList& list);

// One argument of an Exec line: quoted when it holds a reserved character, with '"', '`', '$'
// and '\' escaped inside the quotes; '%' doubled.
std::string QuoteExecArgument(std::string_view argument);
// The Exec value of an argument list (field codes such as "%f" pass unquoted), escaped as a
// desktop entry string value.
std::string FormatExecValue(const std::vector<std::string>& argv);
