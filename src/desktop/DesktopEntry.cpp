/*
 * Turns desktop entry text into groups of keys and values, and commands into argument lists,
 * without running anything. Load() hands a file's bytes to Parse(), which files each key under the
 * current group and undoes the value's escapes as it stores it, so lookups return plain text. An
 * Exec value passes two layers in a fixed order: UnescapeDesktopValue() undoes the string escapes,
 * then SplitExecArguments() applies the quoting. CommandToExecArguments() builds on that split.
 */
#include "desktop/DesktopEntry.h"

#include "util/FileBytes.h"

#include <system_error>

namespace {

std::string EntryTrim(std::string_view s) {
    const size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

bool IsEntryFileCode(std::string_view a) {
    return a == "%f" || a == "%F" || a == "%u" || a == "%U";
}

}  // namespace

CDesktopEntry CDesktopEntry::Parse(std::string_view text) {
    CDesktopEntry entry;
    if (text.size() > kMaxBytes) text = text.substr(0, kMaxBytes);
    std::string group;
    bool inGroup = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = EntryTrim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // A header needs its closing bracket and at least one character between: "[]" has size
            // 2 and is refused. After a refused header inGroup is false, so the keys below it are
            // dropped instead of landing in the previous group.
            inGroup = line.back() == ']' && line.size() > 2;
            // A repeated group is not an entry's: its keys are ignored.
            group = inGroup ? line.substr(1, line.size() - 2) : std::string();
            if (inGroup && entry.m_groups.count(group)) inGroup = false;
            // Creates the group even if no key follows, so that a later header of the same name is
            // seen as a repeat.
            if (inGroup) entry.m_groups[group];
            continue;
        }
        if (!inGroup) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        const std::string key = EntryTrim(std::string_view(line).substr(0, eq));
        if (key.empty() || key.find('[') != std::string::npos) continue;  // localised
        entry.m_groups[group].emplace(key, UnescapeDesktopValue(EntryTrim(std::string_view(line).substr(eq + 1))));
    }
    return entry;
}

bool CDesktopEntry::Load(const std::filesystem::path& file, CDesktopEntry& entry) {
    std::vector<uint8_t> bytes;
    if (!orv::ReadFileBytes(file, bytes, kMaxBytes)) return false;
    entry = Parse(std::string(bytes.begin(), bytes.end()));
    return true;
}

std::string CDesktopEntry::Get(const std::string& group, const std::string& key) const {
    const auto g = m_groups.find(group);
    if (g == m_groups.end()) return {};
    const auto k = g->second.find(key);
    return k == g->second.end() ? std::string() : k->second;
}

bool CDesktopEntry::Has(const std::string& group, const std::string& key) const {
    const auto g = m_groups.find(group);
    return g != m_groups.end() && g->second.count(key) != 0;
}

std::string UnescapeDesktopValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char n = value[++i];
        switch (n) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        default: out += n; break;
        }
    }
    return out;
}

std::string EscapeDesktopValue(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ' ':
            // Parse() trims a value before undoing its escapes, so a bare leading blank would be
            // lost on reading, while \s comes back as a blank.
            if (i == 0) out += "\\s";
            else out += ' ';
            break;
        default: out += c; break;
        }
    }
    return out;
}

bool SplitExecArguments(std::string_view exec, std::vector<std::string>& argv) {
    argv.clear();
    std::string current;
    // "any" marks that an argument has begun, even an empty one: "" gives an empty argument, while
    // a run of blanks gives none. Quotes do not end an argument, so a"b c"d becomes ab cd.
    bool quoted = false, any = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos)
                current += exec[++i];
            else if (c == '"')
                quoted = false;
            else
                current += c;
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (any) argv.push_back(current);
            current.clear();
            any = false;
        } else {
            current += c;
            any = true;
        }
    }
    if (quoted) {
        argv.clear();
        return false;
    }
    if (any) argv.push_back(current);
    // The first argument is the program, so a line that starts with an empty one is refused too.
    return !argv.empty() && !argv.front().empty();
}

std::vector<std::string> CommandToExecArguments(std::string_view command) {
    std::vector<std::string> argv;
    if (!SplitExecArguments(command, argv)) return {};
    bool named = false;
    for (std::string& a : argv) {
        if (a == "%1" || a == "%L" || a == "%l") a = "%f";
        if (IsEntryFileCode(a)) {
            named = true;
            continue;
        }
        // Written back, every '%' is doubled again.
        for (size_t at = a.find("%%"); at != std::string::npos; at = a.find("%%", at + 1)) a.erase(at, 1);
    }
    if (!named) argv.emplace_back("%f");
    return argv;
}
