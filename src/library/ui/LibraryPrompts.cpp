/*
 * Puts the questions and messages of the library windows on screen. Callers reach the questions
 * through LibraryPrompts(), which gives the installed replacement or else the built-in object.
 * Methods that edit names or options fill a dialog from the caller's arguments, run it modally and
 * write the arguments back after OK alone. The Ask functions look up the file's size and date
 * first, then go through the same object, so a replacement answers them too. The Report functions
 * only tell the user something and return no answer.
 */
#include "library/ui/LibraryPrompts.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "app/AppPrompts.h"
#include "app/FileDialogs.h"
#include "app/OrvanetApp.h"
#include "devices/PrintJob.h"
#include "devices/PrintOptionsDialogs.h"
#include "filedialogs/FolderChooser.h"
#include "librarian/dialogs/AddCursorsDialogs.h"
#include "librarian/dialogs/RenameFilesDialog.h"
#include "librarian/dialogs/TrashDialogs.h"
#include "library/ui/LibraryDialogs.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "settings/AppTexts.h"
#include "ui/AppDialogs.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {
// Borrowed, not owned: nothing here deletes it, so whoever installs a replacement keeps it alive
// until another one or null is set.
CLibraryPrompts* g_pLibraryPrompts = nullptr;

// The file warnings: a beep (the overwrite warnings), then the dialog with the path, size and
// date lines.
template <class Dialog>
int ShowFileWarning(const QString& path, const QString& sizeLine, const QString& dateLine, bool beep = true) {
    if (beep) QApplication::beep();
    Dialog dialog(QApplication::activeWindow());
    dialog.m_strPath = path;
    dialog.m_strSize = sizeLine;
    dialog.m_strDate = dateLine;
    return dialog.DoModal();
}
}  // namespace

// The pointer is looked at on each call, so a replacement takes effect from the next call on. A
// reference kept from before still names the former object; fetch it anew for each question.
CLibraryPrompts& LibraryPrompts() {
    static CLibraryPrompts dialogs;
    return g_pLibraryPrompts ? *g_pLibraryPrompts : dialogs;
}

void SetLibraryPrompts(CLibraryPrompts* prompts) { g_pLibraryPrompts = prompts; }

// The size and date are read at the moment of asking, so they describe the file as it is now. For
// a path without a file both lines are empty and the question is asked all the same.
int AskOverwriteLibraryFile(const QString& path) {
    QString size, date;
    FileSizeAndDateLines(path, size, date);
    return LibraryPrompts().OverwriteLibrary(path, size, date);
}

int AskOverwriteProgramFile(const QString& path) {
    QString size, date;
    FileSizeAndDateLines(path, size, date);
    return LibraryPrompts().OverwriteProgram(path, size, date);
}

int CLibraryPrompts::SaveLibraryDocs(const QString& name, const QString& sizeLine, const QString& dateLine) {
    return ShowFileWarning<CDialSaveLibraryDocs>(name, sizeLine, dateLine, false);
}

// The two dialogs share the base CDialCursorsDestination, so only the construction depends on
// `intoLibrarian`. After a cancel, `name` and `mode` keep the values the caller passed in.
bool CLibraryPrompts::CursorsDestination(bool intoLibrarian, QString& name, int& mode) {
    std::unique_ptr<CDialCursorsDestination> dialog;
    if (intoLibrarian) dialog = std::make_unique<CDialAddCursors>(QApplication::activeWindow());
    else dialog = std::make_unique<CDialExportCursors>(QApplication::activeWindow());
    dialog->m_strName = name;
    dialog->m_nMode = mode;
    if (dialog->DoModal() != IDOK) return false;
    name = dialog->m_strName;
    mode = dialog->m_nMode;
    return true;
}

int CLibraryPrompts::OverwriteLibrary(const QString& path, const QString& sizeLine, const QString& dateLine) {
    return ShowFileWarning<CDialOverwriteLibrary>(path, sizeLine, dateLine);
}

int CLibraryPrompts::OverwriteProgram(const QString& path, const QString& sizeLine, const QString& dateLine) {
    return ShowFileWarning<CDialOverwriteProgram>(path, sizeLine, dateLine);
}

int CLibraryPrompts::ModifyProgram(const QString& path, const QString& sizeLine, const QString& dateLine,
                                   bool& dontAsk) {
    QApplication::beep();
    CDialModifyProgram dialog(QApplication::activeWindow());
    dialog.m_strPath = path;
    dialog.m_strSize = sizeLine;
    dialog.m_strDate = dateLine;
    const int answer = dialog.DoModal();
    // Written for any answer, not just Yes: ticking the box and choosing No gives `dontAsk` true
    // with result 7. What `dontAsk` held on entry is not shown in the dialog.
    dontAsk = dialog.m_bDoNotPrompt != 0;
    // Closing the dialog gives 2, which becomes No here, so the caller has just two results to
    // handle and the file is changed only after an explicit Yes.
    return answer == IDYES ? IDYES : IDNO;
}

int CLibraryPrompts::Revert(const QString& path, const QString& sizeLine, const QString& dateLine) {
    return ShowFileWarning<CDialRevert>(path, sizeLine, dateLine);
}

bool CLibraryPrompts::RemoveCursors(int) {
    CDialRemoveCursors dialog(QApplication::activeWindow());
    return dialog.DoModal() == IDOK;
}

bool CLibraryPrompts::RenameCursor(QString& name) {
    CDialRenameCursor dialog(QApplication::activeWindow());
    dialog.m_strName = name;
    if (dialog.DoModal() != IDOK) return false;
    name = dialog.m_strName;
    return true;
}

bool CLibraryPrompts::RenameCursors(QString& base, bool& addZeros, int) {
    CDialRenameCursors dialog(QApplication::activeWindow());
    dialog.m_strName = base;
    dialog.m_bAddZeros = addZeros ? 1 : 0;
    // Both arguments change together or not at all; the caller can go on using its old base name
    // after a cancel.
    if (dialog.DoModal() != IDOK) return false;
    base = dialog.m_strName;
    addZeros = dialog.m_bAddZeros != 0;
    return true;
}

bool CLibraryPrompts::SaveFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) {
    // The program's save dialog (the overwrite question is the caller's); a name typed without
    // an extension takes the chosen type's.
    int type = 1;
    return COrvanetApp::DoSaveAsDialog(path, caption, kSaveAsPathMustExist | kSaveAsCallerConfirmsOverwrite, filter, ext,
                                       &type);
}

bool CLibraryPrompts::ExportFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) {
    int type = 1;
    if (!Prompts().SaveFileAs(path, caption, filter, type, false)) return false;
    // The extension is added only to a name without one: with `ext` "cur", "arrow" becomes
    // "arrow.cur" while "arrow.ani" stays. A dot inside the name counts as well, so "set.v2" is
    // left alone.
    if (!ext.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + ext;
    return true;
}

bool CLibraryPrompts::SaveTextFileName(QString& path, const QString& caption, const QString& filter, const QString& ext) {
    int type = 1;
    if (!Prompts().SaveFileAs(path, caption, filter, type, true)) return false;
    if (!ext.isEmpty() && QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + ext;
    return true;
}

QString CLibraryPrompts::ChooseFolder(const QString& text, const QString& start) {
    // The leading :: is needed: inside the class the plain name finds this method, which takes two
    // arguments, and hides the global function.
    return ::ChooseFolder(QApplication::activeWindow(), text, start);
}

bool CLibraryPrompts::PrintOptions(bool preview, bool& selection, bool& headerFooter, QString& header, QString& footer) {
    CDialPrintOptionsLibrary dialog(QApplication::activeWindow());
    dialog.m_bPreview = preview ? 1 : 0;
    dialog.m_nSelection = selection ? 1 : 0;
    dialog.m_bPrintHeaderFooter = headerFooter ? 1 : 0;
    dialog.m_strHeader = header;
    dialog.m_strFooter = footer;
    if (dialog.DoModal() != IDOK) return false;
    // Only 1 stands for the selected cursors; any other value means all. `preview` is input only
    // and is not written back.
    selection = dialog.m_nSelection == 1;
    headerFooter = dialog.m_bPrintHeaderFooter != 0;
    header = dialog.m_strHeader;
    footer = dialog.m_strFooter;
    return true;
}

bool CLibraryPrompts::PrintSetup(QPrinter& printer) {
    return AskPrintSetup(printer, QApplication::activeWindow());
}

void CLibraryPrompts::PrintPreview(QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
    ShowPrintPreview(printer, QApplication::activeWindow(), paint);
}

// Only a count of exactly 1 takes the text for a single file; 0 gets the same text as several.
void ReportNoCursorsIn(int fileCount) { Prompts().Message(AppText(fileCount == 1 ? 55656 : 55663), MB_ICONASTERISK); }

// Looks for a cause in three places, in this order: an open that fails now, a path that is a
// folder, and the error noted by the last file operation. If none applies, the file could be
// opened and the result is empty.
QString CursorFileReadCause(const QString& path) {
    const std::string native = orv::ToStdString(path);
    errno = 0;
    // O_NONBLOCK keeps the open from hanging on a named pipe that has no writer, which would
    // freeze the window. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return QString::fromStdString(orv::FileErrorWords(errno ? errno : EIO));
    struct stat st {};
    // Opening a folder read-only succeeds on POSIX systems, so the failed-open branch does not
    // catch it and the type has to be tested.
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    if (folder) return QString::fromStdString(orv::FileErrorWords(EISDIR));
    const orv::FileErrorNote& note = orv::LastFileError();
    // The note may stem from another file or from a save, so it counts only for a read of this
    // very path. The paths are compared as text: the same file spelled differently does not match.
    if (note.error != 0 && !note.writing && note.path == native)
        return QString::fromStdString(orv::FileErrorWords(note.error));
    return {};
}

// Both values go into one arg() call, which replaces the markers in a single pass. With two
// chained calls, a file named "a%2.cur" would have its own "%2" replaced by the cause.
QString FileNotReadLine(const QString& path, const QString& cause) {
    return QStringLiteral("\"%1\" could not be read: %2.")
        .arg(QFileInfo(path).fileName(),
             cause.isEmpty() ? QStringLiteral("it holds no cursor that can be read (it may be damaged or cut short)")
                             : cause);
}

void ReportLibraryWriteFailure(const QString& path, const orv::CulWriteResult& result) {
    // The message box itself, which adds the system's words for the cause of the refused write.
    AppMessageBox(orv::ToQString(orv::CulWriteErrorText(orv::QStringToPath(path), result)), MB_OK | MB_ICONSTOP);
}

void ReportLibraryExportFailure(const QString& path, const orv::CulWriteResult& result) {
    QString text = QStringLiteral("Unable to export the selected cursors to the library \"%1\".").arg(path);
    // The code is padded to at least three digits: 7 gives "(error code 007)", while 1234 stays
    // whole. The suffix is formatted apart from the first text, so a percent sign in the path
    // cannot disturb it.
    if (result.error != orv::kCulOk) text += QStringLiteral(" (error code %1)").arg(result.error, 3, 10, QLatin1Char('0'));
    AppMessageBox(text, MB_OK | MB_ICONSTOP);
}

void ReportReadInPart(QObject* window, const QString& path, bool nothingRead) {
    const QString text =
        nothingRead ? QStringLiteral("No cursor of the file \"%1\" could be read: it is damaged, cut short or no "
                                     "cursor library.\nSaving in its place would replace what it holds; you are asked "
                                     "before the file is overwritten.")
                    : QStringLiteral("The file \"%1\" could be read only in part: it is damaged or cut short.\nSaving "
                                     "in its place would lose what could not be read; you are asked before the file "
                                     "is overwritten.");
    // Queued, so this returns at once and the message box opens from the event loop. `window` is
    // the context object: Qt drops the call if it is destroyed first. The finished text is
    // captured by value because `text` and perhaps `path` are gone when the lambda runs.
    QMetaObject::invokeMethod(
        window, [message = text.arg(path)] { Prompts().Message(message, MB_ICONEXCLAMATION); }, Qt::QueuedConnection);
}
