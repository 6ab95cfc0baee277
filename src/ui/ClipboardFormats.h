#pragma once
// What the clipboard offers, known without waiting for another program. The command-state
// updates ask at every heartbeat; on X11 asking the clipboard's owner means a round trip to that
// program, which may never answer. There the list of formats is asked on a thread of its own over
// a connection of its own whenever the clipboard changes, and the updates see the last answer (none
// while the owner has not answered). The program's own clipboard, and other platforms (whose
// toolkit holds the list already), are read at once.

#include <QString>
#include <QStringList>

namespace orv::ui {

// The formats (MIME types) the clipboard is known to offer now.
QStringList KnownClipboardFormats();
bool ClipboardOffersFormat(const QString& format);
// Plain text in any of its encodings.
bool ClipboardOffersText();

}  // namespace orv::ui
