#include "library/PeResources.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "library/LeBytes.h"

namespace orv {

namespace {

constexpr uint32_t kHighBit = 0x80000000;
// Work allowed for one tree: one unit per resource and per character of the names it copies.
// Far above any real module; it stops trees whose entries all share one huge name.
constexpr uint64_t kMaxTreeWork = uint64_t(1) << 24;

struct RawEntry {
    uint32_t m_nName = 0;    // a number, or the high bit and the offset of a counted UTF-16 text
    uint32_t m_nTarget = 0;  // a data entry, or the high bit and the offset of a subdirectory
};

// Reads the directory tables of one resource tree. Offsets are relative to the tree's start and
// are checked against the file; each directory table may be read once, which stops cycles and
// trees that multiply by sharing their tables.
class TreeReader {
public:
    TreeReader(const PeImage& image, std::span<const uint8_t> bytes, uint32_t baseRva)
        : m_image(image), m_bytes(bytes), m_nBase(baseRva) {}

    bool ReadDirectory(uint32_t offset, std::vector<RawEntry>& entries) {
        entries.clear();
        uint16_t named = 0, numbered = 0;
        const auto head = At(offset, 16);
        if (!head || !m_visited.insert(offset).second) return false;
        ReadLe16(m_bytes, *head + 12, named);
        ReadLe16(m_bytes, *head + 14, numbered);
        const uint32_t count = uint32_t(named) + numbered;
        const auto table = At(offset, 16 + 8 * count);
        if (!table) return false;
        entries.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            ReadLe32(m_bytes, *table + 16 + 8 * i, entries[i].m_nName);
            ReadLe32(m_bytes, *table + 20 + 8 * i, entries[i].m_nTarget);
        }
        // Named entries first as stored, then numbered ones ascending.
        auto numberedBegin = std::stable_partition(entries.begin(), entries.end(),
                                                   [](const RawEntry& e) { return e.m_nName & kHighBit; });
        std::stable_sort(numberedBegin, entries.end(), [](const RawEntry& a, const RawEntry& b) {
            return (a.m_nName & 0xFFFF) < (b.m_nName & 0xFFFF);
        });
        return true;
    }

    bool ReadName(uint32_t field, ResourceId& id) {
        if (!(field & kHighBit)) {
            id = ResourceId(int(field & 0xFFFF));
            return true;
        }
        const uint32_t offset = field & ~kHighBit;
        uint16_t length = 0;
        const auto head = At(offset, 2);
        if (!head || !ReadLe16(m_bytes, *head, length)) return false;
        const auto text = At(offset, 2 + 2 * uint32_t(length));
        if (!text) return false;
        std::u16string name(length, u'\0');
        for (uint16_t i = 0; i < length; ++i) {
            uint16_t unit = 0;
            ReadLe16(m_bytes, *text + 2 + 2 * i, unit);
            name[i] = char16_t(unit);
        }
        id = ResourceId::FromUtf16(std::move(name));
        return true;
    }

    bool ReadDataEntry(uint32_t offset, PeResource& resource) {
        const auto entry = At(offset, 16);
        if (!entry) return false;
        ReadLe32(m_bytes, *entry, resource.m_nRva);
        ReadLe32(m_bytes, *entry + 4, resource.m_nSize);
        ReadLe32(m_bytes, *entry + 8, resource.m_nCodePage);
        const auto data = m_image.RvaToOffset(resource.m_nRva, resource.m_nSize);
        if (!data) return false;
        resource.m_nFileOffset = *data;
        return true;
    }

private:
    std::optional<uint64_t> At(uint32_t offset, uint32_t size) const {
        const uint64_t rva = uint64_t(m_nBase) + offset;
        if (rva + size > 0xFFFFFFFFull) return std::nullopt;
        return m_image.RvaToOffset(uint32_t(rva), size);
    }

    const PeImage& m_image;
    std::span<const uint8_t> m_bytes;
    uint32_t m_nBase;
    std::unordered_set<uint32_t> m_visited;
};

}  // namespace

bool PeResources::ReadFile(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (!ReadPeImageFile(path, bytes)) {
        *this = PeResources();
        return false;
    }
    return Read(std::move(bytes));
}

bool PeResources::Read(std::vector<uint8_t> bytes) {
    m_bytes = std::move(bytes);
    m_resources.clear();
    m_types.clear();
    m_nDamaged = 0;
    if (!m_image.Parse(m_bytes)) return false;
    const PeDataDirectory directory = m_image.Directory(kPeDirResource);
    if (directory.m_nRva == 0 || directory.m_nSize == 0) return true;

    TreeReader tree(m_image, m_bytes, directory.m_nRva);
    std::vector<RawEntry> types, names, languages;
    if (!tree.ReadDirectory(0, types)) {
        ++m_nDamaged;
        return true;
    }
    uint64_t work = 0;
    for (const RawEntry& t : types) {
        TypeNode typeNode;
        if (!(t.m_nTarget & kHighBit) || !tree.ReadName(t.m_nName, typeNode.m_type) ||
            !tree.ReadDirectory(t.m_nTarget & ~kHighBit, names)) {
            ++m_nDamaged;
            continue;
        }
        for (const RawEntry& n : names) {
            NameNode nameNode;
            nameNode.m_nFirst = m_resources.size();
            if (!(n.m_nTarget & kHighBit) || !tree.ReadName(n.m_nName, nameNode.m_name) ||
                !tree.ReadDirectory(n.m_nTarget & ~kHighBit, languages)) {
                ++m_nDamaged;
                continue;
            }
            const uint64_t cost = 1 + typeNode.m_type.Utf16().size() + nameNode.m_name.Utf16().size();
            for (const RawEntry& l : languages) {
                PeResource resource;
                if ((l.m_nName & kHighBit) || (l.m_nTarget & kHighBit) ||
                    !tree.ReadDataEntry(l.m_nTarget, resource)) {
                    ++m_nDamaged;
                    continue;
                }
                work += cost;
                if (work > kMaxTreeWork) {
                    m_resources.clear();
                    m_types.clear();
                    return false;
                }
                resource.m_type = typeNode.m_type;
                resource.m_name = nameNode.m_name;
                resource.m_nLanguage = uint16_t(l.m_nName);
                m_resources.push_back(std::move(resource));
                ++nameNode.m_nCount;
            }
            if (nameNode.m_nCount) typeNode.m_names.push_back(std::move(nameNode));
        }
        if (!typeNode.m_names.empty()) m_types.push_back(std::move(typeNode));
    }
    return true;
}

std::vector<ResourceId> PeResources::Types() const {
    std::vector<ResourceId> out;
    for (const TypeNode& t : m_types) out.push_back(t.m_type);
    return out;
}

std::vector<ResourceId> PeResources::Names(const ResourceId& type) const {
    std::vector<ResourceId> out;
    if (const TypeNode* t = FindType(type)) {
        for (const NameNode& n : t->m_names) out.push_back(n.m_name);
    }
    return out;
}

std::vector<uint16_t> PeResources::Languages(const ResourceId& type, const ResourceId& name) const {
    std::vector<uint16_t> out;
    const TypeNode* t = FindType(type);
    const NameNode* n = t ? FindName(*t, name) : nullptr;
    if (n) {
        for (size_t i = 0; i < n->m_nCount; ++i) out.push_back(m_resources[n->m_nFirst + i].m_nLanguage);
    }
    return out;
}

const PeResource* PeResources::Find(const ResourceId& type, const ResourceId& name, uint16_t language) const {
    const TypeNode* t = FindType(type);
    const NameNode* n = t ? FindName(*t, name) : nullptr;
    if (!n) return nullptr;
    for (size_t i = 0; i < n->m_nCount; ++i) {
        if (m_resources[n->m_nFirst + i].m_nLanguage == language) return &m_resources[n->m_nFirst + i];
    }
    return language == 0 ? &m_resources[n->m_nFirst] : nullptr;
}

std::span<const uint8_t> PeResources::Data(const PeResource& resource) const {
    if (!FitsIn(m_bytes, resource.m_nFileOffset, resource.m_nSize)) return {};
    return std::span<const uint8_t>(m_bytes).subspan(size_t(resource.m_nFileOffset), resource.m_nSize);
}

const PeResources::TypeNode* PeResources::FindType(const ResourceId& type) const {
    for (const TypeNode& t : m_types) {
        if (t.m_type == type) return &t;
    }
    return nullptr;
}

const PeResources::NameNode* PeResources::FindName(const TypeNode& type, const ResourceId& name) const {
    const auto& names = type.m_names;
    const auto numbered =
        std::partition_point(names.begin(), names.end(), [](const NameNode& n) { return n.m_name.IsText(); });
    if (name.IsText()) {
        auto it = std::find_if(names.begin(), numbered, [&](const NameNode& n) { return n.m_name == name; });
        return it == numbered ? nullptr : &*it;
    }
    auto it = std::lower_bound(numbered, names.end(), name.Id(),
                               [](const NameNode& n, uint16_t id) { return n.m_name.Id() < id; });
    return it != names.end() && it->m_name == name ? &*it : nullptr;
}

}  // namespace orv
