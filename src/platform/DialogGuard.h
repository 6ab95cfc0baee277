#pragma once
// What a running modal dialog keeps from the windows beneath it: a menu, menu key or shortcut of
// those windows starts no command (a pop-up menu takes keys even over a modal dialog). And no
// window is deleted inside an event loop nested deeper than the one it was made in: the dialog
// (or pop-up menu) that loop runs may belong to the window's own code, still on the stack below.

#include <functional>

class QAction;
class QObject;

// True when a modal dialog runs and `source` (a widget, menu or shortcut) is beneath it: no part
// of it, and in a window it blocks.
bool IsBeneathRunningDialog(const QObject* source);
// The same for an action: none of the widgets that show it is clear of the running dialog.
bool IsActionBeneathRunningDialog(const QAction* action);

// Puts the deletion of `object` (deleteLater, a close with WA_DeleteOnClose) off while an event
// loop deeper than the one running now is on the stack; it happens once those loops have
// returned. `putOff` runs when a deletion is put off (a window leaves what lists it).
void KeepAliveInNestedLoops(QObject* object, std::function<void()> putOff = {});
// Posts the deletions put off whose loops have returned, without waiting for the next retry (for
// code that ends without an event loop running, such as a program shut down in a test).
void PostPutOffDeletions();
