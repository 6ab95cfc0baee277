/*
 * Builds command actions from the string table and the command images, and keeps one shared action
 * per id. The first request for an id creates, stores and binds the action; later requests return
 * the same one and can only change its text or key.
 */
#include "bars/CommandActions.h"

#include <QAction>
#include <QKeySequence>

#include "bars/MenuResource.h"
#include "platform/CommandRouter.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/ToolBarEx.h"

namespace {
CCommandActions* g_actions = nullptr;

QString PromptLine(int id, int line) {
    const QStringList lines = orv::ToQString(orv::LoadString(static_cast<uint32_t>(id))).split(QLatin1Char('\n'));
    return line < lines.size() ? lines[line] : QString();
}
}  // namespace

CCommandActions* GetCommandActions() { return g_actions; }
void SetCommandActions(CCommandActions* actions) { g_actions = actions; }

QIcon CommandIcon(int id) { return CommandImageIcon(static_cast<uint32_t>(id)); }

QString CommandStatusText(int id) { return PromptLine(id, 0); }
QString CommandToolTip(int id) { return PromptLine(id, 1); }

QAction* NewCommandAction(int id, QObject* parent) {
    auto* a = new QAction(parent);
    a->setProperty(CCommandRouter::kCommandIdProperty, id);
    const QString tip = CommandToolTip(id);
    // A command without a tooltip shows its number, such as "#32908"; CMainToolBar::MakeAction
    // relies on the "#" to skip such texts.
    a->setText(tip.isEmpty() ? QStringLiteral("#%1").arg(id) : tip);
    if (!tip.isEmpty()) a->setToolTip(tip);
    a->setStatusTip(CommandStatusText(id));
    a->setIcon(CommandIcon(id));
    a->setIconVisibleInMenu(false);
    return a;
}

CCommandActions::CCommandActions(CCommandRouter& router, QObject* parent) : QObject(parent), m_router(router) {}

CCommandActions::~CCommandActions() {
    // Cleared only while it still points here, so a set registered later stays in place.
    if (g_actions == this) g_actions = nullptr;
}

QAction* CCommandActions::Action(int id, const QString& text, const QString& shortcut) {
    QAction* a = m_actions.value(id, nullptr);
    if (!a) {
        a = NewCommandAction(id, this);
        // Menus show the key; the frame's key table delivers it (an action's own shortcut would
        // fire in windows whose menus bind the key otherwise).
        a->setShortcutContext(Qt::WidgetShortcut);
        m_actions.insert(id, a);
        m_router.bindAction(a);
    }
    if (!text.isEmpty()) a->setText(text);
    if (!shortcut.isEmpty()) a->setShortcut(MenuKeySequence(shortcut));
    return a;
}
