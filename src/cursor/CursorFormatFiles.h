#pragma once
// Cursor files read into editable formats for the cursor document, and animated cursors read
// into and written from editable formats for the callers that work on formats (batch creation,
// exports): one format per step when reading, one frame per format when writing.

#include <span>
#include <string>

#include "cursor/CurIcoFile.h"
#include "cursor/CursorFileIo.h"
#include "cursor/CursorObject.h"
#include "util/BinaryIo.h"

// The image bytes an editable format holds: its resource form and its image and mask bitmaps.
uint64_t FormatImageBytes(const CCursorObject& format);

// Appends one editable format per image read from a file, freeing each image once converted
// (null entries are skipped), and counts every format against `budget`. False when the budget
// refuses them or the work was asked to stop (orv::ReadStopped); the formats made stay appended.
// With `progress`, many images report their progress (AniStepsProgress).
bool FormatsFromImages(IconImageList& images, CursorObjectList& formats, orv::CursorImageBudget& budget,
                       bool progress = false);

// What a cursor document takes from a file: one format per image of a .cur or .ico file, in
// directory order with the entries' hot spots, or per step of an animated cursor with its title,
// author and default rate.
struct CursorFileFormats {
    CursorObjectList formats;
    std::string title;
    std::string author;
    int defaultRate = 10;
};
// False (the load error, `out` then empty) for a bad header, an image that does not read, an
// animated cursor without steps, or formats past the image budget (kMaxDecodedCursorBytes,
// counted as each format is made); also when asked to stop (orv::ReadStopped). The steps of a long
// animation report their progress in two passes: the steps built, then their formats.
bool ReadCursorFileFormats(const uint8_t* data, size_t size, bool animated, CursorFileFormats& out);

// Reads from the handle's position to the end of the file and appends one format per step (its
// image with its rate and its frame's hot spot). False when the first 8 bytes can't be read or
// the formats would pass the image budget (nothing is then appended); a file that is no animated
// cursor appends nothing.
bool ReadAniFromHandle(FileHandle handle, CursorObjectList& formats, std::string& title, std::string& author,
                       int& defaultRate);

// Writes the formats as an animated cursor at the handle's position, each format's resource form
// brought up to date first, or with `render` each rendered with its floating selection on copies
// (the format is not changed). False at the first failed step.
[[nodiscard]] bool WriteAniToHandle(FileHandle handle, CursorObjectList& formats, const std::string& title, const std::string& author,
                      bool render);

// What a static cursor keeps of an animation saved under a static cursor's name: one image of
// each size and depth, with its hot spot; a static cursor holding two images of one size and
// depth would only ever show the first. The frame `first` (the one the window shows) gives all
// its images; the others, in playing order, only sizes and depths it lacks (each frame's own
// image, then the other sizes it carries). `frames` are the frames' resource forms in playing
// order; `total` counts every image they hold; `keptFrames`, when given, receives the frame each
// kept image came from. False when an image can't be copied or read.
bool StaticImagesOfAnimation(std::span<const CIconImage* const> frames, size_t first, IconImageList& kept,
                             size_t& total, std::vector<size_t>* keptFrames = nullptr);
