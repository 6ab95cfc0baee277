#include "app/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>

#include <memory>

#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/MainFrame.h"
#include "filedialogs/OpenDialog.h"
#include "app/OrvanetApp.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "ui/FileFilter.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "util/FileTypes.h"
#include "util/PathUtils.h"

namespace {

constexpr uint32_t kAllFilesFilterId = 55027;
constexpr uint32_t kFilterWithAllFiles = 100000;

std::string FileDialogUtf8(const QString& text) { return text.toStdString(); }

// The extension of a file name (after its last dot, none when the dot is the first character
// of the name or the last one), with its dot, in the case typed.
QString FileDialogExtension(const QString& name) {
    const QString file = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == file.size() - 1) return {};
    return file.mid(dot);
}

bool PatternMatchesExtension(const QString& pattern, const QString& ext) {
    return pattern.startsWith(QLatin1String("*.")) && pattern != QLatin1String("*.*") &&
           pattern.mid(1).compare(ext, Qt::CaseInsensitive) == 0;
}

QString WithoutKnownExtension(const QString& name) {
    return QString::fromStdString(StripKnownExtension(FileDialogUtf8(name)));
}

// A file name that is only an extension (".cur"): saved, it would be a hidden file without a
// name that File > Open does not list.
bool IsOnlyExtension(const QString& name) {
    const QString file = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    qsizetype dots = 0;
    while (dots < file.size() && file[dots] == QLatin1Char('.')) ++dots;
    return dots > 0 && !file.mid(dots).contains(QLatin1Char('.'));
}

}  // namespace

SaveFolderScope::SaveFolderScope()
    : m_open(g_settings.CurrentOpenDirectory), m_save(g_settings.CurrentSaveDirectory) {}

SaveFolderScope::~SaveFolderScope() {
    if (m_written) return;
    g_settings.CurrentOpenDirectory = m_open;
    g_settings.CurrentSaveDirectory = m_save;
}

QString BuildFileDialogFilter(uint32_t filterId) {
    if (filterId == 0) return AppText(kAllFilesFilterId);
    if (filterId > kFilterWithAllFiles) return AppText(filterId - kFilterWithAllFiles) + AppText(kAllFilesFilterId);
    return AppText(filterId);
}

QList<FileDialogType> FileDialogTypes(const QString& pipeFilter) {
    const QStringList fields = pipeFilter.split(QLatin1Char('|'));
    QList<FileDialogType> types;
    for (qsizetype k = 0; k + 1 < fields.size(); k += 2) {
        if (fields[k].isEmpty()) break;
        FileDialogType type;
        type.description = fields[k];
        type.patterns = fields[k + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : type.patterns) p = p.trimmed();
        const QString first = type.patterns.value(0);
        if (first.startsWith(QLatin1String("*.")) && first != QLatin1String("*.*")) type.defaultExt = first.mid(1).toLower();
        types << type;
    }
    return types;
}

QString NameForFileType(const QString& name, const QString& pipeFilter, int typeIndex) {
    if (name.isEmpty()) return name;
    const QString ext = FileDialogTypes(pipeFilter).value(typeIndex - 1).defaultExt;
    if (ext.isEmpty()) return name;
    return WithoutKnownExtension(name) + ext;
}

QString ProposedSaveName(const QString& path, const QString& pipeFilter, int typeIndex) {
    const QString ext = FileDialogTypes(pipeFilter).value(typeIndex - 1).defaultExt;
    // A type without an extension of its own ("All files") keeps the name's.
    QString base = ext.isEmpty() ? path : WithoutKnownExtension(path);
    if (base.isEmpty() || base.endsWith(QLatin1Char('/'))) base += AppText(55916);
    return base + ext;
}

int FileTypeOfName(const QString& name, const QString& pipeFilter) {
    const QString ext = FileDialogExtension(name);
    if (ext.isEmpty()) return 0;
    const QList<FileDialogType> types = FileDialogTypes(pipeFilter);
    for (qsizetype i = 0; i < types.size(); ++i)
        for (const QString& p : types[i].patterns)
            if (PatternMatchesExtension(p, ext)) return static_cast<int>(i + 1);
    return 0;
}

QString CompleteSaveName(const QString& name, const QString& pipeFilter, int& typeIndex) {
    if (name.isEmpty() || IsOnlyExtension(name)) return {};
    const QList<FileDialogType> types = FileDialogTypes(pipeFilter);
    if (types.isEmpty()) return name;
    const FileDialogType chosen = types.value(typeIndex - 1);
    const QString ext = FileDialogExtension(name);
    // The chosen type's own patterns first: "*.jpg;*.jpeg" keeps ".jpeg".
    for (const QString& p : chosen.patterns)
        if (PatternMatchesExtension(p, ext) || p == QLatin1String("*.*")) return name;
    if (const int other = FileTypeOfName(name, pipeFilter)) {
        typeIndex = other;
        return name;
    }
    // A typed extension of a type the list does not offer is never swapped for another.
    if (!ext.isEmpty() && WithoutKnownExtension(name) != name) return {};
    return NameForFileType(name, pipeFilter, typeIndex);
}

namespace {

// The save dialog's Save button: a name it cannot write under keeps the dialog open.
class CSaveFileDialog : public QFileDialog {
public:
    CSaveFileDialog(QWidget* owner, const QString& title, const QString& folder, const QString& pipeFilter)
        : QFileDialog(owner, title, folder, ToQtFileFilter(pipeFilter)), m_strPipeFilter(pipeFilter) {}

    void accept() override {
        ReleaseFoldersAlongTypedPath(*this);
        const QStringList files = selectedFiles();
        const QFileInfo typed(files.value(0));
        if (!files.isEmpty() && !typed.isDir()) {
            if (!QFileInfo(typed.absolutePath()).isDir()) {
                RefuseName(AppFormat(62743, {QDir::toNativeSeparators(typed.absolutePath())}));
                return;
            }
            if (IsOnlyExtension(typed.fileName())) {
                RefuseName(AppText(55486));
                return;
            }
            int type = static_cast<int>(nameFilters().indexOf(selectedNameFilter())) + 1;
            const QString complete = CompleteSaveName(files.first(), m_strPipeFilter, type);
            if (complete.isEmpty()) {
                RefuseName(AppFormat(62742, {typed.fileName()}));
                return;
            }
            // A file its owner made read-only, or one this user may not write (another's file in
            // the user's folder), is not replaced: the save would rename over it.
            const QFileInfo target(complete);
            if (target.isFile() && orv::IsReadOnlyFile(orv::QStringToPath(complete))) {
                RefuseName(AppFormat(62744, {QDir::toNativeSeparators(complete)}));
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    // The dialog stays open with the typing back in its name field.
    void RefuseName(const QString& message) {
        Prompts().Message(message, MB_ICONEXCLAMATION);
        activateWindow();
        if (auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->setFocus(Qt::OtherFocusReason);
    }

    QString m_strPipeFilter;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The save dialog

QFileDialog* CreateSaveFileDialog(QWidget* owner, const QString& title, const QString& folder,
                                  const QString& proposedName, const QString& pipeFilter, int typeIndex) {
    const QString qtFilter = ToQtFileFilter(pipeFilter);
    auto* dialog = new CSaveFileDialog(owner, title, folder, pipeFilter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Overwriting is asked once the name is complete (its extension may still change).
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    KeepFileDialogBoxesWhole(dialog);
    const QString entry = QtFilterEntry(qtFilter, typeIndex - 1);
    if (!entry.isEmpty()) dialog->selectNameFilter(entry);
    if (!proposedName.isEmpty()) dialog->selectFile(proposedName);
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, pipeFilter, qtFilter](const QString& selected) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit) return;
        const int index = static_cast<int>(qtFilter.split(QStringLiteral(";;")).indexOf(selected)) + 1;
        edit->setText(NameForFileType(edit->text(), pipeFilter, index));
    });
    return dialog;
}

bool RunSaveFileDialog(QWidget* owner, QString& path, const QString& title, const QString& pipeFilter, int& typeIndex,
                       bool confirmOverwrite) {
    const QString qtFilter = ToQtFileFilter(pipeFilter);
    const QStringList entries = qtFilter.split(QStringLiteral(";;"));
    // Shows the dialog until a name is accepted; `name`: the proposed one in, the chosen one out
    // (when cancelled, the proposed name in the folder browsed to).
    const auto choose = [&](QString& name) {
        for (;;) {
            const QFileInfo info(name);
            std::unique_ptr<QFileDialog> dialog(
                CreateSaveFileDialog(owner, title, info.path() == QLatin1String(".") ? QString() : info.absolutePath(),
                                     info.fileName(), pipeFilter, typeIndex));
            const bool ok = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
            const qsizetype chosenType = entries.indexOf(dialog->selectedNameFilter());
            if (chosenType >= 0) typeIndex = static_cast<int>(chosenType + 1);
            if (!ok) {
                // The folder browsed to, for callers that keep it whatever the answer.
                name = dialog->directory().filePath(info.fileName());
                return false;
            }
            const QString chosen = CompleteSaveName(dialog->selectedFiles().first(), pipeFilter, typeIndex);
            name = chosen.isEmpty() ? dialog->selectedFiles().first() : chosen;
            if (!chosen.isEmpty()) return true;
        }
    };
    if (!confirmOverwrite) return choose(path);
    // Yes covers the file the question showed: it is looked at again after the answer.
    COverwriteTarget target;
    return ChooseOverwriteTarget(target, path, choose, [](const QString& chosen) {
        return Prompts().Message(AppFormat(55279, {QDir::toNativeSeparators(chosen)}), MB_YESNO | MB_ICONQUESTION);
    });
}

// ---------------------------------------------------------------------------------------------
// The application's dialogs

namespace {

int g_nOpenImageTypeIndex = 1;
// The multi-file open dialog keeps its own.
int g_nOpenImagesTypeIndex = 1;

QString DialogTitle(uint32_t titleId) { return titleId ? AppText(titleId) : QString(); }

// The folder part of a path that has one; empty otherwise.
QString FolderPartOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString FolderOfChosen(const QString& path) { return QFileInfo(path).absolutePath(); }

// A typed name with no extension (or one above 4 characters) that names no file gets defaultExt.
QString WithDefaultExtension(const QString& path, const QString& defaultExt) {
    if (defaultExt.isEmpty() || path.isEmpty()) return path;
    const QString ext = FileDialogExtension(path);
    if (!ext.isEmpty() && ext.size() - 1 <= 4) return path;
    if (QFileInfo::exists(path)) return path;
    return path + (path.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".")) + defaultExt;
}

}  // namespace

bool COrvanetApp::DoOpenImageDialog(QString& path, QString& folder, uint32_t titleId, uint32_t filterId,
                                    const QString& defaultExt, QWidget* /*owner*/) {
    QString start = FolderPartOf(path);
    if (start.isEmpty()) start = folder;
    if (start.isEmpty()) start = g_settings.CurrentOpenDirectory;
    path.clear();
    const QString chosen = Prompts().OpenFile(DialogTitle(titleId), start, ToQtFileFilter(BuildFileDialogFilter(filterId)),
                                              g_nOpenImageTypeIndex);
    if (chosen.isEmpty()) return false;
    path = WithDefaultExtension(chosen, defaultExt);
    folder = FolderOfChosen(chosen);
    return true;
}

bool COrvanetApp::DoOpenImagesDialog(QStringList& paths, QString& folder, uint32_t titleId, uint32_t filterId,
                                     const QString& /*defaultExt*/, QWidget* /*owner*/) {
    const QString start = folder.isEmpty() ? g_settings.CurrentOpenDirectory : folder;
    const QStringList chosen = Prompts().OpenFiles(DialogTitle(titleId), start,
                                                   ToQtFileFilter(BuildFileDialogFilter(filterId)), &g_nOpenImagesTypeIndex);
    if (chosen.isEmpty()) return false;
    paths += chosen;
    folder = FolderOfChosen(chosen.first());
    return true;
}

bool COrvanetApp::DoSaveAsDialog(QString& path, uint32_t titleId, uint32_t flags, int /*reserved*/, uint32_t filterId,
                                 const QString& defaultExt, int* filterIndex) {
    return DoSaveAsDialog(path, titleId, flags, BuildFileDialogFilter(filterId), defaultExt, filterIndex);
}

bool COrvanetApp::DoSaveAsDialog(QString& path, uint32_t titleId, uint32_t flags, const QString& filter,
                                 const QString& defaultExt, int* filterIndex) {
    return DoSaveAsDialog(path, DialogTitle(titleId), flags, filter, defaultExt, filterIndex);
}

bool COrvanetApp::DoSaveAsDialog(QString& path, const QString& title, uint32_t flags, const QString& filter,
                                 const QString& defaultExt, int* filterIndex) {
    int index = filterIndex && *filterIndex >= 1 ? *filterIndex : 1;
    QString start;
    if (g_settings.UseGlobalSaveDir) start = g_settings.CurrentSaveDirectory;
    // A proposed name made from a title ("../../projesc") is never a path: only a file's own
    // (absolute) name has a folder.
    if (start.isEmpty() && QDir::isAbsolutePath(path)) start = FolderPartOf(path);
    if (start.isEmpty()) start = g_settings.CurrentOpenDirectory;
    QString proposed = ProposedSaveName(QFileInfo(path).fileName(), filter, index);
    if (!start.isEmpty()) proposed = QDir(start).filePath(proposed);
    const bool ok = Prompts().SaveFileAs(proposed, title, filter, index,
                                         (flags & kSaveAsCallerConfirmsOverwrite) == 0);
    if (filterIndex) *filterIndex = index;
    if (!ok) return false;
    path = WithDefaultExtension(proposed, defaultExt);
    const QString folder = FolderOfChosen(path);
    if (g_settings.UseGlobalSaveDir) g_settings.CurrentSaveDirectory = folder;
    else g_settings.CurrentOpenDirectory = folder;
    return true;
}

bool COrvanetApp::BrowseForDocumentFile(QString& path, uint32_t titleId, int filterIndex) {
    QString start = FolderPartOf(path);
    if (start.isEmpty()) start = g_settings.CurrentOpenDirectory;
    int index = std::max(1, filterIndex);
    const QString chosen = Prompts().OpenFile(DialogTitle(titleId), start, ToQtFileFilter(BuildOpenFileFilter()), index);
    if (chosen.isEmpty()) return false;
    path = chosen;
    return true;
}
