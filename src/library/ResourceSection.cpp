/*
 * Computes where every table, name and data item of a resource section goes, then writes the
 * tables and names. Sorted entries are first grouped into types and names, next each group gets
 * its offsets, and finally the directories are filled in using them. The data itself is not
 * copied: the caller gets its offsets and places it, which lets large items stay in the module
 * file.
 */
#include "library/ResourceSection.h"

#include "library/LeBytes.h"

namespace orv {

namespace {

// In the first word of a directory entry this marks a name offset instead of a number, in the
// second a subdirectory instead of a data entry.
constexpr uint32_t kHighBit = 0x80000000;

// One name within a type. Its languages are neighbours in the entry list; the offsets count from
// the start of the section.
struct NameGroup {
    size_t m_nFirst = 0;  // index of its first language in the entry list
    size_t m_nCount = 0;
    uint64_t m_nDirectory = 0;
    uint64_t m_nText = 0;
};

// One type with its names in entry order. The entry at m_nFirst supplies the type's id.
struct TypeGroup {
    size_t m_nFirst = 0;
    std::vector<NameGroup> m_names;
    uint64_t m_nDirectory = 0;
    uint64_t m_nText = 0;
};

// Writes a directory header; false when a count does not fit its 16-bit field.
template <typename Range, typename IsText>
bool PutDirectory(std::vector<uint8_t>& out, uint64_t at, const Range& items, IsText isText) {
    // The first 12 bytes of the header are left as the zeros the buffer was filled with.
    uint64_t named = 0, numbered = 0;
    for (const auto& item : items) (isText(item) ? named : numbered) += 1;
    if (named > 0xFFFF || numbered > 0xFFFF) return false;
    PutLe16(out, at + 12, uint16_t(named));
    PutLe16(out, at + 14, uint16_t(numbered));
    return true;
}

void PutEntry(std::vector<uint8_t>& out, uint64_t at, const ResourceId& id, uint64_t text, uint32_t target) {
    PutLe32(out, at, id.IsText() ? uint32_t(kHighBit | text) : id.Id());
    PutLe32(out, at + 4, target);
}

// A 16-bit length and then the UTF-16 units, without a terminator: "ANICURSORS" takes 22 bytes.
uint64_t TextSize(const ResourceId& id) { return id.IsText() ? 2 + 2 * uint64_t(id.Utf16().size()) : 0; }

void PutText(std::vector<uint8_t>& out, uint64_t at, const ResourceId& id) {
    if (!id.IsText()) return;
    PutLe16(out, at, uint16_t(id.Utf16().size()));
    for (size_t i = 0; i < id.Utf16().size(); ++i) PutLe16(out, at + 2 + 2 * i, uint16_t(id.Utf16()[i]));
}

}  // namespace

bool ResourceEntryLess(const ResourceEntry& a, const ResourceEntry& b) {
    if (!(a.m_type == b.m_type)) return ResourceIdLess(a.m_type, b.m_type);
    if (!(a.m_name == b.m_name)) return ResourceIdLess(a.m_name, b.m_name);
    return a.m_nLanguage < b.m_nLanguage;
}

bool LayOutResourceSection(const std::vector<const ResourceEntry*>& entries, uint32_t sectionRva,
                           std::vector<uint8_t>& out, std::vector<uint64_t>& dataAt, uint64_t& size) {
    out.clear();
    dataAt.clear();
    size = 0;
    // The length in front of a text has 16 bits, so a longer one would be cut.
    for (const ResourceEntry* e : entries) {
        if (e->m_type.Utf16().size() > 0xFFFF || e->m_name.Utf16().size() > 0xFFFF) return false;
    }

    // Group the sorted entries into types and names.
    std::vector<TypeGroup> types;
    // Only the latest group is compared, which is why the entries must be sorted: otherwise one
    // type could get two directories.
    for (size_t i = 0; i < entries.size(); ++i) {
        const ResourceEntry& e = *entries[i];
        if (types.empty() || !(entries[types.back().m_nFirst]->m_type == e.m_type)) types.push_back({i, {}, 0, 0});
        auto& names = types.back().m_names;
        if (names.empty() || !(entries[names.back().m_nFirst]->m_name == e.m_name)) names.push_back({i, 0, 0, 0});
        ++names.back().m_nCount;
    }

    // Offsets: directories breadth first, data entries, texts, data.
    uint64_t pos = 16 + 8 * uint64_t(types.size());
    for (TypeGroup& t : types) {
        t.m_nDirectory = pos;
        pos += 16 + 8 * uint64_t(t.m_names.size());
    }
    for (TypeGroup& t : types) {
        for (NameGroup& n : t.m_names) {
            n.m_nDirectory = pos;
            pos += 16 + 8 * uint64_t(n.m_nCount);
        }
    }
    const uint64_t leaves = pos;
    pos += 16 * uint64_t(entries.size());
    for (TypeGroup& t : types) {
        t.m_nText = pos;
        pos += TextSize(entries[t.m_nFirst]->m_type);
        for (NameGroup& n : t.m_names) {
            n.m_nText = pos;
            pos += TextSize(entries[n.m_nFirst]->m_name);
        }
    }
    // Not rounded up: padding before the first data item is left to the caller, who must follow
    // dataAt.
    const uint64_t headEnd = pos;
    dataAt.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        pos = AlignUp(pos, 8);
        dataAt[i] = pos;
        pos += entries[i]->DataSize();
        if (pos > 0x7FFFFFFF) return false;  // offsets in the tree keep their top bit for flags
    }
    // Data entries hold 32-bit addresses, so the end of the section must be within reach too.
    if (uint64_t(sectionRva) + pos > 0xFFFFFFFFull) return false;

    out.assign(size_t(headEnd), 0);
    auto isTextType = [&](const TypeGroup& t) { return entries[t.m_nFirst]->m_type.IsText(); };
    auto isTextName = [&](const NameGroup& n) { return entries[n.m_nFirst]->m_name.IsText(); };
    if (!PutDirectory(out, 0, types, isTextType)) return false;
    for (size_t ti = 0; ti < types.size(); ++ti) {
        const TypeGroup& t = types[ti];
        const ResourceId& type = entries[t.m_nFirst]->m_type;
        PutEntry(out, 16 + 8 * ti, type, t.m_nText, uint32_t(kHighBit | t.m_nDirectory));
        PutText(out, t.m_nText, type);
        if (!PutDirectory(out, t.m_nDirectory, t.m_names, isTextName)) return false;
        for (size_t ni = 0; ni < t.m_names.size(); ++ni) {
            const NameGroup& n = t.m_names[ni];
            const ResourceId& name = entries[n.m_nFirst]->m_name;
            PutEntry(out, t.m_nDirectory + 16 + 8 * ni, name, n.m_nText, uint32_t(kHighBit | n.m_nDirectory));
            PutText(out, n.m_nText, name);
            // Languages are numbers: the count of numbered entries is the whole count.
            if (n.m_nCount > 0xFFFF) return false;
            // No language is a text, so the count of named entries stays zero.
            PutLe16(out, n.m_nDirectory + 14, uint16_t(n.m_nCount));
            for (size_t li = 0; li < n.m_nCount; ++li) {
                const size_t index = n.m_nFirst + li;
                const ResourceEntry& e = *entries[index];
                const uint64_t leaf = leaves + 16 * uint64_t(index);
                PutLe32(out, n.m_nDirectory + 16 + 8 * li, e.m_nLanguage);
                // Without the top bit the offset leads to a data entry, which ends the tree.
                PutLe32(out, n.m_nDirectory + 20 + 8 * li, uint32_t(leaf));
                // An address in the loaded image, unlike the other offsets here: a section at
                // 0x5000 with data at 0x70 gives 0x5070. The entry's last four bytes are reserved
                // and stay zero.
                PutLe32(out, leaf, uint32_t(sectionRva + dataAt[index]));
                PutLe32(out, leaf + 4, uint32_t(e.DataSize()));
                PutLe32(out, leaf + 8, e.m_nCodePage);
            }
        }
    }
    // Ends with the last data byte; rounding to the file alignment is the caller's task.
    size = pos;
    return true;
}

}  // namespace orv
