#pragma once
// Items into and out of the librarian: Copy, Cut and Paste through the clipboard (the explorer's
// file-list form, which file managers read too), Export into a chosen folder, Import of files into
// the shown folder, the one copy-or-move of the selected items (with their ".ii" files while the
// destination lies inside the librarian), and the cursors of a file put into the shown library.

#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class CExplorerListCtrl;
class CIconGroup;
class CIconListBox;
class QWidget;

// Copies or moves the paths into `folder` with the explorer's progress (as
// RunExplorerFileOperation); with `root` (ending with '/') given, the ".ii" file of each path under
// it goes along under the name of the item's final name, so a copy renamed on a clash keeps its
// texts. The operation's result.
int TransferWithInfoFiles(QWidget* owner, const std::vector<std::string>& paths, const std::string& folder, bool move,
                          bool renameOnCollision, const std::string& root);

// Copy or Cut of the selected files (nothing when a folder or the parent entry is selected): the
// clipboard gets their list and, when the first is an image that reads, its picture. False when
// nothing was put.
bool CopySelectedItemsToClipboard(const CExplorerListCtrl& list, bool cut);

// Paste into `folder`: the clipboard's files (only absolute paths of existing entries), with
// their ".ii" files when they lie in the librarian, copied (renamed on a clash) or, after a Cut,
// moved; a moved list leaves the clipboard. The operation's result (0 done), -1 when the
// clipboard held no files.
int PasteItemsFromClipboard(QWidget* owner, const std::string& folder, const std::string& root);

// Copies (copy) or moves the selected items (not the parent entry) into `destination` with their
// ".ii" files when the destination lies in the librarian. True when the operation completed;
// *folders tells whether a folder or a library was among the items (the tree must be refreshed).
bool TransferSelectedItems(QWidget* owner, const CExplorerListCtrl& list, const std::string& destination, bool copy,
                           bool renameOnCollision, const std::string& root, bool* folders = nullptr);

// Export: asks for a folder (55789) and copies the selected items into it (never renaming).
// Remembers the folder. Items that went while the folder was chosen are said gone. False when
// nothing was copied.
bool ExportSelectedItems(QWidget* owner, CExplorerListCtrl& list, const std::string& root);

// Import in the Librarian, folder mode: copies the chosen files that are of a known kind into
// `folder` (renamed on a clash; no ".ii" files). None of a known kind: 55607. Returns how many
// were handed to the copy.
int ImportFilesIntoFolder(QWidget* owner, const QStringList& chosen, const std::string& folder);
// The same after asking for the files (55174), starting in the remembered import folder.
int ImportFilesCommand(QWidget* owner, const std::string& folder);

// The name of cursor k (from 1) of a file that holds `count` cursors and gave it none: the base
// name alone for a single cursor, else "base k". An empty base is the file's title.
std::string ImportedCursorName(const std::string& baseName, const std::string& path, int count, int k);
// Reads every cursor of the file and hands each to `insert` (unnamed ones named as above), in
// file order; returns how many the file held (0 when it holds none or cannot hold cursors).
int AddCursorsFromFile(const std::string& path, const std::string& baseName,
                       const std::function<void(CIconGroup& cursor)>& insert);

// Why a file could not be read, in words: gone, the system's reason, what it is when it is not a
// file ("it is a pipe, not a file"), empty; or `damaged` when it was read and gave nothing.
QString FileNotReadWords(const QString& path, const QString& damaged);
// The same for a file that gave no cursor.
QString NoCursorReadWords(const QString& path);
// After reading cursors from `fileCount` files of which `notRead` gave none: nothing when there is
// none such; else one message naming each with why, led by the "no cursor" text (`noneOne`, for
// several files `noneMany`) when no cursor came at all.
void SayFilesWithoutCursors(qsizetype fileCount, const QStringList& notRead, int total, uint32_t noneOne,
                            uint32_t noneMany, uint32_t icon);

// Import, library mode: every cursor of the files appended to the shown library's list, each
// selected as it comes; "does not contain cursors" (55656, several files 55663) when none was
// found. Returns how many cursors came in.
int ImportCursorsIntoLibrary(CIconListBox& cursors, const QStringList& files);
// The same after asking for the files (55172).
int ImportCursorsCommand(CIconListBox& cursors);
