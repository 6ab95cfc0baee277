#pragma once
// CFileCulView: the one view of a cursor library. Its CIconListBox holds the library's cursors
// (the document holds none): the writers read them from it and every edit is an edit of the list
// followed by the document's modified flag.

#include <QRect>

class QMenu;
class QPainter;
class QPrinter;
#include <QString>

#include <filesystem>
#include <vector>

#include "app/ShellView.h"
#include "cursor/ui/CursorContainer.h"
#include "library/ui/IconListBox.h"
#include "platform/View.h"

class CFileCulDoc;

// Where frame k of n goes in the placement rectangle: the whole of it for one frame (or when
// the organisation type is 0), else its cell of groups of near-equal size (rows when the area is
// higher than wide, columns otherwise).
QRect ArrangeFrameCell(const QRect& area, int frameCount, int index, int organizationType = 1);

// The base name for unnamed cursors imported from a file: the lower-cased file name without its
// extension (a dot within the first two characters stays), first letter upper-cased.
QString ImportBaseName(const QString& path);

// The names of a series rename: base + the number, padded to the width of the count when asked
// (2 below 100, 3 from 100, 4 from 1000, 5 from 10000); an empty base gives empty names.
std::vector<QString> SeriesNames(const QString& base, int count, bool addZeros);

// A cursor name made fit to be one file-name component: "Untitled" for none, and the
// characters < > : " / \ | and control characters replaced by "_" (leading dots too).
QString CursorFileComponent(const std::string& name);

// A name for cursors handed to a library from its document's title: cut before a "." that lies
// beyond the second character, first letter upper-cased.
QString TransferNameFromTitle(const QString& title);

class CFileCulView : public CView, public CShellView, public CCursorContainer {
public:
    CFileCulView() : CFileCulView(false) {}
    ~CFileCulView() override;

    CFileCulDoc* GetCulDocument() const;
    CIconListBox& List() { return *m_wndList; }

    // CView / CShellView
    void OnInitialUpdate() override;
    ShellViewKind GetShellViewKind() const override {
        return m_bProgram ? ShellViewKind::programFile : ShellViewKind::cursorLibrary;
    }
    void UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) override;
    void PlaceFrame(bool activate) override { ArrangeFrame(activate); }

    // CCursorContainer: the cursor windows opened from this view load and save through these.
    Kind GetContainerKind() const override { return m_bProgram ? ProgramFile : CursorLibrary; }
    void CopyItemImages(int item, CursorObjectList& formats, QString* name) override;
    QString GetItemName(int item) override;
    // A cursor whose key is gone (removed meanwhile) is appended to a library rather than lost;
    // a program file cannot take a new resource this way and says so.
    bool ReplaceCursor(int item, CCursorDoc* document) override;
    QString GetContainerTitle() const override;

    void ArrangeFrame(bool activate = false);
    void LoadLibraryFile();
    void RefillList();
    void SetModified(bool modified);
    void UpdateModifiedPane();
    void AddCursor(const CIconGroup& group, int* index);
    // Writes the cursors (the listed indices, or all of them) as a library; reports failures.
    // Every write of a library by a window comes here and tells the file's other holders.
    bool WriteLibrary(const QString& path, const std::vector<int>* indices);

    // Commands
    void OnImportCursors();
    int ImportFile(const QString& path, int* index, bool* first);
    // The end of a drag onto this library's list (g_dragRecord): cursors from a cursor list,
    // copied or moved, or the cursor files of a file list. False when nothing was taken.
    bool ImportFiles();
    void OnRemoveCursors();
    void OnRenameCursors();
    void OnSelectAll();
    void OnSortByName();
    // The first selected cursor in a cursor window: linked (its saves come back here) or as a
    // new, unlinked cursor. Double click and Enter open, with Shift as new.
    void OnOpenCursor();
    void OnOpenAsNewCursor();
    // The compile wizard for the selected cursors (all of them when one is selected).
    void OnCompilePackage();
    // Closes the cursor windows linked to this library, asking first (1228) whether the edited
    // ones write back; false when the user cancels.
    bool SaveLibraryDocsPrompt();
    // The question 1228 alone, when a linked window holds changes: its answer (Yes, No or
    // Cancel), or 0 when there was nothing to ask.
    int AskAboutLinkedWindows();
    // Before cursors of this library go into another window: the linked windows write back and
    // close, and the library is saved (each after a Yes/No unless ConfirmCulSave is off);
    // `clear` then clears the modified flag.
    void SaveChangesPrompt(bool clear);
    // The selected cursors into the librarian's folder (asked as files or one library).
    void OnAddToLibrarian();
    bool CanAddToLibrarian() const;
    void OnExportAsLibrary();
    void OnExportAsCursors();
    // Pop-up menu 25 (library) or 3 (program file), its items enabled and checked as the
    // view's update handlers say; the caller owns it.
    QMenu* CreateContextMenu();
    // Printing: the options (false when cancelled), all pages to a printer (the page count),
    // one page, the list indices printed (the selection or all).
    bool PrintOptions(bool preview = false);
    int PrintTo(QPrinter& printer);
    void PrintPage(QPainter& p, int width, int height, int dx, int dy, int page, const std::vector<int>& items);
    std::vector<int> PrintItems() const;
    // False, and the user told, when the selection to print is empty.
    bool HasPrintItems() const;
    void OnFilePrint();
    bool m_bPrintSelection = false;
    // Hidden printing: made while g_bPrintOnlyFrame is set (the librarian's Print), the view
    // takes the librarian's cursors, prints them without the options and closes.
    bool IsPrintOnly() const { return m_bPrintOnly; }
    // A new library made from files imports the cursors of g_astrNewLibraryFiles and empties it.
    void ImportNewLibraryFiles();
    // Reopens the saved file in a new window and closes this one, after the question.
    void OnRevert();
    void DeselectAll();
    void SetDisplay(int sizeMode, int colorMode, int showInfo);
    // Create Cursor Snapshot (33303): the selected cursors; the main title of list snapshots
    // starts as the library's name and keeps what the user confirms.
    void OnCursorSnapshot();
    QString m_strSnapshotTitle;

protected:
    // The program-file view is built from the same code: its own display settings and
    // captions, and no import, removal, renaming or sorting.
    explicit CFileCulView(bool program);
    bool m_bProgram;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void AddCommands();
    void AddPrintCommands();
    void AddSnapshotCommands();
    // Imports the files (at *index, the first one selecting, when given); reports none found.
    int ImportPaths(const QStringList& paths, int* index = nullptr, bool* first = nullptr);
    void OpenFirstSelected(bool linked);
    void TakeLibrarianCursorsForPrinting();
    // The keys of the list's cursors, in list order.
    std::vector<int> ItemKeys() const;
    CIconListBox* m_wndList;
    bool m_bPrintOnly = false;
};
