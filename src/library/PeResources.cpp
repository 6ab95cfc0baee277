/*
 * Lists the resources of a PE module and gives access to their data. Read and ReadFile keep the
 * image in memory, while ReadTree keeps the headers and fetches the rest through a block cache
 * over the caller's descriptor; ReadAt hides the difference. Either way ReadResourceTree walks the
 * three levels of type, name and language through a TreeReader and fills one flat list of
 * resources, with type and name nodes that refer to ranges of it. The lookups depend on the order
 * in which the walk stored the entries.
 */
#include "library/PeResources.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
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
    using ReadFn = std::function<bool(uint64_t offset, std::span<uint8_t> out)>;
    TreeReader(const PeImage& image, ReadFn read, uint32_t baseRva)
        : m_image(image), m_read(std::move(read)), m_nBase(baseRva) {}

    bool ReadDirectory(uint32_t offset, std::vector<RawEntry>& entries) {
        entries.clear();
        uint16_t named = 0, numbered = 0;
        // The offset is marked as visited at this first read, so a second reference to the same
        // table fails here and its branch is counted as damaged.
        if (!Fetch(offset, 16) || !m_visited.insert(offset).second) return false;
        ReadLe16(m_buffer, 12, named);
        ReadLe16(m_buffer, 14, numbered);
        const uint32_t count = uint32_t(named) + numbered;
        // The second fetch replaces the buffer with the header and all entries together. Two
        // 16-bit counts allow at most 131070 entries, or 16 + 8 * 131070 = 1048576 bytes, so the
        // size cannot overflow.
        if (!Fetch(offset, 16 + 8 * count)) return false;
        entries.resize(count);
        for (uint32_t i = 0; i < count; ++i) {
            ReadLe32(m_buffer, 16 + 8 * i, entries[i].m_nName);
            ReadLe32(m_buffer, 20 + 8 * i, entries[i].m_nTarget);
        }
        // Named entries first as stored, then numbered ones ascending.
        auto numberedBegin = std::stable_partition(entries.begin(), entries.end(),
                                                   [](const RawEntry& e) { return e.m_nName & kHighBit; });
        // Compares only the low 16 bits because ReadName keeps only those as the number. Equal
        // numbers stay in file order, and FindName's binary search needs the ascending order.
        std::stable_sort(numberedBegin, entries.end(), [](const RawEntry& a, const RawEntry& b) {
            return (a.m_nName & 0xFFFF) < (b.m_nName & 0xFFFF);
        });
        return true;
    }

    // Text is stored as a 16-bit count followed by that many UTF-16 units, without a terminator.
    // Names are not marked as visited, so many entries may share one; the work limit in
    // ReadResourceTree bounds the cost of that.
    bool ReadName(uint32_t field, ResourceId& id) {
        if (!(field & kHighBit)) {
            id = ResourceId(int(field & 0xFFFF));
            return true;
        }
        const uint32_t offset = field & ~kHighBit;
        uint16_t length = 0;
        if (!Fetch(offset, 2) || !ReadLe16(m_buffer, 0, length)) return false;
        if (!Fetch(offset, 2 + 2 * uint32_t(length))) return false;
        std::u16string name(length, u'\0');
        for (uint16_t i = 0; i < length; ++i) {
            uint16_t unit = 0;
            ReadLe16(m_buffer, 2 + 2 * i, unit);
            name[i] = char16_t(unit);
        }
        id = ResourceId::FromUtf16(std::move(name));
        return true;
    }

    bool ReadDataEntry(uint32_t offset, PeResource& resource) {
        if (!Fetch(offset, 16)) return false;
        ReadLe32(m_buffer, 0, resource.m_nRva);
        ReadLe32(m_buffer, 4, resource.m_nSize);
        ReadLe32(m_buffer, 8, resource.m_nCodePage);
        // Unlike the other offsets in the tree, this one is an address in the module and is not
        // relative to the tree's start. Data that does not lie whole within the file data of one
        // section or the headers is refused.
        const auto data = m_image.RvaToOffset(resource.m_nRva, resource.m_nSize);
        if (!data) return false;
        resource.m_nFileOffset = *data;
        return true;
    }

private:
    // Reads `size` bytes of the tree at `offset` into m_buffer.
    bool Fetch(uint32_t offset, uint32_t size) {
        // The sum is made in 64 bits and checked before it is narrowed, so a large offset cannot
        // wrap round to a valid address. Each call overwrites m_buffer, so callers must take their
        // values out before the next one.
        const uint64_t rva = uint64_t(m_nBase) + offset;
        if (rva + size > 0xFFFFFFFFull) return false;
        const auto at = m_image.RvaToOffset(uint32_t(rva), size);
        m_buffer.resize(size);
        return at && m_read(*at, m_buffer);
    }

    const PeImage& m_image;
    ReadFn m_read;
    uint32_t m_nBase;
    std::vector<uint8_t> m_buffer;
    std::unordered_set<uint32_t> m_visited;
};

}  // namespace

// Reads until `out` is full, since one pread may return less than asked. An interrupted call is
// repeated; the end of the file before that point is a failure. The descriptor's own position is
// not moved.
bool PreadAll(int fd, uint64_t offset, std::span<uint8_t> out) {
    size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// The module file read by offsets through a cache of blocks, so that a tree of many small tables
// and the small data beside them cost few reads.
class PeResources::FileReader {
public:
    // Only the descriptor's number is kept and it is not closed here, so it must stay open for as
    // long as data is read through this object.
    FileReader(int fd, uint64_t size) : m_nFd(fd), m_nSize(size) {}

    bool Read(uint64_t offset, std::span<uint8_t> out) {
        // Written as a subtraction because offset + size could overflow.
        if (offset > m_nSize || out.size() > m_nSize - offset) return false;
        if (out.size() >= kBlock) return PreadAll(m_nFd, offset, out);
        size_t done = 0;
        // A read may cross blocks: 10 bytes at offset 65530 take 6 from block 0 and 4 from block
        // 1.
        while (done < out.size()) {
            const uint64_t at = offset + done, index = at / kBlock;
            auto found = m_blocks.find(index);
            if (found == m_blocks.end()) {
                // At the limit of 1024 blocks, 64 MiB, the whole cache is dropped and not just one
                // block. No reference to a block is held from one pass to the next, so this cannot
                // leave one dangling.
                if (m_blocks.size() >= kMaxBlocks) m_blocks.clear();
                // The last block is shorter when the size is not a multiple of 64 KiB; asking for
                // a full one would fail in PreadAll.
                std::vector<uint8_t> block(size_t(std::min<uint64_t>(kBlock, m_nSize - index * kBlock)));
                if (!PreadAll(m_nFd, index * kBlock, block)) return false;
                found = m_blocks.emplace(index, std::move(block)).first;
            }
            const size_t from = size_t(at - index * kBlock);
            const size_t n = std::min(out.size() - done, found->second.size() - from);
            std::memcpy(out.data() + done, found->second.data() + from, n);
            done += n;
        }
        return true;
    }

private:
    static constexpr uint64_t kBlock = 64 * 1024;
    static constexpr size_t kMaxBlocks = 1024;
    int m_nFd;
    uint64_t m_nSize;
    std::unordered_map<uint64_t, std::vector<uint8_t>> m_blocks;
};

bool PeResources::ReadFile(const std::filesystem::path& path) {
    std::vector<uint8_t> bytes;
    if (!ReadPeImageFile(path, bytes)) {
        *this = PeResources();
        return false;
    }
    return Read(std::move(bytes));
}

// The bytes are moved into place before parsing because resource offsets and the spans from Data
// refer to m_bytes. True does not mean that resources were found: a module without any, or with a
// damaged tree, also succeeds.
bool PeResources::Read(std::vector<uint8_t> bytes) {
    *this = PeResources();
    m_bytes = std::move(bytes);
    if (!m_image.Parse(m_bytes)) return false;
    return ReadResourceTree();
}

bool PeResources::ReadTree(int fd) {
    *this = PeResources();
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const uint64_t fileSize = uint64_t(st.st_size);
    // The headers, in as many rounds as PeHeaderBytesNeeded learns later fields.
    uint64_t want = std::min<uint64_t>(fileSize, 4096);
    for (int round = 0;; ++round) {
        m_bytes.resize(size_t(want));
        // Each round rereads the prefix from the start at its new length; the limit on rounds ends
        // the loop if the needed length keeps growing.
        if (round == 4 || !PreadAll(fd, 0, m_bytes)) return false;
        const uint64_t need = PeHeaderBytesNeeded(m_bytes);
        if (need == 0 || need > fileSize) return false;
        if (need <= want) break;
        want = need;
    }
    if (!m_image.Parse(m_bytes)) return false;
    m_nFileImageSize = std::min(m_image.ImageEnd(), fileSize);
    // SizeOfHeaders may reach past the section table, so the rest of the headers is read as well.
    // This cannot shrink the buffer, since the image end is at least SizeOfHeaders and the file is
    // at least as long as what was read.
    if (m_image.m_nSizeOfHeaders > m_bytes.size()) {
        m_bytes.resize(size_t(std::min<uint64_t>(m_image.m_nSizeOfHeaders, m_nFileImageSize)));
        if (!PreadAll(fd, 0, m_bytes)) return false;
    }
    // Parse set this to the length of the prefix, with which RvaToOffset would refuse the
    // sections' data.
    m_image.m_nDataSize = m_nFileImageSize;  // offsets are checked against the file, not Bytes()
    m_pFile = std::make_shared<FileReader>(fd, m_nFileImageSize);
    return ReadResourceTree();
}

bool PeResources::ReadAt(uint64_t offset, std::span<uint8_t> out) const {
    if (m_pFile) return m_pFile->Read(offset, out);
    if (!FitsIn(m_bytes, offset, out.size())) return false;
    if (!out.empty()) std::memcpy(out.data(), m_bytes.data() + offset, out.size());
    return true;
}

// A damaged entry is counted and skipped while its neighbours are still read. False is returned
// only when the work limit is passed, and the lists are then emptied.
bool PeResources::ReadResourceTree() {
    const PeDataDirectory directory = m_image.Directory(kPeDirResource);
    if (directory.m_nRva == 0 || directory.m_nSize == 0) return true;

    TreeReader tree(m_image, [this](uint64_t offset, std::span<uint8_t> out) { return ReadAt(offset, out); },
                    directory.m_nRva);
    // Each level needs its own vector, because the outer loops are still going through theirs when
    // an inner table is read.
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
            // The resources of one name are stored next to each other, so this index and a count
            // describe them; skipped entries leave no gap.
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
                // The cost is charged before the names are copied. A name of 65535 characters
                // under a type that adds none costs 65536 for each language, so 256 resources just
                // reach the limit and the next one exceeds it.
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
            // Names without a usable resource are dropped, and types without names likewise, so
            // each stored node has a first resource for Find to fall back on.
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

// Language 0 means any language when there is no exact match. With 1031 and 1033 present, 0 gives
// 1031, the lowest, while 1036 gives null. The pointer refers into m_resources and ends with the
// next read into this object.
const PeResource* PeResources::Find(const ResourceId& type, const ResourceId& name, uint16_t language) const {
    const TypeNode* t = FindType(type);
    const NameNode* n = t ? FindName(*t, name) : nullptr;
    if (!n) return nullptr;
    for (size_t i = 0; i < n->m_nCount; ++i) {
        if (m_resources[n->m_nFirst + i].m_nLanguage == language) return &m_resources[n->m_nFirst + i];
    }
    return language == 0 ? &m_resources[n->m_nFirst] : nullptr;
}

// Gives an empty span after ReadTree, since the data is then not in memory and must be fetched
// with ReadAt. Otherwise the span points into m_bytes and lasts only as long as those bytes.
std::span<const uint8_t> PeResources::Data(const PeResource& resource) const {
    if (m_pFile || !FitsIn(m_bytes, resource.m_nFileOffset, resource.m_nSize)) return {};
    return std::span<const uint8_t>(m_bytes).subspan(size_t(resource.m_nFileOffset), resource.m_nSize);
}

const PeResources::TypeNode* PeResources::FindType(const ResourceId& type) const {
    for (const TypeNode& t : m_types) {
        if (t.m_type == type) return &t;
    }
    return nullptr;
}

// Relies on text names standing before numbers. Text names keep their file order, which need not
// be sorted, so they are searched one by one; numbers ascend and are found by bisection, the first
// of any duplicates winning.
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
