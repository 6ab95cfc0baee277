/*
 * Sets up Qt's own file dialog for opening or saving and keeps the names the user chose. The
 * constructor does the whole setup, DoModal runs the dialog and copies its selection into m_files,
 * and the path getters read that list.
 */
#include "filedialogs/FileDialogEx.h"

#include <QDir>
#include <QStandardPaths>

#include "ui/FileFilter.h"
#include "ui/WinStyles.h"

CFileDialogEx::CFileDialogEx(bool open, const QString& defaultExtension, const QString& fileName,
                             const QString& filter, QWidget* parent, bool multiSelect)
    : m_dialog(parent) {
    m_dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    m_dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // A name that is taken is asked about by the caller, which looks again after the answer.
    m_dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Multiple selection counts only when opening. Saving takes AnyFile, so a name that does not
    // exist yet is accepted.
    m_dialog.setFileMode(!open ? QFileDialog::AnyFile : multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!defaultExtension.isEmpty()) m_dialog.setDefaultSuffix(defaultExtension);
    if (!filter.isEmpty()) m_dialog.setNameFilter(ToQtFileFilter(filter));
    if (!fileName.isEmpty()) m_dialog.selectFile(fileName);
    m_dialog.setSidebarUrls(PlacesBarUrls());
}

QList<QUrl> CFileDialogEx::PlacesBarUrls() {
    QList<QUrl> urls;
    // Skips missing folders and repeats, since two standard locations can resolve to the same
    // folder.
    const auto add = [&urls](const QString& path) {
        if (path.isEmpty() || !QDir(path).exists()) return;
        const QUrl url = QUrl::fromLocalFile(path);
        if (!urls.contains(url)) urls << url;
    };
    add(QDir::homePath());
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
                                QStandardPaths::PicturesLocation, QStandardPaths::DownloadLocation})
        add(QStandardPaths::writableLocation(location));
    add(QDir::rootPath());
    return urls;
}

int CFileDialogEx::DoModal() {
    // Cancelling leaves m_files as it was, so names from an earlier accepted run remain.
    if (m_dialog.exec() != QDialog::Accepted) return IDCANCEL;
    m_files = m_dialog.selectedFiles();
    return m_files.isEmpty() ? IDCANCEL : IDOK;
}
