// The frame's favorites commands (Add to Favorites 32892, also the Favorites button 32891;
// Modify Favorites 32893; one command per favorite, 50000 + index) and the Recently Used box's
// contents.

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QSignalBlocker>

#include <functional>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "settings/AppTexts.h"
#include "app/DocTemplates.h"
#include "bars/Favorites.h"
#include "desktop/FileKindImages.h"
#include "app/VantrelMDI.h"
#include "app/FavoritesDialogs.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "app/ShellView.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "util/Texts.h"

namespace {

constexpr uint32_t kFavoritesYesNo = 0x24;

// The name format of a qualifying document by its template's resource id; 0 for the others.
uint32_t FavoriteNameFormat(int resourceId) {
    switch (resourceId) {
        case 102: return 55462;  // static cursor
        case 103: return 55463;  // animated cursor
        case 104: return 55362;  // cursor library
        case 106: return 55245;  // program file
        case 110: return 55479;  // image
        case 111: return 55313;  // File Browser
        default: return 0;
    }
}

QString FillFavoriteFormat(uint32_t id, const QString& name) {
    return QString::fromStdString(orv::FormatText(AppText(id).toStdString(), {name.toStdString()}));
}

// The 51st would not outlive a restart: refused with a message instead.
void TellFavoritesFull() {
    Prompts().Message(QString::fromStdString(orv::FormatText(AppText(62400).toStdString(), {kMaxFavorites})), 0x30);
}

// A path that no entry could read back (it holds "|/").
void TellFavoriteCannotStore(const QString& path) { Prompts().Message(AppText(62401).arg(path), 0x30); }

// Runs the name dialog until `take` accepts a name: an empty name beeps and asks again; a name in
// use beeps and asks (55263) whether to give another one.
void RunFavoriteNameDialog(CDialFavoriteName& dlg, const QString& path,
                           const std::function<AddFavoriteResult(const QString&)>& take) {
    // Only an empty name, or a Yes after a name in use, goes round again. The other results end
    // the loop. The same dialog object is run each time, so m_strShortcutName still holds the
    // refused name when it reopens.
    for (;;) {
        if (dlg.DoModal() != kIdOk) return;
        const QString name = dlg.m_strShortcutName;
        if (name.isEmpty()) {
            QApplication::beep();
            continue;
        }
        const AddFavoriteResult result = take(name);
        if (result == AddFavoriteResult::added) return;
        if (result == AddFavoriteResult::full) return TellFavoritesFull();
        if (result == AddFavoriteResult::cannotStore) return TellFavoriteCannotStore(path);
        // The one result left here is a name in use.
        QApplication::beep();
        if (Prompts().Message(AppText(55263).arg(name), kFavoritesYesNo) != kIdYes) return;
    }
}

}  // namespace

// Finds what the active child frame would add to the favorites. Null means no frame, no document
// or template, or a kind without a name format. A document can come back with an empty path, as
// when it has not been saved yet, so callers test both. Either out parameter may be null.
CDocument* CMainFrame::FavoriteCandidate(QString* path, QString* proposedName) const {
    CMDIChildWnd* frame = ActiveChildFrame();
    CDocument* doc = frame ? frame->GetActiveDocument() : nullptr;
    if (!doc || !doc->GetDocTemplate()) return nullptr;
    const int resourceId = doc->GetDocTemplate()->GetResourceId();
    const uint32_t format = FavoriteNameFormat(resourceId);
    if (!format) return nullptr;
    QString location = doc->GetPathName();
    // A file browser's location is the folder its view shows, not a document path; without a shell
    // view it stays empty.
    if (resourceId == 111) {
        const CShellView* view = ShellViewOf(frame->GetActiveView());
        location = view ? view->CurrentLocation() : QString();
    }
    if (path) *path = location;
    if (proposedName) {
        // Without a slash lastIndexOf gives -1, so mid(0) takes the whole text. A location ending
        // in a slash, such as "/", leaves nothing after it, and the whole location serves as the
        // name.
        QString name = location.mid(location.lastIndexOf(QLatin1Char('/')) + 1);
        if (name.isEmpty()) name = location;
        // Files lose their last extension: "/home/a/big.arrow.cur" proposes "big.arrow". Folders
        // keep their dots, so "icons.old" stays whole.
        if (resourceId != 111) {
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0) name.truncate(dot);
        }
        *proposedName = FillFavoriteFormat(format, name);
    }
    return doc;
}

void CMainFrame::RegisterFavoritesCommands() {
    addCommand(32892, [this] { OnAddToFavorites(); });
    addCommand(32891, [this] { OnAddToFavorites(); });
    addCommand(32893, [this] { OnModifyFavorites(); });
    // The document alone is not enough: an unsaved one qualifies by kind but has no path to store.
    addUpdate(32892, [this](CCmdUI& ui) {
        QString path;
        ui.Enable(FavoriteCandidate(&path) != nullptr && !path.isEmpty());
    });
    addUpdate(32893, [](CCmdUI& ui) { ui.Enable(!g_astrFavorites.isEmpty()); });
    // The id gives the entry's position in g_astrFavorites: kFavoriteFirstId + 3 opens the fourth.
    // The range covers more ids than there may be entries, so one past the end returns true
    // without opening anything.
    addCommandRange(kFavoriteFirstId, kFavoriteLastId, [](int id) {
        const int index = id - kFavoriteFirstId;
        if (index >= g_astrFavorites.size() || !g_pApp) return true;
        g_pApp->OpenDocumentFile(FavoritePath(g_astrFavorites[index]));
        return true;
    });
}

void CMainFrame::OnAddToFavorites() {
    QString path, proposed;
    CDocument* doc = FavoriteCandidate(&path, &proposed);
    if (!doc) {
        QApplication::beep();
        return;
    }
    if (path.isEmpty()) return;
    // The path is tested with an empty name first, so the user isn't asked to name something that
    // cannot be stored.
    if (!FavoriteEntryFits(QString(), path)) {
        TellFavoriteCannotStore(path);
        return;
    }
    const QString title = doc->GetTitle().isEmpty() ? QFileInfo(path).fileName() : doc->GetTitle();
    // A path already among the favorites is offered for renaming instead of being added twice.
    // This comes before the limit check because a rename needs no free place.
    if (FavoritePathExists(path)) {
        if (Prompts().Message(AppText(55262).arg(title), kFavoritesYesNo) != kIdYes) return;
        CDialRenameFavorite dlg(this);
        dlg.m_strDocumentName = title;
        dlg.m_strShortcutName = GetFavoriteNameByPath(path);
        // The entry is looked up before the dialog runs, because OK overwrites m_strShortcutName
        // with the new name.
        const int index = FindFavoriteByName(dlg.m_strShortcutName);
        RunFavoriteNameDialog(dlg, path, [index, &path](const QString& name) {
            if (!FavoriteEntryFits(name, path)) return AddFavoriteResult::cannotStore;
            if (FavoriteNameExists(name)) return AddFavoriteResult::nameExists;
            if (index >= 0 && index < g_astrFavorites.size()) {
                // The entry is rewritten in place and the list sorted afterwards. Sorting may move
                // it, so index must not be used after this point.
                g_astrFavorites[index] = name + QLatin1Char('|') + path;
                SortFavorites();
            }
            // Nothing was added, but this result is the one that closes the name dialog's loop
            // without a message.
            return AddFavoriteResult::added;
        });
        return;
    }
    // Checked before the dialog opens, so that no name is typed in vain.
    if (g_astrFavorites.size() >= kMaxFavorites) {
        TellFavoritesFull();
        return;
    }
    CDialAddFavorite dlg(this);
    dlg.m_strDocumentName = title;
    dlg.m_strShortcutName = proposed;
    RunFavoriteNameDialog(dlg, path, [&path](const QString& name) { return AddFavorite(name, path); });
}

void CMainFrame::OnModifyFavorites() {
    CDialModifyFavorites dlg(this);
    dlg.m_astrFavorites = g_astrFavorites;
    // The list is replaced as a whole on OK; Cancel drops every rename and deletion made in the
    // dialog.
    if (dlg.DoModal() == kIdOk) g_astrFavorites = dlg.m_astrFavorites;
}

// ---------------------------------------------------------------------------------------------
// The Recently Used box: the recently used paths with their file-kind images, and the active
// window's location selected (a folder or address not in the list shows as a temporary first
// entry). Paths compare exactly and stay as typed.

void CMainFrame::FillRecentlyUsedCombo() {
    if (!m_pRecentBox) return;
    // Keeps the box from signalling these changes as if the user had picked or typed an entry.
    const QSignalBlocker block(m_pRecentBox);
    m_pRecentBox->setCurrentIndex(-1);
    m_pRecentBox->setEditText(QString());
    m_pRecentBox->clear();
    for (const QString& entry : g_astrRecentlyUsed) m_pRecentBox->addItem(FileKindImage(GetFileTypeInfo(entry)), entry);
    // clear() has removed the temporary entry too. If the flag stayed set, SyncRecentlyUsedBox
    // would remove the first real entry instead.
    m_bTemporaryRecentEntry = false;
    // Forced, since the rebuilt box has lost its selection even when the location is the same as
    // before.
    SyncRecentlyUsedBox(true);
}

void CMainFrame::SyncRecentlyUsedBox(bool force) {
    // The box is left alone while the user is typing in it, even when force is set.
    if (!m_pRecentBox || m_pRecentBox->lineEdit()->hasFocus()) return;
    QString location;
    int temporaryImage = -1;
    if (CMDIChildWnd* frame = ActiveChildFrame()) {
        auto* shell = dynamic_cast<CVantrelMDI*>(frame);
        CDocument* doc = frame->GetActiveDocument();
        const CShellView* view = ShellViewOf(frame->GetActiveView());
        const QString current = view ? view->CurrentLocation() : QString();
        // A downloaded document is known by its address until it is saved as a file of its own.
        if (shell && !shell->m_strSourceUrl.isEmpty() && (!doc || doc->GetPathName().isEmpty())) {
            location = shell->m_strSourceUrl;
        } else if (view && view->GetShellViewKind() == ShellViewKind::browser && doc && doc->GetPathName().isEmpty()) {
            location = current;
            temporaryImage = kFileKindWebImage;
        } else if (view && view->GetShellViewKind() == ShellViewKind::explorer) {
            location = current;
            temporaryImage = kFileKindFolderImage;
        } else if (doc) {
            location = doc->GetPathName();
        }
    }
    // An unchanged location needs no work, unless the box has just been refilled.
    if (!force && location == m_strLastSyncedLocation) return;
    const QSignalBlocker block(m_pRecentBox);
    // The temporary entry sits at row 0 and shifts the others down by one. It has to go before the
    // lookup below, which takes a position in g_astrRecentlyUsed as the row in the box: position 2
    // must be row 2.
    if (m_bTemporaryRecentEntry && m_pRecentBox->count() > 0) {
        m_pRecentBox->removeItem(0);
        m_bTemporaryRecentEntry = false;
    }
    m_strLastSyncedLocation = location;
    const int index = location.isEmpty() ? -1 : static_cast<int>(g_astrRecentlyUsed.indexOf(location));
    // The list may hold entries that the box has not been filled with yet, hence the test against
    // count().
    if (index >= 0 && index < m_pRecentBox->count()) {
        m_pRecentBox->setCurrentIndex(index);
    } else if (temporaryImage >= 0 && !location.isEmpty() && location != QLatin1String("@")) {
        m_pRecentBox->insertItem(0, FileKindImage(temporaryImage), location);
        m_bTemporaryRecentEntry = true;
        m_pRecentBox->setCurrentIndex(0);
    } else {
        m_pRecentBox->setCurrentIndex(-1);
        m_pRecentBox->setEditText(QString());
    }
}
