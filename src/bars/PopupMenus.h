#pragma once
// The numbered pop-up collection: every context menu and toolbar drop-down is pop-up N, the
// sub-menu at position N mod 5 of menu resource 1026 + N / 5 (an interface-language pack's
// resource first), N from 0 to 38.

#include <vector>

#include "bars/MenuResource.h"

class QMenu;
class QPoint;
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
