/*
 * Keeps lists of recently opened paths and turns their menu commands back into files to open. A
 * path enters through AddFile, which makes it absolute and hands it to the first list whose filter
 * accepts it. Menu entries get the list's first id plus their index, and OnOpenRecentFile reverses
 * that sum. ReadList also records a baseline in m_read, which WriteList needs to merge with the
 * settings file. The destructor writes every list, so a store that is set must still be alive
 * then.
 */
#include "bars/MruFileManager.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

#include "platform/ProfileStore.h"
#include "platform/core/SharedFile.h"
#include "bars/MenuResource.h"

// The size is held at 0 or more: a negative one would keep the trimming loop in Add running on an
// empty list.
CMruFileList::CMruFileList(int firstId, QString section, QString entryFormat, Filter filter, int size, int displayLength,
                           int numberingStart)
    : m_nFirstId(firstId),
      m_strSection(std::move(section)),
      m_strEntryFormat(std::move(entryFormat)),
      m_filter(std::move(filter)),
      m_nSize(std::max(size, 0)),
      m_nDisplayLength(displayLength),
      m_nStart(numberingStart) {}

void CMruFileList::Add(const QString& path) {
    // Taking the path out first keeps it unique. With size 3 and a, b, c, adding c gives c, a, b;
    // adding d then gives d, c, a.
    m_entries.removeAll(path);
    m_entries.prepend(path);
    while (m_entries.size() > m_nSize) m_entries.removeLast();
}

void CMruFileList::Remove(int index) {
    if (index < 0 || index >= m_entries.size()) return;
    // A path opened in this run is not in the baseline yet. Noting it there marks it as removed by
    // this run, so a copy already in the file does not come back at the merge.
    if (!m_read.contains(m_entries[index])) m_read << m_entries[index];
    m_entries.removeAt(index);
}

namespace {
QString EntryName(const QString& format, int n) {
    QString name = format;
    name.replace(QLatin1String("%d"), QString::number(n));
    return name;
}
}  // namespace

namespace {

QStringList EntriesOf(const CProfileStore& store, const QString& section, const QString& format, int size) {
    QStringList entries;
    // Slots count from 1 and gaps close up: values in slots 1 and 3 alone become entries 0 and 1.
    for (int k = 1; k <= size; ++k) {
        const QString path = store.GetProfileString(section, EntryName(format, k));
        if (!path.isEmpty() && !entries.contains(path)) entries << path;
    }
    return entries;
}

}  // namespace

void CMruFileList::ReadList(CProfileStore& store) {
    m_entries = EntriesOf(store, m_strSection, m_strEntryFormat, m_nSize);
    m_read = m_entries;
}

void CMruFileList::WriteList(CProfileStore& store) const {
    // Begun first: the file is held from its read as it is now to its write.
    CProfileStore::Batch batch(store);
    // Written unmerged when the store gives no current file.
    QStringList entries = m_entries;
    // Merged as the settings' other lists are, with the file's list as the base: what another
    // instance added or removed since this run read the list stays so, and what this run opened
    // goes where it put it, on top.
    if (const std::shared_ptr<const CProfileStore> now = store.FileAsItIsNow()) {
        const auto vec = [](const QStringList& list) { return std::vector<QString>(list.begin(), list.end()); };
        const std::vector<QString> merged =
            orv::MergedList(vec(m_read), vec(EntriesOf(*now, m_strSection, m_strEntryFormat, m_nSize)), vec(m_entries),
                            static_cast<size_t>(m_nSize));
        entries = QStringList(merged.begin(), merged.end());
    }
    // Unused slots hold no value at all, not an empty one (an entry that left the list goes).
    for (int k = 1; k <= m_nSize; ++k) {
        if (k <= entries.size() && !entries[k - 1].isEmpty())
            store.WriteProfileString(m_strSection, EntryName(m_strEntryFormat, k), entries[k - 1]);
        else
            store.DeleteProfileEntry(m_strSection, EntryName(m_strEntryFormat, k));
    }
}

QString AbbreviatePath(const QString& path, int maxLength) {
    if (path.size() <= maxLength) return path;
    const QString name = QFileInfo(path).fileName();
    // The 4 is the length of ".../". A name that leaves no room for it is cut at its end and shown
    // without a folder.
    if (name.size() + 4 > maxLength) return name.left(maxLength);
    const QStringList parts = path.split(QLatin1Char('/'));
    // Keep the leading folders that fit, then ".../name".
    QString head;
    // The last part is the name, so the loop stops before it. "/home/user/docs/report.txt" with a
    // limit of 22: "/home/" needs 6 + 4 + 10 = 20 and fits, "/home/user/" needs 25, so the result
    // is "/home/.../report.txt".
    for (qsizetype k = 0; k + 1 < parts.size(); ++k) {
        const QString next = head + parts[k] + QLatin1Char('/');
        if (next.size() + 4 + name.size() > maxLength) break;
        head = next;
    }
    return head + QStringLiteral(".../") + name;
}

QString CMruFileList::MenuText(int index) const {
    // With numbering start 0, index 0 shows 1, index 9 shows 0 and index 10 shows 1 again.
    const int n = (index + 1 + m_nStart) % 10;
    const QString name = MenuItemName(AbbreviatePath(m_entries.value(index), m_nDisplayLength));
    // The name goes in last, so a "%1" inside it is left as it is.
    return QStringLiteral("&%1 %2").arg(n).arg(name);
}

void CMruFileList::UpdateMenu(QMenu* menu, const std::function<QAction*(int id)>& actionFor,
                              const QString& emptyText) const {
    if (!menu) return;
    menu->clear();
    if (m_entries.isEmpty()) {
        QAction* a = actionFor(m_nFirstId);
        a->setText(emptyText);
        a->setEnabled(false);
        menu->addAction(a);
        return;
    }
    for (int k = 0; k < m_entries.size(); ++k) {
        QAction* a = actionFor(m_nFirstId + k);
        a->setText(MenuText(k));
        // The first id's action may still be disabled from its use as the placeholder.
        a->setEnabled(true);
        a->setStatusTip(m_entries[k]);
        menu->addAction(a);
    }
}

CMruFileManager::CMruFileManager(CProfileStore* store) : m_pStore(store) {}

CMruFileManager::~CMruFileManager() { WriteAll(); }

void CMruFileManager::WriteAll() const {
    if (!m_pStore) return;
    for (const auto& list : m_lists) list->WriteList(*m_pStore);
}

CMruFileList* CMruFileManager::AddList(int firstId, const QString& section, const QString& entryFormat,
                                       CMruFileList::Filter filter, int size, bool noRead, int numberingStart) {
    // Lists are held by pointer, so the one returned stays valid as more are added.
    m_lists.push_back(
        std::make_unique<CMruFileList>(firstId, section, entryFormat, std::move(filter), size, 30, numberingStart));
    if (!noRead && m_pStore) m_lists.back()->ReadList(*m_pStore);
    return m_lists.back().get();
}

bool CMruFileManager::AddFile(const QString& path) {
    // An empty path stays empty instead of becoming the current folder. Cleaning gives "a/../b"
    // and "b" one spelling, which the exact comparison in Add relies on.
    const QString full = path.isEmpty() ? path : QDir::cleanPath(QDir::current().absoluteFilePath(path));
    for (const auto& list : m_lists) {
        if (list->IsAcceptable(full)) {
            list->Add(full);
            return true;
        }
    }
    return false;
}

CMruFileList* CMruFileManager::FindList(int id) const {
    for (const auto& list : m_lists)
        if (list->HoldsId(id)) return list.get();
    return nullptr;
}

bool CMruFileManager::OnOpenRecentFile(int id) {
    CMruFileList* list = FindList(id);
    if (!list) return false;
    const int index = id - list->FirstId();
    // An id in the list's range with no entry behind it counts as handled, though nothing opens.
    if (index >= list->Entries().size()) return true;
    // A copy, since the opener may reorder the list.
    const QString path = list->Entries()[index];
    if (!m_opener || !m_opener(path)) {
        // The list may have changed while the document opened: remove the path, not the slot.
        const int now = static_cast<int>(list->Entries().indexOf(path));
        // The index is -1 if the path has already gone, which Remove ignores.
        list->Remove(now);
    }
    return true;
}

bool CMruFileManager::onUpdateCommand(int id, CCmdUI& ui) {
    CMruFileList* list = FindList(id);
    if (!list) return false;
    ui.Enable(id - list->FirstId() < list->Entries().size());
    return true;
}
