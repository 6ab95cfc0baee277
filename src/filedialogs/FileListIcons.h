#pragma once
// The file lists of the program's dialogs draw every entry from its name: icons and type texts
// never read a file, which for a file of /proc or a pipe can block for ever (the preview reads
// only the file the user chose).

class QAbstractFileIconProvider;
class QWidget;

// Icons and type texts of files by the type their name gives; folders, drives and files that
// are not regular (pipes, devices, sockets) by their kind.
QAbstractFileIconProvider* NameOnlyFileIconProvider();
// Gives every file list of a dialog that provider: its file model and its completers' models.
void UseNameOnlyFileIcons(QWidget* dialog);
// Does it for every dialog the program shows (its own file dialogs, the toolkit's print dialog
// and any other), as it is shown.
void KeepFileDialogsFromReadingFiles();
