#pragma once
// Writing the cursors of a program (a PE module) back into it: the module is rebuilt in memory
// through the resource update with the changed cursors, images no cursor uses any more are
// removed and new images get free ids. RebuildProgramModule touches no file; SaveProgramModule
// writes the result.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

class CIconGroup;
namespace orv {
enum class UpdateRefusal;  // library/ResourceUpdate.h
}

// Error codes of the save, shown as " (error code 1NN)".
enum ProgramWriteError : int {
    kExeCommitFailed = -1,  // the module could not be laid out (shown with the Save As hint)
    kExeErrAniData = 8,
    kExeErrAddAni = 9,
    kExeErrBegin = 103,
    kExeErrDirectory = 104,
    kExeErrImageData = 105,
    kExeErrImage = 106,
    kExeErrNoCursors = 109,
    kExeErrImageId = 111,
    kExeErrWrite = 112,
    kExeErrCopy = 113,
};

// The RT_GROUP_CURSOR directory of a cursor whose images carry their resource ids, in the
// layout the system reads (width and doubled height as words, planes, bit count, the size of the
// RT_CURSOR data with its hot spot, the id). False when an image has no id or no block.
bool BuildProgramCursorDirectory(const CIconGroup& group, std::vector<uint8_t>& dir);

// (id, language) of the RT_CURSOR resources the static cursors use, in order.
std::vector<std::pair<int, int>> CollectProgramImageIds(const std::vector<const CIconGroup*>& groups);

// Rebuilds `module` with the cursors `groups` (the program's list, in order): RT_CURSOR
// resources of `imageIds` that no group uses any longer are deleted, the groups marked modified
// are written (static ones as a directory and images, new images taking the first ids that no
// RT_CURSOR resource of the module holds in any language, animated ones as ANICURSORS data).
// `imageIds` becomes the ids in use. 0 with the new module in `out`, else an error code;
// `progress` (done, total) is told each cursor.
int RebuildProgramModule(std::vector<uint8_t> module, const std::vector<CIconGroup*>& groups,
                         std::vector<std::pair<int, int>>& imageIds, std::vector<uint8_t>& out,
                         const std::function<void(size_t done, size_t total)>& progress = {});

// The same rebuild read from the program file `source` and written to `target` (which may be
// `source`) through a temporary file renamed over it, with the data after the source's image
// kept; the unchanged ranges, large resources among them, are copied from the source in the
// kernel. 0 or an error code (kExeCommitFailed when
// the file cannot be written; the target is then as it was). For kExeErrBegin, `refusal` (when
// given) receives why the source could not be taken.
[[nodiscard]] int SaveProgramModule(const std::filesystem::path& source, const std::vector<CIconGroup*>& groups,
                      std::vector<std::pair<int, int>>& imageIds, const std::filesystem::path& target,
                      const std::function<void(size_t done, size_t total)>& progress = {},
                      orv::UpdateRefusal* refusal = nullptr);
