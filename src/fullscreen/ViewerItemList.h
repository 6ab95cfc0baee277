#pragma once
// A list whose items the full-screen viewer steps through (Page Up / Page Down): the thumbnail
// lists of the File Browser, the search results and the librarian implement it.

#include <QRect>
#include <QString>

class CViewerItemList {
public:
    virtual ~CViewerItemList() = default;
    virtual int ViewerItemCount() const = 0;
    virtual QString ViewerItemPath(int index) const = 0;
    // Files only: folders and parent entries are passed over.
    virtual bool ViewerItemIsFile(int index) const = 0;
    // Where the item's picture is on the screen (the opening animation starts there).
    virtual QRect ViewerItemIconRect(int index) const = 0;
};
