#pragma once
// CListStatusTexts: the status panes of a file list: its title, its items with their size, the
// selection with its size and the share of thumbnails made. The rows are walked again only after
// they or the selection changed, or while thumbnails are being made: idle, a list of any size
// costs nothing here.

#include <QObject>
#include <QString>

#include <array>

class CExplorerListCtrl;
class CMainFrame;

// Whether a file list's rows or selection changed since the last look; while its thumbnails are
// being made, every look is one.
class CListChanges {
public:
    explicit CListChanges(const CExplorerListCtrl& list);
    // True once after each change (and at the first look).
    bool Take();

private:
    const CExplorerListCtrl& m_list;
    QObject m_follower;  // the connections to the list end with this
    bool m_bStale = true;
};

class CListStatusTexts {
public:
    // Follows the list's rows and selection from now on.
    explicit CListStatusTexts(const CExplorerListCtrl& list);
    // Writes the title into the first pane and the counts after it. Written each time: another
    // window may have written the panes since (a pane keeps an equal text without a repaint).
    // True when the rows were counted again.
    bool Write(CMainFrame& frame, const QString& title);

private:
    void Count();

    const CExplorerListCtrl& m_list;
    CListChanges m_changes;
    std::array<QString, 3> m_texts;
};
