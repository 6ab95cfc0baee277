/*
 * Keeps the text of a mimeapps.list as a list of lines, so that one type's default can be changed
 * while the other lines go back out as they were read. Parse tags each line with its group and
 * key, GetDefault and SetDefault find lines by these two tags, and Serialize writes out the text
 * alone. A change is made by loading, calling SetDefault and saving. The last two functions are
 * separate from the list: they build the Exec value of a desktop entry in two layers of escaping.
 */
#include "desktop/MimeApps.h"

#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"
#include "util/FileBytes.h"

#include <system_error>

namespace {

constexpr const char* kDefaultsGroup = "Default Applications";

// Carriage returns are trimmed too, so a file with CRLF line ends gives the same keys and ids as
// one with LF.
std::string MimeTrimmed(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// Empty pieces are dropped, so the usual closing semicolon adds no id: "a.desktop; b.desktop;"
// gives two ids.
std::vector<std::string> SplitDesktopIds(std::string_view value) {
    std::vector<std::string> ids;
    size_t start = 0;
    while (start <= value.size()) {
        const size_t end = value.find(';', start);
        const std::string id = MimeTrimmed(value.substr(start, end == std::string_view::npos ? value.npos : end - start));
        if (!id.empty()) ids.push_back(id);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return ids;
}

// Only a whole two-character argument counts as a code: "%f" does, while "%f.txt" is ordinary text
// and has its percent sign doubled.
bool IsFieldCode(std::string_view a) { return a.size() == 2 && a[0] == '%' && std::string_view("fFuUick").find(a[1]) != a.npos; }

}  // namespace

CMimeAppsList CMimeAppsList::Parse(std::string_view text) {
    CMimeAppsList list;
    std::string group;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line(text.substr(start, end - start));
        start = end + 1;
        const std::string trimmed = MimeTrimmed(line);
        Line entry{group, {}, line};
        if (!trimmed.empty() && trimmed.front() == '[' && trimmed.back() == ']') {
            group = trimmed.substr(1, trimmed.size() - 2);
            // A header belongs to the group it opens, so SetDefault finds the place for a new
            // entry even in a group that has no entries yet.
            entry.group = group;
        } else if (!trimmed.empty() && trimmed.front() != '#') {
            const size_t eq = trimmed.find('=');
            if (eq != std::string::npos) entry.key = MimeTrimmed(std::string_view(trimmed).substr(0, eq));
        }
        list.m_lines.push_back(std::move(entry));
    }
    return list;
}

std::string CMimeAppsList::Serialize() const {
    std::string out;
    for (const Line& l : m_lines) out += l.text + '\n';
    return out;
}

std::string CMimeAppsList::GetDefault(const std::string& mimeType) const {
    for (const Line& l : m_lines) {
        if (l.group != kDefaultsGroup || l.key != mimeType) continue;
        // The first line of the type decides, even when its id list is empty; later lines are not
        // looked at.
        const std::vector<std::string> ids = SplitDesktopIds(std::string_view(l.text).substr(l.text.find('=') + 1));
        return ids.empty() ? std::string() : ids.front();
    }
    return {};
}

void CMimeAppsList::SetDefault(const std::string& mimeType, const std::string& desktopId) {
    size_t groupEnd = std::string::npos;  // index after the group's last line
    bool done = false;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        Line& l = m_lines[i];
        if (l.group != kDefaultsGroup) continue;
        groupEnd = i + 1;
        if (l.key != mimeType) continue;
        // A second line of the type would hide nothing but confuse readers: only one stays.
        if (done || desktopId.empty()) {
            // Stepping back lets the loop's ++i land on the line that moved into the gap, and
            // groupEnd shrinks with the list.
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i--));
            groupEnd = i + 1;
            continue;
        }
        // The new default goes first and its old place is skipped: "t=a;b;" set to b becomes
        // "t=b;a;".
        std::string value = desktopId + ';';
        for (const std::string& id : SplitDesktopIds(std::string_view(l.text).substr(l.text.find('=') + 1)))
            if (id != desktopId) value += id + ';';
        l.text = mimeType + '=' + value;
        done = true;
    }
    if (done) return;
    if (desktopId.empty()) return;
    // Keep the group's blank separator line after the new entry.
    while (groupEnd != std::string::npos && groupEnd > 0 && MimeTrimmed(m_lines[groupEnd - 1].text).empty() &&
           m_lines[groupEnd - 1].group == kDefaultsGroup)
        --groupEnd;
    Line entry{kDefaultsGroup, mimeType, mimeType + '=' + desktopId + ';'};
    if (groupEnd == std::string::npos) {
        // The blank separator is filed under the group before it, not under the new one.
        if (!m_lines.empty() && !MimeTrimmed(m_lines.back().text).empty()) m_lines.push_back({m_lines.back().group, {}, {}});
        m_lines.push_back({kDefaultsGroup, {}, std::string("[") + kDefaultsGroup + ']'});
        m_lines.push_back(std::move(entry));
    } else {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(groupEnd), std::move(entry));
    }
}

bool LoadMimeAppsList(const std::filesystem::path& file, CMimeAppsList& list) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        list = CMimeAppsList();
        return true;
    }
    // A pipe, a device or a runaway file in the list's place is refused, never waited on.
    std::vector<uint8_t> bytes;
    if (!orv::ReadFileBytes(file, bytes, orv::kMaxConfigFileBytes)) return false;
    list = CMimeAppsList::Parse(std::string(bytes.begin(), bytes.end()));
    return true;
}

bool SaveMimeAppsList(const std::filesystem::path& file, const CMimeAppsList& list) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::string text = list.Serialize();
    orv::AtomicSaveFile out(file);
    // The && chain commits only after the file opened and the whole text was written.
    return out.IsOpen() && out.Write(text.data(), text.size()) && out.Commit();
}

std::string QuoteExecArgument(std::string_view argument) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    // An empty argument is quoted as well, since without the quotes it would vanish from the line.
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string_view::npos;
    std::string out;
    if (quote) out += '"';
    for (const char c : argument) {
        if (c == '%') {
            out += "%%";
            continue;
        }
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) out += '\\';
        out += c;
    }
    if (quote) out += '"';
    return out;
}

std::string FormatExecValue(const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& a : argv) {
        if (!line.empty()) line += ' ';
        line += IsFieldCode(a) ? a : QuoteExecArgument(a);
    }
    // The value itself is a string of the entry: backslashes are escaped once more.
    std::string value;
    // This second layer comes on top of the quoting: one backslash in an argument is two after
    // QuoteExecArgument and four here. A raw line break would end the entry's line, so it is
    // written as \n.
    for (const char c : line) {
        if (c == '\\') value += "\\\\";
        else if (c == '\n') value += "\\n";
        else value += c;
    }
    return value;
}
