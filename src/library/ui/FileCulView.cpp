/*
 * Shows the cursors of a library, or of a program file, in one icon list and moves them between
 * that list, the disk and the edit windows. For a library the list is the working copy:
 * LoadLibraryFile fills it from the document's path, edits change it and set the document's
 * modified flag, and WriteLibrary writes it out and tells the other holders of the file. A hidden
 * print window fills the list from the librarian instead and never reads the file. The free
 * functions at the top work out window cells and cursor or file names and keep no state.
 */
#include "library/ui/FileCulView.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/LibrarianBarBase.h"
#include "settings/AppTexts.h"
#include "app/MainFrame.h"
#include "app/WindowArrangement.h"
#include "cursor/CursorObject.h"
#include "cursor/IconGroup.h"
#include "cursor/ui/CursorDoc.h"
#include "installer/core/CursorInstall.h"
#include "library/CursorLibrary.h"
#include "library/ui/FileCulDoc.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "ui/DrawUtil.h"
#include "app/AppPrompts.h"
#include "ui/MessageBox.h"

// Tiles the area in rows whose lengths differ by at most one, and returns the cell of window
// `index`. It computes in portrait terms and swaps the axes at the end for a wide area, so there
// the rows become columns. Five windows on 1200x800 give groups of 1, 2 and 2, and index 3 gets
// the cell at (800, 0), 400 by 400: the upper half of the third column.
QRect ArrangeFrameCell(const QRect& area, int frameCount, int index, int organizationType) {
    if (frameCount <= 1 || organizationType == 0) return area;
    const bool transpose = area.width() > area.height();
    const int W = transpose ? area.height() : area.width();
    const int H = transpose ? area.width() : area.height();
    const int n = frameCount;
    // After the loop e is the smallest number that is at least n or whose square exceeds n: 2 for
    // n = 2 or 3, 3 for n = 4 to 8. The first condition is what keeps two windows at two groups.
    int e = 0;
    while (!(e >= n || e * e > n)) ++e;
    const int f = e - 1;
    std::vector<int> groups;
    if (f * f == n) {
        groups.assign(static_cast<size_t>(f), f);
    } else {
        const int base = n < e * f ? f - 1 : f;
        groups.assign(static_cast<size_t>(e), base);
        const int extra = n - base * e;
        // The surplus goes to the last groups, so the first ones stay the shorter: n = 7 starts as
        // 2, 2, 2 and becomes 2, 2, 3.
        for (int i = 0; i < extra && i < e; ++i) ++groups[static_cast<size_t>(e - 1 - i)];
    }
    const int g = static_cast<int>(groups.size());
    int r = 0, before = 0;
    // An index outside the range is given the first or last cell instead of reading past the
    // groups.
    const int k = std::clamp(index, 0, n - 1);
    while (r < g - 1 && before + groups[static_cast<size_t>(r)] <= k) before += groups[static_cast<size_t>(r++)];
    const int m = std::max(groups[static_cast<size_t>(r)], 1);
    const int p = std::min(k - before, m - 1);
    const int w = W / m, h = H / g;
    const int x = p * w, y = r * h;
    // The last cell of a row and the last row take what the integer division left over, so no
    // strip of the area stays uncovered.
    const int cw = p == m - 1 ? W - (m - 1) * w : w;
    const int ch = r == g - 1 ? H - (g - 1) * h : h;
    const QRect cell = transpose ? QRect(y, x, ch, cw) : QRect(x, y, cw, ch);
    return cell.translated(area.topLeft());
}

// The whole path is lowered first and then just the first letter raised, so "C:\Tmp\ARROW.CUR"
// gives "Arrow". Both kinds of slash count as separators, whatever the platform.
QString ImportBaseName(const QString& path) {
    QString name = path.toLower();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 1) name.truncate(dot);
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (slash >= 0) name.remove(0, slash + 1);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

// The number width follows the count, not the single number, so padded names of one series sort in
// order: 12 cursors give 01 to 12, 100 give 001 to 100. An empty base still returns `count`
// entries, all of them empty.
std::vector<QString> SeriesNames(const QString& base, int count, bool addZeros) {
    const int width = count >= 10000 ? 5 : count >= 1000 ? 4 : count >= 100 ? 3 : 2;
    std::vector<QString> names;
    for (int i = 1; i <= count; ++i)
        names.push_back(base.isEmpty() ? QString()
                                       : base + (addZeros ? QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'))
                                                          : QString::number(i)));
    return names;
}

// Makes one path component from a cursor name: separators and control characters become
// underscores, so the name cannot point into another folder.
QString CursorFileComponent(const std::string& name) {
    QString text = name.empty() ? AppText(55762) : orv::ToQString(name);
    for (QChar& c : text)
        if (QStringLiteral("<>:\"/\\|").contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    // Each leading dot is replaced up to the first other character, while later dots stay: "..a.b"
    // becomes "__a.b".
    for (QChar& c : text) {
        if (c != QLatin1Char('.')) break;
        c = QLatin1Char('_');  // "." and ".." are no names of a file
    }
    // A name longer than a file system takes is cut at a character, to the length the installer
    // gives the cursor files it writes.
    while (text.toUtf8().size() > static_cast<qsizetype>(kMaxFileBaseBytes))
        text.chop(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1);
    return text;
}

// ---------------------------------------------------------------------------------------------

CFileCulView::CFileCulView(bool program)
    : m_bProgram(program),
      m_wndList(new CIconListBox(this, program ? CIconListBox::kOwnerProgramView : CIconListBox::kOwnerLibraryView)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_wndList);
    m_wndList->setObjectName(QStringLiteral("101"));
    m_wndList->setProperty("ctrlId", 101);
    // The stored settings are clamped on the way in, so a value out of range cannot reach the
    // list. The display fields are set before Create, the order SetDisplay keeps too.
    m_wndList->m_nViewMode = std::clamp(program ? g_settings.ExeDisplaySize : g_settings.CulDisplaySize, 0, 3);
    m_wndList->m_nColorClass = std::clamp(program ? g_settings.ExeDisplayColor : g_settings.CulDisplayColor, 0, 3);
    m_wndList->m_bShowInfo = (program ? g_settings.ExeShowInfo : g_settings.CulShowInfo) != 0;
    m_wndList->m_bProgramFile = program;
    m_wndList->Create(-1);
    // Command 33254 belongs to the main frame and is posted there, as Escape does in
    // keyPressEvent; the others are handled by this view.
    m_wndList->m_fnCommand = [this](int id) {
        if (id == 33254) {
            if (g_pMainFrame) g_pMainFrame->PostCommand(id);
        } else {
            onCommand(id);
        }
    };
    m_wndList->m_fnOpen = [this](bool shift) { shift ? OnOpenAsNewCursor() : OnOpenCursor(); };
    if (!program) m_wndList->m_fnReceiveDrop = [this] { return ImportFiles(); };
    setFocusProxy(m_wndList);
    setMinimumSize(120, 80);
    AddCommands();
    // The print globals are copied at construction, so the view keeps its role if they change
    // before the first update. A program view never becomes a print window.
    if (g_bPrintOnlyFrame && !program) {
        m_bPrintOnly = true;
        m_bPrintSelection = g_bPrintSelection;
    }
}

CFileCulView::~CFileCulView() = default;

CFileCulDoc* CFileCulView::GetCulDocument() const { return dynamic_cast<CFileCulDoc*>(GetDocument()); }

void CFileCulView::OnInitialUpdate() {
    if (m_bPrintOnly) {
        // The frame is moved off the screen, since the window exists just long enough to print.
        if (CMDIChildWnd* frame = GetParentFrame()) frame->setGeometry(-1000, -1000, 10, 10);
        TakeLibrarianCursorsForPrinting();
        CView::OnInitialUpdate();
        // Printing closes the window (a queued call: the frame is still being made).
        QMetaObject::invokeMethod(this, [this] { onCommand(32900); }, Qt::QueuedConnection);
        return;
    }
    if (g_settings.ReorganiseAuto) ArrangeFrame(false);
    // Files waiting to be imported go only into a library without a path; one opened from disk
    // reads its own file even while files wait.
    if (!g_astrNewLibraryFiles.empty() && GetCulDocument() && GetCulDocument()->GetPathName().isEmpty()) {
        ImportNewLibraryFiles();
    } else {
        LoadLibraryFile();
    }
    CView::OnInitialUpdate();
}

// Fills the hidden window's list from the librarian's, either the selected rows or all of them.
// Without a librarian list it stays empty.
void CFileCulView::TakeLibrarianCursorsForPrinting() {
    CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr;
    const auto* source = bar ? dynamic_cast<const CIconListBox*>(bar->CursorList()) : nullptr;
    if (source) {
        std::vector<int> indices = m_bPrintSelection ? source->GetSelectedIndices() : std::vector<int>{};
        if (!m_bPrintSelection)
            for (int i = 0; i < source->GetCount(); ++i) indices.push_back(i);
        m_wndList->setUpdatesEnabled(false);
        for (int i : indices)
            if (const CIconGroup* group = source->GetGroup(i)) m_wndList->AddIconImageItem(*group, nullptr);
        m_wndList->setUpdatesEnabled(true);
    }
    // The print takes every copied cursor.
    if (m_bPrintSelection && m_wndList->GetCount() > 0) m_wndList->SelectAll();
    // Filling the list must not count as an edit, or SaveModified would ask about saving when the
    // hidden window closes.
    if (CFileCulDoc* doc = GetCulDocument()) doc->SetModifiedFlag(false);
}

void CFileCulView::ImportNewLibraryFiles() {
    // The global list is emptied before the import starts, so a library created later does not
    // import the same files again.
    const std::vector<std::string> files = std::exchange(g_astrNewLibraryFiles, {});
    QStringList paths;
    for (const std::string& path : files) paths << orv::ToQString(path);
    if (!paths.isEmpty()) ImportPaths(paths);
}

// Also called by the document to read the file again after it was written elsewhere. A document
// without a path keeps its list as it is and just has its modified flag cleared.
void CFileCulView::LoadLibraryFile() {
    CFileCulDoc* doc = GetCulDocument();
    if (!doc) return;
    const QString path = doc->GetPathName();
    if (!path.isEmpty()) {
        IconGroupArray array;
        const ModuleReadResult result = LoadModuleCursors(array, orv::QStringToPath(path));
        m_wndList->FillFromArray(array);
        // A file read in part, or bytes the readers took for no library at all, is said and not
        // overwritten without a question; an empty library is just empty.
        const bool unreadable = result == ModuleReadResult::Unreadable && QFileInfo(path).size() > 0;
        // Set anew at each read, so a good read clears an earlier mark. While it is true, saving
        // over the file goes through dialog 1222.
        doc->m_bUnreadable = unreadable || result == ModuleReadResult::Partial;
        if (doc->m_bUnreadable) ReportReadInPart(this, path, unreadable);
    }
    doc->SetModifiedFlag(false);
}

// Places this window in its cell for the current number of child windows. A minimized one is left
// alone, as setting its geometry would disturb its minimized state.
void CFileCulView::ArrangeFrame(bool activate) {
    CMDIChildWnd* frame = GetParentFrame();
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area || frame->isMinimized()) return;
    const QRect placement = orv::ToQRect(GetChildPlacementRect(area, false));
    const int n = CountChildFrames(area);
    frame->setGeometry(ArrangeFrameCell(placement, n, GetChildPlacementIndex(area, this),
                                        g_settings.WindowOrganizationType));
    if (activate) area->setActiveSubWindow(frame);
}

// `item` is the list's key for a cursor, not its row. The images are copied and appended to
// `formats`, which the caller owns, so edits there do not touch the list until ReplaceCursor. An
// unknown key changes nothing, and a program view leaves `name` untouched.
void CFileCulView::CopyItemImages(int item, CursorObjectList& formats, QString* name) {
    const CIconGroup* group = m_wndList->FindItemByKey(item);
    if (!group) return;
    if (name && !m_bProgram) *name = orv::ToQString(group->m_strName);
    for (int i = 0; i < group->GetImageCount(); ++i)
        formats.push_back(std::make_unique<CCursorObject>(*group->GetImage(i)));
}

QString CFileCulView::GetItemName(int item) {
    int row = -1;
    const CIconGroup* group = m_wndList->FindItemByKey(item, &row);
    return group ? m_wndList->ItemName(*group, row) : QString();
}

// Takes an edited cursor back. If its key is gone from a library, the cursor is added as a new
// item; a program file takes no new ones, so there the user is told and the edit is refused.
bool CFileCulView::ReplaceCursor(int item, CCursorDoc* document) {
    if (!document) return false;
    if (m_wndList->FindItemByKey(item)) {
        m_wndList->UpdateItemImage(item, document);
    } else if (!m_bProgram) {
        const int count = m_wndList->GetCount();
        m_wndList->AddCursorObjectItem(document, nullptr);
        // The count shows whether the item was really added. When it was not, the modified flag
        // stays as it was and the caller gets false.
        if (m_wndList->GetCount() == count) return false;
    } else {
        Prompts().Message(QStringLiteral("The cursor is no longer in the program file \"%1\": its changes cannot be "
                                         "saved there.").arg(GetContainerTitle()),
                          MB_ICONEXCLAMATION);
        return false;
    }
    SetModified(true);
    return true;
}

QString CFileCulView::GetContainerTitle() const { return GetDocument() ? GetDocument()->GetTitle() : QString(); }

void CFileCulView::UpdateStatusBar(CMainFrame& frame, bool, unsigned) {
    // Panes up to index 3 are written, so a bar with fewer than four is skipped.
    if (frame.StatusPaneCount() < 4) return;
    const int count = m_wndList->GetCount();
    frame.SetStatusPaneText(1, count == 0 ? AppText(55470) : AppFormat(55468, {QString::number(count)}));
    const std::vector<int> selected = m_wndList->GetSelectedIndices();
    QString selection;
    if (selected.empty()) {
        selection = AppText(55467);
    } else if (selected.size() > 1) {
        selection = AppFormat(55469, {QString::number(selected.size())});
    } else {
        const CIconGroup* group = m_wndList->GetGroup(selected.front());
        // Program cursors are shown by position, counted from 1: row 0 reads as number 1.
        const QString name = m_bProgram ? AppFormat(55473, {QString::number(selected.front() + 1)})
                                        : orv::ToQString(group->GetName());
        selection = AppFormat(55471, {name, orv::ToQString(group->GetDescription(0))});
    }
    frame.SetStatusPaneText(2, selection);
    UpdateModifiedPane();
}

void CFileCulView::UpdateModifiedPane() {
    CDocument* doc = GetDocument();
    if (!g_pMainFrame || !doc || g_pMainFrame->StatusPaneCount() < 4) return;
    if (g_pMainFrame->StatusLayout() < 0) return;
    CMDIChildWnd* frame = GetParentFrame();
    // The pane is shared by all windows, so only the active one may write it; otherwise a
    // background window being saved would show its state for the wrong document.
    if (frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() != frame) return;
    g_pMainFrame->SetStatusPaneText(3, doc->IsModified() ? QStringLiteral("@3 ") : QStringLiteral("   "));
}

void CFileCulView::SetModified(bool modified) {
    if (CDocument* doc = GetDocument()) doc->SetModifiedFlag(modified);
    UpdateModifiedPane();
}

void CFileCulView::AddCursor(const CIconGroup& group, int* index) {
    m_wndList->AddIconImageItem(group, index);
    SetModified(true);
}

// Null `indices` saves the whole library; otherwise the given rows are exported. It does not clear
// the modified flag: OnSaveDocument does that once this returns true. The groups are borrowed from
// the list, which must not change until the write is done.
bool CFileCulView::WriteLibrary(const QString& path, const std::vector<int>* indices) {
    std::vector<const CIconGroup*> groups;
    if (indices) {
        for (int i : *indices)
            if (const CIconGroup* g = m_wndList->GetGroup(i)) groups.push_back(g);
    } else {
        for (int i = 0; i < m_wndList->GetCount(); ++i) groups.push_back(m_wndList->GetGroup(i));
    }
    // Declared outside the lambda because the failure reports below need the details of the write.
    orv::CulWriteResult result;
    const auto write = [&] {
        result = orv::WriteCursorLibrary(orv::QStringToPath(path), groups);
        return result.ok();
    };
    // The library's own file is looked at again as the new one is put in place; an export is not it.
    const DocumentWrite written = indices ? (write() ? DocumentWrite::written : DocumentWrite::failed)
                                          : WriteDocumentFile(path, write);
    // A declined write ends without a failure message, but returns false so that the document
    // stays modified.
    if (written == DocumentWrite::declined) return false;
    if (written == DocumentWrite::failed) {
        // Selected cursors go into a new library: an export, not a save of this one.
        if (indices) ReportLibraryExportFailure(path, result);
        else ReportLibraryWriteFailure(path, result);
        return false;
    }
    // The other holders of the file follow it; a part written (an export) is not this window's
    // copy, so this window too is told when it wrote over its own file.
    CFileCulDoc::NotifyLibraryWritten(path, indices ? nullptr : GetCulDocument());
    return true;
}

void CFileCulView::RefillList() {
    // The selection is kept as row numbers, so it is read before the list is rebuilt and fits only
    // while the rows keep their order.
    const std::vector<int> selected = m_wndList->GetSelectedIndices();
    m_wndList->Create(-1);
    m_wndList->DeselectAll();
    for (int i : selected) m_wndList->SetSel(i, true);
    m_wndList->setFocus();
}

// A negative argument leaves that setting alone: (2, -1, -1) changes just the size. The references
// point into the global settings, so the choice also applies to windows of the same kind opened
// later.
void CFileCulView::SetDisplay(int sizeMode, int colorMode, int showInfo) {
    int& size = m_bProgram ? g_settings.ExeDisplaySize : g_settings.CulDisplaySize;
    int& color = m_bProgram ? g_settings.ExeDisplayColor : g_settings.CulDisplayColor;
    int& info = m_bProgram ? g_settings.ExeShowInfo : g_settings.CulShowInfo;
    if (sizeMode >= 0) m_wndList->m_nViewMode = size = sizeMode;
    if (colorMode >= 0) m_wndList->m_nColorClass = color = colorMode;
    if (showInfo >= 0) {
        m_wndList->m_bShowInfo = showInfo != 0;
        info = showInfo;
    }
    RefillList();
}

void CFileCulView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && g_pMainFrame) {
        g_pMainFrame->PostCommand(33254);
        return;
    }
    CView::keyPressEvent(event);
}

void CFileCulView::focusInEvent(QFocusEvent* event) {
    CView::focusInEvent(event);
    m_wndList->setFocus();
}

void CFileCulView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    // Two nested outlines cover the 2-pixel margin the layout leaves around the list.
    FrameSolidRect(p, r, g_settings.BackgroundColor);
    FrameSolidRect(p, r.adjusted(1, 1, -1, -1), g_settings.BackgroundColor);
    DrawDoubleFrame(p, m_wndList->geometry());
}
