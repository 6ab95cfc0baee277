#pragma once
// Command-link buttons of the project-type choosers. The dialog templates have no such class: the
// links are made when the dialog opens, carry their control ids and report clicks as commands.

#include <QString>

class CVtDialog;
class QCommandLinkButton;

namespace newproject {

// A command link of `dialog` at the dialog-unit rectangle, with its note; clicks reach the
// dialog's OnCommand as BN_CLICKED.
QCommandLinkButton* MakeCommandLink(CVtDialog& dialog, int id, const QString& text, const QString& note, int x,
                                    int y, int cx, int cy);
// The link of `id` gets the default style and the focus, the other loses the default style.
void MakeDefaultLink(CVtDialog& dialog, int id, int otherId);

}  // namespace newproject
