#pragma once
// The librarian's status-bar texts: in folder mode the item totals and the thumbnail progress
// ("%" and a percentage, which the status bar draws as a gauge), in library mode the cursor
// counts.

#include <cstdint>
#include <string>

// Folder mode: what the texts count, gathered in one pass over the list.
struct FolderStatusCounts {
    int items = 0;          // all rows, folders and the parent-folder entry included
    int selected = 0;       // selected rows of every kind
    int files = 0;
    int built = 0;          // files whose thumbnail is built
    uint64_t totalSize = 0;     // all files
    uint64_t selectedSize = 0;  // selected files

    void Add(bool isFile, bool isSelected, uint64_t size, bool thumbnailBuilt) {
        ++items;
        if (isSelected) ++selected;
        if (!isFile) return;
        ++files;
        totalSize += size;
        if (isSelected) selectedSize += size;
        if (thumbnailBuilt) ++built;
    }
};

struct LibrarianStatusTexts {
    std::string pane1, pane2, pane3, pane4;  // pane4: the progress text (folder mode only)
};

LibrarianStatusTexts FolderStatusTexts(const FolderStatusCounts& counts);

// Library mode: `selectedName` and `selectedDescription` describe the one selected cursor.
LibrarianStatusTexts LibraryStatusTexts(int cursors, int selected, const std::string& selectedName,
                                        const std::string& selectedDescription);
