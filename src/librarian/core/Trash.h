#pragma once
// Deleted Items, the librarian's own trash: one folder under the librarian root holding each
// deleted file or folder as "file%08X.del" and beside it its record "file%08X_del.ii" (the item
// information record: where the item came from, when it was deleted and its texts). Restoring
// puts the item back with its texts; nothing here ever replaces or destroys an item outside the
// trash folder: a replaced item goes into the trash itself.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "util/ShownEntry.h"

class CExplorerElement;

// Hands out free trash names: the smallest number from 1 up whose entry and record are both
// absent. The folder is read once; names handed out count as taken.
class CTrashNamer {
public:
    explicit CTrashNamer(std::string trashFolder);
    // "file%08X" (no extension); empty when every number is taken.
    std::string Next();

private:
    std::string m_folder;
    std::set<uint32_t> m_taken;
    uint32_t m_next = 1;
    bool m_full = false;
};

// The number of a trash entry name ("file0000001A.del" or "file0000001A_del.ii"); 0 when the name
// is not one.
uint32_t TrashNumberOfName(const std::string& name);
// The next free trash name of the folder ("file%08X"); empty when all are taken.
std::string GetFreeTrashName(const std::string& trashFolder);

// Creates `file` (never through a link, never over an existing file) with the element's item
// information record; false, and no file left, when that fails.
[[nodiscard]] bool WriteInfoRecord(CExplorerElement& element, const std::string& file);

// Makes the trash folder ready for items: made when missing. 0 when it is a folder, else the
// cause (ENOTDIR when a file or a link has its name, or why it could not be made).
int PrepareTrashFolder(const std::string& trashFolder);

// Moves the element's item (file or folder) into the trash folder (made when missing) with its
// texts and origin recorded. False, and nothing changed, when the item cannot be moved or its
// record cannot be written. The element keeps its path, but for an item whose record cannot be
// written and that cannot be put back either: its path then names the entry it became in the
// trash (which has no record). `namer`, when given, names the entry
// (a caller deleting many items reads the folder once, and makes it first when missing).
// `error`, when given, receives the move's cause on failure (EXDEV: another file system).
[[nodiscard]] bool MoveToDeletedItems(CExplorerElement& element, const std::string& trashFolder, CTrashNamer* namer = nullptr,
                        int* error = nullptr);

enum class RestoreTargetCheck {
    Ok,
    NoRecord,      // the record is missing or damaged
    NotInTrash,    // the entry does not lie in the trash folder
    BadName,       // the origin name is not a plain name
    BadFolder,     // the origin folder is not absolute and canonical
    OutsideRoot,   // the origin folder is not under the librarian root (or lies in the trash)
};

// Reads the entry's record into the element and checks where it would go back: an absolute,
// canonical folder under `root` (links resolved for the part that exists), outside the trash,
// and a plain name. `target` receives origin folder + "/" + origin name.
RestoreTargetCheck CheckRestoreTarget(CExplorerElement& element, const std::string& root,
                                      const std::string& trashFolder, std::string& target);
// The same for fields already read (what the check applies after reading the record).
RestoreTargetCheck CheckOrigin(const std::string& fromFolder, const std::string& name, const std::string& root,
                               const std::string& trashFolder);

enum class RestoreResult {
    Restored,
    Skipped,       // the user kept the existing item
    Cancelled,     // Cancel in a folder question (a file question leaves it to g_bReplaceCancelled)
    Refused,       // the check failed (see the check result)
    FolderFailed,  // 55211: the target folder could not be made or the entry not moved
    FileFailed,    // 55212
    KindClash,     // a folder stands where the file would go back, or a file where the folder would
    Gone,          // the entry went while the replace question was open
};

// (incoming, existing, folder): true to replace the existing item.
using RestoreConfirm = std::function<bool(const std::string&, const std::string&, bool)>;

// Moves a trash entry back to where it came from. A clash asks `confirm`; a replaced item goes
// into the trash first. `target` receives the restore path (for messages), `check` the check.
// `error`, when given, receives the cause of a failed move.
RestoreResult RestoreFromDeletedItems(CExplorerElement& element, const std::string& root,
                                      const std::string& trashFolder, const RestoreConfirm& confirm,
                                      std::string& target, RestoreTargetCheck& check, int* error = nullptr);

// Deletes a trash entry for good as `asked` shows it (a folder with its content as listed, links
// never followed) and then its record. Only entries directly inside the trash folder, and only as
// the kind the element was listed as; false when it was not deleted, with the reason in `error`
// (an errno value: ENOENT when the entry is no longer there, or an entry of the other kind stands
// in its place; ECANCELED when it changed since it was asked about: what changed stays, and the
// record with it).
[[nodiscard]] bool DeleteFromTrash(CExplorerElement& element, const std::string& trashFolder, const ShownEntry& asked,
                                   int* error = nullptr);

// What the trash folder held when the user was asked to empty it: each entry by name and by
// what it is on disk, so that an entry put there (or in its place) after the question is not it.
struct TrashContent {
    struct Entry {
        std::string name;
        uint64_t device = 0, inode = 0;
        int64_t changedNs = 0;  // a new entry may get a freed inode number, never the same change time
        bool folder = false;
        ShownEntry shown;  // the whole entry, a folder with all it holds
    };
    std::string folder;
    uint64_t device = 0, inode = 0;
    std::vector<Entry> entries;
    bool readable = false;  // the folder was a folder and could be read
};
TrashContent ReadTrashContent(const std::string& trashFolder);
// How an entry of `seen` stands now: the same entry as it was, the same entry with its state
// changed (a folder: anything in it, at any depth), another entry that took its name, or nothing
// there.
enum class SeenEntryNow { same, changed, replaced, gone };
SeenEntryNow LookAgain(const TrashContent& seen, const TrashContent::Entry& entry);
// The entry of `seen` at `path` (an item of the trash folder), or null when there was none.
const TrashContent::Entry* FindSeenEntry(const TrashContent& seen, const std::string& path);

// What an Empty Trash did: the entries that stayed (by name, with why), how many entries that
// were not in `seen` were left alone, and how many that were asked about were left because they
// changed meanwhile (the same entry, its state changed).
struct EmptyTrashResult {
    std::vector<std::pair<std::string, int>> refused;
    size_t deleted = 0;
    size_t arrived = 0;
    size_t changed = 0;
};

// Deletes the entries of `seen` that are still the same entries, going on past what it cannot
// delete; what came into the folder since is kept, and every item that stays keeps its record. A
// folder that is no longer the one read, a link or not a folder refuses the whole (ENOTDIR,
// against the folder's own name).
EmptyTrashResult EmptyTrash(const TrashContent& seen);

// The trash holds at least one record (its icon shows full).
bool IsTrashFull(const std::string& trashFolder);
