#pragma once
// Turning the children of a dialog or property page into toolkit control objects: which kind of
// object a child becomes (by its Qt class, style and text), and creating one object with the
// moves the toolkit makes after creation.

#include "ui/VtWnd.h"

#include <QString>

namespace orv::ui {

// The kind of object a child becomes; CtrlKind::None for children the toolkit leaves alone.
CtrlKind ClassifyControl(const QWidget* child);

struct CtrlFactoryOptions {
    bool page = false;   // property pages never move buttons to the bottom
    bool sheet = false;  // a sheet's own buttons keep their left edge
    int footerMode = 0;  // the dialog's footer band mode
    QWidget* host = nullptr;  // the dialog or page (client area of the positions)
};

// Creates and attaches the object of that kind for one child; null for the ids -1 and 0xFFFF
// and for CtrlKind::None. `separatorTop` receives the top of a separator group box
// (ids 9997 to 9999) when not null.
CVtWnd* CreateControlObject(QWidget* child, int id, CtrlKind kind, const CtrlFactoryOptions& options,
                            int* separatorTop);

// Applies the text markup to one widget: a leading font prefix is removed and selects the font.
// Returns true when the widget had a prefix.
bool ApplyFontPrefix(QWidget* widget);

// The number at the start of a text (as atoi reads it); 0 when there is none.
int LeadingInt(const QString& text);

}  // namespace orv::ui
