// The module cursor and icon readers on any bytes. Whatever cursors they find must make a
// library in the NE form that reads back with as many cursors, each with as many images.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/CursorLibrary.h"
#include "library/ModuleCursors.h"
#include "platform/core/Progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_bShowProgress = false;
    const std::vector<uint8_t> bytes(data, data + size);
    IconGroupArray icons;
    ReadModuleIcons(icons, bytes);
    IconGroupArray cursors;
    const ModuleReadResult result = ReadModuleCursors(cursors, bytes);
    const bool appended = result == ModuleReadResult::Cursors || result == ModuleReadResult::Partial;
    if (appended != !cursors.empty()) __builtin_trap();
    if (cursors.empty()) return 0;
    // Far below the readers' memory limit, so that the second reading is not cut short by it.
    uint64_t imageBytes = 0;
    for (const auto& group : cursors)
        for (const auto& image : group->m_arrImages) imageBytes += image->m_dwResourceSize;
    if (imageBytes > (uint64_t{64} << 20)) return 0;

    std::vector<uint8_t> library;
    if (!orv::BuildCursorLibraryNe(orv::GroupPointers(cursors), library)) return 0;
    IconGroupArray again;
    if (ReadModuleCursors(again, library) != ModuleReadResult::Cursors || again.size() != cursors.size())
        __builtin_trap();
    for (size_t i = 0; i < cursors.size(); ++i)
        if (again[i]->GetImageCount() != cursors[i]->GetImageCount()) __builtin_trap();
    return 0;
}
