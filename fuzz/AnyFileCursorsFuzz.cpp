// The readers of every cursor or icon a file holds, on arbitrary bytes as a cursor file: the
// group and per-image readers of .cur and .ico files, the animated cursor readers and the
// dispatchers. A group they append always has images.
#include <cstdlib>

#include "FuzzFile.h"
#include "library/AnyFileCursors.h"
#include "platform/core/Progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_bShowProgress = false;
    const std::filesystem::path path = orvfuzz::WriteInput(data, size, ".cur");
    IconGroupArray array;
    LoadCurFileGroup(array, path);
    LoadIconFileGroup(array, path);
    LoadIconFileFormats(array, path);
    LoadCursorFileFormats(array, path);
    LoadAniFileGroup(array, path);
    LoadAniFileFrames(array, path);
    LoadCursorsFromFile(array, path);
    LoadFileImagesIntoArray(array, path);
    for (const auto& group : array)
        if (!group || group->m_arrImages.empty()) std::abort();
    return 0;
}
