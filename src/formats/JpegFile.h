#pragma once
// JPEG files and the program's JPEG resources, through libjpeg.

#include <atomic>
#include <cstdint>
#include <string>

#include "image/PackedDib.h"

// How one JPEG file is read.
struct JpegReadOptions {
    // Decoded at 1/1 to 1/8 of its size, without progress.
    bool thumbnail = false;
    // When set: decoded to 8 bits on the first 256 colours of this palette.
    const Palette* palette = nullptr;
    // When set and it becomes true: the decoding stops and the read fails.
    const std::atomic<bool>* cancel = nullptr;
    // Bits per pixel of the screen the picture is prepared for, read by the caller on the
    // interface thread: 8 decodes to the library's colours.
    int screenBits = 32;
};

// The image of a JPEG file: 24 bits per pixel (blue, green, red), or 8 bits with the library's
// colours for a screen of 8 bits per pixel (the options' screenBits) or on the options' palette. Null on any failure. The
// size the file stores goes to *storedWidth and *storedHeight when given (also when the decoding
// fails after the header).
PackedDib ReadJpegFileWith(const std::string& path, const JpegReadOptions& options, int* storedWidth = nullptr,
                           int* storedHeight = nullptr);
// The same with the default options.
PackedDib ReadJpegFile(const std::string& path);

// Writes a bitmap of 1, 4, 8 or 24 bits per pixel as a baseline JPEG file. 0 written; 1 the file
// cannot be created and the user chose Ignore; 2 ... and the user chose Abort; 3 the bitmap has
// another depth or is not valid (nothing is created); 4 the library failed while writing. On any
// failure the file at the path is unchanged. The Abort/Retry/Ignore question is asked on the
// calling thread: only the window's thread calls this.
[[nodiscard]] int WriteJpegFile(const PackedDib& dib, const std::string& path, int quality);

// The same without the question, for work beside the window: kJpegCannotCreate when the file
// cannot be created (the refusal noted, orv::LastFileError), the window then asks
// (JpegCreateFailedText) and calls it again on Retry.
constexpr int kJpegCannotCreate = 5;
[[nodiscard]] int WriteJpegFileUnasked(const PackedDib& dib, const std::string& path, int quality);
// The question's text for a file that cannot be created, with the system's words for `error`
// when it is not 0.
std::string JpegCreateFailedText(const std::string& path, int error);

// The resource of type "JPEG" with the given name; null when missing or unreadable.
PackedDib LoadJpegResource(const std::string& name);
// The same as an 8-bit bitmap on the first 256 entries of the palette.
PackedDib LoadJpegResourceForPalette(const std::string& name, const Palette& palette);
