#pragma once
// The resource table of 16-bit NE modules (old programs and libraries, cursor libraries in their
// NE form): a reader, and a writer of resource modules.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "library/ResourceId.h"

namespace orv {

struct NeResource {
    ResourceId m_type;  // numbered types without their high bit: RT_CURSOR is 1
    ResourceId m_name;
    uint16_t m_nFlags = 0;
    uint64_t m_nFileOffset = 0;
    uint64_t m_nSize = 0;  // the stored length (whole alignment units), cut at the end of the file
};

class NeResources {
public:
    bool ReadFile(const std::filesystem::path& path);
    // False when the bytes hold no NE header or the resource table's alignment shift is above 16.
    // A table that breaks off part-way keeps the resources read before the break.
    bool Read(std::vector<uint8_t> bytes);

    // In stored order, types and the resources of each type, as the system enumerates them.
    const std::vector<NeResource>& Resources() const { return m_resources; }
    std::vector<ResourceId> Types() const;
    const NeResource* Find(const ResourceId& type, const ResourceId& name) const;
    std::span<const uint8_t> Data(const NeResource& resource) const;

    // Resources and type records left out: data past the end of the file, names outside the
    // file, or a table that breaks off.
    size_t DamagedEntries() const { return m_nDamaged; }

    uint64_t HeaderOffset() const { return m_nHeaderOffset; }
    uint8_t ExpectedWindowsVersion() const { return m_nExpectedWindows; }  // major part (header + 0x3F)
    uint64_t ResourceTableOffset() const { return m_nResourceTable; }     // 0 when there is none
    uint64_t ResidentNamesOffset() const { return m_nResidentNames; }     // 0 when there is none
    unsigned AlignmentShift() const { return m_nShift; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    std::vector<NeResource> m_resources;
    std::vector<ResourceId> m_types;
    size_t m_nDamaged = 0;
    uint64_t m_nHeaderOffset = 0;
    uint8_t m_nExpectedWindows = 0;
    uint64_t m_nResourceTable = 0;
    uint64_t m_nResidentNames = 0;
    unsigned m_nShift = 0;
};

// Builds an NE resource module: the caller's header bytes (MZ header, stub and NE header) and,
// right after them, the resource table, the caller's resident-name table, then every resource's
// data on an alignment boundary, in the order the resources were added. Of the NE header only the
// resource and resident-name table offsets are set.
class NeModuleWriter {
public:
    NeModuleWriter(std::vector<uint8_t> header, uint32_t neHeaderOffset, unsigned alignmentShift);

    // Declares a type; types keep the order of their first mention, and a declared type without
    // resources is still written (with a count of 0).
    void AddType(const ResourceId& type);
    void Add(const ResourceId& type, const ResourceId& name, uint16_t flags, std::vector<uint8_t> data);
    void SetResidentNames(std::vector<uint8_t> table) { m_residentNames = std::move(table); }

    // False when the header is no NE header, a number is above 0x7FFF, a name has no
    // Windows-1252 form or is longer than 255 bytes, or a count, a table offset or a position
    // does not fit its 16-bit field.
    bool Build(std::vector<uint8_t>& out) const;

private:
    struct Item {
        size_t m_nType = 0;  // index in m_types
        ResourceId m_name;
        uint16_t m_nFlags = 0;
        std::vector<uint8_t> m_data;
    };
    size_t TypeIndex(const ResourceId& type);

    std::vector<uint8_t> m_header;
    uint32_t m_nHeaderOffset;
    unsigned m_nShift;
    std::vector<ResourceId> m_types;
    std::vector<Item> m_items;
    std::vector<uint8_t> m_residentNames;
};

}  // namespace orv
