/*
 * Keeps one process-wide set of shell callbacks and supplies the plain Qt dialogs that stand in
 * for three of them. Installing a set replaces the former one whole, and references handed out
 * earlier see the new set.
 */
#include "cursor/ui/CursorDocHooks.h"

#include <QApplication>
#include <QFileDialog>

#include <utility>

#include "cursor/ui/DialOverwriteCursor.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/AppDialogs.h"
#include "ui/FileFilter.h"

namespace {
// Built on the first call, so it can be used while other statics are still being constructed.
CursorDocHooks& Hooks() {
    static CursorDocHooks hooks;
    return hooks;
}
}  // namespace

void SetCursorDocHooks(CursorDocHooks hooks) { Hooks() = std::move(hooks); }
const CursorDocHooks& GetCursorDocHooks() { return Hooks(); }

bool DefaultCursorSaveAsDialog(QString& path, uint32_t captionId, uint32_t filterId, const QString& defaultExt) {
    // "Name (*.ext)|*.ext|" as the file dialog writes its filters.
    const QStringList parts = orv::ToQString(orv::LoadString(filterId)).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // The first part alone is the filter: "Static Cursor Files (*.cur)|*.cur|" gives "Static
    // Cursor Files (*.cur)", from which Qt reads the pattern in the brackets.
    QFileDialog dialog(QApplication::activeWindow(), orv::ToQString(orv::LoadString(captionId)), path,
                       parts.isEmpty() ? QString() : parts.front());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultExt);
    // The overwrite question is the document's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    KeepFileDialogBoxesWhole(&dialog);
    // On cancel the caller's path stays untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().front();
    return true;
}

int DefaultSaveChanges(const QString& name) {
    CDialSaveChanges dialog(QApplication::activeWindow());
    dialog.m_strDocument = name;
    return dialog.DoModal();
}

int DefaultOverwriteCursor(const QString& path, const QString& sizeLine, const QString& dateLine) {
    CDialOverwriteCursor dialog(QApplication::activeWindow());
    dialog.m_strPath = path;
    dialog.m_strSize = sizeLine;
    dialog.m_strDate = dateLine;
    return dialog.DoModal();
}
