#pragma once
// The main window's placement as stored in mainwin / Pos and Maximized: the normal rectangle
// (right and bottom exclusive) written "%04d %04d %04d %04d" and read back as four integers
// separated by blanks, so that negative and large coordinates of several screens survive.

#include <QString>

#include "platform/core/Rect.h"

// Four whitespace-separated integers (left, top, right, bottom); false when there are fewer or
// one is not a number. Text after the fourth number is ignored.
bool ParseWindowPos(const QString& text, Rect& out);
QString FormatWindowPos(const Rect& r);

struct MainWindowPlacement {
    Rect normal;
    bool maximized = false;
};

// The placement to apply at start from the stored values and the desktop (all screens):
// an empty or unreadable Pos gives (left + 5, top + 5, right, bottom) of the desktop; a stored
// rectangle is pulled so that at least 5 pixels of it stay on the desktop; a maximised window
// keeps a normal height of at least 460 pixels.
MainWindowPlacement ComputeMainWindowPlacement(const QString& pos, int maximized, const Rect& desktop);
