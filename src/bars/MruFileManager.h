#pragma once
// The program's lists of recently used files and the commands of their menu entries. Each list
// owns a range of command ids, a profile section and a filter; a path goes to the first list
// whose filter takes it. Paths are compared exactly (file names here differ by case).

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "platform/CmdTarget.h"

class CProfileStore;
class QAction;
class QMenu;

class CMruFileList {
public:
    using Filter = std::function<bool(const QString& path)>;
    CMruFileList(int firstId, QString section, QString entryFormat, Filter filter, int size, int displayLength,
                 int numberingStart);

    bool IsAcceptable(const QString& path) const { return m_filter && m_filter(path); }
    // Moves an equal path to the top or adds it there; the entry past the size drops off.
    void Add(const QString& path);
    void Remove(int index);
    void ReadList(CProfileStore& store);
    // Writes this run's list merged with the file's as it is now: what another instance added or
    // removed since this run read the list stays so.
    void WriteList(CProfileStore& store) const;

    int FirstId() const { return m_nFirstId; }
    int Size() const { return m_nSize; }
    const QStringList& Entries() const { return m_entries; }
    bool HoldsId(int id) const { return id >= m_nFirstId && id < m_nFirstId + m_nSize; }

    // Rewrites a menu: one item per entry ("&1 name"), or the disabled placeholder when empty.
    void UpdateMenu(QMenu* menu, const std::function<QAction*(int id)>& actionFor, const QString& emptyText) const;
    // The menu text of entry `index`.
    QString MenuText(int index) const;

private:
    int m_nFirstId;
    QString m_strSection;
    QString m_strEntryFormat;  // "File%d"
    Filter m_filter;
    int m_nSize;
    int m_nDisplayLength;
    int m_nStart;
    QStringList m_entries;
    // The list as this run read it, and the entries it removed since: another instance of the
    // program may write the same settings file meanwhile, and the list written merges with what
    // it wrote (an entry here that this run's list lacks is one this run removed).
    QStringList m_read;
};

// The display name of a path in at most `maxLength` characters: the file name with as much of
// the folder as fits, the middle replaced by "...".
QString AbbreviatePath(const QString& path, int maxLength);

class CMruFileManager : public CCmdTarget {
public:
    using Opener = std::function<bool(const QString& path)>;
    explicit CMruFileManager(CProfileStore* store = nullptr);
    ~CMruFileManager() override;

    CMruFileList* AddList(int firstId, const QString& section, const QString& entryFormat, CMruFileList::Filter filter,
                          int size, bool noRead, int numberingStart);
    // Makes the path full and gives it to the first list that takes it; false when none does.
    bool AddFile(const QString& path);
    CMruFileList* FindList(int id) const;

    // The application's opening of an entry (a null document = failure).
    void SetOpener(Opener opener) { m_opener = std::move(opener); }

    // Opens the entry of a command id; an entry that cannot be opened leaves its list. False for
    // an id of no list.
    bool OnOpenRecentFile(int id);
    // Writes every list to the profile (also done when the manager goes away).
    void WriteAll() const;
    void SetStore(CProfileStore* store) { m_pStore = store; }

    bool onCommand(int id) override { return OnOpenRecentFile(id); }
    bool onUpdateCommand(int id, CCmdUI& ui) override;
    bool hasCommandHandler(int id) const override { return FindList(id) != nullptr; }

private:
    std::vector<std::unique_ptr<CMruFileList>> m_lists;
    CProfileStore* m_pStore;
    Opener m_opener;
};
