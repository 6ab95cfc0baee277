#pragma once
// New documents made from the selected files of a list (File Browser, search results,
// librarian): a cursor library holding every cursor of the files, or a cursor project started
// from a file's picture. Each fills the shell's hand-over and runs the shell's command. The
// pictures of a project are read and made beside the window, with the status-bar progress; Esc
// stops them, and then nothing is made and nothing said (false).

#include <string>
#include <vector>

// Puts the files that can hold cursors into g_astrNewLibraryFiles, in order, and opens a new
// cursor library, which imports them. With none: 55942, and false.
bool NewLibraryFromFiles(const std::vector<std::string>& paths);

// The file's preview picture, made square for a cursor, becomes the source of a new static
// cursor project (File/New). False, silently, when the file gives no picture.
bool NewStaticProjectFromFile(const std::string& path);

// Pictures, icons and cursors among the files become the source of a new animated cursor
// project: one animation file as its frames, one other file as its picture, several files as a
// strip of square cells in order (files without a picture leave empty cells at its end, or, with
// `leaveOutUnreadable`, no cell at all). With none of those kinds: 55949, and false.
bool NewAnimatedProjectFromFiles(const std::vector<std::string>& paths, bool leaveOutUnreadable = false);
