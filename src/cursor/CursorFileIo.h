#pragma once
// Whole-file reading and safe writing for the cursor file formats: readers take the file into
// memory once (so every size and offset is checked against one buffer), writers build the file
// in memory and replace the target only when the complete file is written.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "util/BinaryIo.h"

namespace orv {

// The largest cursor, icon or animated cursor file the readers take.
constexpr uint64_t kMaxCursorFileBytes = uint64_t{512} << 20;
// The most image bytes one read may build. Directory entries may share their data and animation
// steps their frames, so a small file could otherwise ask for any number of large images.
constexpr uint64_t kMaxDecodedCursorBytes = uint64_t{256} << 20;

// The image bytes one reading of outside bytes builds (cursor and icon files, animated cursors,
// modules, the cursor document's formats), held against kMaxDecodedCursorBytes. A reader counts
// each image as it makes it, before it makes the next, and refuses the file once the count
// passes the cap.
class CursorImageBudget {
public:
    CursorImageBudget() = default;
    ~CursorImageBudget();
    CursorImageBudget(const CursorImageBudget&) = delete;
    CursorImageBudget& operator=(const CursorImageBudget&) = delete;

    // Counts an image just made; false, for good, once the total passes the cap.
    bool Take(uint64_t bytes);
    bool Spent() const { return m_used > kMaxDecodedCursorBytes; }
    uint64_t Used() const { return m_used; }
    // Once spent: the bytes the reading would have gone on to build, counted for the note of the
    // refusal only (see TakeCursorSizeRefusal).
    void CountUnmade(uint64_t bytes) { m_unmade = bytes > UINT64_MAX - m_unmade ? UINT64_MAX : m_unmade + bytes; }

private:
    uint64_t m_used = 0;
    uint64_t m_unmade = 0;
};

// The most image bytes any one reading has built since the last call: what a hostile file can
// make a reader allocate, for the tests and benchmarks that measure it.
uint64_t TakeLargestCursorImageReading();

// A reading refused by kMaxDecodedCursorBytes leaves, on its thread, the image bytes it counted
// (at least what the file asks for), so that the refusal can be told as one of size; this takes
// the note of the last such refusal, 0 when there was none.
uint64_t TakeCursorSizeRefusal();

// The whole file; false when it can't be opened or read, or is larger than the limit.
bool ReadCursorFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes);
// Everything from the handle's position to the end of the file; the position moves to the end.
bool ReadRestOfHandle(FileHandle handle, std::vector<uint8_t>& bytes);

// Writes the bytes to a new temporary file beside the target and renames it over the target.
// False, with the target as it was, when anything fails.
[[nodiscard]] bool SaveCursorFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace orv
