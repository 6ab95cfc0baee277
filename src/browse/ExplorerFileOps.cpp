/*
 * Renames, numbers and checks folder entries on disk, and turns path lists into clipboard text and
 * back. A series rename looks for the next free number, builds the name from base, padded counter
 * and extension, then goes through the single rename, which tells path listeners only once the
 * disk has changed. Failures travel in errno up to the series functions, so code between a failing
 * call and its reader must save and restore it. Existence checks use lstat, so a dangling symbolic
 * link also counts as a taken name.
 */
#include "browse/ExplorerFileOps.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "browse/ExplorerElement.h"
#include "browse/ListedEntries.h"
#include "platform/core/PathMoves.h"
#include "util/PathUtils.h"
#include "util/FileUtils.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"

// An empty folder gives the bare name, and a folder ending in '/' gets no second one: "/" and "a"
// give "/a".
std::string JoinEntryPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

bool IsValidEntryName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Error 0 means that no system cause is known, so a text without one is chosen.
std::string RenameFailureText(const std::string& name, int error) {
    if (error == 0) return orv::FormatText(orv::LoadString(55915), {name});
    return orv::FormatText(orv::LoadString(62620), {name, std::generic_category().message(error)});
}

std::string RenameFailureText(const std::string& from, const std::string& to, int error) {
    if (error == 0) return orv::FormatText(orv::LoadString(62627), {from, to});
    return orv::FormatText(orv::LoadString(62626), {from, to, std::generic_category().message(error)});
}

// An empty result means no objection. Only '/' and NUL are tested here; empty, "." and ".." are
// left to NameRuleText.
std::string RefusedNameText(std::string_view name) {
    if (name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos) return {};
    return orv::FormatText(orv::LoadString(62618), {std::string(name)});
}

// The validity test must come first: it rejects an empty name, on which front() would be
// undefined.
bool IsValidNewEntryName(std::string_view name) { return IsValidEntryName(name) && name.front() != '.'; }

// Returns the first rule the name breaks, or an empty string. The leading dot counts only with
// `newName`, so ".profile" passes for an existing entry but not for a new one.
std::string NameRuleText(std::string_view name, bool newName) {
    if (std::string why = RefusedNameText(name); !why.empty()) return why;
    if (name.empty()) return orv::LoadString(62698);
    if (name == "." || name == "..") return orv::FormatText(orv::LoadString(62696), {std::string(name)});
    if (newName && !IsValidNewEntryName(name)) return orv::FormatText(orv::LoadString(62697), {std::string(name)});
    return {};
}

ExplorerRenameResult RenameExplorerEntry(const std::string& oldPath, const std::string& newPath) {
    struct stat from {}, to {};
    if (lstat(oldPath.c_str(), &from) != 0) return ExplorerRenameResult::Failed;
    if (lstat(newPath.c_str(), &to) == 0) {
        // Same device and inode means that both paths lead to one file, as when only the case
        // changes on a file system that ignores case. That is no conflict, but a no-replace move
        // would refuse it, hence the plain rename.
        if (from.st_dev != to.st_dev || from.st_ino != to.st_ino) return ExplorerRenameResult::Exists;
        if (std::rename(oldPath.c_str(), newPath.c_str()) != 0) return ExplorerRenameResult::Failed;
    } else if (!MoveFileNoReplace(oldPath, newPath)) {
        const int error = errno;
        // The target was free at the first look, so finding it now means that it appeared in
        // between. This lstat can overwrite errno, which is why the move's cause was saved first.
        if (lstat(newPath.c_str(), &to) == 0) return ExplorerRenameResult::Exists;
        errno = error;  // the rename's reason, for the message
        return ExplorerRenameResult::Failed;
    }
    // Open windows of the file (or of files in the folder) save under the new name.
    NotifyPathMoved(oldPath, newPath);
    return ExplorerRenameResult::Renamed;
}

// True for an empty path, the root, the home folder, mount points, and folders whose parent cannot
// be examined. A missing path or anything but a folder gives false; lstat makes a link to a folder
// count as a link.
bool IsProtectedFromDeletion(const std::string& path0, const std::string& home0) {
    auto trim = [](std::string p) {
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        return p;
    };
    const std::string path = trim(path0), home = trim(home0);
    if (path.empty() || path == "/" || path == home) return true;
    struct stat self {}, parent {};
    if (lstat(path.c_str(), &self) != 0) return false;
    if (!S_ISDIR(self.st_mode)) return false;
    const size_t slash = path.rfind('/');
    const std::string up = slash == 0 ? std::string("/") : path.substr(0, slash);
    if (stat(up.c_str(), &parent) != 0) return true;
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;  // a mount point
}

// The width is a minimum: width 3 turns 7 into "007" but leaves 1234 whole.
std::string SeriesName(const std::string& base, int width, int counter) {
    std::string digits = std::to_string(counter);
    if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    return base + digits;
}

// Digits needed to number n entries from 1, at least two: 99 gives 2, 100 gives 3, 10000 gives 5.
int SeriesWidth(size_t n) { return n > 9999 ? 5 : n > 999 ? 4 : n > 99 ? 3 : 2; }

namespace {

bool NameTaken(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Renames the entry and, with `infoFiles`, its item information file along (never over another
// one). An information file that cannot follow takes the entry back, so that no item is left
// without its texts: false then, with errno telling why.
bool RenameSeriesEntry(const std::string& oldPath, const std::string& newPath, bool infoFiles) {
    // An Exists result can come back without any call having failed. Clearing errno first lets
    // that case be recognised and reported as EEXIST instead of some older cause.
    errno = 0;
    if (RenameExplorerEntry(oldPath, newPath) != ExplorerRenameResult::Renamed) {
        if (errno == 0) errno = EEXIST;
        return false;
    }
    if (!infoFiles) return true;
    const std::string oldInfo = GetItemInfoFileName(oldPath);
    if (!NameTaken(oldInfo)) return true;
    if (MoveFileNoReplace(oldInfo, GetItemInfoFileName(newPath))) return true;
    const int error = errno;
    // Taken back under the name it had. Should that fail too, the entry keeps its new name (the
    // folder watch shows it) and the message names the rename that failed with the first cause.
    const bool takenBack = RenameExplorerEntry(newPath, oldPath) == ExplorerRenameResult::Renamed;
    static_cast<void>(takenBack);
    // Taking the entry back may have changed errno; the caller needs the cause of the first
    // failure.
    errno = error;
    return false;
}

}  // namespace

// Returns an empty string on success, otherwise the target path that failed, with the cause in
// `failedError` (0 for a refused base). It stops at the first failure, and entries renamed before
// it keep their new names. With `gone`, vanished entries are collected there and skipped instead.
std::string RenameEntriesAsSeries(const std::vector<ListedEntry>& entries, const std::string& folder, const std::string& base,
                                  int width,
                                  const std::function<void(const std::string& oldPath, const std::string& newPath)>& renamed,
                                  std::vector<std::string>* gone, int* failedError, bool infoFiles) {
    if (failedError) *failedError = 0;
    // Numbered names stay in the folder: a base reaching elsewhere renames nothing.
    if (base.empty() || !RefusedNameText(base).empty()) return entries.empty() ? std::string() : JoinEntryPath(folder, base);
    int counter = 0;
    for (const ListedEntry& entry : entries) {
        if (gone && IsListedEntryGone(entry)) {
            gone->push_back(entry.path);
            continue;
        }
        std::string ext = entry.folder ? std::string() : GetFileExtension(GetFileNameFromPath(entry.path));
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The counter carries over, so numbers only rise. With "trip02.jpg" already there, three
        // jpg files based on "trip" at width 2 become trip01, trip03 and trip04.
        counter = FindFreeSeriesName(folder, base, width, counter, ext, infoFiles);
        const std::string name = SeriesName(base, width, counter) + (ext.empty() ? std::string() : "." + ext);
        const std::string newPath = JoinEntryPath(folder, name);
        // Without `gone`, an entry replaced by one of the other kind fails (it is not the one chosen).
        if (!gone && IsListedEntryGone(entry)) {
            if (failedError) *failedError = ENOENT;
            return newPath;
        }
        // The free name was found a moment ago; the rename checks again and never replaces.
        if (!RenameSeriesEntry(entry.path, newPath, infoFiles)) {
            const int error = errno;
            // Gone between the look and the rename.
            if (gone && IsListedEntryGone(entry)) {
                gone->push_back(entry.path);
                continue;
            }
            if (failedError) *failedError = error;
            return newPath;
        }
        if (renamed) renamed(entry.path, newPath);
    }
    return {};
}

// Renames the elements' files together with their information files, and updates each element
// before `renamed` is called. Without a `gone` list, a vanished item ends the run.
std::string RenameAsSeries(const std::vector<CExplorerElement*>& items, const std::string& folder, const std::string& base,
                           int width, const std::function<void(const std::string& oldPath, CExplorerElement&)>& renamed,
                           int* failedError) {
    std::vector<ListedEntry> entries;
    for (const CExplorerElement* e : items) entries.push_back({e->m_strPath, e->IsFolder()});
    size_t next = 0;
    return RenameEntriesAsSeries(entries, folder, base, width, [&](const std::string& oldPath, const std::string& newPath) {
        // Entries are renamed in order and none is skipped here.
        while (next < items.size() && items[next]->m_strPath != oldPath) ++next;
        if (next == items.size()) return;
        CExplorerElement& e = *items[next++];
        SetElementPath(e, newPath);
        if (renamed) renamed(oldPath, e);
    }, nullptr, failedError, true);
}

bool ItemTextsThere(const std::string& path) { return NameTaken(GetItemInfoFileName(path)); }

// The search starts at counter + 1, so 0 tries number 1 first and passing the result back
// continues after it. With `infoFiles`, a leftover "trip01_jpg.ii" makes "trip01.jpg" count as
// taken.
int FindFreeSeriesName(const std::string& folder, const std::string& base, int width, int counter, const std::string& ext,
                       bool infoFiles) {
    for (;;) {
        ++counter;
        std::string name = SeriesName(base, width, counter);
        if (!ext.empty()) name += "." + ext;
        const std::string path = JoinEntryPath(folder, name);
        // An information file left without its item would lend its texts to the new one.
        if (!NameTaken(path) && !(infoFiles && ItemTextsThere(path))) return counter;
    }
}

// One path per line, closed by a CUT or COP line. A path containing a line break is left out,
// since it would be read back as two lines.
std::string EncodeFileListText(const std::vector<std::string>& paths, bool cut) {
    std::string text;
    for (const std::string& p : paths)
        if (p.find_first_of("\r\n") == std::string::npos) text += p + '\n';
    text += cut ? "CUT\n" : "COP\n";
    return text;
}

// On failure `paths` is empty and `cut` keeps its former value. Blank lines are ignored and CRLF
// endings accepted.
bool ParseFileListText(std::string_view text, std::vector<std::string>& paths, bool& cut) {
    paths.clear();
    if (text.find('\0') != std::string_view::npos) return false;
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
        // The extra one is the closing mark. Checking inside the loop stops an oversized text
        // before all of it is split.
        if (lines.size() > kMaxClipboardPaths + 1) return false;
    }
    // At least one path must precede the mark.
    if (lines.size() < 2 || (lines.back() != "CUT" && lines.back() != "COP")) return false;
    cut = lines.back() == "CUT";
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // front() is valid because empty lines were never stored. One relative path rejects the
        // whole list, so no partial list gets out.
        if (lines[i].front() != '/' || lines[i].find('\r') != std::string_view::npos) {
            paths.clear();
            return false;
        }
        paths.emplace_back(lines[i]);
    }
    return true;
}
