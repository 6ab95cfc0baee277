#pragma once
// Every cursor or icon a file holds, read into new CIconGroup objects appended to the caller's
// array (never removing any): icon and cursor files (.ico, .cur), animated cursors (.ani),
// Macintosh icon files, cursor libraries (.cul) and program modules. The readers are silent: a
// file that can't be read adds nothing.

#include <filesystem>

#include "library/ModuleCursors.h"

// One static group holding every image of an .ico or .cur file, without hot spots. A file whose
// extension is "icns" or "rsc" goes to the Macintosh icon reader instead. Nothing is appended
// when an image can't be read.
void LoadIconFileGroup(IconGroupArray& array, const std::filesystem::path& path);
// The same, one static group per image; at an image that can't be read the reading stops and the
// groups already made stay.
void LoadIconFileFormats(IconGroupArray& array, const std::filesystem::path& path);
// One static group holding every image of an .ico or .cur file, with the hot spots of the entries.
void LoadCurFileGroup(IconGroupArray& array, const std::filesystem::path& path);
// One static group per image (with hot spot) of an .ico or .cur file, or per frame of an .ani file.
void LoadCursorFileFormats(IconGroupArray& array, const std::filesystem::path& path);
// One animated group holding the frames of an .ani file in playing order, with its title and
// author.
void LoadAniFileGroup(IconGroupArray& array, const std::filesystem::path& path);
// One static group per frame of an .ani file.
void LoadAniFileFrames(IconGroupArray& array, const std::filesystem::path& path);

// The cursors of a file, the reader chosen by its kind: .ani, .cur, and the modules (.cul, .exe,
// .dll, .ocx, .drv, .cpl, .scr); other kinds add nothing. Returns the array's size afterwards.
int LoadCursorsFromFile(IconGroupArray& array, const std::filesystem::path& path);
// The same for the images of icon lists: .ani, .cur, .ico, and the icons of the modules.
int LoadFileImagesIntoArray(IconGroupArray& array, const std::filesystem::path& path);
