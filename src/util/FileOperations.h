#pragma once
// Copying and moving files and folders into a folder, the job the system shell's file
// operation does (with its progress and its question before replacing a file). The interface
// supplies the progress window and the questions through FileOperationUi; this code never
// replaces an existing entry unless the user said so.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class FileOperationUi {
public:
    enum class Clash { Replace, Skip, Cancel };
    virtual ~FileOperationUi() = default;
    // Once before the first item: the progress title (may be empty) and the number of items.
    virtual void Begin(const std::string& title, size_t items) { (void)title, (void)items; }
    // Before each file or folder; false cancels the operation.
    virtual bool Progress(const std::string& source, const std::string& target) {
        (void)source, (void)target;
        return true;
    }
    // The target exists (and is not merged into): replace it, skip this item, or stop. Replace
    // is an answer about what is at the target when it returns: the question looks again after
    // the answer (another program may change the target while it is open).
    virtual Clash AskReplace(const std::string& target) {
        (void)target;
        return Clash::Skip;
    }
    // An item is in place at `target` (its final name when it was renamed on a collision).
    virtual void Placed(const std::string& source, const std::string& target) { (void)source, (void)target; }
    // An item failed (errno value): `path` is the file that refused, the source when it could not
    // be read, the target (or the destination folder) when it could not be written.
    virtual void ReportError(const std::string& path, int error) { (void)path, (void)error; }
    // A move onto another file system left this entry of its source where it was: it changed or
    // came in after the item was looked at before its copy, so its copy is not what is there now.
    virtual void LeftBehind(const std::string& path) { (void)path; }
    // A folder moved onto another file system is in place at `target`, but these entries of its
    // source stayed where they were, each with its cause (RemovalFailureText): ones that could not
    // be removed, and mount points, which are neither copied nor entered.
    virtual void PartlyMoved(const std::string& source, const std::string& target,
                             const std::vector<std::pair<std::string, int>>& stayed) {
        (void)source, (void)target, (void)stayed;
    }
    virtual void End() {}
};

// Copies (move false) or moves the sources into the destination folder (created when
// missing). A folder into itself or into one of its sub-folders fails (EINVAL). An existing folder is merged
// into; an existing file is replaced only when `ui` says so (without `ui` it is skipped), or,
// with renameOnCollision, the item gets the first free name "name (2).ext" and up. A copy into
// the item's own folder always gets a new name. Files are written beside the target and renamed
// into place when complete; modes and modification times are kept where the file system keeps
// them; links are copied as links. A move onto another file system copies, then removes the
// source as it was looked at before the copy (what changed or came in meanwhile is left and told
// through LeftBehind): a file that cannot be removed fails the item (its copy is taken back); a
// folder is in place with what of its source stayed told through PartlyMoved. A mount point is
// never moved, copied for a move, or entered.
// Result: 0 done, 1 some item failed, 2 cancelled (takes precedence) or nothing to do.
// `alsoInUse` names that a new name on a collision passes over besides those an entry has (the
// librarian's: a name whose item texts lie there without their item).
using NameInUse = std::function<bool(const std::string& path)>;
[[nodiscard]] int ShellCopyMoveFiles(const std::vector<std::string>& sources, const std::string& destination, bool move,
                       uint32_t titleId, FileOperationUi* ui, bool renameOnCollision, const NameInUse& alsoInUse = {});
