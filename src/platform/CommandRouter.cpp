#include "platform/CommandRouter.h"

#include <QAction>
#include <QActionGroup>
#include <QVariant>

#include "platform/DialogGuard.h"

CCommandRouter::CCommandRouter(QObject* parent) : QObject(parent) {}

void CCommandRouter::setRoute(Route route) { m_route = std::move(route); }

std::vector<CCmdTarget*> CCommandRouter::currentRoute() const {
    return m_route ? m_route() : std::vector<CCmdTarget*>{};
}

bool CCommandRouter::routeCommand(int id) {
    for (CCmdTarget* target : currentRoute())
        if (target && target->onCommand(id)) return true;
    return false;
}

bool CCommandRouter::updateCommand(CCmdUI& ui, bool disableIfNoHandler) {
    const bool answered = routeUpdate(ui, disableIfNoHandler);
    // A check or radio mark is the window's that set it: the action is shared by every window,
    // so a pass that sets none takes away the one another window's pass gave.
    if (ui.m_nCheck < 0)
        if (auto* action = dynamic_cast<CActionCmdUI*>(&ui)) action->ClearMark();
    return answered;
}

bool CCommandRouter::routeUpdate(CCmdUI& ui, bool disableIfNoHandler) {
    const std::vector<CCmdTarget*> route = currentRoute();
    for (CCmdTarget* target : route) {
        if (!target) continue;
        ui.m_bContinueRouting = false;
        if (target->onUpdateCommand(ui.m_nID, ui) && !ui.m_bContinueRouting) {
            // An answer that leaves the enabled state alone enables the item (a handler that
            // only marks it): the action is shared by every window, and another window's pass
            // may have disabled it.
            if (!ui.m_bEnableChanged) ui.Enable(true);
            return true;
        }
    }
    if (disableIfNoHandler && !ui.m_bEnableChanged) {
        bool handled = false;
        for (CCmdTarget* target : route)
            if (target && target->hasCommandHandler(ui.m_nID)) handled = true;
        ui.Enable(handled);
    }
    return false;
}

void CCommandRouter::bindAction(QAction* action) {
    if (!action) return;
    bool ok = false;
    action->property(kCommandIdProperty).toInt(&ok);
    if (!ok) return;
    for (const QPointer<QAction>& bound : m_actions)
        if (bound == action) return;
    m_actions.append(action);
    connect(action, &QAction::triggered, this, [this, action] {
        if (IsActionBeneathRunningDialog(action)) return;
        // The id is read at trigger time so that an action may be re-targeted.
        routeCommand(action->property(kCommandIdProperty).toInt());
    });
}

void CCommandRouter::bindActions(const QList<QAction*>& actions) {
    for (QAction* a : actions) bindAction(a);
}

void CCommandRouter::updateActions() {
    m_actions.removeAll(QPointer<QAction>());
    const QList<QPointer<QAction>> actions = m_actions;  // handlers may bind further actions
    for (const QPointer<QAction>& action : actions) {
        if (!action) continue;
        CActionCmdUI ui(action->property(kCommandIdProperty).toInt(), action.data());
        updateCommand(ui);
    }
}

void CActionCmdUI::Enable(bool on) {
    CCmdUI::Enable(on);
    if (m_action->isEnabled() != on) m_action->setEnabled(on);
}

namespace {
// Set on an action that an update made checkable, and on the group an update made for a radio
// mark: what a later update without a mark takes back.
constexpr const char* kMarkedByUpdate = "markedByUpdate";
}  // namespace

void CActionCmdUI::SetCheck(int check) {
    CCmdUI::SetCheck(check);
    if (!m_action->isCheckable()) {
        m_action->setCheckable(true);
        m_action->setProperty(kMarkedByUpdate, true);
    }
    if (m_action->isChecked() != (check != 0)) m_action->setChecked(check != 0);
}

void CActionCmdUI::SetRadio(bool on) {
    // Menus draw a dot for an action of an exclusive group; a group of its own keeps the other
    // choices' updates in charge of their own marks.
    if (!m_action->actionGroup()) {
        auto* group = new QActionGroup(m_action);
        group->setProperty(kMarkedByUpdate, true);
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
        group->addAction(m_action);
    }
    SetCheck(on ? 1 : 0);
}

void CActionCmdUI::ClearMark() {
    // Only what updates gave: an action made checkable by its owner keeps its own state.
    if (!m_action->property(kMarkedByUpdate).toBool()) return;
    if (QActionGroup* group = m_action->actionGroup(); group && group->property(kMarkedByUpdate).toBool()) {
        group->removeAction(m_action);
        group->deleteLater();
    }
    m_action->setChecked(false);
    m_action->setCheckable(false);
    m_action->setProperty(kMarkedByUpdate, QVariant());
}

void CActionCmdUI::SetText(const QString& text) {
    CCmdUI::SetText(text);
    if (m_action->text() != text) m_action->setText(text);
}
