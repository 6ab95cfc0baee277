#include "library/ResourceUpdate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "util/FileBytes.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"
#include "library/LeBytes.h"

namespace orv {

namespace {

constexpr uint64_t kSectionHeaderSize = 40;
constexpr uint32_t kResourceSectionFlags = 0x40000040;  // initialized data, readable
constexpr char kRetiredResourceName[8] = {'.', 'o', 'l', 'd', 'r', 's', 'r', 'c'};

bool IsPowerOfTwo(uint64_t v) { return v && !(v & (v - 1)); }

// True when no data directory other than `allowed` points into the section (the certificate
// table holds a file offset, not an address, and is left out).
bool OnlyDirectoryIn(const PeImage& pe, const PeSection& section, int allowed) {
    for (int d = 0; d < int(pe.m_nDirectoryCount); ++d) {
        if (d == allowed || d == kPeDirSecurity) continue;
        const PeDataDirectory dir = pe.Directory(d);
        if (dir.m_nRva && dir.m_nRva >= section.m_nVirtualAddress && dir.m_nRva < section.VirtualEnd())
            return false;
    }
    return true;
}

constexpr uint32_t kScnCode = 0x00000020, kScnDiscardable = 0x02000000, kScnExecute = 0x20000000,
                   kScnWrite = 0x80000000;

// A debug-information section (DWARF, as MinGW leaves it) is never loaded; its contents refer to
// code and to offsets in the other debug sections, never to its own address, so it may move.
bool IsDebugSection(const PeImage& pe, const PeSection& section, const std::string& name) {
    return name.rfind(".debug", 0) == 0 && (section.m_nCharacteristics & kScnDiscardable) &&
           !(section.m_nCharacteristics & (kScnCode | kScnExecute | kScnWrite)) && OnlyDirectoryIn(pe, section, -1);
}

// A base-relocation section holds nothing that code or other tables address, so it may move.
bool IsMovable(const PeImage& pe, const PeSection& section, const std::string& name) {
    if (IsDebugSection(pe, section, name)) return true;
    if (section.m_strName != ".reloc" || !OnlyDirectoryIn(pe, section, kPeDirBaseReloc)) return false;
    const PeDataDirectory reloc = pe.Directory(kPeDirBaseReloc);
    if (!reloc.m_nRva) return true;
    const bool starts = reloc.m_nRva >= section.m_nVirtualAddress && reloc.m_nRva < section.VirtualEnd();
    return !starts || uint64_t(reloc.m_nRva) + reloc.m_nSize <= section.VirtualEnd();
}

void PutSectionHeader(std::vector<uint8_t>& out, uint64_t at, const PeSection& s) {
    std::memcpy(out.data() + at, s.m_strName.data(), std::min<size_t>(8, s.m_strName.size()));
    PutLe32(out, at + 8, s.m_nVirtualSize);
    PutLe32(out, at + 12, s.m_nVirtualAddress);
    PutLe32(out, at + 16, s.m_nSizeOfRawData);
    PutLe32(out, at + 20, s.m_nPointerToRawData);
    PutLe32(out, at + 36, s.m_nCharacteristics);
}

}  // namespace

bool ResourceUpdate::KeyLess::operator()(const Key& a, const Key& b) const {
    if (!(a.m_type == b.m_type)) return ResourceIdLess(a.m_type, b.m_type);
    if (!(a.m_name == b.m_name)) return ResourceIdLess(a.m_name, b.m_name);
    return a.m_nLanguage < b.m_nLanguage;
}

ResourceUpdate::~ResourceUpdate() { Close(); }

void ResourceUpdate::Close() {
    if (m_nFd >= 0) ::close(m_nFd);
    m_nFd = -1;
    m_bActive = false;
    m_path.clear();
    m_resources.clear();
    m_module = PeResources();
}

bool ResourceUpdate::Refuse(UpdateRefusal why) {
    Close();
    m_refusal = why;
    return false;
}

bool ResourceUpdate::Begin(const std::filesystem::path& path, bool deleteExisting) {
    // The module must be writable, as the system's update demands at this point.
    if (!BeginFile(path, deleteExisting)) return false;
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file) return Refuse(UpdateRefusal::Unwritable);
    std::fclose(file);
    m_path = path;
    return true;
}

bool ResourceUpdate::BeginFile(const std::filesystem::path& path, bool deleteExisting) {
    Close();
    m_refusal = UpdateRefusal::None;
    m_nFd = orv::OpenRegularFileForRead(path);
    struct stat st {};
    if (m_nFd < 0 || ::fstat(m_nFd, &st) != 0) return Refuse(UpdateRefusal::Unreadable);
    if (!m_module.ReadTree(m_nFd)) return Refuse(UpdateRefusal::NoModule);
    if (!Accept(deleteExisting)) return Refuse(m_refusal);
    m_nFileSize = uint64_t(st.st_size);
    m_nFileTimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool ResourceUpdate::BeginImage(std::vector<uint8_t> module, bool deleteExisting) {
    Close();
    m_refusal = UpdateRefusal::None;
    if (!m_module.Read(std::move(module))) return Refuse(UpdateRefusal::NoModule);
    if (!Accept(deleteExisting)) return Refuse(m_refusal);
    return true;
}

namespace {

// Resources of at least this size that stay as they were are left in the module file and copied
// from it; smaller ones are read, as a call per resource would cost more than the copy.
constexpr uint64_t kLeaveInFile = 64 * 1024;
// Ranges of the file are read in chunks of this size.
constexpr uint64_t kReadChunk = 1 << 20;

}  // namespace

bool ResourceUpdate::Accept(bool deleteExisting) {
    const PeImage& pe = m_module.Image();
    auto refused = [this](UpdateRefusal why) {
        m_refusal = why;
        return false;
    };
    if (m_module.CutShort()) return refused(UpdateRefusal::CutShort);
    // Low-alignment images (file offsets equal to addresses) are not laid out here.
    if (pe.m_nDirectoryCount <= kPeDirResource || !IsPowerOfTwo(pe.m_nSectionAlignment) ||
        pe.m_nSectionAlignment < 0x1000 || !IsPowerOfTwo(pe.m_nFileAlignment) || pe.m_nFileAlignment < 0x200 ||
        pe.m_nFileAlignment > pe.m_nSectionAlignment)
        return refused(UpdateRefusal::Layout);
    if (!deleteExisting) {
        if (m_module.DamagedEntries()) return refused(UpdateRefusal::DamagedResources);
        for (const PeResource& r : m_module.Resources()) {
            ResourceEntry entry{r.m_type, r.m_name, r.m_nLanguage, r.m_nCodePage, {}};
            if (m_module.InFile() && r.m_nSize >= kLeaveInFile) {
                entry.m_bInFile = true;
                entry.m_nFileOffset = r.m_nFileOffset;
                entry.m_nFileSize = r.m_nSize;
            } else {
                entry.m_data.resize(r.m_nSize);
                if (!m_module.ReadAt(r.m_nFileOffset, entry.m_data)) return refused(UpdateRefusal::Unreadable);
            }
            m_resources.emplace(Key{r.m_type, r.m_name, r.m_nLanguage}, std::move(entry));
        }
    }
    m_bActive = true;
    return true;
}

bool ResourceUpdate::FileUnchanged() const {
    if (m_nFd < 0) return true;
    struct stat st {};
    return ::fstat(m_nFd, &st) == 0 && uint64_t(st.st_size) == m_nFileSize &&
           int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec == m_nFileTimeNs;
}

bool ResourceUpdate::Update(const ResourceId& type, const ResourceId& name, uint16_t language, const void* data,
                            size_t size) {
    if (!m_bActive || (!data && size) || size > 0x7FFFFFFF) return false;
    Key key{type, name, language};
    if (!data) {
        m_resources.erase(key);
        return true;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    m_resources[key] = ResourceEntry{type, name, language, 0, {bytes, bytes + size}};
    return true;
}

bool ResourceUpdate::HasResource(const ResourceId& type, const ResourceId& name) const {
    const auto it = m_resources.lower_bound(Key{type, name, 0});
    return it != m_resources.end() && it->first.m_type == type && it->first.m_name == name;
}

namespace {

// Where the sections of the rewritten module go.
struct Layout {
    bool m_bInPlace = false;    // the resource section is rewritten at its own address
    int m_nOld = -1;            // the section that holds the resources now, or -1
    std::vector<int> m_kept;    // sections that stay where they are, in table order
    std::vector<int> m_tail;    // relocation sections above the resources, in address order
    uint64_t m_nKeptEnd = 0;    // the file bytes up to here are copied as they are
    uint64_t m_nFirstRva = 0;   // where the new resource section begins
    // Sections that may not move follow the resources: they may still be rewritten where they
    // are when the new ones fit in the old section's addresses and file bytes (0: they may not).
    uint64_t m_nRoomVirtual = 0;
};

// The resource section is rewritten in place when it is a plain resource section above which lie
// only sections that may move; otherwise a new one goes above everything. `names`: the sections'
// names, long ones ("/4") read from the string table.
Layout PlanLayout(const PeImage& pe, const std::vector<std::string>& names) {
    const std::vector<PeSection>& sections = pe.m_sections;
    const uint64_t sectionAlign = pe.m_nSectionAlignment;
    const PeDataDirectory resources = pe.Directory(kPeDirResource);
    Layout plan;
    plan.m_nOld = resources.m_nRva && resources.m_nSize ? pe.SectionOfRva(resources.m_nRva) : -1;
    const PeSection* old = plan.m_nOld >= 0 ? &sections[plan.m_nOld] : nullptr;
    plan.m_bInPlace = old && old->m_strName == ".rsrc" && old->m_nVirtualAddress == resources.m_nRva &&
                      old->m_nVirtualAddress >= pe.m_nSizeOfHeaders && OnlyDirectoryIn(pe, *old, kPeDirResource);
    for (int i = 0; plan.m_bInPlace && i < int(sections.size()); ++i) {
        if (i == plan.m_nOld) continue;
        if (sections[i].m_nVirtualAddress >= old->m_nVirtualAddress) {
            if (!IsMovable(pe, sections[i], names[size_t(i)]) ||
                sections[i].m_nVirtualAddress == old->m_nVirtualAddress)
                plan.m_bInPlace = false;
            plan.m_tail.push_back(i);
        } else if (AlignUp(sections[i].ReachEnd(), sectionAlign) > old->m_nVirtualAddress) {
            plan.m_bInPlace = false;  // a section below reaches into the resources' range
        }
    }
    // COFF symbols and debug information name sections by their number: debug sections move only
    // when the resources and everything moved are the last entries of the table, in address
    // order, so that every section keeps its number.
    const bool movesDebug = std::any_of(plan.m_tail.begin(), plan.m_tail.end(), [&](int i) {
        return IsDebugSection(pe, sections[size_t(i)], names[size_t(i)]);
    });
    if (plan.m_bInPlace && movesDebug) {
        bool last = plan.m_nOld + 1 + int(plan.m_tail.size()) == int(sections.size());
        for (size_t k = 0; last && k < plan.m_tail.size(); ++k)
            last = plan.m_tail[k] == plan.m_nOld + 1 + int(k) &&
                   (k == 0 || sections[size_t(plan.m_tail[k - 1])].m_nVirtualAddress <
                                  sections[size_t(plan.m_tail[k])].m_nVirtualAddress);
        plan.m_bInPlace = last;
    }
    if (!plan.m_bInPlace && old && old->m_strName == ".rsrc" && old->m_nVirtualAddress == resources.m_nRva &&
        old->m_nVirtualAddress >= pe.m_nSizeOfHeaders && old->m_nPointerToRawData >= pe.m_nSizeOfHeaders &&
        old->m_nSizeOfRawData && OnlyDirectoryIn(pe, *old, kPeDirResource)) {
        uint64_t next = UINT64_MAX;
        bool overlaps = false;
        for (int i = 0; i < int(sections.size()); ++i) {
            if (i == plan.m_nOld) continue;
            const PeSection& s = sections[i];
            if (s.m_nVirtualAddress > old->m_nVirtualAddress) next = std::min<uint64_t>(next, s.m_nVirtualAddress);
            else if (AlignUp(s.ReachEnd(), sectionAlign) > old->m_nVirtualAddress) overlaps = true;
            // Another section's file bytes inside the old resources' would be overwritten.
            if (s.m_nSizeOfRawData && s.m_nPointerToRawData < uint64_t(old->m_nPointerToRawData) + old->m_nSizeOfRawData &&
                uint64_t(s.m_nPointerToRawData) + s.m_nSizeOfRawData > old->m_nPointerToRawData)
                overlaps = true;
        }
        if (!overlaps && next != UINT64_MAX) plan.m_nRoomVirtual = next - old->m_nVirtualAddress;
    }
    if (!plan.m_bInPlace) plan.m_tail.clear();
    std::sort(plan.m_tail.begin(), plan.m_tail.end(),
              [&](int a, int b) { return sections[a].m_nVirtualAddress < sections[b].m_nVirtualAddress; });
    for (int i = 0; i < int(sections.size()); ++i) {
        const bool moves = plan.m_bInPlace && (i == plan.m_nOld || std::find(plan.m_tail.begin(), plan.m_tail.end(), i) !=
                                                                          plan.m_tail.end());
        if (!moves) plan.m_kept.push_back(i);
    }

    if (plan.m_bInPlace) {
        plan.m_nKeptEnd = pe.m_nSizeOfHeaders;
        for (int i : plan.m_kept) {
            if (sections[i].m_nSizeOfRawData)
                plan.m_nKeptEnd = std::max(plan.m_nKeptEnd, uint64_t(sections[i].m_nPointerToRawData) +
                                                                sections[i].m_nSizeOfRawData);
        }
        plan.m_nFirstRva = old->m_nVirtualAddress;
    } else {
        plan.m_nKeptEnd = pe.ImageEnd();
        plan.m_nFirstRva = std::max(AlignUp(pe.m_nSizeOfHeaders, sectionAlign), AlignUp(pe.m_nSizeOfImage, sectionAlign));
        for (const PeSection& s : sections) plan.m_nFirstRva = std::max(plan.m_nFirstRva, AlignUp(s.ReachEnd(), sectionAlign));
    }
    return plan;
}

// Bytes of the COFF symbol and string tables after the image; 0 when they do not lie whole in `in`.
uint64_t CoffTablesSize(std::span<const uint8_t> in, const PeImage& pe) {
    uint32_t stringBytes = 0;
    if (!ReadLe32(in, pe.StringTableOffset(), stringBytes)) return 0;
    const uint64_t end = pe.CoffTablesEnd(stringBytes);
    return end && end <= in.size() ? end - pe.m_nPointerToSymbolTable : 0;
}

// The section table must fit in the headers, before the first section's data; new entries may
// only take bytes that are zero and that no directory uses.
bool SectionTableFits(const PeImage& pe, std::span<const uint8_t> in, const std::vector<PeSection>& layout) {
    const uint64_t tableEnd = pe.m_nSectionTableOffset + kSectionHeaderSize * layout.size();
    const uint64_t oldTableEnd = pe.m_nSectionTableOffset + kSectionHeaderSize * pe.m_sections.size();
    if (tableEnd > pe.m_nSizeOfHeaders || layout.size() > 0xFFFF) return false;
    for (const PeSection& s : layout) {
        if (s.m_nSizeOfRawData && s.m_nPointerToRawData < tableEnd) return false;
    }
    if (tableEnd <= oldTableEnd) return true;
    if (std::any_of(in.begin() + oldTableEnd, in.begin() + tableEnd, [](uint8_t b) { return b != 0; })) return false;
    for (int d = 0; d < int(pe.m_nDirectoryCount); ++d) {
        const PeDataDirectory dir = pe.Directory(d);
        if (d != kPeDirSecurity && dir.m_nRva && dir.m_nRva < tableEnd && dir.m_nRva + uint64_t(dir.m_nSize) > oldTableEnd)
            return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> ResourceUpdate::SectionNames() const {
    const PeImage& pe = m_module.Image();
    std::vector<std::string> names;
    for (const PeSection& s : pe.m_sections) {
        names.push_back(s.m_strName);
        const std::string& name = s.m_strName;
        if (name.size() < 2 || name[0] != '/' || !pe.m_nPointerToSymbolTable ||
            !std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Long names lie in the string table after the COFF symbols, as "/" and the decimal offset.
        const uint64_t at = pe.StringTableOffset() + std::stoull(name.substr(1));
        std::vector<uint8_t> text(64, 0);
        if (m_module.InFile()) {
            if (at >= m_nFileSize) continue;
            text.resize(size_t(std::min<uint64_t>(text.size(), m_nFileSize - at)));
            if (!PreadAll(m_nFd, at, text)) continue;
        } else {
            const std::vector<uint8_t>& in = m_module.Bytes();
            if (at >= in.size()) continue;
            text.assign(in.begin() + at, in.begin() + at + std::min<uint64_t>(text.size(), in.size() - at));
        }
        names.back().assign(text.begin(), std::find(text.begin(), text.end(), uint8_t(0)));
    }
    return names;
}

bool ResourceUpdate::BuildParts(std::vector<ImagePart>& parts, bool trailingKept) const {
    parts.clear();
    if (!m_bActive || !FileUnchanged()) return false;
    const PeImage& pe = m_module.Image();
    const std::vector<uint8_t>& in = m_module.Bytes();
    const std::vector<PeSection>& sections = pe.m_sections;
    const uint64_t fileAlign = pe.m_nFileAlignment, sectionAlign = pe.m_nSectionAlignment;
    const Layout plan = PlanLayout(pe, SectionNames());
    std::vector<const ResourceEntry*> list;
    std::vector<uint8_t> sectionHead;
    std::vector<uint64_t> dataAt;
    uint64_t sectionSize = 0;
    PeSection rsrc;
    const bool haveResources = !m_resources.empty();
    list.reserve(m_resources.size());
    for (const auto& [key, entry] : m_resources) list.push_back(&entry);

    // Resources that fit where the old ones are take their place, the file unchanged around them:
    // no second resource section, and the sections after them stay where they are.
    const PeSection* old = plan.m_nOld >= 0 ? &sections[plan.m_nOld] : nullptr;
    const bool fits = haveResources && plan.m_nRoomVirtual &&
                      LayOutResourceSection(list, old->m_nVirtualAddress, sectionHead, dataAt, sectionSize) &&
                      sectionSize <= plan.m_nRoomVirtual && AlignUp(sectionSize, fileAlign) <= old->m_nSizeOfRawData;
    const bool inPlace = plan.m_bInPlace || fits;

    // The new section table: the kept sections, the resources, the moved relocations.
    std::vector<PeSection> layout;
    std::vector<int> origin;  // index in `sections` whose header a new entry starts from, or -1
    if (fits) {
        for (int i = 0; i < int(sections.size()); ++i) {
            layout.push_back(sections[i]);
            origin.push_back(i);
        }
        rsrc = *old;
        rsrc.m_nVirtualSize = uint32_t(sectionSize);
        layout[size_t(plan.m_nOld)] = rsrc;
    } else {
        for (int i : plan.m_kept) {
            layout.push_back(sections[i]);
            origin.push_back(i);
        }
    }
    const uint64_t keptEnd = fits ? old->m_nPointerToRawData : plan.m_nKeptEnd;
    const uint64_t dataStart = fits ? keptEnd : AlignUp(plan.m_nKeptEnd, fileAlign);
    uint64_t filePos = dataStart, va = plan.m_nFirstRva;
    if (haveResources && !fits) {
        if (va > 0xFFFFFFFF || !LayOutResourceSection(list, uint32_t(va), sectionHead, dataAt, sectionSize))
            return false;
        if (plan.m_bInPlace) {
            rsrc = sections[plan.m_nOld];
        } else {
            rsrc.m_strName = ".rsrc";
            rsrc.m_nCharacteristics = kResourceSectionFlags;
        }
        rsrc.m_nVirtualAddress = uint32_t(va);
        rsrc.m_nVirtualSize = uint32_t(sectionSize);
        rsrc.m_nSizeOfRawData = uint32_t(AlignUp(sectionSize, fileAlign));
        rsrc.m_nPointerToRawData = uint32_t(filePos);
        va = AlignUp(va + sectionSize, sectionAlign);
        filePos += rsrc.m_nSizeOfRawData;
        layout.push_back(rsrc);
        origin.push_back(plan.m_bInPlace ? plan.m_nOld : -1);
    }
    int64_t relocShift = 0;
    const PeDataDirectory reloc = pe.Directory(kPeDirBaseReloc);
    for (int i : plan.m_tail) {
        PeSection moved = sections[i];
        const uint64_t extent = std::max<uint64_t>(1, moved.ReachEnd() - moved.m_nVirtualAddress);
        if (va > 0xFFFFFFFF || filePos > 0xFFFFFFFF) return false;
        if (reloc.m_nRva >= moved.m_nVirtualAddress && reloc.m_nRva < moved.VirtualEnd())
            relocShift = int64_t(va) - int64_t(moved.m_nVirtualAddress);
        moved.m_nVirtualAddress = uint32_t(va);
        if (moved.m_nSizeOfRawData) moved.m_nPointerToRawData = uint32_t(filePos);
        va = AlignUp(va + extent, sectionAlign);
        filePos += moved.m_nSizeOfRawData;
        layout.push_back(moved);
        origin.push_back(i);
    }
    if (va > 0xFFFFFFFF || filePos > 0xFFFFFFFF || !SectionTableFits(pe, in, layout)) return false;

    // The parts: the headers (changed below), the rest of the kept part of the file as it is, the
    // resource section (data left in the file as ranges of it), then the moved sections' data
    // unchanged.
    const uint64_t headEnd = std::min<uint64_t>(pe.m_nSizeOfHeaders, keptEnd);
    parts.push_back({0, headEnd, {in.begin(), in.begin() + headEnd}});
    if (keptEnd > headEnd) parts.push_back({headEnd, keptEnd - headEnd, {}});
    std::vector<uint8_t> middle(dataStart - keptEnd, 0);
    if (haveResources) {
        const uint64_t sectionStart = middle.size();
        uint64_t base = 0;  // where middle's first byte lies, counted from the end of the kept part
        middle.insert(middle.end(), sectionHead.begin(), sectionHead.end());
        for (size_t i = 0; i < list.size(); ++i) {
            const ResourceEntry& e = *list[i];
            middle.resize(size_t(sectionStart + dataAt[i] - base), 0);
            if (!e.m_bInFile) {
                middle.insert(middle.end(), e.m_data.begin(), e.m_data.end());
                continue;
            }
            base += middle.size() + e.m_nFileSize;
            if (!middle.empty()) parts.push_back({0, middle.size(), std::move(middle)});
            parts.push_back({e.m_nFileOffset, e.m_nFileSize, {}});
            middle.clear();
        }
        middle.resize(size_t(sectionStart + rsrc.m_nSizeOfRawData - base), 0);
    }
    if (!middle.empty()) parts.push_back({0, middle.size(), std::move(middle)});
    if (fits) {
        const uint64_t after = uint64_t(old->m_nPointerToRawData) + old->m_nSizeOfRawData;
        if (pe.ImageEnd() > after) parts.push_back({after, pe.ImageEnd() - after, {}});
    }
    for (int i : plan.m_tail) {
        const PeSection& s = sections[i];
        if (s.m_nSizeOfRawData) parts.push_back({s.m_nPointerToRawData, s.m_nSizeOfRawData, {}});
    }
    // COFF symbols after the image (and the string table that long section names such as "/4"
    // point into) stay with the module: they move with the data after the image when that is
    // kept, else those held in memory are carried over behind the image.
    uint64_t symbolTable = pe.m_nPointerToSymbolTable;
    uint64_t keptTablesEnd = 0;  // in the file: the end of the tables moved with the data after the image
    if (symbolTable != 0 && symbolTable >= pe.ImageEnd()) {
        uint64_t imageEnd = 0;
        for (const ImagePart& part : parts) imageEnd += part.size;
        if (trailingKept && symbolTable >= m_module.Size()) {
            symbolTable = imageEnd + (symbolTable - m_module.Size());
            uint8_t field[4];
            uint32_t stringBytes = 0;
            if (m_module.InFile() && PreadAll(m_nFd, pe.StringTableOffset(), field) &&
                ReadLe32(field, 0, stringBytes) && pe.CoffTablesEnd(stringBytes) <= m_nFileSize)
                keptTablesEnd = pe.CoffTablesEnd(stringBytes);
        } else if (const uint64_t size = CoffTablesSize(in, pe); size && !m_module.InFile()) {
            parts.push_back({symbolTable, size, {}});
            symbolTable = imageEnd;
        } else {
            symbolTable = 0;
        }
    }
    std::vector<uint8_t>& out = parts.front().bytes;  // every field below lies in the headers

    // The section table: an entry that existed keeps its bytes but for its place and sizes.
    const uint64_t tableEnd = pe.m_nSectionTableOffset + kSectionHeaderSize * layout.size();
    const uint64_t oldTableEnd = pe.m_nSectionTableOffset + kSectionHeaderSize * sections.size();
    for (size_t k = 0; k < layout.size(); ++k) {
        const uint64_t at = pe.m_nSectionTableOffset + kSectionHeaderSize * k;
        if (origin[k] < 0) {
            std::memset(out.data() + at, 0, kSectionHeaderSize);
            PutSectionHeader(out, at, layout[k]);
            continue;
        }
        std::memcpy(out.data() + at, in.data() + pe.m_nSectionTableOffset + kSectionHeaderSize * origin[k],
                    kSectionHeaderSize);
        PutLe32(out, at + 8, layout[k].m_nVirtualSize);
        PutLe32(out, at + 12, layout[k].m_nVirtualAddress);
        PutLe32(out, at + 16, layout[k].m_nSizeOfRawData);
        PutLe32(out, at + 20, layout[k].m_nPointerToRawData);
    }
    if (oldTableEnd > tableEnd) std::memset(out.data() + tableEnd, 0, oldTableEnd - tableEnd);
    // A new resource section above everything: the old one's entry no longer carries the name.
    if (haveResources && !inPlace && old && old->m_strName == ".rsrc") {
        const auto k = std::find(origin.begin(), origin.end(), plan.m_nOld) - origin.begin();
        if (size_t(k) < origin.size())
            std::memcpy(out.data() + pe.m_nSectionTableOffset + kSectionHeaderSize * uint64_t(k), kRetiredResourceName,
                        sizeof kRetiredResourceName);
    }

    // The other header fields that follow the layout.
    const uint64_t fileHeader = pe.m_nPeOffset + 4;
    PutLe16(out, fileHeader + 2, uint16_t(layout.size()));
    if (pe.m_nPointerToSymbolTable >= pe.ImageEnd()) {
        const bool kept = symbolTable != 0 && symbolTable <= 0xFFFFFFFF;
        PutLe32(out, fileHeader + 8, kept ? uint32_t(symbolTable) : 0);
        if (!kept) PutLe32(out, fileHeader + 12, 0);
    }
    uint64_t imageSize = AlignUp(pe.m_nSizeOfHeaders, sectionAlign);
    for (const PeSection& s : layout) imageSize = std::max(imageSize, AlignUp(s.VirtualEnd(), sectionAlign));
    if (imageSize > 0xFFFFFFFF) return false;
    PutLe32(out, pe.m_nOptionalOffset + 56, uint32_t(imageSize));

    uint32_t initialized = 0;
    ReadLe32(out, pe.m_nOptionalOffset + 8, initialized);
    const int64_t grown = int64_t(haveResources ? rsrc.m_nSizeOfRawData : 0) -
                          int64_t(inPlace ? sections[plan.m_nOld].m_nSizeOfRawData : 0);
    if (int64_t(initialized) + grown >= 0 && int64_t(initialized) + grown <= 0xFFFFFFFF)
        PutLe32(out, pe.m_nOptionalOffset + 8, uint32_t(int64_t(initialized) + grown));

    const uint64_t resourceSlot = pe.DirectoryOffset(kPeDirResource);
    PutLe32(out, resourceSlot, haveResources ? rsrc.m_nVirtualAddress : 0);
    PutLe32(out, resourceSlot + 4, haveResources ? rsrc.m_nVirtualSize : 0);
    if (pe.m_nDirectoryCount > kPeDirSecurity) {
        PutLe32(out, pe.DirectoryOffset(kPeDirSecurity), 0);
        PutLe32(out, pe.DirectoryOffset(kPeDirSecurity) + 4, 0);
    }
    if (relocShift && pe.m_nDirectoryCount > kPeDirBaseReloc)
        PutLe32(out, pe.DirectoryOffset(kPeDirBaseReloc), uint32_t(int64_t(reloc.m_nRva) + relocShift));

    PeChecksum sum(pe.CheckSumOffset());
    for (const ImagePart& part : parts)
        if (!EachChunk(part, [&sum](std::span<const uint8_t> bytes) {
                sum.Add(bytes);
                return true;
            }))
            return false;
    // The module's own tables, which follow the image in the data after it, count as the linker
    // counted them.
    std::vector<uint8_t> buffer;
    for (uint64_t at = m_module.Size(); at < keptTablesEnd; at += buffer.size()) {
        buffer.resize(size_t(std::min<uint64_t>(keptTablesEnd - at, kReadChunk)));
        if (!PreadAll(m_nFd, at, buffer)) return false;
        sum.Add(buffer);
    }
    PutLe32(out, pe.CheckSumOffset(), sum.Value());
    return true;
}

bool ResourceUpdate::EachChunk(const ImagePart& part,
                               const std::function<bool(std::span<const uint8_t>)>& take) const {
    if (!part.bytes.empty()) return take(part.bytes);
    if (!m_module.InFile()) return take(std::span<const uint8_t>(m_module.Bytes()).subspan(part.from, part.size));
    std::vector<uint8_t> buffer;
    for (uint64_t done = 0; done < part.size;) {
        buffer.resize(size_t(std::min<uint64_t>(part.size - done, kReadChunk)));
        if (!m_module.ReadAt(part.from + done, buffer) || !take(buffer)) return false;
        done += buffer.size();
    }
    return true;
}

bool ResourceUpdate::BuildImage(std::vector<uint8_t>& out) const {
    out.clear();
    std::vector<ImagePart> parts;
    if (!BuildParts(parts, false)) return false;
    uint64_t size = 0;
    for (const ImagePart& part : parts) size += part.size;
    out.reserve(size);
    const auto append = [&out](std::span<const uint8_t> bytes) {
        out.insert(out.end(), bytes.begin(), bytes.end());
        return true;
    };
    for (const ImagePart& part : parts)
        if (!EachChunk(part, append)) {
            out.clear();
            return false;
        }
    return true;
}

namespace {

// Copies n bytes of `in` from `from` to the end of `out` (at its file position), in the kernel
// where the file systems allow it.
bool CopyRange(int in, uint64_t from, int out, uint64_t n) {
    off_t at = static_cast<off_t>(from);
    bool kernel = true;
    std::vector<uint8_t> buffer;
    while (n > 0) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(n, uint64_t{1} << 30));
        ssize_t done = -1;
        if (kernel) {
            done = ::copy_file_range(in, &at, out, nullptr, chunk, 0);
            if (done < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                             errno == EPERM)) {
                kernel = false;
                continue;
            }
        } else {
            buffer.resize(std::min<size_t>(chunk, size_t{1} << 20));
            done = ::pread(in, buffer.data(), buffer.size(), at);
            if (done > 0) {
                for (ssize_t put = 0; put < done;) {
                    const ssize_t w = ::write(out, buffer.data() + put, static_cast<size_t>(done - put));
                    if (w < 0 && errno == EINTR) continue;
                    if (w <= 0) return false;
                    put += w;
                }
                at += done;
            }
        }
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;  // an error, or the source ends early
        n -= static_cast<uint64_t>(done);
    }
    return true;
}

// Gathers small parts into larger writes; large ranges of the source are copied in the kernel.
class PartWriter {
public:
    explicit PartWriter(AtomicSaveFile& file) : m_file(file) {}

    bool Put(std::span<const uint8_t> bytes) {
        if (m_buffer.size() + bytes.size() > kReadChunk && !Flush()) return false;
        if (bytes.size() >= kReadChunk) return m_file.Write(bytes.data(), bytes.size());
        m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
        return true;
    }
    bool Copy(int source, uint64_t from, uint64_t n) { return Flush() && CopyRange(source, from, m_file.Fd(), n); }
    bool Flush() {
        const bool ok = m_buffer.empty() || m_file.Write(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return ok;
    }

private:
    AtomicSaveFile& m_file;
    std::vector<uint8_t> m_buffer;
};

}  // namespace

bool ResourceUpdate::WriteImageFile(const std::filesystem::path& target, const std::filesystem::path& source,
                                    bool keepTrailing) const {
    std::vector<ImagePart> parts;
    if (!BuildParts(parts, keepTrailing)) return false;
    const std::vector<uint8_t>& in = m_module.Bytes();
    int src = m_nFd;
    uint64_t trailing = 0;
    if (m_module.InFile()) {
        if (keepTrailing) trailing = m_nFileSize - m_module.Size();
    } else if (!source.empty()) {
        // The ranges are copied from the source only while it still starts with the headers read.
        src = orv::OpenRegularFileForRead(source);
        struct stat st {};
        std::vector<uint8_t> head(parts.front().size);
        if (src < 0 || ::fstat(src, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) < in.size() ||
            ::pread(src, head.data(), head.size(), 0) != ssize_t(head.size()) ||
            !std::equal(head.begin(), head.end(), in.begin())) {
            if (src >= 0) ::close(src);
            return false;
        }
        if (keepTrailing) trailing = uint64_t(st.st_size) - in.size();
    }
    const auto closeSource = [&] {
        if (src >= 0 && src != m_nFd) ::close(src);
    };
    AtomicSaveFile file(target);
    PartWriter out(file);
    bool ok = file.IsOpen();
    const auto put = [&out](std::span<const uint8_t> bytes) { return out.Put(bytes); };
    for (const ImagePart& part : parts) {
        if (!ok) break;
        // Large unchanged ranges go from file to file in the kernel.
        if (part.bytes.empty() && src >= 0 && part.size >= kLeaveInFile)
            ok = out.Copy(src, part.from, part.size);
        else
            ok = EachChunk(part, put);
    }
    if (ok && trailing) ok = out.Copy(src, m_module.Size(), trailing);
    ok = ok && out.Flush() && FileUnchanged();
    closeSource();
    if (!ok) {
        file.MarkFailed();
        return false;
    }
    return file.Commit();
}

bool ResourceUpdate::End(bool discard) {
    if (!m_bActive) return false;
    bool ok = true;
    if (!discard) {
        std::vector<uint8_t> image;
        ok = !m_path.empty() && BuildImage(image) && WriteFileAtomically(m_path, image);
    }
    Close();
    return ok;
}

}  // namespace orv

namespace {

int g_nResourceUpdateBound = 0;         // 1 after the first binding attempt
bool g_bResourceUpdateAvailable = false;  // cleared for good at application exit

}  // namespace

void LoadResourceUpdateApi() {
    if (g_nResourceUpdateBound) return;
    g_bResourceUpdateAvailable = true;
    g_nResourceUpdateBound = 1;
}

ResourceUpdateHandle CallBeginUpdateResource(const std::filesystem::path& path, bool bDeleteExistingResources) {
    LoadResourceUpdateApi();
    if (!g_bResourceUpdateAvailable) return nullptr;
    auto update = std::make_unique<orv::ResourceUpdate>();
    if (!update->Begin(path, bDeleteExistingResources)) return nullptr;
    return update.release();
}

bool CallUpdateResource(ResourceUpdateHandle hUpdate, const orv::ResourceId& type, const orv::ResourceId& name,
                        uint16_t wLanguage, const void* lpData, uint32_t cbData) {
    LoadResourceUpdateApi();
    if (!g_bResourceUpdateAvailable || !hUpdate) return false;
    return hUpdate->Update(type, name, wLanguage, lpData, cbData);
}

bool CallEndUpdateResource(ResourceUpdateHandle hUpdate, bool fDiscard) {
    LoadResourceUpdateApi();
    std::unique_ptr<orv::ResourceUpdate> update(hUpdate);  // the handle ends here either way
    if (!g_bResourceUpdateAvailable || !update) return false;
    return update->End(fDiscard);
}

bool UnloadResourceUpdateApi() {
    const bool wasAvailable = g_bResourceUpdateAvailable;
    g_bResourceUpdateAvailable = false;
    return wasAvailable;
}
