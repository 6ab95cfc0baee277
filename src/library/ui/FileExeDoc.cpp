#include "library/ui/FileExeDoc.h"

#include <QMdiArea>
#include <QApplication>
#include <QFileInfo>

#include <algorithm>
#include <set>

#include "app/FileDialogs.h"
#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/WindowArrangement.h"
#include "platform/MDIChildWnd.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "settings/AppGlobals.h"
#include "cursor/AniFile.h"
#include "cursor/IconGroup.h"
#include "library/CursorLibrary.h"
#include "library/PeImage.h"
#include "library/ResourceUpdate.h"
#include "library/ui/FileExeView.h"
#include "library/ui/LibraryDialogs.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/CommandIds.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/Archive.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/Progress.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"

CFileExeDoc::~CFileExeDoc() = default;

CFileExeView* CFileExeDoc::GetView() const { return dynamic_cast<CFileExeView*>(GetFirstView()); }

bool CFileExeDoc::OnOpenDocument(const QString& path) {
    const std::filesystem::path file = orv::QStringToPath(path);
    std::optional<std::vector<uint8_t>> bytes = CArchive::LoadFile(file);
    m_arCursors.clear();
    m_bReadInPart = false;
    bool damaged = false;
    if (bytes && bytes->size() >= 64) {
        const uint32_t at = (*bytes)[60] | ((*bytes)[61] << 8) | ((*bytes)[62] << 16) | (uint32_t((*bytes)[63]) << 24);
        const bool ne = at + 2 <= bytes->size() && (*bytes)[at] == 'N' && (*bytes)[at + 1] == 'E';
        const bool pe = uint64_t(at) + 4 <= bytes->size() && (*bytes)[at] == 'P' && (*bytes)[at + 1] == 'E' &&
                        (*bytes)[at + 2] == 0 && (*bytes)[at + 3] == 0;
        m_nFileForm = ne ? 0 : 2;
        if (!ne) {
            // Data after the module (installers, archives) is written back after it on save; the
            // symbol tables MinGW leaves after the image are the module's own.
            const std::optional<uint64_t> end = orv::ReadPeModuleEnd(file);
            if (end && *end < bytes->size()) m_nFileForm = 3;
        }
        BeginBusyCursor(false);
        const ModuleReadResult read = ReadModuleCursors(m_arCursors, std::move(*bytes));
        m_bReadInPart = read == ModuleReadResult::Partial;
        // A program whose headers say it is one but of which nothing reads is damaged, not empty.
        damaged = read == ModuleReadResult::Unreadable && (ne || pe);
        EndBusyCursor();
        // As the module lists them: animated cursors first, then static ones; in each, named
        // resources before numbered ones by id. The order decides the "name 001" numbers.
        if (m_nFileForm != 0)
            std::stable_sort(m_arCursors.begin(), m_arCursors.end(), [](const auto& a, const auto& b) {
                if (a->m_bAnimated != b->m_bAnimated) return a->m_bAnimated;
                const bool aNamed = !a->m_strResourceName.empty(), bNamed = !b->m_strResourceName.empty();
                if (aNamed != bNamed) return aNamed;
                return !aNamed && a->m_nResourceId < b->m_nResourceId;
            });
    }
    if (m_arCursors.empty()) {
        Prompts().Message(damaged ? QStringLiteral("No cursor of the program file \"%1\" could be read: it is damaged or "
                                                   "cut short.")
                                        .arg(path)
                                  : AppText(55656),
                          MB_ICONHAND);
        return false;
    }
    // Numbered cursors are named after the file: "name 001", "name 002"...
    const QString base = QFileInfo(path).completeBaseName();
    int number = 0;
    for (auto& group : m_arCursors) {
        ++number;
        group->m_strName = !group->m_strResourceName.empty()
                               ? group->m_strResourceName
                               : orv::ToStdString(QStringLiteral("%1 %2").arg(base).arg(number, 3, 10, QLatin1Char('0')));
        group->m_bModified = false;
    }
    m_strSourcePath = path;
    m_arImageIds = CollectProgramImageIds(orv::GroupPointers(m_arCursors));
    SetModifiedFlag(false);
    return true;
}

void CFileExeDoc::SetPathName(const QString& path, bool addToMRU) {
    if (IsInLibrarianLocation(path)) addToMRU = false;
    // The file read, moved or renamed here: the cursors are written into it where it is now.
    if (!GetPathName().isEmpty() && m_strSourcePath == GetPathName() && path != GetPathName() &&
        GetDiskStamp().exists && QFileInfo::exists(path) && !IsChangedSince(GetDiskStamp(), path))
        m_strSourcePath = path;
    CDocument::SetPathName(path, addToMRU);
}

QString CFileExeDoc::SourceRefusal() const {
    if (!QFileInfo::exists(m_strSourcePath))
        return QStringLiteral("The program file \"%1\" its cursors were read from is no longer there.").arg(m_strSourcePath);
    // The resources written are those read: written into another file they would damage it.
    if (IsDiskFileChanged(m_strSourcePath))
        return QStringLiteral("The program file \"%1\" was changed by another program since its cursors were read: "
                              "they can no longer be written into it or into a copy of it.")
            .arg(m_strSourcePath);
    return {};
}

bool CFileExeDoc::OnSaveDocument(const QString& path) { return WriteProgramResources(path); }

bool CFileExeDoc::IsSourceFile(const QString& path) const {
    const QString file = QFileInfo(path).canonicalFilePath();
    return !file.isEmpty() && file == QFileInfo(m_strSourcePath).canonicalFilePath();
}

namespace {

// Why a program file could not be taken for rewriting, in words.
QString RefusalText(orv::UpdateRefusal why) {
    switch (why) {
        case orv::UpdateRefusal::Unreadable: return QStringLiteral("The file cannot be read.");
        case orv::UpdateRefusal::Unwritable: return QStringLiteral("The file cannot be written.");
        case orv::UpdateRefusal::NoModule:
            return QStringLiteral("Only the cursors of 32-bit and 64-bit programs can be saved; this file is not one.");
        case orv::UpdateRefusal::CutShort:
            return QStringLiteral("The file is cut short: its sections run past its end.");
        case orv::UpdateRefusal::DamagedResources:
            return QStringLiteral("Its resource table is damaged: rewriting it would lose what could not be read.");
        case orv::UpdateRefusal::Layout:
            return QStringLiteral("Its sections are not laid out in a way that lets its resources be rewritten.");
        case orv::UpdateRefusal::None: break;
    }
    return {};
}

}  // namespace

int CFileExeDoc::WriteImage(const QString& path, orv::UpdateRefusal& refusal) {
    CFileExeView* view = GetView();
    std::vector<CIconGroup*> groups;
    for (int i = 0; view && i < view->List().GetCount(); ++i) groups.push_back(view->List().GetGroup(i));
    if (g_pMainFrame) g_pMainFrame->BeginProgress(AppText(55195));
    // Written from the program file itself, so its unchanged ranges and the data after the image
    // are copied in the kernel rather than through memory.
    const int error = SaveProgramModule(orv::QStringToPath(m_strSourcePath), groups, m_arImageIds,
                                        orv::QStringToPath(path),
                                        [](size_t done, size_t total) {
                                            if (g_pMainFrame) g_pMainFrame->SetProgress(done, total);
                                        },
                                        &refusal);
    if (error != 0) return error;
    for (CIconGroup* group : groups) group->m_bModified = false;
    return 0;
}

bool CFileExeDoc::WriteProgramResources(const QString& path) {
    const QString text = QStringLiteral("Unable to save changes in program file \"%1\".").arg(path);
    // Save As onto the program itself is a Save: it is changed in place, so it warns.
    const bool inPlace = !m_bSaveAs || IsSourceFile(path);
    // Every save starts from the file read, as it was read: nothing is asked or written without it.
    if (const QString refusal = SourceRefusal(); !refusal.isEmpty()) {
        Prompts().Message(text + QLatin1Char('\n') + refusal, MB_ICONHAND);
        return false;
    }
    if (inPlace && m_bReadInPart) {
        // A program read only in part is written over only after 1221 says Yes, whatever the
        // setting of the in-place warning.
        if (AskOverwriteProgramFile(path) != kIdYes) return false;
    } else if (inPlace) {
        CProfileStore& profile = GetAppProfile();
        if (profile.GetProfileInt(QStringLiteral("specs"), QStringLiteral("WarnOverwriteProgram"), 1) == 1) {
            QString size, date;
            FileSizeAndDateLines(path, size, date);
            bool dontAsk = false;
            const int answer = LibraryPrompts().ModifyProgram(path, size, date, dontAsk);
            profile.WriteProfileInt(QStringLiteral("specs"), QStringLiteral("WarnOverwriteProgram"), dontAsk ? 0 : 1);
            if (answer != kIdYes) return false;
        }
    }
    // What was checked before the question is checked again: the file may have been replaced
    // or removed while it was open.
    if (const QString refusal = SourceRefusal(); !refusal.isEmpty()) {
        Prompts().Message(text + QLatin1Char('\n') + refusal, MB_ICONHAND);
        return false;
    }
    BeginBusyCursor(false);
    orv::UpdateRefusal refusal = orv::UpdateRefusal::None;
    const int error = WriteImage(path, refusal);
    EndBusyCursor();
    if (g_pMainFrame) g_pMainFrame->EndProgress();
    if (error == kExeCommitFailed) {
        Prompts().Message(text + QStringLiteral("\nPlease try to use the command \"Save As\" specifying another filename."),
                          MB_ICONHAND);
        return false;
    }
    if (error != 0) {
        QString message = text + QStringLiteral(" (error code %1)").arg(error, 3, 10, QLatin1Char('0'));
        if (error == kExeErrBegin && refusal != orv::UpdateRefusal::None) message += QLatin1Char('\n') + RefusalText(refusal);
        Prompts().Message(message, MB_ICONHAND);
        return false;
    }
    SetModifiedFlag(false);
    m_strSourcePath = path;
    if (path == GetPathName()) RememberDiskFile();
    if (CFileExeView* view = GetView()) view->UpdateModifiedPane();
    return true;
}

bool CFileExeDoc::SaveModified() {
    CFileExeView* view = GetView();
    if (!view) return true;
    QMdiArea* area = view->GetParentFrame() ? view->GetParentFrame()->mdiArea() : nullptr;
    bool writeBack = false;
    if (CountModifiedLinkedWindows(area, view) > 0) {
        const int answer = Prompts().Message(
            QStringLiteral("Save changes in the all edit windows associated with the file \"%1\" ?").arg(GetTitle()),
            MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == kIdCancel) return false;
        writeBack = answer == kIdYes;
    }
    // Every answer comes before a window closes: a Cancel leaves the edit windows open.
    if (IsModified() || writeBack) {
        QApplication::beep();
        const int answer = Prompts().SaveChanges(GetPathName().isEmpty() ? GetTitle() : GetPathName());
        if (answer == kIdCancel) return false;
        if (answer == kIdYes) {
            // Only the edit windows the user said Yes to go into the file; a cursor the file no
            // longer holds cannot be written into it: the close stops there.
            if (writeBack && !WriteBackLinkedWindows(area, view)) return false;
            // Ctrl+S's door: a read-only file asks for a name.
            if (!DoFileSave()) return false;
        }
    }
    // The program's window never closes while a cursor window that writes into it stays open.
    return CloseLinkedWindows(area, view, writeBack);
}

bool CFileExeDoc::DoFileSave() {
    // A file gone since it was read is not a read-only one: the save says why it cannot be made
    // (Save As copies that file, so it could not either).
    if (GetPathName().isEmpty() || orv::IsReadOnlyFile(orv::QStringToPath(GetPathName()))) return DoSave(QString(), true);
    return DoSave(GetPathName(), true);
}

bool CFileExeDoc::DoSave(const QString& name, bool replace) {
    QString target = name;
    SaveFolderScope folders;
    if (target.isEmpty()) {
        target = GetPathName();
        // The program itself chosen is a Save: its own questions come with the write.
        const OverwriteQuestion ask = [this](const QString& path) {
            return IsSourceFile(path) ? kIdYes : AskOverwriteProgramFile(path);
        };
        // Yes covers the file as the question showed it: another program's change while it was
        // open is asked about again.
        COverwriteTarget place;
        if (!ChooseOverwriteTarget(
                place, target,
                [](QString& chosen) {
                    return LibraryPrompts().SaveFileName(chosen, QStringLiteral("Save As"),
                                                         QStringLiteral("All files (*.*)|*.*||"), QFileInfo(chosen).suffix());
                },
                ask))
            return false;
    }
    if (!OnSaveDocument(target)) return false;
    folders.Written();
    // A name chosen in Save As enters the recent files and the Recently Used box, as an open does.
    if (name.isEmpty() && g_pApp && !IsInLibrarianLocation(target)) {
        g_pApp->AddToRecentFileList(target);
        g_pApp->AddToRecentlyUsed(target);
    }
    if (replace) SetPathName(target, false);
    return true;
}

void CFileExeDoc::OnFileSaveAs() {
    m_bSaveAs = true;
    DoSave(QString(), true);
    m_bSaveAs = false;
}

void CFileExeDoc::ClearPathName() { CDocument::SetPathName(QString(), false); }

bool CFileExeDoc::onCommand(int id) {
    switch (id) {
        case ID_FILE_SAVE:
        case 32901: DoFileSave(); return true;
        case ID_FILE_SAVE_AS: OnFileSaveAs(); return true;
        default: return CDocument::onCommand(id);
    }
}

bool CFileExeDoc::hasCommandHandler(int id) const {
    return id == ID_FILE_SAVE || id == 32901 || id == ID_FILE_SAVE_AS || CDocument::hasCommandHandler(id);
}
