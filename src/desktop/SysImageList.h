#pragma once
// CSysImageList: the desktop's icons for file types, as one list shared by every object (two
// objects see the same list; destroying one leaves it). A file's index comes from its name
// alone (its MIME type by extension), so the file need not exist.

#include <QIcon>
#include <QList>
#include <QString>

class CSysImageList {
public:
    CSysImageList();
    ~CSysImageList();
    CSysImageList(const CSysImageList&) = delete;
    CSysImageList& operator=(const CSysImageList&) = delete;

    // The small (16 x 16) or large (32 x 32) list; the icons are the same, drawn at that size.
    const QList<QIcon>& GetImageList(bool small) const;
    int IconSize(bool small) const { return small ? 16 : 32; }
    // The index of the icon for the path's type; `open` gives an open folder's look for a path
    // ending in '/' (a folder).
    int GetIconIndex(const QString& path, bool open, bool small) const;
};
