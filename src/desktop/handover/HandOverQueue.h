#pragma once
// What later starts hand to the running instance, opened in the order it came once nothing
// holds it: never under a modal dialog (a dialog works on the document that was active when it
// opened) nor under an open menu, submenu, drop-down list or toolbar drop-down, never while long
// work runs or a drag holds the mouse (what another start hands over not while a page's dialog
// waits for its answer either), and never between the questions of the program's end (the
// end decides first; when it is answered the program stays for what came meanwhile, see Hold).

#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class CHandOverQueue : public QObject {
public:
    struct Actions {
        std::function<void(const QString& path)> open;                   // a document or an address
        std::function<void(const QString& folder)> showLibrarianFolder;  // "/librarian:<folder>"
    };
    explicit CHandOverQueue(Actions actions, QObject* parent = nullptr);

    // One start's arguments and the folder relative names are taken against; `exactNames` as
    // CSingleInstance::DecodeMessage gives it. Opened at once when nothing holds them.
    void Add(const QString& folder, const QStringList& args, bool exactNames);
    // Files dropped on the window, opened as they are named from the event loop (never inside
    // the drop, which holds the other program's drag), once nothing holds them.
    void AddDropped(const QStringList& paths);
    bool IsEmpty() const { return m_pending.empty(); }
    // While held (the end asks about unsaved work) nothing opens; the last Release lets what
    // waits open from the event loop. Holds nest (a close that meets one still asking).
    void Hold() { ++m_nHolds; }
    void Release();

private:
    struct Pending {
        QString folder;
        QStringList args;
        bool exactNames;
        bool paths = false;  // dropped files: no switch, no folder to resolve against
    };
    void OpenPending();
    // Open what waits from the event loop, once, even when several things ask for it.
    void OpenLater(int delayMs);

    Actions m_actions;
    std::deque<Pending> m_pending;
    int m_nHolds = 0;
    bool m_bScheduled = false;
};
