#pragma once
// Animated cursor files (.ani): RIFF form "ACON" with an optional LIST "INFO" (title INAM and
// author IART, stored as Windows text, util/Cp1252.h), the 36-byte "anih" header, per-step display times
// ("rate"), the step sequence ("seq ") and a LIST "fram" of "icon" chunks, each a cursor file.
// Frames are images, steps displays of frames; rates count jiffies (1/60 s). A frame's first
// image is its picture; the others it may hold (other sizes) ride along with it
// (CIconImage::m_pOtherImages) and are written back after it.
//
// Reading takes chunks one after another until the data ends; every chunk is bounded by the
// bytes that remain, "rate" and "seq " before the "anih" are ignored, tables hold at most what
// the "anih" counts, and steps whose sequence names a frame that is missing or does not decode
// are dropped. Writing produces the layout above byte for byte, one frame per image, with
// "rate" from the images and the sequence 0 .. n - 1; a frame without other images is a one-image
// cursor file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "cursor/CurIcoFile.h"
#include "util/BinaryIo.h"

// What a file's bytes hold, whatever its name says: an animated cursor (RIFF "ACON"), a cursor
// or icon file (the 6-byte header of type 1 or 2 with at least one entry), or neither. Themes
// ship animated cursors named .cur.
enum class CursorContent { none, animated, cursor };
CursorContent CursorContentOf(const uint8_t* data, size_t size);
// The same for the first bytes of a file; none when it can't be read.
CursorContent CursorFileContent(const std::filesystem::path& path);

// The anih header.
struct AniHeader {
    uint32_t cbSize = 36;
    uint32_t nFrames = 0;
    uint32_t nSteps = 0;
    uint32_t iWidth = 0;
    uint32_t iHeight = 0;
    uint32_t iBitCount = 0;
    uint32_t nPlanes = 1;
    uint32_t iDispRate = 0;
    uint32_t bfAttributes = 0;
};
constexpr uint32_t kAniFlagIcon = 1;      // frames are icon or cursor files
constexpr uint32_t kAniFlagSequence = 2;  // a "seq " chunk is present
constexpr size_t kAniTextLimit = 80;      // characters of INAM and IART that are read

// Everything a read found; texts are UTF-8.
struct AniContents {
    IconImageList steps;      // one image per step, with its rate and its frame's hot spot
    std::string title;
    std::string author;
    int defaultRate = 0;      // the anih display rate
    uint32_t stepCount = 0;   // steps whose frame exists
    uint32_t frameCount = 0;  // "icon" chunks read
};

// Reads an animated cursor held in memory. Without `firstStepOnly` every step is built; with it
// only the first one, every frame decoded and the other steps counted as the whole read makes
// them, so that both give one answer. False when the data is no RIFF "ACON", the anih is missing, has no icon
// flag or no frames, a chunk or list is truncated, the steps would exceed
// kMaxDecodedCursorBytes, memory runs out (the out-of-memory warning is then shown), or the read
// was asked to stop (orv::ReadStopped); `out` is then empty. With `progress` the building of many
// steps reports its progress (AniStepsProgress).
bool ParseAni(const uint8_t* data, size_t size, AniContents& out, bool firstStepOnly = false, bool progress = false);

// The status-bar progress of a loop over the steps of an animation, when `wanted`, shown
// (g_bShowProgress) and the steps are many: a read of fewer ends before a bar could be seen.
class AniStepsProgress {
public:
    static constexpr uint64_t kStepsShown = 1000;
    AniStepsProgress(bool wanted, uint64_t steps);
    ~AniStepsProgress();
    AniStepsProgress(const AniStepsProgress&) = delete;
    AniStepsProgress& operator=(const AniStepsProgress&) = delete;
    void Done(uint64_t steps);

private:
    bool m_shown;
    uint64_t m_total;
};

// The memory reader of ANICURSORS resources: appends one image per step. True only after a
// complete read; false for null data, size 0, no RIFF "ACON" or a failing chunk.
bool ReadAniFromMemory(const uint8_t* data, size_t size, IconImageList& images, std::string& title,
                       std::string& author, int& defaultRate);

// The document's reader: reads from the handle's position to the end of the file and appends
// one image per step. False only when the first 8 bytes can't be read; otherwise true, with
// nothing appended when the file is no animated cursor or a chunk fails.
bool ReadAniImagesFromHandle(FileHandle handle, IconImageList& images, std::string& title, std::string& author,
                             int& defaultRate);

// The path reader: appends the steps (only the first with `firstStepOnly`) to `images` when one
// is given and returns the number of steps, 0 when the file can't be opened or read.
int ReadAniFileImages(const std::filesystem::path& path, IconImageList* images, bool firstStepOnly,
                      std::string* title, std::string* author);

// Sizes of the written layout, for n images of resource sizes s and texts of t and a bytes.
uint64_t AniRiffSize(std::span<const CIconImage* const> images, const std::string& title, const std::string& author);

// Appends the animated cursor of the images, one frame each, to `out`. False (what was
// appended stays) when an image is missing or has no block, or a size exceeds 32 bits.
[[nodiscard]] bool WriteAniToMemory(std::vector<uint8_t>& out, std::span<const CIconImage* const> images, const std::string& title,
                      const std::string& author);

// The same written at the handle's position; false at the first failed write.
[[nodiscard]] bool WriteAniImagesToHandle(FileHandle handle, std::span<const CIconImage* const> images, const std::string& title,
                            const std::string& author);

// The same written to `path` through a temporary file beside it; false, and no file, for no
// images.
[[nodiscard]] bool SaveAniFile(const std::filesystem::path& path, std::span<const CIconImage* const> images,
                 const std::string& title, const std::string& author);
