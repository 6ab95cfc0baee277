#include "imagedoc/AddToLibrarian.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <span>

#include "platform/RegularFileQt.h"
#include "settings/AppGlobals.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "app/VantrelMDI.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/OverwriteImageDlg.h"
#include "librarian/dialogs/AddImageDialogs.h"
#include "platform/DocumentNaming.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/Texts.h"

namespace {

constexpr int kCmdShowLibrarian = 33254;

// The formats of dialog 1207, in its order: extension and file kind.
struct AddFormat {
    const char* extension;
    int kind;
};
constexpr AddFormat kAddFormats[] = {{".bmp", 3}, {".jpg", 10}, {".png", 15}, {".gif", 7}, {".jp2", 36}};

const AddFormat& FormatAt(int index) {
    return index >= 0 && index < static_cast<int>(std::size(kAddFormats)) ? kAddFormats[index] : kAddFormats[0];
}

void Beep() {
    if (const auto& beep = GetImageDocHooks().beep) beep();
    else QApplication::beep();
}

constexpr uint32_t kMsgImageNotAdded = 64032, kMsgImageNotRead = 64041, kMsgUnusableName = 55985;

// An image that could not be written into the librarian: its file, the folder and the reason (the
// file layer's note of the refusal in its words, else the system's for `error`).
void SayImageNotAdded(const QString& destination, int error) {
    const orv::FileErrorNote note = orv::LastFileError();
    const int cause = note.error ? note.error : error ? error : EIO;
    // Told here with the file named: not a second time by the message box.
    orv::ClearFileError();
    const QFileInfo file(destination);
    const std::string text =
        note.error && !note.writing
            ? orv::FormatText(orv::LoadString(kMsgImageNotRead), {note.path, orv::FileErrorWords(cause)})
            : orv::FormatText(orv::LoadString(kMsgImageNotAdded),
                              {orv::ToStdString(file.fileName()), orv::ToStdString(file.path()),
                               note.error ? orv::FileRefusalWords(note) : orv::FileErrorWords(cause)});
    AppMessageBox(orv::ToQString(text), MB_ICONHAND);
}

CLibrarianBarBase* Librarian() { return g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr; }

QString Destination(const QString& fileName) {
    CLibrarianBarBase* bar = Librarian();
    QString folder = bar ? bar->CurrentFolder() : QString();
    if (folder.isEmpty()) return {};
    if (!folder.endsWith('/')) folder += '/';
    return folder + fileName;
}

// The downloaded file copied unchanged: complete beside the destination, then renamed over it.
// A source that cannot be read is noted as a read of it, for the message.
bool CopyFileReplacing(const QString& from, const QString& to) {
    QFile source(from);
    errno = 0;
    if (!orv::OpenRegularFileForRead(source)) {
        orv::NoteFileError(errno ? errno : EIO, orv::QStringToPath(from), false);
        return false;
    }
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError) {
        orv::NoteFileError(EIO, orv::QStringToPath(from), false);
        return false;
    }
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    return orv::WriteFileAtomically(orv::QStringToPath(to), std::span<const uint8_t>(data, static_cast<size_t>(bytes.size())));
}

enum class Settled { stop, write, askAgain };

Settled SettledOf(TargetAnswer answer) {
    return answer == TargetAnswer::write ? Settled::write : answer == TargetAnswer::other ? Settled::askAgain : Settled::stop;
}

// The destination of a file name in the librarian's current folder, and the overwrite question
// when a file is there already (a folder there is refused).
Settled SettleDestination(const QString& fileName, COverwriteTarget& target) {
    const QString destination = Destination(fileName);
    if (destination.isEmpty()) {
        Beep();
        return Settled::stop;
    }
    target = COverwriteTarget(destination);
    return SettledOf(target.Settle(AskOverwriteImageFile));
}

void FinishAdd(CDibDoc& doc, CVantrelMDI* frame, const QString& destination) {
    doc.SetModifiedFlag(false);
    doc.SetPathName(destination);
    // The window shows the size of the file it now stands for.
    doc.m_nFileSize = ImageFileSize(destination);
    if (frame) frame->UpdateTitle();
    if (const auto& saved = GetImageDocHooks().imageFileSaved) saved(destination);
}

}  // namespace

AddedImageValues& AddedImageGlobals() {
    static AddedImageValues values;
    return values;
}

QString NameBeforeLastDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.left(dot);
}

bool IsSafeLibrarianName(const QString& name) {
    if (name.isEmpty() || name == QStringLiteral(".") || name == QStringLiteral("..")) return false;
    for (const QChar c : name)
        if (c == '/' || c == '\\' || c.category() == QChar::Other_Control) return false;
    return true;
}

QString AddImageToLibrarian(CDibDoc& doc, CVantrelMDI* frame, bool shift, QWidget* parent) {
    if (!doc.HasImage()) {
        Beep();
        return {};
    }
    if (g_pMainFrame && !g_pMainFrame->IsLibrarianVisible()) g_pMainFrame->RouteCommand(kCmdShowLibrarian);
    AddedImageValues& last = AddedImageGlobals();
    // The file the document stands for: its path, or for a downloaded document, which keeps no
    // path, the file it was read from. Its name is proposed and, for a download, it is copied.
    const QString sourceFile = GetNamingPath(doc);
    QString workingPath = sourceFile;
    QString proposed;
    if (shift) {
        proposed = QFileInfo(workingPath).completeBaseName();
        workingPath.clear();
    }
    // A blank name stops with a beep; one that is not one plain file name is refused in words and
    // asked again.
    auto settleName = [](const QString& typed, QString& trimmed) {
        trimmed = typed.trimmed();
        if (trimmed.isEmpty()) {
            Beep();
            return Settled::stop;
        }
        if (!IsSafeLibrarianName(NameBeforeLastDot(trimmed)) || !IsSafeLibrarianName(trimmed)) {
            AppMessageBoxId(kMsgUnusableName, MB_ICONEXCLAMATION);
            return Settled::askAgain;
        }
        return Settled::write;
    };

    bool copyWay = frame && !frame->m_strSourceUrl.isEmpty();
    if (copyWay) {
        if (!workingPath.isEmpty()) proposed = QFileInfo(workingPath).fileName();
        QString dialogName = NameBeforeLastDot(proposed);
        while (copyWay) {
            CDialAddImageToLibrarian dialog(parent);
            dialog.m_strName = dialogName;
            const int result = dialog.DoModal();
            if (result == kIdConvertTo) {
                copyWay = false;
                break;
            }
            if (result != IDOK) return {};
            last.lastName = dialog.m_strName;
            dialogName = dialog.m_strName;
            QString trimmed;
            if (const Settled named = settleName(dialog.m_strName, trimmed); named != Settled::write) {
                if (named == Settled::stop) return {};
                continue;
            }
            const QString extension = QFileInfo(sourceFile).suffix().toLower();
            COverwriteTarget target;
            const Settled settled =
                SettleDestination(NameBeforeLastDot(trimmed) + (extension.isEmpty() ? QString() : '.' + extension), target);
            if (settled == Settled::stop) return {};
            if (settled == Settled::askAgain) continue;
            const QString destination = target.Path();
            g_bFileOperationBusy = true;
            QApplication::setOverrideCursor(Qt::WaitCursor);
            orv::ClearFileError();
            errno = 0;
            const bool copied = !sourceFile.isEmpty() && CopyFileReplacing(sourceFile, destination);
            const int error = sourceFile.isEmpty() ? ENOENT : errno;
            QApplication::restoreOverrideCursor();
            g_bFileOperationBusy = false;
            if (!copied) {
                SayImageNotAdded(destination, error);
                return {};
            }
            FinishAdd(doc, frame, destination);
            frame->m_strSourceUrl.clear();
            return destination;
        }
    }

    for (;;) {
        if (!workingPath.isEmpty()) proposed = QFileInfo(workingPath).fileName();
        CDialAddNewImage dialog(parent);
        if (proposed.isEmpty()) {
            dialog.m_strName = last.lastName.isEmpty() ? doc.GetTitle() : last.lastName;
        } else {
            const int kind = GetFileKind(orv::ToStdString(proposed));
            for (int i = 0; i < static_cast<int>(std::size(kAddFormats)); ++i)
                if (kAddFormats[i].kind == kind) last.lastFormat = i;
            dialog.m_strName = NameBeforeLastDot(proposed);
        }
        dialog.m_nFormat = last.lastFormat;
        if (dialog.DoModal() != IDOK) return {};
        last.lastName = dialog.m_strName;
        last.lastFormat = dialog.m_nFormat;
        QString trimmed;
        if (const Settled named = settleName(dialog.m_strName, trimmed); named != Settled::write) {
            if (named == Settled::stop) return {};
            // Asked again with the name as typed.
            proposed.clear();
            workingPath.clear();
            continue;
        }
        const AddFormat& format = FormatAt(dialog.m_nFormat);
        COverwriteTarget target;
        Settled settled = SettleDestination(NameBeforeLastDot(trimmed) + QString::fromLatin1(format.extension), target);
        if (settled == Settled::stop) return {};
        const QString destination = target.Path();
        if (settled == Settled::write) {
            if (!AskImageWriteOptions(doc, format.kind, parent) || !doc.AskBeforeDroppingAlpha(format.kind)) return {};
            // The options may have stayed open long: the destination is checked again.
            settled = SettledOf(target.Confirm(AskOverwriteImageFile));
            if (settled == Settled::stop) return {};
        }
        if (settled == Settled::askAgain) {
            proposed = QFileInfo(destination).completeBaseName();
            workingPath.clear();
            continue;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        bool reduced = false;
        CDIB written;
        orv::ClearFileError();
        errno = 0;
        const int result = doc.WriteImage(destination, format.kind, &reduced, &written);
        const int error = errno;
        QApplication::restoreOverrideCursor();
        if (!doc.WrittenOrSaid(destination, result, [&] { SayImageNotAdded(destination, error); })) return {};
        FinishAdd(doc, frame, destination);
        doc.ShowWhatWasWritten(destination, reduced, written);
        return destination;
    }
}
