/*
 * Shows the cursors of a program file in the library list and swaps one of them for a cursor read
 * from a .cur or .ani file. At the first update the groups move from the document's array into the
 * list, which owns them from then on. While the document's form is not 2, a replacement has to
 * match the formats of the cursor it replaces; command 33405 turns form 3 into form 2 and so lifts
 * that rule. Replacing changes the list and sets the modified flag, and writing the program is
 * left to the save.
 */
#include "library/ui/FileExeView.h"

#include <QFileInfo>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "app/MainFrame.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/OrvanetApp.h"
#include "cursor/IconGroup.h"
#include "library/AnyFileCursors.h"
#include "library/ui/FileExeDoc.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/CmdUI.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "ui/MessageBox.h"

bool CursorFormatsMatch(const CIconGroup& oldCursor, const CIconGroup& newCursor) {
    if (oldCursor.GetImageCount() != newCursor.GetImageCount()) return false;
    for (int i = 0; i < newCursor.GetImageCount(); ++i) {
        // The order of the formats does not matter, because a new image is looked up among all the
        // old ones: 48x48 then 32x32 matches 32x32 then 48x48 when colours and alpha agree.
        const CIconImage& n = *newCursor.GetImage(i);
        bool found = false;
        for (int j = 0; j < oldCursor.GetImageCount() && !found; ++j) {
            const CIconImage& o = *oldCursor.GetImage(j);
            found = o.m_nWidth == n.m_nWidth && o.m_nHeight == n.m_nHeight && o.m_nColors == n.m_nColors &&
                    o.m_bAlpha == n.m_bAlpha;
        }
        if (!found) return false;
    }
    return true;
}

bool IsProgramFileView(const QWidget* list) {
    return list && dynamic_cast<const CFileExeView*>(list->parentWidget()) != nullptr;
}

CFileExeView::CFileExeView() : CFileCulView(true) {
    addCommand(33385, [this] { OnReplaceCursor(); });
    addUpdate(33385, [this](CCmdUI& ui) { ui.Enable(List().GetSelCount() > 0); });
    addCommand(33405, [this] { OnClearExtraDataFlag(); });
}

CFileExeDoc* CFileExeView::GetExeDocument() const { return dynamic_cast<CFileExeDoc*>(GetDocument()); }

void CFileExeView::OnInitialUpdate() {
    if (g_settings.ReorganiseAuto) ArrangeFrame(false);
    CFileExeDoc* doc = GetExeDocument();
    // The groups are moved, so m_arCursors is empty after this call and the list is the place to
    // look for them.
    if (doc) List().FillFromArray(doc->m_arCursors);
    CView::OnInitialUpdate();
    if (doc && doc->m_bReadInPart) ReportReadInPart(this, doc->m_strSourcePath, false);
    // The notices come once the window is up.
    if (!doc || doc->m_nFileForm == 2) return;
    // The frame shows them; full mode comes back as 33405.
    if (g_pMainFrame && (doc->m_nFileForm == 0 || doc->m_nFileForm == 1)) g_pMainFrame->PostProgramFileInfo(0);
    if (g_pMainFrame && doc->m_nFileForm == 3) g_pMainFrame->PostProgramFileInfo(1);
}

void CFileExeView::OnClearExtraDataFlag() {
    CFileExeDoc* doc = GetExeDocument();
    // Forms 0 and 1 stay restricted even if the command arrives.
    if (!doc || doc->m_nFileForm != 3) return;
    // From here on IsRestrictedMode() is false and the format checks in ReplaceCursorFromFile are
    // skipped, so the title is refreshed.
    doc->m_nFileForm = 2;
    if (CMDIChildWnd* frame = GetParentFrame()) frame->OnUpdateFrameTitle();
}

void CFileExeView::OnReplaceCursor() {
    const std::vector<int> selected = List().GetSelectedIndices();
    if (selected.empty()) return;
    const bool ani = List().GetGroup(selected.front())->m_bAnimated;
    QString path;
    if (!g_pApp || !g_pApp->DoOpenImageDialog(path, g_settings.CurrentImportDirectory, 55986, ani ? 55436 : 55435))
        return;
    ReplaceCursorFromFile(path);
}

bool CFileExeView::ReplaceCursorFromFile(const QString& path) {
    const std::vector<int> selected = List().GetSelectedIndices();
    CFileExeDoc* doc = GetExeDocument();
    if (selected.empty() || !doc) return false;
    const int index = selected.front();
    const CIconGroup& old = *List().GetGroup(index);
    const QString ext = QFileInfo(path).suffix().toLower();
    // An animated cursor takes .ani and a static one .cur. The first test catches animated with
    // "cur" and static with "ani"; the second is needed for static with, say, "png", where both
    // sides of the first are false.
    if (old.m_bAnimated != (ext == QLatin1String("ani")) || (!old.m_bAnimated && ext != QLatin1String("cur"))) {
        Prompts().Message(AppText(old.m_bAnimated ? 55987 : 55988), MB_ICONHAND);
        return false;
    }
    IconGroupArray read;
    // Cleared before reading, so that a cause found afterwards belongs to this file.
    orv::ClearFileError();
    LoadCursorsFromFile(read, orv::QStringToPath(path));
    if (read.empty()) {
        // A file that could not be read says why; one read that holds no cursor, as before.
        const QString cause = CursorFileReadCause(path);
        orv::ClearFileError();
        if (cause.isEmpty()) ReportNoCursorsIn(1);
        else Prompts().Message(FileNotReadLine(path, cause), MB_ICONHAND);
        return false;
    }
    auto replacement = std::make_unique<CIconGroup>(*read.front());
    if (doc->m_nFileForm != 2 && !CursorFormatsMatch(old, *replacement)) {
        Prompts().Message(AppText(56022), MB_ICONHAND);
        return false;
    }
    // An edit window on the cursor replaced would be left on one the file no longer holds: the
    // edit windows are settled first, as before Remove Cursors.
    if (!SaveLibraryDocsPrompt()) return false;
    // What they wrote back is in the list now: the cursor replaced is looked at again.
    if (index >= List().GetCount()) return false;
    const CIconGroup& current = *List().GetGroup(index);
    // The edit windows may have changed the formats since the first check, so it is repeated on
    // the entry as it is now.
    if (doc->m_nFileForm != 2 && !CursorFormatsMatch(current, *replacement)) {
        Prompts().Message(AppText(56022), MB_ICONHAND);
        return false;
    }
    for (int i = 0; i < replacement->GetImageCount(); ++i) {
        replacement->GetImage(i)->m_nResourceId = -1;  // numbered at the save
        replacement->GetImage(i)->m_nResourceLanguage = -1;
    }
    // The new pictures take over the name, resource name, id and language, so they stand for the
    // same resource as before.
    replacement->m_strName = current.m_strName;
    replacement->m_strResourceName = current.m_strResourceName;
    replacement->m_nResourceId = current.m_nResourceId;
    replacement->m_nResourceLanguage = current.m_nResourceLanguage;
    replacement->m_bAnimated = current.m_bAnimated;
    replacement->m_bModified = true;
    // Inserting first pushes the old group to index + 1. `current` refers to that group, so its
    // fields have to be copied before DeleteItem destroys it.
    List().InsertGroup(index, std::move(replacement));
    List().DeleteItem(index + 1);
    List().DeselectAll();
    List().SetSel(index, true);
    List().SetCaretIndex(index);
    SetModified(true);
    return true;
}
