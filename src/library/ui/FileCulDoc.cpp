#include "library/ui/FileCulDoc.h"

#include <QMdiArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "settings/AppGlobals.h"
#include "app/FileDialogs.h"
#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "settings/AppTexts.h"
#include "app/WindowArrangement.h"
#include "platform/MDIChildWnd.h"
#include "app/OrvanetApp.h"
#include "library/ui/FileCulView.h"
#include "library/ui/LibraryDialogs.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/CommandIds.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"
#include "platform/RegularFileQt.h"
#include "platform/core/AtomicSave.h"

// The librarian reads the library it shows anew at its next refresh when that is `path`.
static void ReloadLibraryInLibrarian(const QString& path) {
    if (g_bPrintOnlyFrame || path.isEmpty() || !g_bMainFrameReady || !g_pMainFrame) return;
    CLibrarianBarBase* bar = g_pMainFrame->LibrarianBar();
    if (bar && path == bar->ShownLibraryPath()) bar->ReloadIfShowing(path);
}

void CFileCulDoc::NotifyLibraryWritten(const QString& path, const void* writer) {
    if (path.isEmpty() || g_bPrintOnlyFrame || !g_bMainFrameReady || !g_pMainFrame) return;
    if (QMdiArea* area = g_pMainFrame->MdiArea())
        for (CMDIChildWnd* frame : ChildFramesInOrder(area)) {
            auto* view = dynamic_cast<CFileCulView*>(frame->GetActiveView());
            CFileCulDoc* doc = view ? view->GetCulDocument() : nullptr;
            if (doc && !doc->m_bPrintOnly && IsSamePath(doc->GetPathName(), path)) {
                // The writer's copy is the file now: no other program changed it.
                if (doc == writer) doc->RememberDiskFile();
                else doc->LibraryWrittenElsewhere();
            }
        }
    CLibrarianBarBase* bar = g_pMainFrame->LibrarianBar();
    if (bar && bar != writer) bar->LibraryFileWritten(path);
}

void CFileCulDoc::LibraryWrittenElsewhere() {
    CFileCulView* view = GetView();
    QMdiArea* area = view && view->GetParentFrame() ? view->GetParentFrame()->mdiArea() : nullptr;
    if (!view || IsModified() || CountModifiedLinkedWindows(area, view) > 0) {
        m_bStale = true;
        return;
    }
    // The cursors the unchanged cursor windows were opened on are gone with the old list.
    CloseLinkedWindows(area, view, false);
    view->LoadLibraryFile();
    RememberDiskFile();
    m_bStale = false;
}

CFileCulDoc::~CFileCulDoc() {
    if (!m_bPrintOnly) ReloadLibraryInLibrarian(GetPathName());
}

CFileCulView* CFileCulDoc::GetView() const { return dynamic_cast<CFileCulView*>(GetFirstView()); }

bool CFileCulDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    // A hidden print window stands for the library the librarian shows (for the title and the
    // header's macros); its cursors come from the librarian's list, not the file.
    m_bPrintOnly = g_bPrintOnlyFrame;
    if (g_bPrintOnlyFrame && g_pMainFrame) {
        const CLibrarianBarBase* bar = g_pMainFrame->LibrarianBar();
        const QString path = bar && bar->IsLibraryShown() ? bar->ShownLibraryPath() : QString();
        if (!path.isEmpty() && QFileInfo(path).isFile()) CDocument::SetPathName(path, false);
    }
    return true;
}

bool CFileCulDoc::OnOpenDocument(const QString& path) {
    QFile file(path);
    if (!orv::OpenRegularFileForRead(file)) {
        ReportSaveLoadFailure(path, false);
        return false;
    }
    SetModifiedFlag(false);
    return true;  // the view reads the cursors at its first update
}

void CFileCulDoc::SetPathName(const QString& path, bool addToMRU) {
    if (IsInLibrarianLocation(path)) addToMRU = false;
    CDocument::SetPathName(path, addToMRU);
}

bool CFileCulDoc::OnSaveDocument(const QString& path) {
    CFileCulView* view = GetView();
    if (!view) return false;
    if (!view->WriteLibrary(path, nullptr)) return false;
    SetModifiedFlag(false);
    m_bUnreadable = m_bStale = false;
    view->UpdateModifiedPane();
    return true;
}

QString CFileCulDoc::ShownName() const {
    if (!GetPathName().isEmpty()) return GetPathName();
    return AppFormat(55600, {GetTitle().isEmpty() ? AppText(61443) : GetTitle()});
}

bool CFileCulDoc::EnsureFolder() {
    const QString folder = QFileInfo(GetPathName()).path();
    if (GetPathName().isEmpty() || folder.isEmpty() || DirectoryExists(orv::ToStdString(folder))) return true;
    if (Prompts().Message(AppFormat(55135, {folder}), MB_YESNO | MB_ICONQUESTION) != kIdYes) {
        Prompts().Message(AppFormat(55911, {GetPathName()}), MB_ICONEXCLAMATION);
        return false;
    }
    if (!CreateFolderPath(orv::ToStdString(folder))) {
        Prompts().Message(AppFormat(55912, {folder}), MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

bool CFileCulDoc::ConfirmOverwriteUnreadable() {
    if (!QFileInfo::exists(GetPathName())) return true;
    // Changed by another program only: the question every document asks. A file not read whole,
    // or written by another holder here, has dialog 1222 instead (once, whatever else changed it).
    if (!m_bUnreadable && !m_bStale) return ConfirmOverwriteChangedFile(GetPathName());
    QString size, date;
    FileSizeAndDateLines(GetPathName(), size, date);
    return LibraryPrompts().OverwriteLibrary(GetPathName(), size, date) == kIdYes;
}

bool CFileCulDoc::SaveModified() {
    CFileCulView* view = GetView();
    if (!view) return true;
    // Every answer comes before a window closes: a Cancel anywhere leaves all windows open.
    const int linked = view->AskAboutLinkedWindows();
    if (linked == kIdCancel) return false;
    const bool writeBack = linked == kIdYes;
    QMdiArea* area = view->GetParentFrame() ? view->GetParentFrame()->mdiArea() : nullptr;
    if (IsModified() || writeBack) {
        QApplication::beep();
        // The librarian may hold unsaved changes of the same file and asks about them too.
        CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr;
        const bool alsoInLibrarian = bar && !GetPathName().isEmpty() && bar->HoldsUnsavedLibrary(GetPathName());
        const int answer = Prompts().SaveChanges(alsoInLibrarian ? QStringLiteral("%1 (in its library window)").arg(ShownName())
                                                                 : ShownName());
        if (answer == kIdCancel) return false;
        if (answer == kIdYes) {
            // The edit windows declined keep their changes out of the file.
            if (writeBack) WriteBackLinkedWindows(area, view);
            // Ctrl+S's door, after any question the windows asked: a read-only file asks for a
            // name, one changed meanwhile is asked about.
            if (!(GetPathName().isEmpty() ? DoSave(QString(), true) : DoFileSave())) return false;
        }
    }
    CloseLinkedWindows(area, view, writeBack);
    return true;
}

bool CFileCulDoc::DoFileSave() {
    const QString path = GetPathName();
    // Asked of the name's own bytes: the toolkit's file information reads a name that is not
    // UTF-8 as another name.
    const std::string native = orv::ToStdString(path);
    struct stat st {};
    if (!path.isEmpty() && ::stat(native.c_str(), &st) != 0) {
        if (!EnsureFolder()) return false;
        return DoSave(path, true);
    }
    if (path.isEmpty() || orv::IsReadOnlyFile(native)) return DoSave(QString(), true);
    if (!ConfirmOverwriteUnreadable()) return false;
    return DoSave(path, true);
}

bool CFileCulDoc::DoSave(const QString& name, bool replace) {
    QString target = name;
    bool newName = false;
    SaveFolderScope folders;
    if (target.isEmpty()) {
        target = QFileInfo(GetPathName()).fileName();
        // A downloaded library's title is its file name, extension and all.
        if (replace && target.isEmpty())
            target = orv::ToQString(StripKnownExtension(orv::ToStdString(GetTitle().trimmed()))) + QStringLiteral(".cul");
        if (!GetPathName().isEmpty()) target = QFileInfo(GetPathName()).dir().filePath(target);
        // What the question showed is checked again right before the write.
        COverwriteTarget place;
        if (!ChooseOverwriteTarget(
                place, target,
                [this](QString& chosen) {
                    return LibraryPrompts().SaveFileName(chosen, AppText(m_bSaveAs ? 55780 : 55779), AppText(55363),
                                                         QStringLiteral("cul"));
                },
                AskOverwriteLibraryFile))
            return false;
        newName = true;
    }
    // A failed write leaves the file at the new name as it was: the writers replace it only
    // when the new library is complete, so nothing is removed here.
    if (!OnSaveDocument(target)) return false;
    folders.Written();
    if (newName) {
        if (g_pApp) {
            g_pApp->AddToRecentFileList(target);
            g_pApp->AddToRecentlyUsed(target);
        }
        // The librarian showed the library under its old name: it reads it again.
        ReloadLibraryInLibrarian(GetPathName());
    }
    if (replace) SetPathName(target, false);
    return true;
}

void CFileCulDoc::OnFileSave() {
    if (GetPathName().isEmpty())
        OnFileSaveAs();
    else
        DoFileSave();
}

void CFileCulDoc::OnFileSaveAs() {
    m_bSaveAs = true;
    DoSave(QString(), true);
    m_bSaveAs = false;
}

void CFileCulDoc::ClearPathName() { CDocument::SetPathName(QString(), false); }

bool CFileCulDoc::onCommand(int id) {
    switch (id) {
        case ID_FILE_SAVE:
        case 32901: OnFileSave(); return true;
        case ID_FILE_SAVE_AS: OnFileSaveAs(); return true;
        default: return CDocument::onCommand(id);
    }
}

bool CFileCulDoc::hasCommandHandler(int id) const {
    return id == ID_FILE_SAVE || id == 32901 || id == ID_FILE_SAVE_AS || CDocument::hasCommandHandler(id);
}
