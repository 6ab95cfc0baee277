#pragma once
// The per-file steps of the File Browser's batch commands: images from cursors, static and
// animated cursors from pictures, icons and cursors, and icon files rewritten in a fixed image
// order. Every output goes beside its source under a name no file has yet and is placed there by
// a rename that never replaces a file. Core code: callers run it on a worker thread.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "cursor/CursorObject.h"
#include "image/Cdib.h"

// Image sizes and wanted depths (with the colour class the best-format pick takes) of the
// images-from-cursors batch, by the dialog's indexes.
int BatchImageSize(int sizeIndex);             // 32, 16, 48, 64, 72, 96, 128
int BatchImageColorClass(int colorIndex);      // 66, 49, 33, 18, 1

// One 32-bit picture of a cursor file: a .cur gives its format nearest the size and colour
// class; an .ani gives the strip of all its frames (square cells, playing order) whatever the
// size and colours. False when the file gives nothing.
bool BatchImageFromCursor(const std::string& path, int size, int colorClass, CDIB& out);

// The source picture of the cursor batches, 32 bits: an icon or cursor file's deepest (and, among
// equals, smallest) image; any other picture loaded, turned to 32 bits (the key colour taken out
// when `useKey`) and made square. False when the file gives nothing.
bool BatchSourceImage(const std::string& path, bool useKey, COLORREF key, CDIB& out);

// The formats of the static batch (rows of StandardFromImageFormats that are ticked) filled from
// the picture, hot spot (0, 0). Empty when none is ticked or none can be made.
CursorObjectList BuildBatchStaticCursor(const CDIB& source, const std::array<int, 16>& ticked, bool dither);

// The frames of the animated batch: a strip whose cells the grid finder sees gives a frame per
// cell; anything else the chosen number of frames, each the whole picture. Frames are w x h at
// the depth (8 bits with a palette, 32 with alpha) and show each for `jiffies`.
struct BatchAniFormat {
    int width = 32, height = 32, bitCount = 32;
    int frames = 1, jiffies = 6;
};
CursorObjectList BuildBatchAnimatedCursor(const CDIB& source, const BatchAniFormat& format, bool dither);
// The picture an animated cursor is made from: icons and cursors as for the static batch; GIF,
// FLI and FLC animations as their strip; other pictures as 32 bits (key taken out), made square
// unless they form a strip of cells. An animation whose strip cannot be made gives false with
// *refused (may be null) set.
bool BatchAnimatedSource(const std::string& path, bool useKey, COLORREF key, CDIB& out, bool* refused = nullptr);

// Why a source gave no picture: it is gone, it cannot be read as a file (`why` says why in words:
// "Permission denied", "it is a pipe, not a file"), or it was read and is damaged.
enum class BatchReadFault { damaged, gone, unreadable };
BatchReadFault WhyBatchSourceGaveNothing(const std::string& path, std::string& why);

// Writes an output for the source through `write(temporary path)` beside the source, then renames
// it to the first free "name.ext" or "name (n).ext" (a trailing " (n)" of the source's name is
// dropped) without ever replacing a file. The output's path, or empty when writing failed or no
// name is free (the temporary file is removed; `why`, when given, then says why in words).
std::string PlaceBatchOutput(const std::string& source, std::string_view ext,
                             const std::function<bool(const std::string& temporary)>& write,
                             std::string* why = nullptr);

// An icon file's images sorted (depth ascending, then width and height descending) and written
// back as an icon file (type 1, entries with planes and bit count) beside it and renamed over it.
// False, the file unchanged, when it can't be read or written.
bool RewriteIconFile(const std::string& path);
