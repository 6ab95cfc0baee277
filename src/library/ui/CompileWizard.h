#pragma once
// The compile wizard: five pages that collect where an installable package goes, how the library
// presents itself, an information text and a licence agreement, then check the destination,
// store the answers (profile section "compiler") and run the compilation dialog on the cursors.

#include <QString>

#include <vector>

class CIconGroup;
class CProfileStore;
class QWidget;

// What the pages edit.
struct CompileWizardValues {
    QString location, fileName;
    QString title, copyright, author, web, comment;
    int showInfo = 0;
    QString info;
    int showEula = 1;
    QString eula;
};

// The stored values with their defaults: no location gives the documents folder, no file name
// "Install", the "@" markers of copyright, author and agreement the user's names and the default
// agreement. The title is not read: it comes from the library (CompileWizardTitle).
CompileWizardValues LoadCompileWizardValues(CProfileStore& store);
// Clears a show flag whose text is empty, writes the values and hands them to the compiler.
void StoreCompileWizardValues(CProfileStore& store, CompileWizardValues& values);

// "%s Cursor Library" with the file name of the path up to its last "."; "My Cursor Library" when
// that is empty.
QString CompileWizardTitle(const QString& path);
// One trailing "/" goes, except from the root.
QString TrimPackageLocation(const QString& location);
// The package file: location + "/" + the file name up to its last "." + ".exe".
QString CompilePackagePath(const QString& location, const QString& fileName);
// The summary of page 5 (lines ended by CR LF).
QString BuildCompileSummary(const CompileWizardValues& values);

// The text of a file, line by line with CR LF, until the total passes `maximum` (the line that
// passes it is still taken; `cut` tells that more followed); when it cannot be read, no text and
// the system's reason in `error`. Bytes that are not UTF-8 are read as Windows-1252, the
// package's own text form; a file with control characters of no text (a picture, a cursor) gives
// no text and `notText`.
struct LoadedText {
    QString text;
    int error = 0;
    bool cut = false;
    bool notText = false;
};
LoadedText LoadTextFileIntoEdit(const QString& path, int maximum);
// Writes the text as it is; the old file is replaced only by a complete new one.
bool SaveEditToTextFile(const QString& text, const QString& path);

// The whole command: `titleSource` names the library (its path or the librarian's tree text);
// the cursors are compiled when every page was accepted. False when cancelled; no cursors at all
// are refused with a message before any page.
bool RunCompileWizard(QWidget* parent, const QString& titleSource, const std::vector<CIconGroup*>& cursors);
