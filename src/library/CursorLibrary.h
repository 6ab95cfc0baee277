#pragma once
// Cursor libraries (.cul): many cursors, static and animated, with their names, in a
// resource-only Windows module marked by the module name "CUL". Two forms:
//
// - NE form: a 16-bit NE module behind a fixed 232-byte header, resource alignment 1024. Image
//   resources (type 0x8001) and directories (0x800C) numbered 0x8001 + n; the resident-name table
//   holds 03 "CUL", one counted name per cursor ("@" for none) and two zero bytes; the data of
//   each cursor (its images, then its directory) on 1024-byte boundaries. No frame rates.
// - DLL form: a resource-free 32-bit DLL to which are added, language 0x409, RT_GROUP_CURSOR p + 1
//   for a static cursor at position p, RT_CURSOR 1, 2, ... for their images (hot spot, then the
//   image), "ANICURSORS" p + 1 for an animated cursor (a whole RIFF ACON file) and the names
//   record, type 301 name 1: 03 "CUL", then per cursor a counted name (01 03 for none).
//
// In both forms an image resource is RT_CURSOR data (hot spot x and y words, then the image), and
// a directory entry has the cursor layout the system reads: width and doubled height as words,
// planes, bit count, the byte count of the RT_CURSOR data (hot spot included) and the image's id.
// Libraries written before in the icon layout, NE images without the hot spot, still read.
//
// Names are stored as Windows text (Windows-1252, or UTF-8 behind a byte-order mark when the code
// page cannot hold them, util/Cp1252.h) and cut to 255 bytes. Every writer builds the file apart and
// replaces the target only when the new file is complete.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "cursor/IconGroup.h"
#include "cursor/IconImage.h"

namespace orv {

constexpr uint16_t kCulLanguage = 0x409;
constexpr int kCulNamesType = 301;
constexpr const char* kCulAnimatedType = "ANICURSORS";
constexpr uint32_t kCulNeHeaderOffset = 0x90;
constexpr unsigned kCulNeShift = 10;
constexpr uint16_t kCulNeFlags = 0x1C30;
constexpr size_t kCulNameLimit = 255;

// The 232 bytes an NE library begins with: MZ header, DOS stub, and the NE header of a
// Windows 3.0 library at 0x90 (resource table at +0x58).
const std::vector<uint8_t>& CulNeHeaderTemplate();

// Bit count of a directory entry from an image's colour count: 0 gives 32 with alpha, else 24;
// 2 gives 1, 16 gives 4, 256 gives 8. Other counts (the model does not make them) take the
// smallest depth that holds them.
uint16_t CulBitCount(const CIconImage& image);

// A cursor's name as stored: Windows text, at most 255 bytes; empty for a cursor without one.
std::string CulStoredName(const CIconGroup& group);

// The names record of the DLL form: 03 "CUL", then per cursor a length byte and the stored name,
// or 01 03 for a cursor without a name.
std::vector<uint8_t> BuildCulNamesRecord(std::span<const CIconGroup* const> groups);

// RT_CURSOR data of an image: hot spot x, hot spot y, then its resource block. False without a block.
bool AppendCursorResource(const CIconImage& image, std::vector<uint8_t>& out);

// The directory of one cursor (6 + 14 k bytes): 0, 2, k, then per image its width and twice its
// height (16 bits each), planes 1, bit count, the size of its RT_CURSOR data, and
// `firstImage` + i + 1. False when an image is missing or its data would not fit the entry.
bool BuildGroupDirectory(const CIconGroup& group, uint32_t firstImage, std::vector<uint8_t>& dir);

// The whole NE form of the cursors, in the order given. False when an image has no block or the
// cursors exceed what the form's 16-bit fields hold.
bool BuildCursorLibraryNe(std::span<const CIconGroup* const> groups, std::vector<uint8_t>& out);

// Failure steps of the writers, shown as " (error code 0NN)" after the message.
enum CulWriteError : int {
    kCulOk = 0,
    kCulErrTempFile = 1,     // no temporary file could be made
    kCulErrTemplate = 2,     // the template module could not be written to it
    kCulErrBeginUpdate = 3,  // the temporary module could not be opened for resource update
    kCulErrDirectory = 4,    // a cursor directory could not be added (NE form: the cursors do not fit the form)
    kCulErrImageBlock = 5,   // an image has no resource block
    kCulErrAddImage = 6,     // an image or the names record could not be added
    kCulErrAniData = 8,      // an animated cursor could not be made into RIFF data
    kCulErrAddAni = 9,       // an animated cursor could not be added
    kCulErrCommit = 10,      // the resource update could not be committed
    kCulErrReplace = 11,     // the finished file could not be put in place of the target
};

struct CulWriteResult {
    int error = kCulOk;
    bool ok() const { return error == kCulOk; }
};

// Writes the cursors as a library in the form the system calls for (the DLL form here).
[[nodiscard]] CulWriteResult WriteCursorLibrary(const std::filesystem::path& path, std::span<const CIconGroup* const> groups);
// The DLL form, built from the blank DLL through the resource-update interface in a temporary
// module, then written over the target through a temporary file beside it.
[[nodiscard]] CulWriteResult WriteCursorLibraryDll(const std::filesystem::path& path, std::span<const CIconGroup* const> groups);
// The NE form, written through a temporary file beside the target.
[[nodiscard]] CulWriteResult WriteCursorLibraryNe(const std::filesystem::path& path, std::span<const CIconGroup* const> groups);

// "Unable to save changes in library "<path>"." followed by " (error code 0NN)" for a failure.
std::string CulWriteErrorText(const std::filesystem::path& path, const CulWriteResult& result);

// Pointers to the groups of a list, for the writers.
template <class List>
std::vector<const CIconGroup*> GroupPointers(const List& groups) {
    std::vector<const CIconGroup*> out;
    out.reserve(groups.size());
    for (const auto& group : groups) out.push_back(&*group);
    return out;
}

}  // namespace orv
