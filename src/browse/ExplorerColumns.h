#pragma once
// The columns of the thumbnail lists (explorer, librarian, search results): header ids, the text
// of each column, the comparison the sorts use, and the status text of a thumbnail tile.

#include <cstdint>
#include <string>
#include <vector>

#include "browse/ExplorerElement.h"

struct ExplorerListFlavour {
    bool librarian = false;  // wins over search
    bool search = false;
    bool trash = false;      // librarian's Deleted Items folder
};

// String ids of the column headers, in column order.
std::vector<uint32_t> ExplorerColumnHeaderIds(const ExplorerListFlavour& flavour);

// The text of column `column` (empty where the flavour shows nothing).
std::string GetExplorerColumnText(const CExplorerElement& e, int column, const ExplorerListFlavour& flavour);

// Negative, 0 or positive. Outside the trash the parent item comes first and folders before
// files (folders by name, ascending), in both directions.
int CompareExplorerElements(const CExplorerElement& a, const CExplorerElement& b, int column, bool descending,
                            const ExplorerListFlavour& flavour);

// The "Properties" text of a loaded element; empty when it is not loaded.
std::string GetPropertiesText(const CExplorerElement& e);

// The status text drawn at the top of a thumbnail tile; `name` decides the kind (the former name
// in the trash). Empty for an element that is not loaded.
std::string GetTileStatusText(const CExplorerElement& e, const std::string& name);

// The info tip of an item: name, type, what its picture holds, date and size, by its kind.
std::string GetExplorerInfoTip(const CExplorerElement& e);

// The folder of a search result as the results window shows it: relative to the librarian root
// when below it (whole folders compared without regard to case), else the whole folder.
std::string SearchItemFolder(const std::string& path, const std::string& librarianRoot);

// The info tip of a search result: the folder in parentheses after the name (relative to the
// librarian root, whole folders compared without regard to case, when below it), the picture
// line for every kind but cursors, icons and animations, and the description when there is one.
std::string GetSearchInfoTip(const CExplorerElement& e, const std::string& librarianRoot);

// Comparison of texts without regard to ASCII case.
int CompareNoCase(const std::string& a, const std::string& b);
