#pragma once
// Lays out the resource section of a PE module from a list of resources.

#include <cstdint>
#include <vector>

#include "library/ResourceId.h"

namespace orv {

struct ResourceEntry {
    ResourceId m_type;
    ResourceId m_name;
    uint16_t m_nLanguage = 0;
    uint32_t m_nCodePage = 0;
    std::vector<uint8_t> m_data;
    // Data left in the module file instead of m_data: where it lies there and its size.
    bool m_bInFile = false;
    uint64_t m_nFileOffset = 0;
    uint32_t m_nFileSize = 0;

    uint64_t DataSize() const { return m_bInFile ? m_nFileSize : m_data.size(); }
};

// Order of the tree: type, then name, then language, each as a resource directory orders them.
bool ResourceEntryLess(const ResourceEntry& a, const ResourceEntry& b);

// Lays out the section that will be loaded at `sectionRva`: the directory tables (breadth first),
// the data entries, the names, then the data, each item on an 8-byte boundary. `head` gets the
// section up to the first item of data, `dataAt` the offset of each entry's data and `size` the
// section's size; the bytes between the data are zeros. `entries` must be sorted by
// ResourceEntryLess without two of the same type, name and language. False when a directory
// would hold more entries than its 16-bit counts allow or the section would not fit in the
// 32-bit address space.
bool LayOutResourceSection(const std::vector<const ResourceEntry*>& entries, uint32_t sectionRva,
                           std::vector<uint8_t>& head, std::vector<uint64_t>& dataAt, uint64_t& size);

}  // namespace orv
