#include "filedialogs/FileListIcons.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIcon>
#include <QMimeDatabase>

#include "ui/FilteredCast.h"

namespace {

// The toolkit's own provider asks the MIME database for each file's type with its content
// (a name that gives no type, such as "kmsg", is read) and the platform theme for its icon.
class CNameOnlyFileIconProvider : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) return icon(Drive);
        if (info.isDir()) return icon(Folder);
        if (!info.isFile()) return icon(File);
        const QMimeType type = m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        const QIcon themed = QIcon::fromTheme(type.iconName());
        if (!themed.isNull()) return themed;
        const QIcon generic = QIcon::fromTheme(type.genericIconName());
        return generic.isNull() ? icon(File) : generic;
    }

    QString type(const QFileInfo& info) const override {
        // Folders, links and special files get their kind's text without a look inside.
        if (!info.isFile()) return QFileIconProvider::type(info);
        const QMimeType type = m_mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
        return type.comment().isEmpty() ? type.name() : type.comment();
    }

private:
    QMimeDatabase m_mimes;
};

class CFileDialogListGuard : public QObject {
public:
    explicit CFileDialogListGuard(QObject* parent) : QObject(parent) {
        setObjectName(QStringLiteral("fileDialogListGuard"));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Before the dialog takes any typing: the lists it filled while it was built are
        // drawn again with names only.
        if (event->type() == QEvent::Show)
            if (auto* dialog = FilteredCast<QDialog>(watched)) UseNameOnlyFileIcons(dialog);
        return false;
    }
};

}  // namespace

QAbstractFileIconProvider* NameOnlyFileIconProvider() {
    // Lives as long as the program: models of dialogs not yet destroyed may still use it.
    static auto* provider = new CNameOnlyFileIconProvider;
    return provider;
}

void UseNameOnlyFileIcons(QWidget* dialog) {
    if (!dialog) return;
    QAbstractFileIconProvider* names = NameOnlyFileIconProvider();
    if (auto* files = qobject_cast<QFileDialog*>(dialog); files && files->iconProvider() != names)
        files->setIconProvider(names);
    for (QFileSystemModel* model : dialog->findChildren<QFileSystemModel*>())
        if (model->iconProvider() != names) model->setIconProvider(names);
}

void KeepFileDialogsFromReadingFiles() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(QStringLiteral("fileDialogListGuard"), Qt::FindDirectChildrenOnly)) return;
    app->installEventFilter(new CFileDialogListGuard(app));
}
