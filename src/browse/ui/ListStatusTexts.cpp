/*
 * Turns a file list's rows and selection into three status texts and writes them beside the title.
 * CListChanges gathers the signals of the model and the selection into one flag; Write takes that
 * flag, has Count rebuild the texts only if it was set or thumbnails are unfinished, and then
 * writes the panes either way.
 */
#include "browse/ui/ListStatusTexts.h"

#include <QItemSelectionModel>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "app/MainFrame.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerListModel.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"

// The slots capture this, so they are tied to m_follower, which dies with the object and takes the
// connections with it.
CListChanges::CListChanges(const CExplorerListCtrl& list) : m_list(list) {
    const auto stale = [this] { m_bStale = true; };
    const CExplorerListModel* model = list.Model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &m_follower, stale);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &m_follower, stale);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &m_follower, stale);
    QObject::connect(model, &QAbstractItemModel::modelReset, &m_follower, stale);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &m_follower, stale);
    QObject::connect(list.SelectionModel(), &QItemSelectionModel::selectionChanged, &m_follower, stale);
}

// The exchange stands first so that the flag is cleared at every look, also while thumbnails are
// still being made.
bool CListChanges::Take() { return std::exchange(m_bStale, false) || !m_list.m_bThumbnailsDone; }

CListStatusTexts::CListStatusTexts(const CExplorerListCtrl& list) : m_list(list), m_changes(list) {}

// The parent folder's row counts nowhere. Folders count as items but add no size and have no part
// in the thumbnail share.
void CListStatusTexts::Count() {
    const CExplorerListModel* model = m_list.Model();
    int items = 0, files = 0, loaded = 0, chosen = 0;
    uint64_t total = 0, selected = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const CExplorerElement* e = model->Element(row);
        if (e->IsParentItem()) continue;
        ++items;
        if (!e->IsFile()) continue;
        ++files;
        total += e->m_dwSize;
        if (e->m_bLoaded) ++loaded;
    }
    for (int row : m_list.SelectedRows()) {
        const CExplorerElement* e = model->Element(row);
        if (!e || e->IsParentItem()) continue;
        ++chosen;
        if (e->IsFile()) selected += e->m_dwSize;
    }
    // Only %1 is replaced, so the first percent sign stays in front of the number: 3 of 8 files
    // loaded gives 300 / 8 = 37, shown as "%37". A list without files shows 0 instead of dividing
    // by zero.
    m_texts = {orv::ToQString(orv::FormatText(orv::LoadString(55544), {items, FormatFileSizeShort(total)})),
               orv::ToQString(orv::FormatText(orv::LoadString(55545), {chosen, FormatFileSizeShort(selected)})),
               QStringLiteral("%%1").arg(files ? loaded * 100 / files : 0)};
}

bool CListStatusTexts::Write(CMainFrame& frame, const QString& title) {
    const bool count = m_changes.Take();
    if (count) Count();
    frame.SetStatusPaneText(1, QStringLiteral(" ") + title);
    // The title is in pane 1 and the texts go to panes 2 to 4. A frame with 3 panes has 2 as its
    // last index, so only the item text is written.
    const int panes = std::min<int>(frame.StatusPaneCount() - 1, static_cast<int>(m_texts.size()) + 1);
    for (int pane = 2; pane <= panes; ++pane) frame.SetStatusPaneText(pane, m_texts[static_cast<size_t>(pane - 2)]);
    return count;
}
