#pragma once
// The librarian's status texts and Print: a folder prints as thumbnail sheets through a hidden
// File Browser window, a library as a grid of cursors through a hidden cursor-library window.

#include <QString>

#include <string>

class CExplorerListCtrl;
class CIconListBox;
class CMainFrame;
struct FolderStatusCounts;

// The counts of a folder's list for the status panes (a walk over every row).
FolderStatusCounts CountFolderStatus(const CExplorerListCtrl& list);

// Writes the status panes while a librarian layout is shown: folder mode (the list's counts), or
// library mode (the cursor list) when `cursors` is given.
void WriteLibrarianStatus(CMainFrame& frame, const FolderStatusCounts* folder, const CIconListBox* cursors);

// The file items a folder print prints: the selected ones, or all.
int CountPrintItems(const CExplorerListCtrl& list, bool selectionOnly);

// Print of a folder: the options (1335), then the hidden window with the selected names.
// "No item to print." (55618) when nothing would print. False when nothing was printed.
bool PrintLibrarianFolder(CExplorerListCtrl& list, const QString& folder);
// Print of the shown library (its cursors are in `cursors`): 55522 when empty, else the options
// (1337) and the hidden library window. False when nothing was printed.
bool PrintLibrarianLibrary(CIconListBox& cursors);
