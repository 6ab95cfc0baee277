#pragma once
// A file dialog with the places bar: Qt's own dialog (not the desktop's, whose side bar the
// program cannot fill) with the user's usual folders down the side. A drop-in for the plain file
// dialog; the program's own open and save dialogs are elsewhere.

#include <QFileDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class CFileDialogEx {
public:
    // As the plain dialog: open or save, default extension, initial name, filter
    // ("description|patterns|..."), owner. `multiSelect` allows several files to be opened.
    CFileDialogEx(bool open, const QString& defaultExtension = {}, const QString& fileName = {},
                  const QString& filter = {}, QWidget* parent = nullptr, bool multiSelect = false);

    // IDOK (1) when the user chose, IDCANCEL (2) otherwise; the result stays as the dialog left it.
    // A save dialog does not ask about a name that is taken: the caller does.
    int DoModal();
    QString GetPathName() const { return m_files.isEmpty() ? QString() : m_files.first(); }
    QStringList GetFileNames() const { return m_files; }

    // The places down the side: home, desktop, documents, pictures, downloads, the file system's
    // root (those that exist).
    static QList<QUrl> PlacesBarUrls();
    // The dialog, set up and not yet shown (tests look at it).
    QFileDialog& Dialog() { return m_dialog; }

private:
    QFileDialog m_dialog;
    QStringList m_files;
};
