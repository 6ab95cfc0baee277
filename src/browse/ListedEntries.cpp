/*
 * Remembers list rows as plain values, so that a command can ask the user something and afterwards
 * test the disk instead of the rows. ListedEntriesOf() takes the path, kind, device and inode; the
 * Keep functions later split entries or paths into those kept and those gone, in order.
 * EntriesGoneText() turns the gone paths into the message. Nothing is held open in between, so
 * each answer is true only for the moment of its check.
 */
#include "browse/ListedEntries.h"

#include <sys/stat.h>

#include <cerrno>

#include "browse/ExplorerElement.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"

std::vector<ListedEntry> ListedEntriesOf(const std::vector<const CExplorerElement*>& items) {
    std::vector<ListedEntry> out;
    out.reserve(items.size());
    for (const CExplorerElement* e : items) {
        if (!e) continue;
        ListedEntry& entry = out.emplace_back(ListedEntry{e->m_strPath, e->IsFolder()});
        // A failed lstat keeps the entry with inode 0, which IsOtherEntryNow() takes as not looked
        // at.
        if (struct stat st {}; ::lstat(entry.path.c_str(), &st) == 0) {
            entry.device = static_cast<uint64_t>(st.st_dev);
            entry.inode = static_cast<uint64_t>(st.st_ino);
        }
    }
    return out;
}

bool IsOtherEntryNow(const ListedEntry& entry) {
    struct stat st {};
    return entry.inode != 0 && ::lstat(entry.path.c_str(), &st) == 0 &&
           (static_cast<uint64_t>(st.st_dev) != entry.device || static_cast<uint64_t>(st.st_ino) != entry.inode);
}

bool IsEntryGone(const std::string& path) {
    struct stat st {};
    // ENOTDIR also counts: a folder on the way to the path is now something else.
    return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

bool IsListedEntryGone(const ListedEntry& entry) {
    struct stat st {};
    // Lists show a link by what it points to; a broken link is a file.
    if (::stat(entry.path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) != entry.folder;
    // Only a link whose target cannot be reached gets here; it is gone if a folder was chosen.
    if (::lstat(entry.path.c_str(), &st) == 0) return entry.folder;
    return errno == ENOENT || errno == ENOTDIR;
}

std::vector<ListedEntry> KeepEntriesStillThere(const std::vector<ListedEntry>& entries, std::vector<std::string>& gone) {
    std::vector<ListedEntry> kept;
    for (const ListedEntry& entry : entries) {
        if (IsListedEntryGone(entry)) gone.push_back(entry.path);
        else kept.push_back(entry);
    }
    return kept;
}

std::vector<std::string> KeepPathsStillThere(const std::vector<std::string>& paths, std::vector<std::string>& gone) {
    std::vector<std::string> kept;
    for (const std::string& path : paths) {
        if (IsEntryGone(path)) gone.push_back(path);
        else kept.push_back(path);
    }
    return kept;
}

std::string EntriesGoneText(const std::vector<std::string>& gone) {
    // A long list is cut: the first lines tell what happened.
    constexpr size_t kShown = 10;
    std::string text;
    // With 12 gone paths, ten lines are written and MoreLinesText() adds one for the other 2.
    for (size_t i = 0; i < gone.size() && i < kShown; ++i) {
        if (!text.empty()) text += '\n';
        text += orv::FormatText(orv::LoadString(62614), {gone[i]});
    }
    return text + MoreLinesText(gone.size(), kShown);
}

std::string MoreLinesText(size_t count, size_t shown) {
    if (count <= shown) return {};
    return "\n" + orv::FormatText(orv::LoadString(62625), {std::to_string(count - shown)});
}
