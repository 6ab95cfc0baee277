#include "filedialogs/FolderChooser.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <vector>

#include "filedialogs/FileDialogEx.h"
#include "settings/AppTexts.h"
#include "ui/MessageBox.h"

namespace {

constexpr uint32_t kFolderNotFound = 62743;

// The folder the chooser opens at: the nearest folder of `start` that exists, else the home
// folder; never the program's working folder, which the user did not choose.
QString StartFolder(const QString& start) {
    if (!QDir::isAbsolutePath(start)) return QDir::homePath();
    QString folder = QDir::cleanPath(start);
    while (!QFileInfo(folder).isDir()) {
        const QString parent = QFileInfo(folder).path();
        if (parent == folder) return QDir::homePath();
        folder = parent;
    }
    return folder;
}

}  // namespace

CFolderChooser::CFolderChooser(QWidget* owner, const QString& text, const QString& start)
    : QFileDialog(owner, QStringLiteral("Browse for Folder"), StartFolder(start)) {
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ShowDirsOnly, true);
    setFileMode(QFileDialog::Directory);
    setSidebarUrls(CFileDialogEx::PlacesBarUrls());
    // The text (it may run over lines) says what the folder is for above the folders; the title
    // stays short.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()); grid && !text.isEmpty()) {
        struct Placed {
            QLayoutItem* item;
            int row, column, rows, columns;
        };
        std::vector<Placed> placed;
        const int columns = grid->columnCount();
        while (grid->count() > 0) {
            Placed p{};
            grid->getItemPosition(0, &p.row, &p.column, &p.rows, &p.columns);
            p.item = grid->takeAt(0);
            placed.push_back(p);
        }
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("purposeLabel"));
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        grid->addWidget(label, 0, 0, 1, columns);
        for (const Placed& p : placed) grid->addItem(p.item, p.row + 1, p.column, p.rows, p.columns);
    }
}

void CFolderChooser::accept() {
    auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString typed = QDir::fromNativeSeparators(edit ? edit->text().trimmed() : QString());
    // Nothing typed: the folder shown. A relative name: inside the folder shown, and only when
    // that folder exists (a folder the chooser could not show is no base to build on).
    const QString shown = directory().path();
    QString folder;
    if (QDir::isAbsolutePath(typed))
        folder = typed;
    else if (QDir::isAbsolutePath(shown) && QFileInfo(shown).isDir())
        folder = typed.isEmpty() ? shown : QDir(shown).filePath(typed);
    folder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (folder.isEmpty()) folder = typed.isEmpty() ? shown : typed;
        AppMessageBox(AppFormat(kFolderNotFound, {QDir::toNativeSeparators(folder)}), MB_ICONEXCLAMATION);
        activateWindow();
        if (edit) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
        }
        return;
    }
    m_strChosen = folder;
    QDialog::accept();
}

QString ChooseFolder(QWidget* owner, const QString& text, const QString& start) {
    CFolderChooser chooser(owner, text, start);
    if (chooser.exec() != QDialog::Accepted) return {};
    return chooser.ChosenFolder();
}
