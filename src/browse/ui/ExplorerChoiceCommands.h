#pragma once
// The display commands the File Browser and the search results window share: the command ids of
// the display modes, sort columns and sort orders with the value each one sets.

#include <functional>
#include <vector>

class CCmdUI;
class CExplorerListCtrl;

struct ExplorerChoiceCommand {
    int id;
    int value;
};

inline constexpr ExplorerChoiceCommand kExplorerDisplayModes[] = {{33264, 0}, {33268, 1}, {33266, 2}, {33262, 3}};
inline constexpr ExplorerChoiceCommand kExplorerSortColumns[] = {{33199, 0}, {33197, 1}, {33201, 2}, {33195, 3}};
inline constexpr ExplorerChoiceCommand kExplorerSortOrders[] = {{33205, 0}, {33203, 1}};

struct ListChoiceHandler {
    int id;
    std::function<void()> command;
    std::function<void(CCmdUI&)> update;
};

// The handlers of a list's mode, sort column and sort order commands, for its window to
// register; a new mode goes through setMode (the explorer stores it, a results window does not).
std::vector<ListChoiceHandler> ListChoiceCommands(CExplorerListCtrl& list, std::function<void(int mode)> setMode);
