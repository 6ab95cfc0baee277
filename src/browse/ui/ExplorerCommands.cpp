// The File Browser's file commands: selection, rename in place, delete to the trash, and
// cut, copy and paste of files through the clipboard.

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QMimeData>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "settings/AppGlobals.h"
#include "browse/ExplorerElement.h"
#include "browse/ExplorerFileOps.h"
#include "browse/ListedEntries.h"
#include "browse/ui/ExplorerView.h"
#include "browse/ui/FileOperationRunner.h"
#include "image/Cdib.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/DibImage.h"
#include "ui/ClipboardFormats.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileOperations.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"
#include "util/Texts.h"

namespace {

const QString kGnomeMime = QStringLiteral("x-special/gnome-copied-files");


QString FormatId(uint32_t id, std::initializer_list<orv::TextArg> args) {
    return orv::ToQString(orv::FormatText(orv::LoadString(id), args));
}

}  // namespace

bool CExplorerView::OnlyFilesSelected() const {
    return m_nSelFiles > 0 && m_nSelFolders == 0 && m_nSelParent == 0;
}

std::vector<const CExplorerElement*> CExplorerView::SelectedElements(bool withParent) const {
    std::vector<const CExplorerElement*> out;
    for (int row : m_wndList->SelectedRows())
        if (const CExplorerElement* e = m_wndList->Model()->Element(row); e && (withParent || !e->IsParentItem()))
            out.push_back(e);
    return out;
}

void CExplorerView::SelectRows(const std::function<bool(const CExplorerElement&, bool selected)>& keep) {
    SelectListRows(*m_wndList, keep);
    CountSelection();
}

void CExplorerView::OnSelectAll() {
    SelectRows([](const CExplorerElement& e, bool) { return e.IsFile(); });
}

void CExplorerView::OnUnselectAll() {
    SelectRows([](const CExplorerElement&, bool) { return false; });
}

void CExplorerView::OnInvertSelection() {
    SelectRows([](const CExplorerElement& e, bool selected) { return !e.IsParentItem() && !selected; });
}

void CExplorerView::OnRename() {
    CountSelection();
    if (m_nActivePane != 1 || m_nSelFiles + m_nSelFolders != 1 || m_nSelParent) return;
    m_wndList->EditLabel(m_wndList->SelectedRows().front());
}

bool CExplorerView::RenameListItem(int row, const QString& text) {
    CExplorerElement* e = m_wndList->Model()->Element(row);
    if (!e || e->IsParentItem()) return false;
    const std::string newName = orv::ToStdString(text);
    if (newName == e->m_strName) return true;
    if (const std::string why = NameRuleText(newName, true); !why.empty()) {
        m_wndList->AfterRenameEdit([why] { AfxMessageBox(orv::ToQString(why), MB_ICONHAND); });
        return false;
    }
    const std::string oldName = e->m_strName;
    const std::string newPath = e->m_strFolder + newName;
    // The watcher sees the old entry go and the new one come; the list renames its element now.
    switch (RenameExplorerEntry(e->m_strPath, newPath)) {
        case ExplorerRenameResult::Exists:
            m_wndList->AfterRenameEdit([] { AppMessageBoxId(55065, MB_ICONHAND); });
            return false;
        case ExplorerRenameResult::Failed:
            // Removed or renamed by another program while the name was typed.
            if (const int error = errno; IsEntryGone(e->m_strPath)) {
                m_wndList->AfterRenameEdit([path = e->m_strPath] { SayEntriesGone({path}); });
            } else {
                const QString said = orv::ToQString(RenameFailureText(e->m_strPath, newName, error));
                m_wndList->AfterRenameEdit([said] { AfxMessageBox(said, MB_ICONHAND); });
            }
            return false;
        case ExplorerRenameResult::Renamed:
            break;
    }
    SetElementPath(*e, newPath);
    m_pWatch->RenameEntry(oldName, newName);
    m_wndList->Resort();
    return true;
}

void CExplorerView::OnDelete() {
    CountSelection();
    if (m_nActivePane != 1) return;
    if (DeleteExplorerItems(this, ListedEntriesOf(SelectedElements(false)))) m_pWatch->RequestCheck();
}

bool DeleteExplorerItems(QWidget* owner, const std::vector<ListedEntry>& items) {
    if (items.empty()) return false;
    const std::string home = orv::ToStdString(QDir::homePath());
    for (const ListedEntry& e : items) {
        if (e.folder && IsProtectedFromDeletion(e.path, home)) {
            AfxMessageBox(FormatId(62612, {e.path}), MB_ICONHAND);
            return false;
        }
    }
    const QString question =
        items.size() == 1 ? FormatId(62613, {}) : FormatId(62610, {static_cast<int>(items.size())});
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return false;
    std::vector<std::string> gone;
    const std::vector<ListedEntry> present = KeepEntriesStillThere(items, gone);
    SayEntriesGone(gone);
    CFileOperationBusy busy;
    DeleteEntriesToTrash(owner, present);
    return true;
}

void CExplorerView::RenameListedAsSeries(const std::vector<ListedEntry>& entries, const std::string& base, int width) {
    // What changed while the question was open reaches the list first: the watch restarted below
    // starts from the folder as it is and would never report it.
    m_pWatch->CatchUp();
    ApplyFolderChanges();
    const std::string folder = orv::ToStdString(m_strShownFolder);
    std::vector<std::string> gone;
    std::string failed;
    int error = 0;
    std::set<std::string> done;  // the entries renamed (or gone): the first other one failed
    StopFolderWatch();
    {
        CFileOperationBusy busy;
        CExplorerListModel* model = m_wndList->Model();
        failed = RenameEntriesAsSeries(entries, folder, base, width, [model, &done](const std::string& oldPath, const std::string& newPath) {
            done.insert(oldPath);
            if (CExplorerElement* e = model->Element(model->RowOfPath(oldPath))) SetElementPath(*e, newPath);
        }, &gone, &error);
    }
    m_wndList->Resort();
    StartFolderWatch(m_strShownFolder);
    SayEntriesGone(gone);
    if (!failed.empty()) {
        done.insert(gone.begin(), gone.end());
        const auto from = std::find_if(entries.begin(), entries.end(), [&](const ListedEntry& e) { return !done.count(e.path); });
        std::string said = from == entries.end() ? RenameFailureText(failed, error)
                                                 : RenameFailureText(from->path, GetFileNameFromPath(failed), error);
        // The series stops there: the user reads which items it left as they were.
        std::string left;
        for (const ListedEntry& e : entries)
            if (!done.count(e.path)) left += (left.empty() ? "" : ", ") + GetFileNameFromPath(e.path);
        if (!left.empty()) said += "\n" + orv::FormatText(orv::LoadString(62761), {left});
        AfxMessageBox(orv::ToQString(said), MB_ICONHAND);
    }
    if (std::any_of(entries.begin(), entries.end(), [](const ListedEntry& e) { return e.folder; })) m_bTreeRefreshNeeded = true;
}

void CExplorerView::PutFilesOnClipboard(bool cut) {
    CountSelection();
    if (m_nActivePane != 1 || !OnlyFilesSelected()) return;
    std::vector<std::string> paths;
    for (const CExplorerElement* e : SelectedElements(false)) paths.push_back(e->m_strPath);
    PutExplorerFilesOnClipboard(paths, cut);
}

void PutExplorerFilesOnClipboard(const std::vector<std::string>& paths, bool cut, const QImage& givenPicture) {
    // Programs that paste images get the first file's picture when it is one.
    QImage picture = givenPicture;
    if (picture.isNull() && !paths.empty() && GetFileCategory(paths.front()) == 4) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        CDIB dib;
        dib.LoadFromFile(paths.front());
        if (!dib.IsEmpty()) picture = orv::ui::DibToQImage(dib);
        QApplication::restoreOverrideCursor();
    }
    QList<QUrl> urls;
    for (const std::string& path : paths) urls.push_back(orv::LocalFileUrl(path));
    auto* data = new QMimeData;
    data->setData(g_cfFileList, QByteArray::fromStdString(EncodeFileListText(paths, cut)));
    data->setUrls(urls);
    // As text the paths themselves, which a path box takes (not the URLs Qt would offer).
    SetPathsText(*data, paths);
    QByteArray gnome = cut ? "cut" : "copy";
    for (const QUrl& url : urls) gnome += '\n' + url.toEncoded();
    data->setData(kGnomeMime, gnome);
    if (!picture.isNull()) data->setImageData(picture);
    QApplication::clipboard()->setMimeData(data);
}

void SetPathsText(QMimeData& data, const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) text += path + (paths.size() > 1 ? "\r\n" : "");
    if (text.empty()) return;
    // A name that is not UTF-8 goes as its bytes: as Qt text it would name another file.
    if (const QString shown = orv::ToQString(text); shown.toStdString() == text) data.setText(shown);
    else data.setData(QStringLiteral("text/plain"), QByteArray::fromStdString(text));
}

bool ReadExplorerFilesFromClipboard(std::vector<std::string>& paths, bool& cut) {
    paths.clear();
    cut = false;
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data) return false;
    std::vector<std::string> listed;
    const bool ownList = data->hasFormat(g_cfFileList) && ParseFileListText(data->data(g_cfFileList).toStdString(), listed, cut);
    // The URI list holds every name, one with a line break too (the program's own list cannot):
    // it is taken whenever it is there. The cut marker of a file manager goes with it.
    std::vector<std::string> fromUrls;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) fromUrls.push_back(orv::LocalFilePath(url));
    if (!fromUrls.empty()) {
        if (!ownList) {
            const QList<QByteArray> lines = data->data(kGnomeMime).split('\n');
            cut = !lines.isEmpty() && lines.front() == "cut";
        }
        listed = std::move(fromUrls);
    } else if (!ownList) {
        return false;
    }
    // Another program's list is outside input: only absolute paths count. Entries gone since the
    // copy stay, so that the paste names them.
    for (std::string& path : listed)
        if (!path.empty() && path[0] == '/') paths.push_back(std::move(path));
    return !paths.empty();
}

bool CExplorerView::ClipboardHasFiles() {
    // Asked at every update: never a wait on the program that offers the clipboard. Data at hand
    // (the program's own, or a platform that holds it) is read, so that Paste is not offered
    // where it would take nothing.
    QClipboard* clipboard = QApplication::clipboard();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || clipboard->ownsClipboard()) {
        std::vector<std::string> paths;
        bool cut = false;
        return ReadExplorerFilesFromClipboard(paths, cut);
    }
    return orv::ui::ClipboardOffersFormat(g_cfFileList) || orv::ui::ClipboardOffersFormat(QStringLiteral("text/uri-list"));
}

void CExplorerView::OnEditPaste() {
    if (m_strShownFolder.isEmpty() || m_strShownFolder == QStringLiteral("@")) return;
    std::vector<std::string> paths;
    bool cut = false;
    if (!ReadExplorerFilesFromClipboard(paths, cut)) return;
    RunExplorerFileOperation(this, paths, orv::ToStdString(m_strShownFolder), cut, true);
    // A cut is pasted once: the clipboard no longer offers files that have moved.
    if (cut) QApplication::clipboard()->clear();
    m_pWatch->RequestCheck();
}

void CExplorerView::CopySelectionToFolder(const std::string& folder, bool copy, bool renameOnCollision) {
    CountSelection();
    std::vector<ListedEntry> entries;
    bool folders = false, programs = false;
    // Program files never go into the librarian: only the cursors inside them can.
    const bool intoLibrarian = !g_strLibrarianRoot.isEmpty() && (orv::ToQString(folder) + '/').startsWith(g_strLibrarianRoot);
    for (const CExplorerElement* e : SelectedElements(false)) {
        if (intoLibrarian && e->IsFile() && IsProgramFile(e->m_strPath)) {
            programs = true;
            continue;
        }
        folders = folders || e->IsFolder();
        entries.push_back({e->m_strPath, e->IsFolder()});
    }
    if (programs) {
        AppMessageBoxId(entries.empty() ? 55019 : 55020, 0);
        if (entries.empty()) return;
    }
    if (entries.empty()) return;
    RunExplorerFileOperation(this, entries, folder, !copy, renameOnCollision);
    if (folders) m_bTreeRefreshNeeded = true;
    m_pWatch->RequestCheck();
}

void CExplorerView::AddCommands() {
    enum : int {
        ID_SELECT_ALL = 33149,
        ID_UNSELECT_ALL = 33240,
        ID_INVERT_SELECTION = 33154,
        ID_DELETE = 32841,
        ID_RENAME = 33124,
        ID_CUT = 32836,
        ID_COPY = 32833,
        ID_PASTE = 33065,
        ID_NEW_FOLDER = 33021,
    };
    const auto hasItems = [this](CCmdUI& ui) { ui.Enable(m_wndList->Model()->rowCount() > 0); };
    addCommand(ID_SELECT_ALL, [this] { OnSelectAll(); });
    addUpdate(ID_SELECT_ALL, hasItems);
    addCommand(ID_UNSELECT_ALL, [this] { OnUnselectAll(); });
    addUpdate(ID_UNSELECT_ALL, hasItems);
    addCommand(ID_INVERT_SELECTION, [this] { OnInvertSelection(); });
    addUpdate(ID_INVERT_SELECTION, hasItems);
    addCommand(ID_CUT, [this] { PutFilesOnClipboard(true); });
    addUpdate(ID_CUT, [this](CCmdUI& ui) { ui.Enable(m_nActivePane == 1 && OnlyFilesSelected()); });
    addCommand(ID_COPY, [this] { PutFilesOnClipboard(false); });
    addUpdate(ID_COPY, [this](CCmdUI& ui) { ui.Enable(m_nActivePane == 1 && OnlyFilesSelected()); });
    addCommand(ID_PASTE, [this] { OnEditPaste(); });
    addUpdate(ID_PASTE, [](CCmdUI& ui) { ui.Enable(ClipboardHasFiles()); });

    auto shortcut = [this](QKeySequence key, std::function<void()> run) {
        auto* s = new QShortcut(key, this);
        s->setContext(Qt::WidgetWithChildrenShortcut);
        connect(s, &QShortcut::activated, this, std::move(run));
    };
    shortcut(QKeySequence(Qt::Key_F6), [this] { onCommand(ID_RENAME); });
    shortcut(QKeySequence(Qt::Key_Insert), [this] { m_wndTree->BeginNewFolder(); });
    addCommand(ID_NEW_FOLDER, [this] { m_wndTree->BeginNewFolder(); });
    addUpdate(ID_NEW_FOLDER, [this](CCmdUI& ui) { ui.Enable(!m_strShownFolder.isEmpty() && m_strShownFolder != QStringLiteral("@")); });
    m_wndTree->onNewFolder = [this](const QString&) {
        OnTreeSelectionChanged();
        m_nFillRequest = 1;
    };
    shortcut(QKeySequence(Qt::Key_Delete), [this] { onCommand(ID_DELETE); });
    m_wndList->Model()->renameHandler = [this](int row, const QString& name) { return RenameListItem(row, name); };
}
