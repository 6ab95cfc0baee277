#pragma once
// The questions of the library windows beyond the shell's own (CAppPrompts): the overwrite and
// save warnings, the remove and rename questions, the save and folder dialogs. Tests install
// their own answers.

#include <QString>

#include <functional>

#include "library/CursorLibrary.h"

class QObject;
class QPrinter;

class CLibraryPrompts {
public:
    virtual ~CLibraryPrompts() = default;
    // Dialog 1228 before the cursor windows linked to a library close (Yes 6: they write back,
    // No 7: they drop their changes, Cancel 2).
    virtual int SaveLibraryDocs(const QString& name, const QString& sizeLine, const QString& dateLine);
    // Dialog 1205 (into the librarian) or 1213 (into another folder): separate files (mode 0) or
    // one library (mode 1) named `name`; false when cancelled.
    virtual bool CursorsDestination(bool intoLibrarian, QString& name, int& mode);
    // Dialog 1222 (Yes 6, No 7, Cancel 2), after a beep.
    virtual int OverwriteLibrary(const QString& path, const QString& sizeLine, const QString& dateLine);
    // Dialog 1221 (Yes 6, No 7, Cancel 2), after a beep.
    virtual int OverwriteProgram(const QString& path, const QString& sizeLine, const QString& dateLine);
    // Dialog 1506 before a program file is changed in place (Yes 6, No 7), after a beep;
    // `dontAsk` receives "Do not prompt in the future.".
    virtual int ModifyProgram(const QString& path, const QString& sizeLine, const QString& dateLine, bool& dontAsk);
    // Dialog 1503 "Revert to the Last Saved Version of this file?" (Yes 6), after a beep.
    virtual int Revert(const QString& path, const QString& sizeLine, const QString& dateLine);
    // Dialog 1270 "Permanently remove the selected cursors?": true for "YES, Delete".
    virtual bool RemoveCursors(int count);
    // Dialog 1353: one cursor's new name; false when cancelled.
    virtual bool RenameCursor(QString& name);
    // Dialog 1354, several cursors: the base name and the "Add zero characters in indexes" choice.
    virtual bool RenameCursors(QString& base, bool& addZeros, int count);
    // The program's Save As dialog with the caption and filter texts ("Name (*.ext)|*.ext|...");
    // the overwrite question is the caller's.
    virtual bool SaveFileName(QString& path, const QString& caption, const QString& filter, const QString& ext);
    // A plain save dialog for an export with a folder of its own: it starts in the folder of
    // `path` and leaves the remembered save folders alone. Cancelled, `path` still tells the
    // folder the user browsed to.
    virtual bool ExportFileName(QString& path, const QString& caption, const QString& filter, const QString& ext);
    // The same for a text file of the compile wizard, which asks before a file that is there is
    // replaced.
    virtual bool SaveTextFileName(QString& path, const QString& caption, const QString& filter, const QString& ext);
    // Print options (dialog 1337): selected or all cursors, header and footer; `preview` marks
    // the caption for Print Preview.
    virtual bool PrintOptions(bool preview, bool& selection, bool& headerFooter, QString& header, QString& footer);
    // The system's print dialog; false when cancelled.
    virtual bool PrintSetup(QPrinter& printer);
    // The print preview, painting through `paint`.
    virtual void PrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint);
    // The folder chooser with the explanation text: an existing folder as an absolute path, empty
    // when cancelled.
    virtual QString ChooseFolder(const QString& text, const QString& start);
};

CLibraryPrompts& LibraryPrompts();
// Dialog 1222 about the file at `path` with its size and date as they are now: the question a
// COverwriteTarget asks before a library is written over it.
int AskOverwriteLibraryFile(const QString& path);
// Dialog 1221, the same for a program file.
int AskOverwriteProgramFile(const QString& path);
// Null restores the dialogs.
void SetLibraryPrompts(CLibraryPrompts* prompts);

// The messages of the library windows, one place each.
// No cursor in the files given ("The specified file does not contains cursors.", or the text of
// several files), as an information box.
void ReportNoCursorsIn(int fileCount);

// Why a cursor file that gave no cursor was not read: the system's words ("Permission denied"),
// or empty when it could be read and holds no cursor. Asked right after the read.
QString CursorFileReadCause(const QString& path);
// One line naming a file not read: "\"name\" could not be read: <cause>." An empty cause says
// that no cursor could be read from its bytes.
QString FileNotReadLine(const QString& path, const QString& cause);

// A library write that failed: message 55776 with the failing step's code, with the stop icon.
void ReportLibraryWriteFailure(const QString& path, const orv::CulWriteResult& result);
// The same for an export of selected cursors as a new library: an export's words.
void ReportLibraryExportFailure(const QString& path, const orv::CulWriteResult& result);
// A library or program file at `path` whose bytes could not all be read (it is damaged or cut
// short): what is shown is what could be read, and writing it over the file would lose the rest.
// `nothingRead`: no cursor at all could be read from it. Said once `window` is up (not when it
// is gone by then).
void ReportReadInPart(QObject* window, const QString& path, bool nothingRead);
