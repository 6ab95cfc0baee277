#pragma once
// Renames and moves the program makes for the user. Whoever keeps paths of open files (the
// documents) follows them, so that a window saves where its file now is.

#include <functional>
#include <string>

using PathMovedHandler = std::function<void(const std::string& from, const std::string& to)>;

// One follower; an empty handler removes it.
void SetPathMovedHandler(PathMovedHandler handler);
// `from` (a file or a folder with everything in it) is now `to`.
void NotifyPathMoved(const std::string& from, const std::string& to);
