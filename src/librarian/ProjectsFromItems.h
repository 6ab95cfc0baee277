#pragma once
// Cursor projects and a new library from the librarian's selected items: the shell's hand-overs
// (browse/ui/NewFromSelection) fed with the selected files in list order, and Add Image, which
// puts a picture into the active cursor editor.

class CExplorerListCtrl;
class CIconListBox;

// Only files selected (no folder, no parent entry) and at least one.
bool OnlyFilesSelected(const CExplorerListCtrl& list);

// New Static Cursor Project from the first selected file; New Animated Cursor Project from the
// selected files; a new library from the selected files that can hold cursors. False when
// nothing was started.
bool NewStaticCursorFromItems(const CExplorerListCtrl& list);
bool NewAnimatedCursorFromItems(const CExplorerListCtrl& list);
bool NewLibraryFromItems(const CExplorerListCtrl& list);

// Whether the active window is a cursor editor (Add Image's condition).
bool IsCursorEditorActive();
// Add Image to Active Cursor Project: the first selected cursor of `cursors` when given (an
// animated one as its frames side by side, a static one as its deepest, smallest format), else
// the picture of the first selected file of `list`. False when nothing was inserted.
bool AddImageToActiveProject(const CExplorerListCtrl* list, const CIconListBox* cursors);
