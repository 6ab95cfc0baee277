#pragma once
// Icon and cursor files opened as plain pictures (the image loader, the image documents, the
// explorer's counts): every image becomes a display record with its icon pair and a 32-bit
// rendering with alpha; no hot spots, no editable formats.

#include <filesystem>
#include <memory>
#include <vector>

#include "image/Cdib.h"
#include "image/DeviceBitmap.h"
#include "platform/core/Object.h"

// The stand-in of an icon handle: the colour bitmap and its mask (a monochrome mask, or a grey
// alpha bitmap for 32-bit images). Null when either is missing.
struct IconBitmaps {
    DeviceBitmap colour;
    DeviceBitmap mask;
    bool IsNull() const { return colour.IsNull() || mask.IsNull(); }
};

// One image of an icon file, ready for display.
class CIcoCurObject : public CObject {
    ORV_DECLARE_SERIAL(CIcoCurObject)

public:
    IconBitmaps m_hIcon;
    CDIB m_dib;  // 32 bits with straight alpha
    int m_nWidth = 0;
    int m_nHeight = 0;
    // Planes x bit count of an icon file's directory entry when that is a depth (1, 4, 8, 24,
    // 32); otherwise, and in cursor files (where those words are the hot spot), the image's own.
    int m_nDepth = 0;
};

using IcoCurObjectList = std::vector<std::unique_ptr<CIcoCurObject>>;

// Reads every image of an .ico or .cur file into new records, keeping the array sorted by width
// ascending, then depth ascending (equal records in file order). PNG streams are decoded at 32
// bits. True when the array holds at least one record afterwards; false without an array, for a
// file that can't be opened, a type other than 1 or 2, a count of 0, an image that is not whole
// or can't be converted, or records beyond kMaxDecodedCursorBytes (the records added before
// stay).
bool ReadIconFileImages(const std::filesystem::path& path, IcoCurObjectList* records);

// The largest image (widest, then deepest) as a 32-bit packed bitmap; null when the file is
// missing or can't be read.
PackedDib ReadIconFileBestDib(const std::filesystem::path& path);

// The count word of the file's header (any type); 0 when the file can't be read.
int CountIconFileImages(const std::filesystem::path& path);
int CountCursorFileImages(const std::filesystem::path& path);
