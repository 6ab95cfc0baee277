/*
 * Opens a one-item help menu for a right-clicked control, unless a widget between the click and
 * the control brings its own context menu.
 */
#include "ui/ContextHelpMenu.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "ui/VtDialog.h"

bool OfferContextHelpMenu(QWidget* clicked, QWidget* control, uint32_t helpContext, bool mainWindow,
                          const QPoint& global) {
    for (QWidget* w = clicked; w; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) ||
            qobject_cast<QAbstractSpinBox*>(w) || w->contextMenuPolicy() == Qt::CustomContextMenu ||
            w->contextMenuPolicy() == Qt::ActionsContextMenu)
            return false;
        // Comes after the tests, so the control itself is checked too, but its parents are not.
        if (w == control) break;
    }
    auto* menu = new QMenu(control);
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> target = control;
    QObject::connect(menu->addAction(QStringLiteral("&What's This?")), &QAction::triggered, control,
                     [target, helpContext, mainWindow] {
                         if (target) ShowContextHelp(target, helpContext, mainWindow);
                     });
    menu->popup(global);
    return true;
}
