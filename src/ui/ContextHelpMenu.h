#pragma once
// The right-click of dialogs and property pages: a small "What's This?" menu whose item shows
// the control's context help.

#include <QPoint>

#include <cstdint>

class QWidget;

// `clicked`: the widget the click went to, inside `control`. A control with its own menu (an
// edit) keeps it: false then, and the click goes on to it.
bool OfferContextHelpMenu(QWidget* clicked, QWidget* control, uint32_t helpContext, bool mainWindow,
                          const QPoint& global);
