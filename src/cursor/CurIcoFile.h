#pragma once
// Static cursor (.cur) and icon (.ico) files: a 6-byte header {reserved 0, type, count}, one
// 16-byte directory entry per image and the images, each a bitmap in the resource form of
// CIconImage or a PNG stream. The writers always write the cursor type with bitmap images placed
// right after the directory; the reader accepts both types.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

#include "cursor/CursorFileIo.h"
#include "cursor/IconImage.h"
#include "util/BinaryIo.h"

constexpr uint16_t kIconFileType = 1;
constexpr uint16_t kCursorFileType = 2;
constexpr size_t kCursorDirHeaderBytes = 6;
constexpr size_t kCursorDirEntryBytes = 16;

using IconImageList = std::vector<std::unique_ptr<CIconImage>>;

struct CursorDirEntry {
    uint8_t width = 0;       // low 8 bits (256 gives 0)
    uint8_t height = 0;      // low 8 bits of the image height
    uint8_t colorCount = 0;  // low 8 bits: 2, 16, 0 for 256 colours and above
    uint8_t reserved = 0;
    uint16_t hotSpotX = 0;  // colour planes in icon files
    uint16_t hotSpotY = 0;  // bits per pixel in icon files
    uint32_t bytesInRes = 0;
    uint32_t imageOffset = 0;
};

CursorDirEntry ReadCursorDirEntry(const uint8_t* p);
void WriteCursorDirEntry(uint8_t* p, const CursorDirEntry& e);
// The entry the writers make for an image whose data starts `offset` bytes after the file.
CursorDirEntry MakeCursorDirEntry(const CIconImage& image, uint32_t offset);

// What a file's header says; false when it is not 6 bytes of type 1 or 2 with at least one
// entry, or the directory does not fit in the data.
struct CursorFileHeader {
    uint16_t type = 0;
    uint16_t count = 0;
};
bool ReadCursorFileHeader(const uint8_t* data, size_t size, CursorFileHeader& out);

// The image of directory entry `entry` of a file of `type`, read from the whole file `data`:
// hot spot from the entry's words at 4 and 6; a PNG stream is decoded at the bit count word of
// an icon entry (0: 32 bits) and always at 32 bits in a cursor file, whose word at 6 is the hot
// spot. False when the offset lies outside the data or the image does not read.
bool ReadCursorDirImage(const uint8_t* data, size_t size, uint16_t type, const CursorDirEntry& entry,
                        CIconImage& image);

// Reads every image of a file in directory order and appends them to `images`. False (the load
// error) for a bad header, at the first image that does not read, or when the images would
// exceed kMaxDecodedCursorBytes (counted in `budget` when one is given, which then tells the
// two failures apart); the images read before stay appended. `type` receives the file's type
// when the header is good.
bool ReadCurIcoFromMemory(const uint8_t* data, size_t size, IconImageList& images, uint16_t* type = nullptr,
                          orv::CursorImageBudget* budget = nullptr);
bool ReadCurIcoFile(const std::filesystem::path& path, IconImageList& images, uint16_t* type = nullptr);

// Formats of a static cursor stay sorted by bit depth descending, then width descending, then
// height descending; repeated passes of adjacent swaps, so equal formats keep their order.
// `key` gives {depth, width, height} of an element, so any list of formats sorts the same way.
template <typename List, typename Key>
void SortFormatList(List& list, Key key) {
    for (bool swapped = list.size() > 1; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            if (key(list[i + 1]) > key(list[i])) {
                std::swap(list[i], list[i + 1]);
                swapped = true;
            }
        }
    }
}
void SortFormats(IconImageList& images);

// Appends a cursor file of the images to `out`: header {0, 2, n}, the entries with hot spots and
// offsets counted from where the file begins in `out`, then the images. False (with what was
// appended left in place) when an image is missing or has no block.
[[nodiscard]] bool WriteCurToMemory(std::vector<uint8_t>& out, std::span<const CIconImage* const> images);

// Writes the cursor file at the handle's position; false at the first failed write. The
// handle is left at the end of the written cursor.
[[nodiscard]] bool WriteCurDirectory(FileHandle handle, std::span<const CIconImage* const> images);

// Writes the cursor file to `path` through a temporary file beside it; false, and no file, for
// no images.
[[nodiscard]] bool SaveCurFile(const std::filesystem::path& path, std::span<const CIconImage* const> images);

// The copy of one format that the preview's cursor test loads: a cursor file holding image
// `index` alone, or every image for -1. False for an index out of range.
[[nodiscard]] bool WriteCurFormatCopy(std::vector<uint8_t>& out, std::span<const CIconImage* const> images, int index);

// Pointers to the images of a list, for the writers.
std::vector<const CIconImage*> ImagePointers(const IconImageList& images);
