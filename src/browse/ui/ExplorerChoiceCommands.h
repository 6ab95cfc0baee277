#pragma once
// The display commands the File Browser and the search results window share: the command ids of
// the display modes, sort columns and sort orders with the value each one sets.

struct ExplorerChoiceCommand {
    int id;
    int value;
};

inline constexpr ExplorerChoiceCommand kExplorerDisplayModes[] = {{33264, 0}, {33268, 1}, {33266, 2}, {33262, 3}};
inline constexpr ExplorerChoiceCommand kExplorerSortColumns[] = {{33199, 0}, {33197, 1}, {33201, 2}, {33195, 3}};
inline constexpr ExplorerChoiceCommand kExplorerSortOrders[] = {{33205, 0}, {33203, 1}};
