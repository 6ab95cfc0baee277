/*
 * Reads and changes the icon that a folder's desktop.ini names, on top of a small line-based INI
 * editor. CIniText holds the whole text; its methods split it into lines on each call, and the two
 * that change it build a new text and swap it in at the end, so lines they don't touch keep their
 * content and order. GetFolderIcon reads through it with fallbacks. SetFolderIcon takes the lock,
 * reads, edits and writes the file back as a whole, returning an empty string on success and the
 * refusal's words otherwise.
 */
#include "librarian/core/DesktopIni.h"

#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "platform/core/AtomicSave.h"
#include "platform/core/SharedFile.h"
#include "util/FileBytes.h"
#include "util/FileUtils.h"

namespace orv::librarian {

namespace {
constexpr std::string_view kSection = ".ShellClassInfo";
constexpr uint64_t kMaxIniBytes = 1 << 20;

// The result is a view into the same characters. '\r' is stripped at the end only, where CRLF text
// leaves it after the split at '\n'.
std::string_view TrimIni(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter: std::tolower is undefined for negative values, which a plain char above
    // 127 can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

// The section name of a "[name]" line, or nothing.
bool SectionOfLine(std::string_view line, std::string_view& name) {
    line = TrimIni(line);
    if (line.size() < 2 || line.front() != '[') return false;
    const size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    // Text after the bracket is ignored and blanks inside are trimmed, so "[ Name ] x" gives
    // "Name". The name is a view into the line, and is left unset when the function returns false.
    name = TrimIni(line.substr(1, close - 1));
    return true;
}

// Splits the text into lines without their '\n'.
std::vector<std::string_view> IniLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        // A '\r' stays on the line, so writing the line back with '\n' restores its CRLF. "a\r\nb"
        // gives "a\r" and "b"; a final '\n' adds no empty line. The views point into the text,
        // which must outlive them.
        lines.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    return lines;
}

// Dropping line breaks keeps a value from starting a line of its own, which could read as another
// key or section: "a\r\nb" becomes "ab".
std::string OneLine(std::string_view value) {
    std::string out;
    for (char c : value)
        if (c != '\n' && c != '\r' && c != '\0') out += c;
    return std::string(TrimIni(out));
}
}  // namespace

CIniText::CIniText(std::string_view text) : m_text(text) {}

// The first match wins, also across a section that appears twice. A key present with an empty
// value returns the empty string, not the fallback.
std::string CIniText::Get(std::string_view section, std::string_view key, std::string_view fallback) const {
    bool inSection = false;
    for (std::string_view line : IniLines(m_text)) {
        std::string_view name;
        if (SectionOfLine(line, name)) {
            inSection = SameNoCase(name, section);
            continue;
        }
        if (!inSection) continue;
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        if (SameNoCase(TrimIni(line.substr(0, eq)), key)) return std::string(TrimIni(line.substr(eq + 1)));
    }
    return std::string(fallback);
}

// Replaces the first matching line, or adds the key at the end of the section's first appearance,
// or adds the section too. Setting B=2 in "[S]\nA=1\n[T]\n" meets "[T]" with the key still
// unplaced, so "B=2" goes in just before it. Later duplicates of the key stay, but Get stops at
// the first.
void CIniText::Set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string newLine = std::string(key) + '=' + OneLine(value);
    const std::vector<std::string_view> lines = IniLines(m_text);
    std::string out;
    bool inSection = false, sectionSeen = false, done = false;
    for (std::string_view line : lines) {
        std::string_view name;
        if (SectionOfLine(line, name)) {
            // Leaving the section without the key: it goes at the section's end.
            if (inSection && !done) {
                out += newLine + "\r\n";
                done = true;
            }
            inSection = SameNoCase(name, section);
            sectionSeen = sectionSeen || inSection;
        } else if (inSection && !done) {
            const size_t eq = line.find('=');
            if (eq != std::string_view::npos && SameNoCase(TrimIni(line.substr(0, eq)), key)) {
                out += newLine + "\r\n";
                done = true;
                continue;
            }
        }
        out += line;
        out += '\n';
    }
    // Reached with the key unplaced when the section is the last one in the text, which needs only
    // the line, or is absent, which needs its header first.
    if (!done) {
        if (!sectionSeen) {
            if (!out.empty() && out.back() != '\n') out += "\r\n";
            out += '[' + std::string(section) + "]\r\n";
        }
        out += newLine + "\r\n";
    }
    m_text = std::move(out);
}

// Unlike Set, this takes out every line with the key. The section's text waits in pending until
// its end is known, because a header left with only blank lines is dropped along with them.
void CIniText::Remove(std::string_view section, std::string_view key) {
    const std::vector<std::string_view> lines = IniLines(m_text);
    // Each section's header and lines, the key's lines of `section` left out.
    std::string out, pending;
    bool inSection = false, sectionHasLines = false;
    const auto closeSection = [&] {
        if (inSection && sectionHasLines) out += pending;
        pending.clear();
    };
    for (std::string_view line : lines) {
        std::string_view name;
        if (SectionOfLine(line, name)) {
            closeSection();
            inSection = SameNoCase(name, section);
            sectionHasLines = false;
        } else if (inSection) {
            const size_t eq = line.find('=');
            if (eq != std::string_view::npos && SameNoCase(TrimIni(line.substr(0, eq)), key)) continue;
            // A comment or any other non-blank line counts, so a section holding one is kept.
            if (!TrimIni(line).empty()) sectionHasLines = true;
        }
        (inSection ? pending : out) += std::string(line) + '\n';
    }
    // The last section has no following header to close it; without this call its pending text
    // would be lost.
    closeSection();
    m_text = std::move(out);
}

bool CIniText::IsBlank() const {
    for (std::string_view line : IniLines(m_text))
        if (!TrimIni(line).empty()) return false;
    return true;
}

// Reads an optional sign and the leading digits, so "-12x" gives -12 and text without digits gives
// 0.
int IniInt(std::string_view value) {
    value = TrimIni(value);
    bool negative = false;
    size_t i = 0;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    long long n = 0;
    for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
        n = n * 10 + (value[i] - '0');
        // Clamping inside the loop keeps n far from overflow. "-2147483648" also stops here, and
        // INT_MIN is its exact value.
        if (n > INT_MAX) return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -n : n);
}

FolderIcon GetFolderIcon(const std::string& folder) {
    FolderIcon icon;
    std::vector<uint8_t> bytes;
    const std::string ini = folder + "/desktop.ini";
    if (!IsExistingFile(ini) || !ReadFileBytes(ini, bytes, kMaxIniBytes)) {
        icon.file = kShellIconFile;
        icon.index = 3;
        return icon;
    }
    const CIniText text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    icon.file = text.Get(kSection, "IconFile");
    // A missing and an empty IconFile end up the same, but the index is still taken from the file.
    if (icon.file.empty()) icon.file = kShellIconFile;
    icon.index = IniInt(text.Get(kSection, "IconIndex", "0"));
    return icon;
}

std::string SetFolderIcon(const std::string& folder, std::string_view iconFile, int iconIndex) {
    const std::string ini = folder + "/desktop.ini";
    const std::string file(TrimIni(iconFile));
    // Another instance may change the same folder's record: held from the read to the rename, so
    // neither writes its change over the other's.
    const SharedFileLock lock(ini);
    if (!lock.Refusal().empty()) return lock.Refusal();
    const bool exists = IsExistingFile(ini);
    // The user's mark that the record stays as it is: the new file would go in through the folder.
    if (exists && IsReadOnlyFile(ini)) return kReadOnlyRefusal;
    std::vector<uint8_t> bytes;
    // The read may fail without setting errno, hence EIO as the fallback. Stopping here keeps a
    // record that couldn't be read from being replaced by one holding just the icon keys.
    if (exists && !ReadFileBytes(ini, bytes, kMaxIniBytes)) return FileErrorWords(errno ? errno : EIO);
    CIniText text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (file.empty() && exists) {
        // The icon keys alone: what else the file holds was never asked about.
        text.Remove(kSection, "IconFile");
        text.Remove(kSection, "IconIndex");
        // With only the two icon keys in the file, the second Remove drops the emptied section as
        // well, so the text is blank and the file is deleted instead of being written empty.
        if (text.IsBlank()) return std::remove(ini.c_str()) == 0 ? std::string() : FileErrorWords(errno);
    } else {
        text.Set(kSection, "IconFile", file);
        text.Set(kSection, "IconIndex", std::to_string(iconIndex));
    }
    // Written beside and renamed only once whole and closed, so a failed write (a full disk seen
    // only at the close too) leaves the old record whole.
    const std::string& written = text.Text();
    if (WriteFileAtomically(ini, std::span(reinterpret_cast<const uint8_t*>(written.data()), written.size())))
        return {};
    const FileErrorNote& note = LastFileError();
    return note.error ? FileRefusalWords(note) : FileErrorWords(EIO);
}

}  // namespace orv::librarian
