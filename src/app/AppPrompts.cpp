/*
 * Puts the program's questions, messages and file choices to the user through one replaceable
 * object. Callers reach it through Prompts(), which gives the installed object or else the default
 * one here, whose methods run real dialogs. Answers are narrowed before they return, so callers
 * meet only a few known results, and most choices travel back through reference parameters. The
 * download questions go through hooks and count as refused when no hook is set.
 */
#include "app/AppPrompts.h"

#include <QApplication>
#include "ui/VtStatic.h"
#include <QFile>
#include <QPrinter>
#include <QUrl>

#include <algorithm>
#include <memory>

#include "cursor/ui/CursorDocHooks.h"
#include "desktop/ProgramChooser.h"
#include "devices/PrinterSetupDialog.h"
#include "platform/QtConvert.h"
#include "settings/AppTexts.h"
#include "app/NewProjectHooks.h"
#include "filedialogs/OpenDialog.h"
#include "app/FeatureHooks.h"
#include "app/FileDialogs.h"
#include "settings/AppGlobals.h"
#include "app/OrvanetApp.h"
#include "ui/AppDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SmallAppDialogs.h"
#include "platform/core/StringTable.h"

namespace {

CAppPrompts g_defaultPrompts;
// Null means that the default object answers. The pointer is never deleted here, so whoever
// installs an object keeps it alive until another, or null, is set.
CAppPrompts* g_prompts = nullptr;

// Callers give the program's "description|patterns|..." lists or Qt's form.
QString AsQtFileFilter(const QString& filter) {
    // One bar anywhere marks the program's own list form; text without a bar is passed on
    // unchanged as Qt's form.
    return filter.contains(QLatin1Char('|')) ? ToQtFileFilter(filter) : filter;
}

}  // namespace

CAppPrompts& Prompts() { return g_prompts ? *g_prompts : g_defaultPrompts; }
void SetPrompts(CAppPrompts* prompts) { g_prompts = prompts; }

namespace {
// The program chooser's Other Program asks through the prompts installed at the time, wherever
// the shell's prompts are part of the program.
[[maybe_unused]] const bool g_programFilePromptInstalled = [] {
    // Prompts() is called inside the lambda, at the time of asking, so an object installed after
    // start-up is still the one used.
    SetProgramFilePrompt([](const QString& title, const QString& folder, const QString& filter) {
        return Prompts().OpenFiles(title, folder, filter);
    });
    return true;
}();
}  // namespace

int CAppPrompts::Message(const QString& text, uint32_t flags) { return AppMessageBox(text, flags); }

void CAppPrompts::About() {
    CDialAbout dlg(QApplication::activeWindow());
    dlg.DoModal();
}

bool CAppPrompts::PrinterSettings(QPrinter& printer) {
    CPrinterSetupDialog dialog(printer, QApplication::activeWindow());
    // Only what follows the first line break becomes the title: "a\nb" gives "b", and a text
    // without a break gives an empty title.
    dialog.setWindowTitle(AppText(57606).section(QLatin1Char('\n'), 1));
    return dialog.exec() == QDialog::Accepted;
}

void CAppPrompts::LanguageVersion(const QString& moduleName, const QString& version) {
    CDialLanguageDllVersion dlg(QApplication::activeWindow());
    dlg.m_strModuleName = moduleName;
    dlg.m_strVersion = version;
    dlg.DoModal();
}

int CAppPrompts::SaveChanges(const QString& path) {
    CDialSaveChanges dlg(QApplication::activeWindow());
    dlg.m_strDocument = path;
    const int r = dlg.DoModal();
    // Any result but Yes or No, such as a closed window, counts as Cancel, so it is never mistaken
    // for leave to drop the changes.
    return r == kIdYes || r == kIdNo ? r : kIdCancel;
}

bool CAppPrompts::SaveCursorAs(QString& path, uint32_t captionId, uint32_t filterId, const QString& defaultExt) {
    // The shared save dialog; the cursor document asks about overwriting itself. Both kinds are
    // offered, the document's own first: the typed extension chooses static or animated.
    constexpr uint32_t kStaticFilter = 55435, kAnimatedFilter = 55436;
    // With 55436 the other filter is 55435, and the reverse; any other id gives 0, and its list is
    // then offered alone.
    const uint32_t other = filterId == kStaticFilter ? kAnimatedFilter : filterId == kAnimatedFilter ? kStaticFilter : 0;
    return COrvanetApp::DoSaveAsDialog(path, captionId, kSaveAsPathMustExist | kSaveAsCallerConfirmsOverwrite,
                                       AppText(filterId) + (other ? AppText(other) : QString()), defaultExt, nullptr);
}

int CAppPrompts::OverwriteCursor(const QString& path, const QString& sizeLine, const QString& dateLine) {
    return DefaultOverwriteCursor(path, sizeLine, dateLine);
}

int CAppPrompts::FileNotFound(const QString& path, bool library) {
    std::unique_ptr<CDialFileNotFound> dlg = library ? std::make_unique<CDialFileNotFound2>(QApplication::activeWindow())
                                                     : std::make_unique<CDialFileNotFound>(QApplication::activeWindow());
    dlg->m_strPath = path;
    // " No " (5148) and Escape are both a refusal.
    return dlg->DoModal() == kIdOk ? kIdOk : kIdCancel;
}

bool CAppPrompts::AskCursorType(int& type, bool& dontAskAgain) {
    // The fallback leaves dontAskAgain as the caller set it. Its qualified name calls this class's
    // own dialog even when a derived class overrides TransferCursorType.
    if (const auto& choose = GetNewProjectDialogHooks().chooseProjectType) return choose(type, dontAskAgain);
    return CAppPrompts::TransferCursorType(type);
}

bool CAppPrompts::TransferCursorType(int& type) {
    CDialTransferCursorType dlg(QApplication::activeWindow());
    dlg.m_nCursorType = type == 1 ? 1 : 0;
    if (dlg.DoModal() != kIdOk) return false;
    // Written only after OK, so a cancelled dialog leaves the caller's type untouched.
    type = dlg.m_nCursorType == 1 ? 1 : 0;
    return true;
}

bool CAppPrompts::TransferOptions(bool editorActive, int& action, bool& dontPrompt) {
    CDialTransferOptions dlg(QApplication::activeWindow());
    dlg.m_bCursorEditorActive = editorActive;
    // Without an active cursor editor, action 2 would be clamped to 1; OpenTransferFile therefore
    // turns 2 into 0 before it asks.
    dlg.m_nAction = editorActive ? std::clamp(action, 0, 2) : std::clamp(action, 0, 1);
    dlg.m_bDontPrompt = dontPrompt ? 1 : 0;
    if (dlg.DoModal() != kIdOk) return false;
    // Action 2 needs an active cursor editor to receive the picture, so without one it falls back
    // to 0.
    action = dlg.m_nAction == 2 && !editorActive ? 0 : std::clamp(dlg.m_nAction, 0, 2);
    dontPrompt = dlg.m_bDontPrompt != 0;
    return true;
}

QStringList CAppPrompts::OpenFiles(const QString& title, const QString& folder, const QString& filter, int* typeIndex) {
    return RunOpenFileDialog(QApplication::activeWindow(), title, folder, AsQtFileFilter(filter), true, typeIndex);
}

QStringList CAppPrompts::OpenDocuments(const QString& title, const QString& folder, const QString& filter,
                                       int& typeIndex) {
    return RunOpenFileDialog(QApplication::activeWindow(), title, folder, AsQtFileFilter(filter), true, &typeIndex,
                             nullptr, true);
}

// ----- file dialogs
QString CAppPrompts::OpenFile(const QString& title, const QString& folder, const QString& filter, int& typeIndex) {
    // A cancelled dialog leaves the list empty, and value(0) then gives an empty string where
    // indexing would be invalid.
    return RunOpenFileDialog(QApplication::activeWindow(), title, folder, AsQtFileFilter(filter), false, &typeIndex).value(0);
}

bool CAppPrompts::SaveFileAs(QString& path, const QString& title, const QString& pipeFilter, int& typeIndex,
                             bool confirmOverwrite) {
    // Unlike the open dialogs, this passes the filter on in its bar-separated form, without
    // AsQtFileFilter.
    return RunSaveFileDialog(QApplication::activeWindow(), path, title, pipeFilter, typeIndex, confirmOverwrite);
}

QString CAppPrompts::DownloadAddress() {
    const DownloadDialogHooks& hooks = GetDownloadDialogHooks();
    return hooks.askAddress ? hooks.askAddress(QApplication::activeWindow()) : QString();
}

bool CAppPrompts::Download(const QString& url, const QString& localFile) {
    const DownloadDialogHooks& hooks = GetDownloadDialogHooks();
    // False, also given when no hook is set, makes OpenDocumentFile stop without opening anything.
    return hooks.download && hooks.download(url, localFile, QApplication::activeWindow());
}

bool CAppPrompts::OpenExternally(const QString& target) {
    return ShellOpen(target.contains(QStringLiteral("://")) ? target : QUrl::fromLocalFile(target).toString());
}
