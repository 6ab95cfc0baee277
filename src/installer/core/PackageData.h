#pragma once
// The installable package: the installer program Stowline, padded with zeros to its stub size
// (InstallerStubSize), followed by
//
//   4 bytes  N, the byte count of the block that follows
//   N bytes  the block: U (4 bytes, the unpacked size) and one zlib stream (a VTZB block
//            without its magic)
//
// Unpacked data: S (4), C (4), the settings part (S bytes: seven counted strings: title,
// copyright, author, web address, comment, information text, licence text) and the cursor part
// (C bytes: a count, then per cursor its name as a counted string, its size D and D bytes of a
// .cur file or a RIFF ACON file). A counted string is a 4-byte count n (length + 1) and n bytes of
// Windows text (util/Cp1252.h) ending with a zero. All integers are unsigned 32-bit little-endian.
//
// The reader bounds every read by the sizes declared in the data and by the bytes present, and
// refuses data that overruns them as a whole.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "installer/core/CursorPreview.h"

// Where the package data starts: the installer program's own extent (the end of its ELF file,
// which strip leaves at the section header table) rounded up to kStubAlignment. The build pads
// the stripped Stowline to it, the package compiler refuses a carried installer of any other
// size, and each installer finds its package there, so every build configuration (sanitizers,
// unity batches, optimisation) sizes its own stub.
inline constexpr uint64_t kStubAlignment = 64 * 1024;

// The stub size of the installer whose file starts with the `size` bytes at `head` (64 are
// enough); 0 when they are not the header of a little-endian ELF program. Inline: the package
// compiler and the build's packer use it without the installer's library.
inline uint64_t InstallerStubSize(const uint8_t* head, size_t size) {
    if (size < 64 || std::memcmp(head, "\x7F" "ELF", 4) != 0 || head[5] != 1) return 0;  // little-endian only
    const auto le = [head](size_t at, int bytes) {
        uint64_t v = 0;
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | head[at + static_cast<size_t>(i)];
        return v;
    };
    uint64_t phoff = 0, shoff = 0, phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
    if (head[4] == 2) {  // 64-bit
        phoff = le(32, 8), shoff = le(40, 8);
        phentsize = le(54, 2), phnum = le(56, 2), shentsize = le(58, 2), shnum = le(60, 2);
    } else if (head[4] == 1) {
        phoff = le(28, 4), shoff = le(32, 4);
        phentsize = le(42, 2), phnum = le(44, 2), shentsize = le(46, 2), shnum = le(48, 2);
    } else {
        return 0;
    }
    constexpr uint64_t kLimit = uint64_t{1} << 40;  // keeps the sums below from wrapping
    if (phoff > kLimit || shoff > kLimit) return 0;
    const uint64_t extent = std::max({uint64_t{64}, phoff + phentsize * phnum, shoff + shentsize * shnum});
    return (extent + kStubAlignment - 1) / kStubAlignment * kStubAlignment;
}

// Longest cursor name kept, in characters; longer names are cut.
inline constexpr size_t kMaxCursorNameChars = 263;

// Title shown when the package has none (the same in every language).
inline constexpr const char* kDefaultPackageTitle = "Cursor Library Installation";

struct CursorEntry {
    std::string name;           // UTF-8
    bool animated = false;      // the data begins with "RIFF"
    std::vector<uint8_t> data;  // the cursor file, as stored
    std::vector<ImageNode> images;
};

struct InstallerPackage {
    // UTF-8; the information and licence texts already filtered for the language.
    std::string title, copyright, author, webAddress, comment, information, licence;
    std::vector<CursorEntry> cursors;  // only cursors with at least one decoded image
    uint32_t cursorPartSize = 0;       // C
};

// The unpacked data of a block of `blockSize` bytes (U, then the zlib stream); nullopt when it
// does not inflate within U bytes. `unpackedSize` receives the actual size.
std::optional<std::vector<uint8_t>> UnpackPackageBlock(const uint8_t* block, size_t blockSize,
                                                       size_t* unpackedSize = nullptr);

// The cursor list of a cursor part of `size` bytes: entries whose data decodes to at least one
// image, in order, each keeping only its list preview's pixels. nullopt when a count or size
// overruns the part, or when the images, counted in `budget` (a fresh one when none is given)
// before each is made, would pass its limit. The kept previews stay counted; the pictures a
// cursor decodes and frees again are given back.
std::optional<std::vector<CursorEntry>> ParseCursorList(const uint8_t* part, size_t size,
                                                        uint32_t background = 0xFFFFFF,
                                                        PreviewBudget* budget = nullptr);

// The whole unpacked data: texts (filtered for `language`), cursors; nullopt when anything
// overruns or the previews do not fit their budget. An empty title becomes kDefaultPackageTitle.
std::optional<InstallerPackage> ParsePackageData(const uint8_t* data, size_t size, int language,
                                                 uint32_t background = 0xFFFFFF,
                                                 PreviewBudget* budget = nullptr);

// Reads the package appended to the program file `path` at its stub size; nullopt when the file
// is not an installer program, cannot be read there, the block does not unpack, or the data overruns.
std::optional<InstallerPackage> LoadPackageData(const std::filesystem::path& path, int language,
                                                uint32_t background = 0xFFFFFF);

// The default destination: documents folder, the localized "My Cursors" and the title made into a
// folder name.
std::string BuildDefaultDestination(const std::string& documents, const std::string& myCursors,
                                    const std::string& title);

namespace orv {
// A counted string (Windows text on disk) appended to `out`: count, text, zero.
void AppendCountedString(std::vector<uint8_t>& out, const std::string& utf8);
void AppendLe32(std::vector<uint8_t>& out, uint32_t value);
}  // namespace orv
