#pragma once
// The picture of a file dropped on a view, from the program's file lists or from the desktop.

#include <QString>

class CDIB;

// Reads the picture of any file a file list shows one of (cursors, animated cursors, icons,
// images). A file that does not read says so as opening it does: the Load Error prompt, whose
// Retry reads the path typed there (left in `path`). False for an empty path or when the user
// gives up.
bool LoadDroppedPicture(QString& path, CDIB& picture);
