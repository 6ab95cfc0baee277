// The NE resource reader on any bytes; what it reads, written again by the NE writer, must read
// back the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/NeResources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::NeResources module;
    if (!module.Read(std::vector<uint8_t>(data, data + size))) return 0;
    const std::vector<uint8_t>& bytes = module.Bytes();
    const size_t headerEnd = size_t(module.HeaderOffset()) + 0x40;  // the reader checked it lies in the file
    orv::NeModuleWriter writer(std::vector<uint8_t>(bytes.begin(), bytes.begin() + headerEnd),
                               uint32_t(module.HeaderOffset()), module.AlignmentShift());
    for (const orv::NeResource& r : module.Resources()) {
        const auto d = module.Data(r);
        if (d.size() != r.m_nSize) __builtin_trap();
        writer.Add(r.m_type, r.m_name, r.m_nFlags, {d.begin(), d.end()});
    }
    std::vector<uint8_t> out;
    if (!writer.Build(out)) return 0;
    // The writer groups the resources by type, in the order each type first appears.
    std::vector<orv::NeResource> expected = module.Resources();
    std::vector<orv::ResourceId> types;
    for (const orv::NeResource& r : expected)
        if (std::find(types.begin(), types.end(), r.m_type) == types.end()) types.push_back(r.m_type);
    std::stable_sort(expected.begin(), expected.end(), [&](const orv::NeResource& a, const orv::NeResource& b) {
        return std::find(types.begin(), types.end(), a.m_type) < std::find(types.begin(), types.end(), b.m_type);
    });
    orv::NeResources again;
    if (!again.Read(out) || again.Resources().size() != expected.size()) __builtin_trap();
    for (size_t i = 0; i < expected.size(); ++i) {
        const orv::NeResource& a = expected[i];
        const orv::NeResource& b = again.Resources()[i];
        if (!(a.m_type == b.m_type) || !(a.m_name == b.m_name) || a.m_nFlags != b.m_nFlags) __builtin_trap();
    }
    return 0;
}
