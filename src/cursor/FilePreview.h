#pragma once
// The preview picture of any file the program reads, for the file browsers, the librarian and
// other lists: cursors and icons through their icon groups, animations (animated cursors, GIF,
// FLI, FLC) as all their frames side by side in one strip, images through the image readers
// (shown with the transparency a cursor made from them would get).

#include <string>

#include "image/Cdib.h"

// Empties `out`, then fills it with the file's picture (32 bits with alpha for cursors, icons
// and images). True when `out` holds a picture; never shows a message.
bool LoadFilePreviewDib(const std::string& path, CDIB& out);
