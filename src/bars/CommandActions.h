#pragma once
// One QAction per command id, shared by every menu and toolbar that shows the command. Each
// carries its id in the "commandId" property, its status text and tooltip from the string table
// (the string with the command's id: "status text\ntooltip"), its image, and is bound to the
// command router, which delivers it and runs its update handlers.

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>

class CCommandRouter;
class QAction;

class CCommandActions : public QObject {
public:
    explicit CCommandActions(CCommandRouter& router, QObject* parent = nullptr);
    ~CCommandActions() override;

    // The action of a command, made on first use; `text` and `shortcut` are applied when given.
    QAction* Action(int id, const QString& text = {}, const QString& shortcut = {});
    QAction* Find(int id) const { return m_actions.value(id, nullptr); }
    const QHash<int, QAction*>& All() const { return m_actions; }
    CCommandRouter& Router() const { return m_router; }

private:
    CCommandRouter& m_router;
    QHash<int, QAction*> m_actions;
};

// A new action of a command with the shared one's look (text, tips, image) and its id, for a bar
// whose buttons follow a route of their own: a document window's toolbar shows that window's
// states, not the active window's.
QAction* NewCommandAction(int id, QObject* parent);

// The actions of the running main frame (null when there is none).
CCommandActions* GetCommandActions();
void SetCommandActions(CCommandActions* actions);

// The status text (first line) and tooltip (second line) of a command's prompt string.
QString CommandStatusText(int id);
QString CommandToolTip(int id);

// The image of a command on toolbars and in menus (drawn; null icon when there is none).
QIcon CommandIcon(int id);
