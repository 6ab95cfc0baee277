// A program's cursors read from any bytes, one of them replaced by another's images (new image
// ids) and one rewritten as it is; the module rebuilt in memory must read back with the same
// cursors, the replaced one with the images it was given.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "cursor/IconGroup.h"
#include "library/CursorLibrary.h"
#include "library/ModuleCursors.h"
#include "library/ProgramCursorWriter.h"
#include "platform/core/Progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_bShowProgress = false;
    if (size < 2) return 0;
    // The first two bytes choose the cursors; the rest is the module.
    const uint8_t target = data[0], source = data[1];
    const std::vector<uint8_t> module(data + 2, data + size);
    IconGroupArray cursors;
    if (ReadModuleCursors(cursors, module) != ModuleReadResult::Cursors) return 0;
    uint64_t imageBytes = 0;
    for (const auto& group : cursors)
        for (const auto& image : group->m_arrImages) imageBytes += image->m_dwResourceSize;
    if (imageBytes > (uint64_t{16} << 20)) return 0;

    std::vector<std::pair<int, int>> ids = CollectProgramImageIds(orv::GroupPointers(cursors));
    const size_t k = target % cursors.size(), j = source % cursors.size();
    const bool replace = !cursors[k]->m_bAnimated && !cursors[j]->m_bAnimated;
    if (replace) {
        auto copy = std::make_unique<CIconGroup>(*cursors[j]);
        copy->m_strResourceName = cursors[k]->m_strResourceName;
        copy->m_nResourceId = cursors[k]->m_nResourceId;
        copy->m_nResourceLanguage = cursors[k]->m_nResourceLanguage;
        for (auto& image : copy->m_arrImages) image->m_nResourceId = -1;
        copy->m_bModified = true;
        cursors[k] = std::move(copy);
    }
    cursors[j]->m_bModified = true;
    const int expectedImages = cursors[k]->GetImageCount();

    std::vector<CIconGroup*> groups;
    for (auto& group : cursors) groups.push_back(group.get());
    std::vector<uint8_t> rebuilt;
    if (RebuildProgramModule(module, groups, ids, rebuilt) != 0) return 0;

    IconGroupArray again;
    const ModuleReadResult r2 = ReadModuleCursors(again, rebuilt);
    if (r2 != ModuleReadResult::Cursors || again.size() != cursors.size())
        __builtin_trap();
    if (replace && again[k]->GetImageCount() != expectedImages) __builtin_trap();
    return 0;
}
