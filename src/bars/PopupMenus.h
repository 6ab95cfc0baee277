#pragma once
// The numbered pop-up collection: every context menu and toolbar drop-down is pop-up N, the
// sub-menu at position N mod 5 of menu resource 1026 + N / 5 (an interface-language pack's
// resource first), N from 0 to 38.

#include <vector>

#include "bars/MenuResource.h"

class QMenu;
class QPoint;
class QRect;
class QWidget;

// The cool bar's resources (pictures and the pop-up menus 1028 and 1030), once.
void InitShellBarsResources();

// The entries of pop-up N; empty when the resource or the position is missing.
std::vector<MenuEntry> LoadPopupEntries(int index);

// Pop-up N as a menu of the shared command actions (their states are updated each time it
// opens); null when it is missing. The caller owns the menu.
QMenu* LoadPopupMenu(int index, QWidget* parent = nullptr);

// Opens a menu at a global point: by its left edge in the left half of the screen, else by its
// right edge.
void TrackPopupMenu(QMenu* menu, const QPoint& global);

// Where a menu asked from the keyboard (Shift+F10, the Menu key) opens over a widget that shows
// no item list: the middle of what the keys work on (`target`, the widget's coordinates: its
// selection, its picture) as far as it is in sight, else the widget's middle. Global coordinates.
QPoint KeyboardMenuPoint(const QWidget* widget, const QRect& target);
