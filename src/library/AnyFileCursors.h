#pragma once
// Every cursor or icon a file holds, read into new CIconGroup objects appended to the caller's
// array (never removing any): icon and cursor files (.ico, .cur), animated cursors (.ani),
// Macintosh icon files (.icns, resource forks and MacBinary files named .rsc), cursor libraries
// (.cul) and program modules. The readers are silent: a file that can't be read adds nothing.

#include <cstddef>
#include <filesystem>
#include <utility>
#include <vector>

#include "cursor/CurIcoFile.h"
#include "cursor/CursorFileIo.h"
#include "library/ModuleCursors.h"

// Macintosh icon files, told by their extension; a .bin file only when it is a MacBinary file.
bool IsMacIconFile(const std::filesystem::path& path);

// One static group holding every image of an .ico or .cur file, without hot spots. Nothing is
// appended when an image can't be read. A file whose extension is "icns", "rsc" or "rsrc", or a
// MacBinary file named .bin, gives one group per icon family found in it (flagged animated, as
// the family readers make them).
void LoadIconFileGroup(IconGroupArray& array, const std::filesystem::path& path);
// The same, one static group per image; at an image that can't be read the reading stops and the
// groups already made stay. For "icns" and "rsc": one group per image of the first family.
void LoadIconFileFormats(IconGroupArray& array, const std::filesystem::path& path);
// One static group holding every image of an .ico or .cur file, with the hot spots of the entries.
void LoadCurFileGroup(IconGroupArray& array, const std::filesystem::path& path);
// One static group per image (with hot spot) of an .ico or .cur file, or per frame of an .ani file
// (a cursor file read by its bytes).
void LoadCursorFileFormats(IconGroupArray& array, const std::filesystem::path& path);
// One animated group holding the frames of an .ani file in playing order, with its title and
// author.
void LoadAniFileGroup(IconGroupArray& array, const std::filesystem::path& path);
// One static group per frame of an .ani file.
void LoadAniFileFrames(IconGroupArray& array, const std::filesystem::path& path);

// The kind of a cursor file told by its bytes, as opening tells it: FILEKIND_ANI for an animation
// and FILEKIND_CUR for a static cursor whichever of the two names it bears; any other file, or
// bytes that are neither, keep `kindByName`.
int CursorFileKindOf(const std::filesystem::path& path, int kindByName);

// The cursors of a file, the reader chosen by its kind (a cursor file's by its bytes): .ani, .cur, and the modules (.cul, .exe,
// .dll, .ocx, .drv, .cpl, .scr); other kinds add nothing. Returns the array's size afterwards.
int LoadCursorsFromFile(IconGroupArray& array, const std::filesystem::path& path);
// The same for the images of icon lists: .ani, .cur, .ico, and the icons of the modules.
int LoadFileImagesIntoArray(IconGroupArray& array, const std::filesystem::path& path);

// The editable formats of a cursor (anything with the fields of CCursorObject: bit depth, width,
// height, the image in resource form and UpdateIconImage to refresh it) are given as a list of
// pointers or owning pointers.

// Writes the formats, in the order given, as one static cursor file with their hot spots: each
// format's resource form is refreshed from its bitmaps first. False for an empty list, a format
// whose image can't be made, or a failed write; the file is replaced only when complete.
template <class Formats>
[[nodiscard]] bool WriteCurFile(const Formats& formats, const std::filesystem::path& path) {
    if (std::size(formats) == 0) return false;
    std::vector<const CIconImage*> images;
    for (const auto& format : formats) {
        format->UpdateIconImage();
        images.push_back(&format->m_iconImage);
    }
    std::vector<uint8_t> bytes;
    return WriteCurToMemory(bytes, images) && orv::SaveCursorFileBytes(path, bytes);
}

// Sorts the formats in place: bit depth descending, then width descending, then height
// descending; equal formats keep their order.
template <class Formats>
void SortIconGroupFormats(Formats& formats) {
    auto before = [](const auto& a, const auto& b) {
        if (a->m_nBitCount != b->m_nBitCount) return a->m_nBitCount > b->m_nBitCount;
        if (a->m_nWidth != b->m_nWidth) return a->m_nWidth > b->m_nWidth;
        return a->m_nHeight > b->m_nHeight;
    };
    for (bool swapped = std::size(formats) > 1; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < std::size(formats); ++i) {
            if (before(formats[i + 1], formats[i])) {
                std::swap(formats[i], formats[i + 1]);
                swapped = true;
            }
        }
    }
}
