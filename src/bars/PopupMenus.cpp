#include "bars/PopupMenus.h"

#include <QAction>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QtGlobal>

#include "bars/CommandActions.h"
#include "platform/CommandRouter.h"
#include "tools/ui/ToolCursors.h"

void InitShellBarsResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(shell_bars);
        // Menus 1027 and 1031 travel with the drawing tools' resources.
        InitToolsUiResources();
        return true;
    }();
    (void)done;
}

std::vector<MenuEntry> LoadPopupEntries(int index) {
    if (index < 0) return {};
    InitShellBarsResources();
    std::vector<MenuEntry> bar = LoadMenuResource(1026 + index / 5);
    const size_t sub = static_cast<size_t>(index % 5);
    if (sub >= bar.size() || !bar[sub].IsPopup()) return {};
    return std::move(bar[sub].children);
}

QMenu* LoadPopupMenu(int index, QWidget* parent) {
    if (index < 0) return nullptr;
    InitShellBarsResources();
    const std::vector<MenuEntry> bar = LoadMenuResource(1026 + index / 5);
    const size_t sub = static_cast<size_t>(index % 5);
    if (sub >= bar.size() || !bar[sub].IsPopup()) return nullptr;
    auto* menu = new QMenu(parent);
    CCommandActions* actions = GetCommandActions();
    // Items of the menu's own, routed as the shared actions are: a pop-up may name a command with
    // another text than the menu bar does ("Open cursor" for Open Item), which must not rename
    // the shared action.
    BuildMenu(menu, bar[sub].children, [actions, menu](int id, const QString& text, const QString& shortcut) -> QAction* {
        auto* a = new QAction(text, menu);
        a->setProperty(CCommandRouter::kCommandIdProperty, id);
        if (!shortcut.isEmpty()) a->setShortcut(QKeySequence(shortcut));
        if (actions) {
            const QAction* shared = actions->Action(id);
            a->setIcon(shared->icon());
            a->setIconVisibleInMenu(false);
            a->setStatusTip(shared->statusTip());
            actions->Router().bindAction(a);
        }
        return a;
    });
    if (actions) {
        // Check marks and states from the update handlers, as the menu bar's menus get them;
        // each sub-menu when it opens.
        QList<QMenu*> menus = menu->findChildren<QMenu*>();
        menus.prepend(menu);
        for (QMenu* m : menus)
            QObject::connect(m, &QMenu::aboutToShow, m, [m] {
                CCommandActions* now = GetCommandActions();
                if (!now) return;
                for (QAction* a : m->actions()) {
                    bool ok = false;
                    const int id = a->property(CCommandRouter::kCommandIdProperty).toInt(&ok);
                    if (!ok || a->menu()) continue;
                    CActionCmdUI ui(id, a);
                    now->Router().updateCommand(ui);
                }
            });
    }
    return menu;
}

void TrackPopupMenu(QMenu* menu, const QPoint& global) {
    if (!menu) return;
    QScreen* screen = QGuiApplication::screenAt(global);
    const int half = screen ? screen->geometry().center().x() : global.x() + 1;
    QPoint at = global;
    if (global.x() >= half) at.rx() -= menu->sizeHint().width();
    menu->exec(at);
}

QPoint KeyboardMenuPoint(const QWidget* widget, const QRect& target) {
    const QRect shown = target & widget->rect();
    return widget->mapToGlobal(shown.isEmpty() ? widget->rect().center() : shown.center());
}
