#pragma once
// Delivers commands along a route of targets (for the main window: the active view, its
// document, its frame, the main frame, the application) and runs update handlers for the bound
// actions. The route is asked afresh for every command and every update pass, since the active
// window changes between them.

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

#include "platform/CmdTarget.h"

class QAction;

class CCommandRouter : public QObject {
    Q_OBJECT
public:
    // Dynamic property of a QAction that holds its command id (an int).
    static constexpr const char* kCommandIdProperty = "commandId";

    explicit CCommandRouter(QObject* parent = nullptr);

    using Route = std::function<std::vector<CCmdTarget*>()>;
    void setRoute(Route route);
    std::vector<CCmdTarget*> currentRoute() const;

    // The first target that handles the command takes it; false when none does.
    bool routeCommand(int id);

    // Runs the update handlers along the route until one answers without asking to continue.
    // When none answers and disableIfNoHandler is set, the item is enabled exactly when some
    // target on the route has a command handler for it. Returns true when a handler answered.
    // An action's check or radio mark that an earlier update set goes when this pass sets none.
    bool updateCommand(CCmdUI& ui, bool disableIfNoHandler = true);

    // Binds an action carrying the commandId property: triggering it routes the command, and
    // updateActions() sets its enabled state, check mark and text. Actions without the property
    // are ignored; an action bound twice is bound once.
    void bindAction(QAction* action);
    void bindActions(const QList<QAction*>& actions);

    // One update pass over every bound action (the heartbeat calls this).
    void updateActions();

private:
    bool routeUpdate(CCmdUI& ui, bool disableIfNoHandler);
    Route m_route;
    QList<QPointer<QAction>> m_actions;
};

// An update state that applies itself to a QAction.
class CActionCmdUI : public CCmdUI {
public:
    CActionCmdUI(int id, QAction* action) : CCmdUI(id), m_action(action) {}
    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    // A choice among several: the menu shows a dot, not a tick.
    void SetRadio(bool on = true) override;
    void SetText(const QString& text) override;
    // Takes away the check or radio mark an earlier update gave the action (a pass that set
    // none); marks the action's owner gave stay.
    void ClearMark();

private:
    QAction* m_action;
};
