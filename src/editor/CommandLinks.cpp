/*
 * Makes Qt command-link buttons act as controls of a CVtDialog: each link carries a control id,
 * and its click calls the dialog's OnCommand. MakeDefaultLink looks links up by id, so it has to
 * run after they are made.
 */
#include "editor/CommandLinks.h"

#include <QCommandLinkButton>
#include <QPalette>

#include "ui/DialogTemplate.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace newproject {

QCommandLinkButton* MakeCommandLink(CVtDialog& dialog, int id, const QString& text, const QString& note, int x,
                                    int y, int cx, int cy) {
    auto* link = new QCommandLinkButton(text, note, &dialog);
    link->setProperty("ctrlId", id);
    // Drawn by Qt, not by the toolkit's button objects.
    orv::ui::SetCtrlStyle(link, BS_OWNERDRAW | WS_TABSTOP);
    link->setGeometry(orv::ui::MapDialogRect(QRect(x, y, cx, cy)));
    link->setAutoFillBackground(true);
    QPalette palette = link->palette();
    palette.setColor(QPalette::Button, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    link->setPalette(palette);
    // The dialog is both the link's parent and the context of the connection, so the captured
    // reference is not used after the dialog is gone.
    QObject::connect(link, &QAbstractButton::clicked, &dialog,
                     [&dialog, id, link] { dialog.OnCommand(id, BN_CLICKED, link); });
    link->show();
    return link;
}

void MakeDefaultLink(CVtDialog& dialog, int id, int otherId) {
    // An id that finds no command link is passed over without an error.
    if (auto* other = qobject_cast<QCommandLinkButton*>(dialog.GetDlgItem(otherId))) other->setDefault(false);
    if (auto* link = qobject_cast<QCommandLinkButton*>(dialog.GetDlgItem(id))) {
        link->setDefault(true);
        link->setFocus();
    }
}

}  // namespace newproject
