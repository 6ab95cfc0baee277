#pragma once
// Desktop entries (".desktop" files) as the program reads them: groups of "key=value" lines, the
// values' escapes undone, localised keys ignored; and Exec values taken apart into argument
// lists by the entry's own quoting, never through a shell. Core code (no Qt), fuzzed by
// fuzz/DesktopEntryFuzz.cpp.

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class CDesktopEntry {
public:
    // Larger texts are not entries: only this much is read.
    static constexpr size_t kMaxBytes = 256 * 1024;

    static CDesktopEntry Parse(std::string_view text);
    // Reads the file; false when it is missing, unreadable or larger than kMaxBytes.
    static bool Load(const std::filesystem::path& file, CDesktopEntry& entry);

    // The value of a key (escapes undone); empty when missing. The first of repeated keys wins.
    std::string Get(const std::string& group, const std::string& key) const;
    bool Has(const std::string& group, const std::string& key) const;
    bool GetBool(const std::string& group, const std::string& key) const { return Get(group, key) == "true"; }
    // Keys of the main group.
    std::string Main(const std::string& key) const { return Get("Desktop Entry", key); }

private:
    std::map<std::string, std::map<std::string, std::string>> m_groups;
};

// Undoes the escapes of a string value: \s \n \t \r \\ (an unknown escape keeps its character).
std::string UnescapeDesktopValue(std::string_view value);

// Escapes a text as a string value: backslash, line breaks and tabs, and a leading blank.
std::string EscapeDesktopValue(std::string_view text);

// Splits an Exec value whose string escapes are already undone: blanks separate arguments,
// double quotes group, and inside quotes a backslash escapes '"', '`', '$' and '\'. False on an
// unterminated quote or an empty line. "%%" stays as it is (field codes are the caller's).
bool SplitExecArguments(std::string_view exec, std::vector<std::string>& argv);

// A command typed or chosen for a file type ("\"/usr/bin/viewer\" %1", "viewer %f") as the
// argument list of an entry: %1 and %L become %f; the file is appended when the command names
// none. Empty when the command cannot be split.
std::vector<std::string> CommandToExecArguments(std::string_view command);
