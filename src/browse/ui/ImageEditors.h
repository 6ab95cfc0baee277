#pragma once
// The image editors Open With offers: desktop entries of the installed applications that open
// images. An editor is started directly with the file as an argument, never through a shell.

#include <QString>
#include <QStringList>

#include <vector>

struct ImageEditor {
    QString name;
    QString exec;  // the entry's Exec line
};

// Editors found in the application folders (XDG_DATA_HOME, XDG_DATA_DIRS), first entry of a
// name wins, sorted by name, at most 50. Read once, and again only when those folders change.
const std::vector<ImageEditor>& GetImageEditors();
// Reads the folders now (tests).
std::vector<ImageEditor> FindImageEditors(const QStringList& applicationFolders);

// The program and its arguments for opening a file: the Exec line split as desktop entries
// quote it, its file codes (%f %F %u %U) replaced by the file, the other codes dropped; the
// file appended when the line names none. Empty when the line is unusable.
QStringList EditorCommandLine(const QString& exec, const QString& file);
// Starts the editor detached; false when it could not be started.
bool StartImageEditor(const ImageEditor& editor, const QString& file);
