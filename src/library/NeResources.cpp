/*
 * Reads the resource table of a 16-bit NE module into a flat list of resources and builds a new
 * module around such a table. The reader keeps the module's bytes, records each resource as a byte
 * range in them and hands out views of that range on request. It skips and counts damaged entries,
 * so a successful read can still be incomplete. The writer collects types and resources first. Its
 * build step then sizes the table, places the names, assigns data positions and checks the 16-bit
 * limits before it produces output.
 */
#include "library/NeResources.h"

#include <algorithm>
#include <string>

#include "util/FileBytes.h"
#include "platform/core/AtomicSave.h"
#include "library/LeBytes.h"
#include "util/Cp1252.h"

namespace orv {

namespace {

constexpr uint16_t kNumbered = 0x8000;
// Reader and writer share this limit. A 16-bit offset shifted by at most 16 stays below 4 GB.
constexpr unsigned kMaxShift = 16;
constexpr size_t kMaxResources = size_t(1) << 18;

// A type or resource name field: a number with the high bit, else the offset from the resource
// table of a counted 8-bit text.
bool ReadNeName(std::span<const uint8_t> bytes, uint64_t table, uint16_t field, ResourceId& id) {
    // 0x8001 gives the number 1, while 0x0024 points to a length byte 36 bytes past the start of
    // the table.
    if (field & kNumbered) {
        id = ResourceId(int(field & ~kNumbered));
        return true;
    }
    uint8_t length = 0;
    if (!ReadLe8(bytes, table + field, length) || !FitsIn(bytes, table + field + 1, length)) return false;
    const char* text = reinterpret_cast<const char*>(bytes.data() + table + field + 1);
    id = ResourceId::FromUtf16(Utf8ToUtf16(Cp1252ToUtf8(std::string_view(text, length))));
    return true;
}

}  // namespace

bool NeResources::ReadFile(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, bytes)) {
        *this = NeResources();
        return false;
    }
    return Read(std::move(bytes));
}

bool NeResources::Read(std::vector<uint8_t> bytes) {
    *this = NeResources();
    m_bytes = std::move(bytes);
    uint16_t mz = 0, signature = 0, tableField = 0, namesField = 0, shift = 0;
    uint32_t headerOffset = 0;
    if (!ReadLe16(m_bytes, 0, mz) || mz != 0x5A4D || !ReadLe32(m_bytes, 0x3C, headerOffset)) return false;
    const uint64_t h = headerOffset;
    // The test for 0x40 header bytes covers the reads up to h + 0x3F below, so their results need
    // no check.
    if (!ReadLe16(m_bytes, h, signature) || signature != 0x454E || !FitsIn(m_bytes, h, 0x40)) return false;
    m_nHeaderOffset = h;
    m_nExpectedWindows = m_bytes[h + 0x3F];
    ReadLe16(m_bytes, h + 0x24, tableField);
    ReadLe16(m_bytes, h + 0x26, namesField);
    if (namesField) m_nResidentNames = h + namesField;
    // Equal offsets mean the module has no resource table.
    if (!tableField || tableField == namesField) return true;

    const uint64_t table = h + tableField;
    if (!ReadLe16(m_bytes, table, shift) || shift > kMaxShift) return false;
    m_nResourceTable = table;
    m_nShift = shift;

    // The type records start after the two-byte shift.
    uint64_t pos = table + 2;
    for (;;) {
        uint16_t typeField = 0, count = 0;
        // A table that runs out without its zero end mark counts as one damaged entry, and the
        // resources already read stay.
        if (!ReadLe16(m_bytes, pos, typeField)) {
            ++m_nDamaged;
            break;
        }
        if (typeField == 0) break;
        // A type record takes 8 bytes and is followed by 12 bytes per resource. Testing the whole
        // run here lets the loop below read its fields unchecked.
        if (!ReadLe16(m_bytes, pos + 2, count) || !FitsIn(m_bytes, pos + 8, 12 * uint64_t(count))) {
            ++m_nDamaged;
            break;
        }
        const uint64_t records = pos + 8;
        // Moved on before the type name is read, so that a bad name skips this type's resources
        // and the walk resumes at the next type.
        pos = records + 12 * uint64_t(count);
        ResourceId type;
        if (!ReadNeName(m_bytes, table, typeField, type)) {
            ++m_nDamaged;
            continue;
        }
        // A type that occurs in two records is listed once, but the resources of both are kept.
        if (std::find(m_types.begin(), m_types.end(), type) == m_types.end()) m_types.push_back(type);
        for (uint16_t i = 0; i < count; ++i) {
            const uint64_t at = records + 12 * uint64_t(i);
            uint16_t offset = 0, length = 0, flags = 0, nameField = 0;
            ReadLe16(m_bytes, at, offset);
            ReadLe16(m_bytes, at + 2, length);
            ReadLe16(m_bytes, at + 4, flags);
            ReadLe16(m_bytes, at + 6, nameField);
            NeResource resource;
            resource.m_type = type;
            resource.m_nFlags = flags;
            resource.m_nFileOffset = uint64_t(offset) << shift;
            // With shift 4, offset 0x10 and length 3, the data starts at 256 and takes 48 bytes;
            // in a file of 280 bytes it is cut to 24. The inner minimum keeps the subtraction from
            // wrapping when the offset lies past the end.
            resource.m_nSize = std::min(uint64_t(length) << shift, m_bytes.size() - std::min<uint64_t>(m_bytes.size(), resource.m_nFileOffset));
            // An empty resource exactly at the end of the file is accepted. One that is merely cut
            // short is kept too and not counted as damaged.
            const bool outside = resource.m_nFileOffset > m_bytes.size() ||
                                 (resource.m_nFileOffset == m_bytes.size() && length != 0);
            if (outside || !ReadNeName(m_bytes, table, nameField, resource.m_name)) {
                ++m_nDamaged;
                continue;
            }
            // Resources read up to the limit remain in the object although the result is false.
            if (m_resources.size() >= kMaxResources) return false;
            m_resources.push_back(std::move(resource));
        }
    }
    return true;
}

std::vector<ResourceId> NeResources::Types() const { return m_types; }

// Returns the first match in stored order. The pointer goes into m_resources, so another read
// invalidates it.
const NeResource* NeResources::Find(const ResourceId& type, const ResourceId& name) const {
    for (const NeResource& r : m_resources) {
        if (r.m_type == type && r.m_name == name) return &r;
    }
    return nullptr;
}

// The span views m_bytes and must not outlive this object or its next read. The range is tested
// again because the caller supplies the record.
std::span<const uint8_t> NeResources::Data(const NeResource& resource) const {
    if (!FitsIn(m_bytes, resource.m_nFileOffset, resource.m_nSize)) return {};
    return std::span<const uint8_t>(m_bytes).subspan(size_t(resource.m_nFileOffset), size_t(resource.m_nSize));
}

NeModuleWriter::NeModuleWriter(std::vector<uint8_t> header, uint32_t neHeaderOffset, unsigned alignmentShift)
    : m_header(std::move(header)), m_nHeaderOffset(neHeaderOffset), m_nShift(alignmentShift) {}

size_t NeModuleWriter::TypeIndex(const ResourceId& type) {
    auto it = std::find(m_types.begin(), m_types.end(), type);
    if (it != m_types.end()) return size_t(it - m_types.begin());
    m_types.push_back(type);
    return m_types.size() - 1;
}

void NeModuleWriter::AddType(const ResourceId& type) { TypeIndex(type); }

// Stores the type as an index, which stays valid because types are only ever appended.
void NeModuleWriter::Add(const ResourceId& type, const ResourceId& name, uint16_t flags, std::vector<uint8_t> data) {
    m_items.push_back({TypeIndex(type), name, flags, std::move(data)});
}

// On failure `out` is left empty, since it is filled only after the last check.
bool NeModuleWriter::Build(std::vector<uint8_t>& out) const {
    out.clear();
    const uint64_t h = m_nHeaderOffset;
    uint16_t signature = 0;
    if (m_nShift > kMaxShift || !ReadLe16(m_header, h, signature) || signature != 0x454E ||
        !FitsIn(m_header, h, 0x40) || m_header.size() < h + 0x40)
        return false;
    const uint64_t unit = uint64_t(1) << m_nShift;

    // Texts of named types and resources follow the type records, each a length byte and bytes.
    std::vector<uint8_t> texts;
    std::vector<size_t> perType(m_types.size(), 0);
    for (const Item& item : m_items) ++perType[item.m_nType];
    uint64_t tableSize = 2 + 2;  // shift, end of types
    for (size_t t = 0; t < m_types.size(); ++t) {
        if (perType[t] > 0xFFFF) return false;
        // One type with two resources gives 4 + 8 + 24 = 36 bytes, so the first text lies at
        // offset 36.
        tableSize += 8 + 12 * uint64_t(perType[t]);
    }
    const uint64_t table = m_header.size();
    // Needs the final tableSize, because text offsets count from the start of the table.
    auto nameField = [&](const ResourceId& id, uint16_t& field) {
        if (!id.IsText()) {
            if (id.Id() > 0x7FFF) return false;
            field = uint16_t(kNumbered | id.Id());
            return true;
        }
        // Only a name that Windows-1252 holds exactly is written.
        const std::string utf8 = Utf16ToUtf8(id.Utf16());
        const std::string bytes = Utf8ToCp1252(utf8);
        const uint64_t offset = tableSize + texts.size();
        // An offset above 0x7FFF would set the high bit and be read back as a number.
        if (Cp1252ToUtf8(bytes) != utf8 || Utf8ToUtf16(utf8) != id.Utf16() || bytes.size() > 255 || offset > 0x7FFF)
            return false;
        field = uint16_t(offset);
        texts.push_back(uint8_t(bytes.size()));
        texts.insert(texts.end(), bytes.begin(), bytes.end());
        return true;
    };
    std::vector<uint16_t> typeFields(m_types.size()), itemFields(m_items.size());
    for (size_t t = 0; t < m_types.size(); ++t) {
        if (!nameField(m_types[t], typeFields[t])) return false;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (!nameField(m_items[i].m_name, itemFields[i])) return false;
    }
    if (!texts.empty()) texts.push_back(0);  // end of the texts

    const uint64_t residentNames = table + tableSize + texts.size();
    if (table - h > 0xFFFF || residentNames - h > 0xFFFF) return false;

    // Data positions, in the order the resources were added.
    uint64_t pos = AlignUp(residentNames + m_residentNames.size(), unit);
    std::vector<uint64_t> dataAt(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) {
        dataAt[i] = pos;
        pos += AlignUp(m_items[i].m_data.size(), unit);
        // Positions and lengths are stored in units: with shift 4, 20 bytes of data take 32 and
        // are stored as length 2.
        if ((dataAt[i] >> m_nShift) > 0xFFFF || (AlignUp(m_items[i].m_data.size(), unit) >> m_nShift) > 0xFFFF)
            return false;
    }

    out = m_header;
    PutLe16(out, h + 0x24, uint16_t(table - h));
    PutLe16(out, h + 0x26, uint16_t(residentNames - h));
    AppendLe16(out, uint16_t(m_nShift));
    for (size_t t = 0; t < m_types.size(); ++t) {
        AppendLe16(out, typeFields[t]);
        AppendLe16(out, uint16_t(perType[t]));
        AppendLe32(out, 0);
        // Picks out this type's resources in the order added. Their data may lie between that of
        // other types, as positions follow the overall order.
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i].m_nType != t) continue;
            AppendLe16(out, uint16_t(dataAt[i] >> m_nShift));
            AppendLe16(out, uint16_t(AlignUp(m_items[i].m_data.size(), unit) >> m_nShift));
            AppendLe16(out, m_items[i].m_nFlags);
            AppendLe16(out, itemFields[i]);
            AppendLe32(out, 0);
        }
    }
    AppendLe16(out, 0);
    out.insert(out.end(), texts.begin(), texts.end());
    out.insert(out.end(), m_residentNames.begin(), m_residentNames.end());
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Fills the gap up to the planned position with zeros. It never shrinks the output, as
        // each position lies at or past the end of the data before it.
        out.resize(dataAt[i], 0);
        out.insert(out.end(), m_items[i].m_data.begin(), m_items[i].m_data.end());
    }
    // Pads the last resource to a whole unit, so its stored length does not reach past the end of
    // the file.
    out.resize(pos, 0);
    return true;
}

}  // namespace orv
