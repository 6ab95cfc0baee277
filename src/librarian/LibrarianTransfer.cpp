/*
 * Copies, moves, pastes, exports and imports files for the librarian, and reads cursors out of
 * files into a cursor list. Paste, drag and export end in TransferWithInfoFiles, which runs the
 * file operation first and then lets the text files of each placed item follow it, with a callback
 * that can take the item back. The root path passed along decides which sources have such texts:
 * it has to end in a slash, and an empty one switches that step off. Import into a folder calls
 * the file operation directly, while import into a library adds the cursors one by one through a
 * callback.
 */
#include "librarian/LibrarianTransfer.h"
#include "librarian/ItemCommands.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "browse/ExplorerElement.h"
#include "browse/ExplorerFileOps.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerView.h"
#include "browse/ui/FileOperationRunner.h"
#include "cursor/IconGroup.h"
#include "image/Cdib.h"
#include "library/AnyFileCursors.h"
#include "library/ui/IconListBox.h"
#include "library/ui/LibraryPrompts.h"
#include "librarian/LibrarianText.h"
#include "librarian/core/LibrarianPaths.h"
#include "platform/QtConvert.h"
#include "platform/core/PathMoves.h"
#include "platform/core/Progress.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StringTable.h"
#include "ui/DibImage.h"
#include "ui/FileFilter.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/FileOperations.h"
#include "util/PathUtils.h"
#include "util/ShownEntry.h"

namespace {

// A plain prefix test, so `root` must end in a slash: with "/a/lib" the path "/a/library/x" would
// pass. The root itself is not under the root, because the path has to be longer, and an empty
// root holds nothing.
bool IsUnderRoot(const std::string& path, const std::string& root) {
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

// Gives a path the closing slash that IsUnderRoot relies on; "/a/lib" and "/a/lib/" come out the
// same, and an empty string becomes "/".
std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

// The selected rows' elements, parent entry left out.
std::vector<const CExplorerElement*> SelectedItems(const CExplorerListCtrl& list) {
    // The pointers belong to the list's model and hold only while its rows stay as they are. Take
    // what is needed out of them before anything runs that may change the list.
    std::vector<const CExplorerElement*> items;
    for (int row : list.SelectedRows())
        if (const CExplorerElement* e = list.Model()->Element(row); e && !e->IsParentItem()) items.push_back(e);
    return items;
}

// Moves an item that was just moved to `at` back to `home` (another file system: copied back,
// then removed there). False when it could not go back.
bool MoveItemBack(const std::string& at, const std::string& home) {
    // Cleared so that the EXDEV test below cannot see an error left by an earlier call.
    errno = 0;
    bool back = MoveFileNoReplace(at, home);
    if (!back && errno == EXDEV) {
        // The copying way back keeps the item's present name, which differs from its old one if
        // the move had renamed it. With `home` "/m/a.cur" and `at` "/lib/a 2.cur" the item lands
        // as "/m/a 2.cur" and needs the second, renaming step to become "/m/a.cur" again.
        const std::string folder = GetParentFolder(home);
        const std::string landed = JoinEntryPath(folder, GetFileNameFromPath(at));
        back = ShellCopyMoveFiles({at}, folder, true, 0, nullptr, false) == 0 &&
               (landed == home || MoveFileNoReplace(landed, home));
    }
    if (back) NotifyPathMoved(at, home);
    return back;
}

}  // namespace

// Returns the result of the file operation, where 0 means success. If that was 0 but the texts of
// some item could not follow, the result becomes 1, so callers that test for 0 see a failure.
int TransferWithInfoFiles(QWidget* owner, const std::vector<std::string>& paths, const std::string& folder, bool move,
                          bool renameOnCollision, const std::string& root) {
    // The names taken before the work: an item placed at one of them replaced what was there, as
    // the user agreed, and that entry's texts go with it.
    std::set<std::string> taken;
    // This has to run before the operation, since afterwards the placed items stand at these names
    // themselves. An item pasted into its own folder finds itself there, with the same device and
    // inode, and does not count as taken. lstat looks at a link itself, not at what it points to.
    for (const std::string& path : paths) {
        const std::string plain = JoinEntryPath(folder, GetFileNameFromPath(path));
        struct stat there {}, item {};
        if (::lstat(plain.c_str(), &there) == 0 &&
            (::lstat(path.c_str(), &item) != 0 || there.st_dev != item.st_dev || there.st_ino != item.st_ino))
            taken.insert(plain);
    }
    // Filled with source and target pairs. The target is needed because a rename on collision can
    // give an item another name than the one it had.
    std::vector<std::pair<std::string, std::string>> placed;
    // A new name is never one whose texts another item left: the item would take them over.
    int result = RunExplorerFileOperation(owner, paths, folder, move, renameOnCollision, &placed, ItemTextsThere);
    std::set<std::string> items;
    for (std::string path : paths) {
        while (path.size() > 1 && path.back() == '/') path.pop_back();  // as the operation reports them
        items.insert(std::move(path));
    }
    QStringList told;
    // The result is not looked at here: each pair the operation reported is handled, so items
    // placed before a failure still get their texts.
    for (const auto& [source, target] : placed) {
        // Only the items themselves: the contents of a merged folder carry their own files.
        if (!items.count(source) || !IsUnderRoot(source, root)) continue;
        // A copy taken back is only what the copy made.
        const ShownEntry made = move ? ShownEntry{} : LookAtEntry(target);
        bool takenBack = false;
        // The callback undoes the placing of one item: a move goes back to its source, a copy is
        // removed as it was seen in `made`. `source` and `target` are structured bindings, which a
        // lambda could not capture directly before C++20, so init captures copy them.
        const QString words = MoveInfoFileAlong(
            source, target, taken.count(target) > 0,
            [&, source = source, target = target] {
                return move ? MoveItemBack(target, source) : RemoveAsShown(target, made).removed;
            },
            takenBack, move ? ItemTextsGo::moved : ItemTextsGo::copied);
        if (words.isEmpty()) continue;
        // An item and its texts move together or not at all.
        told << words;
        // Raised only from 0, so that a code from the operation itself is kept.
        if (result == 0) result = 1;
    }
    if (!told.isEmpty()) AppMessageBox(told.join(QLatin1Char('\n')), MB_ICONHAND);
    return result;
}

// All or nothing: a single folder in the selection, or no selection at all, returns false before
// the clipboard is touched.
bool CopySelectedItemsToClipboard(const CExplorerListCtrl& list, bool cut) {
    std::vector<std::string> paths;
    for (int row : list.SelectedRows()) {
        const CExplorerElement* e = list.Model()->Element(row);
        if (!e || !e->IsFile()) return false;  // folders and the parent entry are never copied
        paths.push_back(e->m_strPath);
    }
    if (paths.empty()) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QImage picture;
    // However many files are copied, only the first can supply a picture. If it is of another
    // category or loads empty, the clipboard call gets a null image.
    if (GetFileCategory(paths.front()) == 4) {
        CDIB dib;
        dib.LoadFromFile(paths.front());
        if (!dib.IsEmpty()) picture = orv::ui::DibToQImage(dib);
    }
    PutExplorerFilesOnClipboard(paths, cut, picture);
    QApplication::restoreOverrideCursor();
    return true;
}

// Returns -1 when there is no target folder or the clipboard holds no files, 2 when each path was
// filtered out below, and otherwise the result of the transfer.
int PasteItemsFromClipboard(QWidget* owner, const std::string& folder, const std::string& root) {
    std::vector<std::string> paths;
    bool cut = false;
    if (folder.empty() || !ReadExplorerFilesFromClipboard(paths, cut)) return -1;
    // Pipes, sockets and devices are not copied: named with what they are, the rest goes on.
    QStringList notFiles;
    // stat follows links, so a link to a regular file or folder stays in the list. So does a path
    // that stat cannot read: it is left to the file operation to deal with.
    std::erase_if(paths, [&notFiles](const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) return false;
        notFiles << QStringLiteral("%1: %2").arg(orv::ToQString(GetFileNameFromPath(path)),
                                                 orv::ToQString(orv::UnreadableFileWords(path, UINT64_MAX)));
        return true;
    });
    int result = paths.empty() ? 2 : 0;
    if (!paths.empty()) {
        // Held for this block only, so it has ended before the message box below opens.
        CLibrarianBusy busy;
        result = TransferWithInfoFiles(owner, paths, folder, cut, true, WithSlash(root));
    }
    if (!notFiles.isEmpty())
        AppMessageBox(orv::ToQString(orv::LoadString(cut ? 62741 : 62740)) + QStringLiteral("\n") + notFiles.join(QLatin1Char('\n')),
                      MB_ICONEXCLAMATION);
    // A cut is pasted once: the moved files leave the clipboard.
    if (cut) QApplication::clipboard()->clear();
    return result;
}

namespace {

// False also when there was nothing to transfer or no destination, not just when the operation
// failed.
bool TransferPaths(QWidget* owner, const std::vector<std::string>& paths, const std::string& destination, bool copy,
                   bool renameOnCollision, const std::string& root) {
    if (paths.empty() || destination.empty()) return false;
    const std::string rootWithSlash = WithSlash(root);
    // Both sides carry a slash, so "/a/library" is not taken for a folder in "/a/lib". The second
    // test is needed for the root itself, which IsUnderRoot does not count. For a destination
    // outside, an empty root is passed on and the texts stay out of the transfer.
    const bool inside = IsUnderRoot(WithSlash(destination), rootWithSlash) || WithSlash(destination) == rootWithSlash;
    CLibrarianBusy busy;
    const int result = TransferWithInfoFiles(owner, paths, destination, !copy, renameOnCollision, inside ? rootWithSlash : std::string());
    return result == 0;
}

}  // namespace

bool TransferSelectedItems(QWidget* owner, const CExplorerListCtrl& list, const std::string& destination, bool copy,
                           bool renameOnCollision, const std::string& root, bool* folders) {
    // Paths are copied out of the elements first, because the transfer may change the list that
    // owns them.
    std::vector<std::string> paths;
    bool anyFolder = false;
    for (const CExplorerElement* e : SelectedItems(list)) {
        paths.push_back(e->m_strPath);
        anyFolder = anyFolder || orv::librarian::ShownInTree(e->m_strName, e->IsFolder());
    }
    // Written before the transfer and whatever its outcome: it tells that the selection held
    // something the tree shows, not that it arrived.
    if (folders) *folders = anyFolder;
    return TransferPaths(owner, paths, destination, copy, renameOnCollision, root);
}

bool ExportSelectedItems(QWidget* owner, CExplorerListCtrl& list, const std::string& root) {
    // The items as they were chosen: the list may change while the folder is asked for.
    std::vector<CExplorerElement> items = SelectedItemCopies(list);
    if (items.empty()) return false;
    const QString folder = LibraryPrompts().ChooseFolder(orv::ToQString(orv::LoadString(55789)), QString());
    if (owner) owner->setFocus();
    if (folder.isEmpty()) return false;
    // Remembered before the copy starts, so the choice is kept even if the copy fails.
    g_settings.CurrentExportDirectory = folder;
    std::vector<std::string> paths;
    // Items that went while the folder was being chosen drop out here; if none is left,
    // TransferPaths returns false.
    for (const CExplorerElement& e : KeepItemsStillThere(list, std::move(items))) paths.push_back(e.m_strPath);
    return TransferPaths(owner, paths, orv::ToStdString(folder), true, false, root);
}

// Files of category 0 are dropped without a word as long as others remain; the message comes only
// when none does. The return value counts the files handed to the operation, not those that
// arrived: three chosen with one dropped gives 2.
int ImportFilesIntoFolder(QWidget* owner, const QStringList& chosen, const std::string& folder) {
    std::vector<std::string> paths;
    for (const QString& path : chosen) {
        const std::string p = orv::ToStdString(path);
        if (GetFileCategory(p) != 0) paths.push_back(p);
    }
    if (paths.empty()) {
        AppMessageBoxId(55607, MB_ICONHAND);
        return 0;
    }
    CLibrarianBusy busy;
    RunExplorerFileOperation(owner, paths, folder, false, true);
    return static_cast<int>(paths.size());
}

namespace {

// The files to import, asked with the program's open-file filter from the remembered import
// folder (which follows the dialog); empty when cancelled.
QStringList AskImportFiles(QWidget* owner, uint32_t titleId) {
    // The filter comes as pairs parted by "|", and Qt wants each pair as one entry: "A|*.x;*.y|"
    // becomes "A (*.x *.y)". A last part without a partner is left out.
    const QStringList parts = BuildOpenFileFilter().split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") + parts[i + 1].split(QLatin1Char(';')).join(QLatin1Char(' ')) +
                       QStringLiteral(")");
    QFileDialog dialog(owner ? owner->window() : QApplication::activeWindow(), orv::ToQString(orv::LoadString(titleId)),
                       g_settings.CurrentImportDirectory, filters.join(QStringLiteral(";;")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDefaultSuffix(QStringLiteral("cur"));
    KeepFileDialogBoxesWhole(&dialog);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    // Stored after Cancel as well.
    g_settings.CurrentImportDirectory = dialog.directory().absolutePath();
    return chosen ? dialog.selectedFiles() : QStringList();
}

}  // namespace

int ImportFilesCommand(QWidget* owner, const std::string& folder) {
    const QStringList files = AskImportFiles(owner, 55174);
    return files.isEmpty() ? 0 : ImportFilesIntoFolder(owner, files, folder);
}

// The tests run from the most exact cause to the least: missing, not a readable kind, cannot be
// opened, empty. `damaged` is the answer left over when the file opens and has content.
QString FileNotReadWords(const QString& path, const QString& damaged) {
    const std::string file = orv::ToStdString(path);
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return errno == ENOENT ? QStringLiteral("it is no longer there") : LibSystemReason(errno);
    if (const std::string words = orv::UnreadableFileWords(file, UINT64_MAX); !words.empty()) return orv::ToQString(words);
    // Opened only to learn whether it can be; errno must be read before another call changes it.
    const int fd = orv::OpenRegularFileForRead(file);
    if (fd < 0) return LibSystemReason(errno);
    ::close(fd);
    if (st.st_size == 0) return QStringLiteral("it is empty");
    return damaged;
}

QString NoCursorReadWords(const QString& path) {
    return FileNotReadWords(path, QStringLiteral("it holds no cursor that could be read (it is damaged or not a cursor file)"));
}

// `fileCount` is the number of files tried, not of those that failed. With three files, one of
// them without cursors and `total` 5, the general heading is used; with `total` 0 the string is
// picked by whether one file or several were tried.
void SayFilesWithoutCursors(qsizetype fileCount, const QStringList& notRead, int total, uint32_t noneOne,
                            uint32_t noneMany, uint32_t icon) {
    if (notRead.isEmpty()) return;
    QStringList lines;
    for (const QString& path : notRead) lines << QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), NoCursorReadWords(path));
    const QString head = total == 0 ? orv::ToQString(orv::LoadString(fileCount == 1 ? noneOne : noneMany))
                                    : QStringLiteral("No cursor was read from these files:");
    AppMessageBox(head + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')), icon);
}

int ImportCursorsIntoLibrary(CIconListBox& cursors, const QStringList& files) {
    if (files.isEmpty()) return 0;
    int total = 0;
    QStringList notRead;
    {
        CLibrarianBusy busy;
        if (g_pMainFrame) g_pMainFrame->BeginProgress(orv::ToQString(orv::LoadString(55481)));
        cursors.clearSelection();
        // Keeps the list from repainting for each added cursor. It must be switched on again
        // before the block ends, as the message box and the user need a current list.
        cursors.setUpdatesEnabled(false);
        for (qsizetype k = 0; k < files.size(); ++k) {
            // Counts finished files: with four files it shows 0 to 3 of 4, then the progress ends.
            if (g_pMainFrame) g_pMainFrame->SetProgress(static_cast<uint64_t>(k), static_cast<uint64_t>(files.size()));
            const int read = AddCursorsFromFile(orv::ToStdString(files[k]), std::string(),
                                                [&](CIconGroup& cursor) { cursors.AddIconImageItem(cursor, nullptr); });
            if (read == 0) notRead << files[k];
            total += read;
        }
        cursors.setUpdatesEnabled(true);
        if (g_pMainFrame) g_pMainFrame->EndProgress();
    }
    SayFilesWithoutCursors(files.size(), notRead, total, 55656, 55663, MB_ICONASTERISK);
    cursors.setFocus();
    return total;
}

// Cancel gives an empty list, which returns 0 before the selection is cleared.
int ImportCursorsCommand(CIconListBox& cursors) {
    return ImportCursorsIntoLibrary(cursors, AskImportFiles(&cursors, 55172));
}

// `k` counts from 1 and is used only when the file holds several cursors. For "/x/arrow.v2.cur" a
// single cursor is named "arrow.v2", the second of three "arrow.v2 2". A given `baseName` is used
// whole, dots included.
std::string ImportedCursorName(const std::string& baseName, const std::string& path, int count, int k) {
    std::string base = baseName;
    if (base.empty()) {
        // The file's title: its name without the extension (a leading dot starts no extension).
        base = GetFileNameFromPath(path);
        const size_t dot = base.rfind('.');
        if (dot != std::string::npos && dot > 0) base.resize(dot);
    }
    return count == 1 ? base : base + " " + std::to_string(k);
}

// Returns how many cursors were loaded, whether or not `insert` is set; 0 also stands for a file
// that is no resource container.
int AddCursorsFromFile(const std::string& path, const std::string& baseName,
                       const std::function<void(CIconGroup& cursor)>& insert) {
    if (!IsResourceContainerFile(path)) return 0;
    IconGroupArray cursors;
    int count = 0;
    {
        // The callers' "Importing ..." owns the status bar: the readers stay quiet.
        orv::QuietProgress quiet;
        count = LoadCursorsFromFile(cursors, path);
    }
    for (int k = 0; k < count; ++k) {
        CIconGroup& cursor = *cursors[static_cast<size_t>(k)];
        // A name from the file wins. The number is the place among all cursors, not among the
        // unnamed: if only the second of three lacks a name, it still ends in "2".
        if (cursor.m_strName.empty()) cursor.m_strName = ImportedCursorName(baseName, path, count, k + 1);
        if (insert) insert(cursor);
    }
    return count;
}
