// The library shown in the bar: its cursors edited in place, the save questions on leaving, the
// hand-over with cursor windows and other lists (AddToLibrarian).

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "app/WindowArrangement.h"
#include "cursor/CursorObject.h"
#include "cursor/IconGroup.h"
#include "cursor/ui/CursorDoc.h"
#include "library/AnyFileCursors.h"
#include "library/CursorLibrary.h"
#include "library/ModuleCursors.h"
#include "library/ui/FileCulDoc.h"
#include "library/ui/FileCulView.h"
#include "library/ui/IconListBox.h"
#include "library/ui/LibraryDialogs.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/MDIChildWnd.h"
#include "librarian/LibTreeCtrl.h"
#include "librarian/LibrarianText.h"
#include "librarian/LibraryBar.h"

#include "librarian/ItemCommands.h"
#include "librarian/LibrarianTransfer.h"
#include "librarian/core/LibrarianPaths.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"

namespace lib = orv::librarian;

namespace {
// Cursors of the files, unnamed ones named after their file ("%s %d" when a file holds several).
// `notRead` gets the files that gave none.
IconGroupArray ReadCursorsOfFiles(const QStringList& files, QStringList& notRead) {
    IconGroupArray all;
    for (const QString& file : files) {
        IconGroupArray groups;
        LoadCursorsFromFile(groups, orv::ToStdString(file));
        if (groups.empty()) notRead << file;
        const std::string base = orv::ToStdString(QFileInfo(file).completeBaseName());
        int number = 0;
        for (auto& group : groups) {
            ++number;
            if (group && group->m_strName.empty())
                group->m_strName = groups.size() == 1 ? base : base + ' ' + std::to_string(number);
            if (group) all.push_back(std::move(group));
        }
    }
    return all;
}

// The same cursor in both copies: its images, hot spots and rates (ids are new at each read).
bool SameCursorContent(const CIconGroup& a, const CIconGroup& b) {
    if (a.m_bAnimated != b.m_bAnimated || a.GetImageCount() != b.GetImageCount()) return false;
    for (int i = 0; i < a.GetImageCount(); ++i) {
        const CIconImage* x = a.GetImage(i);
        const CIconImage* y = b.GetImage(i);
        if (!x || !y) {
            if (x != y) return false;
            continue;
        }
        if (x->m_wHotSpotX != y->m_wHotSpotX || x->m_wHotSpotY != y->m_wHotSpotY || x->m_wRate != y->m_wRate)
            return false;
        std::vector<uint8_t> bytesX, bytesY;
        x->AppendTo(bytesX);
        y->AppendTo(bytesY);
        if (bytesX != bytesY) return false;
    }
    return true;
}

// Pairs the cursors of the saved file and of the list: the same name and content first, then the
// same content under another name (a rename), then the same name with other content. The pairs
// tell whether the cursors both copies hold stand in another order.
LibraryCopiesDiff CompareLibraryCopies(const std::vector<const CIconGroup*>& savedGroups,
                                       const std::vector<const CIconGroup*>& hereGroups) {
    LibraryCopiesDiff diff;
    const auto name = [](const CIconGroup* group) {
        return group->m_strName.empty() ? QStringLiteral("(no name)") : orv::ToQString(group->m_strName);
    };
    std::vector<size_t> saved(savedGroups.size()), here(hereGroups.size());
    std::iota(saved.begin(), saved.end(), size_t{0});
    std::iota(here.begin(), here.end(), size_t{0});
    std::vector<std::pair<size_t, size_t>> pairs;  // the list's index, the saved file's index
    const auto pairUp = [&](const std::function<bool(const CIconGroup&, const CIconGroup&)>& same,
                            const std::function<void(const CIconGroup&, const CIconGroup&)>& told) {
        for (auto h = here.begin(); h != here.end();) {
            const auto s = std::find_if(saved.begin(), saved.end(),
                                        [&](size_t g) { return same(*hereGroups[*h], *savedGroups[g]); });
            if (s == saved.end()) {
                ++h;
                continue;
            }
            if (told) told(*hereGroups[*h], *savedGroups[*s]);
            pairs.emplace_back(*h, *s);
            saved.erase(s);
            h = here.erase(h);
        }
    };
    pairUp([](const CIconGroup& a, const CIconGroup& b) { return a.m_strName == b.m_strName && SameCursorContent(a, b); },
           nullptr);
    pairUp(SameCursorContent, [&](const CIconGroup& h, const CIconGroup& s) {
        diff.renamed << QStringLiteral("%1 as %2").arg(name(&h), name(&s));
    });
    pairUp([](const CIconGroup& a, const CIconGroup& b) { return a.m_strName == b.m_strName; },
           [&](const CIconGroup& h, const CIconGroup&) { diff.changed << name(&h); });
    for (size_t g : saved) diff.onlySaved << name(savedGroups[g]);
    for (size_t g : here) diff.onlyHere << name(hereGroups[g]);
    std::sort(pairs.begin(), pairs.end());
    diff.reordered = !std::is_sorted(pairs.begin(), pairs.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
    return diff;
}
}  // namespace

bool CLibraryBar::WriteShownLibrary(bool* declined, bool closing) {
    if (declined) *declined = false;
    if (!m_bLibraryReadable && QFileInfo::exists(m_strLibraryPath) && QFileInfo(m_strLibraryPath).size() > 0) {
        // Not a library we could read: writing would lose what the file holds.
        ReportLibraryWriteFailure(m_strLibraryPath, {orv::kCulErrReplace});
        return false;
    }
    const bool stale = m_bLibraryStale && QFileInfo::exists(m_strLibraryPath);
    // A library window saved the file after the list was read (the list is the older copy), or
    // another program changed it since the list was read or written. Asked only while the
    // program runs; at its end the newer file stays.
    if (stale || IsChangedSince(m_libraryStamp, m_strLibraryPath)) {
        if (m_bClosing) return false;
        int answer = IDNO;
        if (stale || closing) {
            answer = AskOverwriteNewerLibrary(stale, closing);
        } else {
            // Asked as every document asks.
            answer = AskOverwriteChangedFile(m_strLibraryPath) ? IDYES : IDNO;
            setFocus();
        }
        if (answer != IDYES) {
            // At a close only No drops the changes; before it goes on, Cancel keeps them.
            if (declined) *declined = answer == IDNO && closing;
            return false;
        }
    }
    std::vector<const CIconGroup*> groups;
    for (int i = 0; i < m_pCursorList->GetCount(); ++i) groups.push_back(m_pCursorList->GetGroup(i));
    const orv::CulWriteResult result = orv::WriteCursorLibrary(orv::ToStdString(m_strLibraryPath), groups);
    if (!result.ok()) {
        ReportLibraryWriteFailure(m_strLibraryPath, result);
        return false;
    }
    m_bLibraryReadable = true;
    m_bLibraryStale = false;
    m_libraryStamp = ReadDiskFileStamp(m_strLibraryPath);
    CFileCulDoc::NotifyLibraryWritten(m_strLibraryPath, static_cast<CLibrarianBarBase*>(this));
    return true;
}

void CLibraryBar::ReadShownLibraryList() {
    IconGroupArray groups;
    m_libraryStamp = ReadDiskFileStamp(m_strLibraryPath);
    const ModuleReadResult read = LoadModuleCursors(groups, orv::ToStdString(m_strLibraryPath));
    // A file that is not a library, or one read only in part, is never written over.
    m_bLibraryReadable = IsReadWhole(read);
    m_bLibraryStale = false;
    m_pCursorList->FillFromArray(groups);
}

int CLibraryBar::AskOverwriteNewerLibrary(bool byWindow, bool closing) {
    IconGroupArray saved;
    LoadModuleCursors(saved, orv::ToStdString(m_strLibraryPath));
    std::vector<const CIconGroup*> savedGroups, here;
    for (const auto& group : saved)
        if (group) savedGroups.push_back(group.get());
    for (int i = 0; i < m_pCursorList->GetCount(); ++i)
        if (const CIconGroup* group = m_pCursorList->GetGroup(i)) here.push_back(group);
    const QString text = LibrarianNewerFileText(m_strLibraryPath, CompareLibraryCopies(savedGroups, here), byWindow, closing);
    // The default keeps everything: No before a close drops the changes.
    const int answer = closing ? AppMessageBox(text, MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3)
                               : AppMessageBox(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
    setFocus();
    return answer == IDYES || answer == IDNO ? answer : IDCANCEL;
}

int CLibraryBar::AskAboutLinkedWindows(QMdiArea* area) {
    if (!area || CountModifiedLinkedWindows(area, this) == 0) return kIdNo;
    if (g_settings.LibrarianConfirmSave == 0) return kIdYes;
    QString size, date;
    FileSizeAndDateLines(m_strLibraryPath, size, date);
    const int answer = LibraryPrompts().SaveLibraryDocs(m_strLibraryPath, size, date);
    setFocus();
    return answer == kIdYes || answer == kIdNo ? answer : kIdCancel;
}

bool CLibraryBar::SaveLibraryDocsPrompt(bool* windowsSaved) {
    QMdiArea* area = g_pMainFrame && !m_bClosing ? g_pMainFrame->MdiArea() : nullptr;
    const int answer = AskAboutLinkedWindows(area);
    if (answer == kIdCancel) return false;
    const bool saved = answer == kIdYes;
    if (area) CloseLinkedWindows(area, this, saved);
    if (windowsSaved) *windowsSaved = saved;
    return true;
}

bool CLibraryBar::SaveLibraryChanges(bool reset, bool* keptOnNo) {
    if (keptOnNo) *keptOnNo = false;
    if (m_nLibraryShown != 1) return true;
    const bool ask = g_settings.LibrarianConfirmSave != 0;
    // The cursor windows are asked about first and write back as answered, but close only once
    // the library is written or left as it is: a No or a failure below keeps them open.
    QMdiArea* area = g_pMainFrame && !m_bClosing ? g_pMainFrame->MdiArea() : nullptr;
    const int windowsAnswer = AskAboutLinkedWindows(area);
    if (windowsAnswer == kIdCancel) return false;
    const bool windowsSaved = windowsAnswer == kIdYes;
    if (windowsSaved && !WriteBackLinkedWindows(area, this)) return false;
    if (m_bLibraryModified) {
        bool write = true;
        if (m_pCursorList->GetCount() > 0 && ask) {
            const int answer = Prompts().SaveChanges(m_strLibraryName);
            setFocus();
            if (answer == 2) return false;
            write = answer == 6;
            // No drops the edits: the list shows the file again, for the callers that stay here.
            if (!write && keptOnNo)
                *keptOnNo = true;
            else if (!write)
                ReadShownLibraryList();
        }
        // A failed write keeps the changes and the library. Without the save question nothing
        // else would let the user leave it: asked, leaving drops the changes only on Yes.
        if (write && !WriteShownLibrary() &&
            (ask || m_bSavingQuietly ||
             AppMessageBox(AppFormat(59942, {m_strLibraryName}), MB_YESNO | MB_ICONEXCLAMATION) != IDYES))
            return false;
    }
    if (area) CloseLinkedWindows(area, this, false);
    if (reset || windowsSaved) m_bLibraryModified = false;
    return true;
}

bool CLibraryBar::SaveLibraryChangesQuietly() {
    const int saved = g_settings.LibrarianConfirmSave;
    g_settings.LibrarianConfirmSave = 0;
    m_bSavingQuietly = true;
    const bool ok = SaveLibraryChanges(true);
    m_bSavingQuietly = false;
    g_settings.LibrarianConfirmSave = saved;
    return ok;
}

bool CLibraryBar::SaveShownLibraryForClose(bool exiting) {
    if (m_nLibraryShown != 1 || !m_pCursorList->isEnabled() || !m_bLibraryModified) return true;
    int answer = kIdYes;
    if (g_settings.LibrarianConfirmSave != 0) {
        answer = Prompts().SaveChanges(LibrarianHeldLibraryName(m_strLibraryPath));
        if (answer == kIdCancel) return false;
    }
    // A write that failed has said why and keeps the program, the list and its changes. Before
    // writing over a newer file the question offers Cancel, which keeps them too; its No keeps
    // that file, and the close goes on as after No.
    bool declined = false;
    if (answer == kIdYes && !WriteShownLibrary(&declined, true) && !declined) return false;
    m_bLibraryModified = false;
    // No drops the changes: the list is read from the file again (at the exit nothing is left to show).
    if ((answer != kIdYes || declined) && !exiting) m_strCurrentPath = QStringLiteral("@");
    return true;
}

bool CLibraryBar::SaveShownLibraryChanges() {
    if (m_nLibraryShown != 1 || !m_pCursorList->isEnabled() || !m_bLibraryModified) return true;
    if (!WriteShownLibrary()) return false;
    m_bLibraryModified = false;
    return true;
}

void CLibraryBar::FolderMoved(const QString& from, const QString& to) {
    auto follow = [&](QString& path) {
        if (path == from || path.startsWith(from + '/')) path = to + path.mid(from.size());
    };
    follow(m_strLibraryPath);
    follow(m_strNewLibraryPath);
    const QString shown = m_strCurrentPath;
    if (m_strCurrentPath != QLatin1String("@")) follow(m_strCurrentPath);
    // The shown folder's items and its watch are those of the old place: read it where it is.
    if (m_nLibraryShown == 0 && shown != m_strCurrentPath) m_reload.RequestNow();
}

void CLibraryBar::OpenSelectedLibrary() {
    if (m_pTree->GetSelectedItemKind() != lib::kKindLibrary || !SaveLibraryChanges(true) || !g_pApp) return;
    g_bOpenFromLibrarian = true;
    CDocument* doc = g_pApp->OpenDocumentFile(m_pTree->GetSelectedPath());
    g_bOpenFromLibrarian = false;
    if (doc) m_pCursorList->setEnabled(false);
}

// ----- cursor windows

void CLibraryBar::CopyItemImages(int item, CursorObjectList& formats, QString* name) {
    const CIconGroup* group = m_pCursorList->FindItemByKey(item);
    if (!group) return;
    if (name) *name = orv::ToQString(group->m_strName);
    for (int i = 0; i < group->GetImageCount(); ++i) formats.push_back(std::make_unique<CCursorObject>(*group->GetImage(i)));
}

bool CLibraryBar::ReplaceCursor(int item, CCursorDoc* document) {
    if (!document) return false;
    if (m_nLibraryShown == 1 && m_pCursorList->FindItemByKey(item)) {
        m_pCursorList->UpdateItemImage(item, document);
        m_bLibraryModified = true;
        return true;
    }
    // The cursor left the library: a save that wrote nowhere must not pass for one.
    AppMessageBox(AppFormat(59941, {document->GetTitle()}), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CLibraryBar::LinkedWindowsFollowNames() {
    if (g_pMainFrame && g_pMainFrame->MdiArea()) UpdateLinkedWindowTitles(g_pMainFrame->MdiArea(), this);
}

void CLibraryBar::InsertLibraryCursor(CCursorDoc* document, int* position) {
    if (m_nLibraryShown != 1 || !document) return;
    m_pCursorList->AddCursorObjectItem(document, position);
    m_bLibraryModified = true;
}

CCursorContainer* CLibraryBar::AddCursorToShownLibrary(const QString& file, const QString& name, int& item) {
    item = 0;
    if (m_nLibraryShown != 1 || !m_pCursorList->isEnabled() || !m_bLibraryReadable) return nullptr;
    IconGroupArray groups;
    LoadCursorsFromFile(groups, orv::ToStdString(file));
    if (groups.empty() || !groups.front()) return nullptr;
    groups.front()->m_strName = orv::ToStdString(name);
    item = groups.front()->m_nId;
    int at = m_pCursorList->GetCaretIndex();
    m_pCursorList->DeselectAll();
    m_pCursorList->InsertGroup(std::clamp(at < 0 ? m_pCursorList->GetCount() : at, 0, m_pCursorList->GetCount()),
                               std::move(groups.front()));
    m_bLibraryModified = true;
    return this;
}

// ----- hand-over from other lists

void CLibraryBar::AddToLibrarian() {
    CDragRecord& r = g_dragRecord;
    const int code = r.nTransferSource;
    if (r.bFromCursorList) {
        if (code == kTransferCursorsToLibrarianList) AddListCursors(false);
        else if (code == kTransferCursorsToLibrarianFolder) AddListCursors(true);
        return;
    }
    if (code == kTransferFilesToLibrarianCursors) {
        const QStringList files = r.dragFiles;
        const int index = r.nDropIconIndex;
        r.nTransferSource = kTransferNone;
        r.nDropIconIndex = -1;
        if (m_nLibraryShown != 1 || !m_pCursorList->isEnabled() || !m_bLibraryReadable) {
            QApplication::beep();
            return;
        }
        InsertCursorsFromFiles(files, index);
    } else if (code == kTransferFilesToLibraryNode) {
        const QString library = r.strDropLibraryPath;
        const QStringList files = r.dragFiles;
        r.nTransferSource = kTransferNone;
        r.nDropIconIndex = -1;
        AddCursorsToLibraryFile(library, files);
    }
}

int CLibraryBar::InsertCursorsFromFiles(const QStringList& paths, int index) {
    // The cursor windows of this library are settled first: the list is about to change under them.
    if (!SaveLibraryDocsPrompt()) return 0;
    // Files of the kinds that hold cursors: what bears such a name but cannot be read is named
    // with the others that gave none.
    QStringList files, notRead;
    for (const QString& path : paths)
        if (IsResourceContainerFile(orv::ToStdString(path))) (QFileInfo(path).isFile() ? files : notRead) << path;
    if (files.isEmpty() && notRead.isEmpty()) return 0;
    int total = 0;
    {
        CLibrarianBusy busy;
        if (g_pMainFrame) g_pMainFrame->BeginProgress(LibStr(55481));
        m_pCursorList->setUpdatesEnabled(false);
        m_pCursorList->DeselectAll();
        int at = index < 0 || index > m_pCursorList->GetCount() ? m_pCursorList->GetCount() : index;
        for (qsizetype k = 0; k < files.size(); ++k) {
            if (g_pMainFrame) g_pMainFrame->SetProgress(static_cast<uint64_t>(k), static_cast<uint64_t>(files.size()));
            const int read = AddCursorsFromFile(orv::ToStdString(files[k]), std::string(), [&](CIconGroup& cursor) {
                m_pCursorList->InsertGroup(at, std::make_unique<CIconGroup>(cursor));
                m_pCursorList->SetSel(at++, true);
            });
            if (read == 0) notRead << files[k];
            total += read;
        }
        m_pCursorList->setUpdatesEnabled(true);
        if (g_pMainFrame) g_pMainFrame->EndProgress();
    }
    SayFilesWithoutCursors(files.size() + notRead.size(), notRead, total, 55656, 55663, MB_OK | MB_ICONASTERISK);
    if (total > 0) m_bLibraryModified = true;
    m_pCursorList->setFocus();
    return total;
}

// Files dropped on a library node: their cursors go in front of the library's own.
bool CLibraryBar::AddCursorsToLibraryFile(const QString& library, const QStringList& paths) {
    QStringList files, notRead;
    for (const QString& path : paths)
        if (path != library && IsResourceContainerFile(orv::ToStdString(path))) (QFileInfo(path).isFile() ? files : notRead) << path;
    if (library.isEmpty() || (files.isEmpty() && notRead.isEmpty())) {
        QApplication::beep();
        return false;
    }
    if (library == m_strLibraryPath && m_nLibraryShown == 1) {
        return InsertCursorsFromFiles(files, 0) > 0;
    }
    IconGroupArray existing;
    if (!ReadLibraryTarget(library, existing)) return false;
    IconGroupArray all = ReadCursorsOfFiles(files, notRead);
    const int read = static_cast<int>(all.size());
    if (all.empty()) {
        SayFilesWithoutCursors(notRead.size(), notRead, 0, 55616, 55617, MB_OK | MB_ICONHAND);
        return false;
    }
    for (auto& group : existing) all.push_back(std::move(group));
    const orv::CulWriteResult result = orv::WriteCursorLibrary(orv::ToStdString(library), orv::GroupPointers(all));
    if (!result.ok()) {
        ReportLibraryWriteFailure(library, result);
        return false;
    }
    SayFilesWithoutCursors(files.size(), notRead, read, 55616, 55617, MB_OK | MB_ICONASTERISK);
    return true;
}

bool CLibraryBar::ReadLibraryTarget(const QString& library, IconGroupArray& existing) const {
    QString why;
    if (IsLibraryOpenInWindow(library))
        why = QStringLiteral("it is open in a library window; add them there, or close that window first");
    else if (!IsReadWhole(LoadModuleCursors(existing, orv::ToStdString(library))))
        why = FileNotReadWords(library, QStringLiteral("it could not be read whole (it is damaged or cut short), and "
                                                      "writing it again would lose what was not read"));
    if (why.isEmpty()) return true;
    existing.clear();
    AppMessageBox(QStringLiteral("The cursors were not added to %1: %2.").arg(library, why), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Cursors of a cursor list: into the shown library (toTree false) or onto a library node.
void CLibraryBar::AddListCursors(bool toTree) {
    CDragRecord& r = g_dragRecord;
    auto* source = dynamic_cast<CIconListBox*>(r.pDragSourceList.data());
    const std::vector<int> indices = r.dragSelItems;
    const bool copy = r.bDragCopy;
    const QString baseName = r.strTransferName;
    r.strTransferName.clear();
    if (!source || indices.empty()) return;
    const auto makeCopies = [&] {
        std::vector<std::unique_ptr<CIconGroup>> copies;
        int number = 0;
        for (int index : indices) {
            const CIconGroup* group = source->GetGroup(index);
            if (!group) continue;
            auto item = std::make_unique<CIconGroup>(*group);
            ++number;
            if (item->m_strName.empty() && !baseName.isEmpty())
                item->m_strName =
                    orv::ToStdString(indices.size() == 1 ? baseName : QStringLiteral("%1 %2").arg(baseName).arg(number));
            if (!copy) item->m_nId = group->m_nId;  // a move keeps the cursor's identity
            copies.push_back(std::move(item));
        }
        return copies;
    };
    if (toTree) {
        const QString target = m_pTree->GetItemPath(m_pTree->ItemOfIndex(r.hDropTreeItem));
        IconGroupArray existing;
        if (target.isEmpty() || target == m_pTree->GetSelectedPath()) {
            QApplication::beep();
            return;
        }
        if (!ReadLibraryTarget(target, existing)) return;
        // A move takes the cursors out of the shown library: its cursor windows are settled first,
        // so that edits saved from them go along and no window stays on a cursor that left.
        const bool move = !copy && source == m_pCursorList;
        if (move && !SaveLibraryDocsPrompt()) return;
        std::vector<std::unique_ptr<CIconGroup>> copies = makeCopies();
        if (copies.empty()) return;
        for (auto& group : existing) copies.push_back(std::move(group));
        const orv::CulWriteResult result = orv::WriteCursorLibrary(orv::ToStdString(target), orv::GroupPointers(copies));
        if (!result.ok()) {
            ReportLibraryWriteFailure(target, result);
            return;
        }
        if (move) {
            m_pCursorList->setUpdatesEnabled(false);
            for (auto it = indices.rbegin(); it != indices.rend(); ++it) m_pCursorList->DeleteItem(*it);
            m_pCursorList->DeselectAll();
            if (m_pCursorList->GetCount() > 0) {
                const int at = std::min(indices.front(), m_pCursorList->GetCount() - 1);
                m_pCursorList->SetSel(at, true);
                m_pCursorList->SetTopIndex(at);
            }
            m_pCursorList->setUpdatesEnabled(true);
            m_bLibraryModified = true;
        }
        return;
    }
    if (m_nLibraryShown != 1 || !m_pCursorList->isEnabled() || !m_bLibraryReadable) {
        QApplication::beep();
        return;
    }
    int insertAt = r.nDropIconIndex;
    std::vector<std::unique_ptr<CIconGroup>> copies = makeCopies();
    if (copies.empty()) return;
    if (!copy) {
        std::vector<int> sorted = indices;
        std::sort(sorted.rbegin(), sorted.rend());
        source->setUpdatesEnabled(false);
        for (int index : sorted) {
            if (source == m_pCursorList && insertAt > index) --insertAt;
            source->DeleteItem(index);
        }
        source->setUpdatesEnabled(true);
        if (auto* view = dynamic_cast<CFileCulView*>(source->parentWidget())) view->SetModified(true);
    }
    if (insertAt < 0 || insertAt > m_pCursorList->GetCount()) insertAt = m_pCursorList->GetCount();
    m_pCursorList->setUpdatesEnabled(false);
    m_pCursorList->DeselectAll();
    for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
        m_pCursorList->InsertGroup(insertAt, std::move(*it));
        m_pCursorList->SetSel(insertAt, true);
    }
    m_pCursorList->setUpdatesEnabled(true);
    m_bLibraryModified = true;
}
