// The PE resource reader on any bytes; and the update of whatever module it accepts, whose result
// must read back with the resources added.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/PeResources.h"
#include "library/ResourceUpdate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    orv::PeResources module;
    if (module.Read(bytes)) {
        volatile uint32_t sum = 0;
        for (const orv::PeResource& r : module.Resources()) {
            const auto d = module.Data(r);
            if (!d.empty()) sum = sum + d.front() + d.back();
            // A repeated type or name hides the later one from lookups, as it does in the system.
            if (const orv::PeResource* found = module.Find(r.m_type, r.m_name, r.m_nLanguage))
                sum = sum + found->m_nSize;
        }
        for (const orv::ResourceId& type : module.Types()) {
            for (const orv::ResourceId& name : module.Names(type)) sum = sum + uint32_t(module.Languages(type, name).size());
        }
    }

    orv::ResourceUpdate update;
    if (update.BeginImage(std::move(bytes), false)) {
        static const uint8_t kData[] = {1, 2, 3, 4, 5};
        update.Update(1, 1, 0x409, kData, sizeof kData);
        update.Update("ANICURSORS", "X", 0, kData, 3);
        std::vector<uint8_t> out;
        if (update.BuildImage(out)) {
            orv::PeResources again;
            const orv::PeResource* added = again.Read(out) ? again.Find(1, 1, 0x409) : nullptr;
            if (!added || again.DamagedEntries() || again.Data(*added).size() != sizeof kData) __builtin_trap();
        }
    }
    return 0;
}
