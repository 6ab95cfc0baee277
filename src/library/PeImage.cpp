/*
 * Reads the headers of a PE module, finds where its parts lie and computes its checksum. Parse
 * copies the header fields it needs into a PeImage, so the lookups work without the parsed bytes.
 * The functions that take a path read a prefix of the file, lengthen it as PeHeaderBytesNeeded
 * asks, and derive the end of the image or module from the parsed headers. PeChecksum stands apart
 * from these: it carries a running total and a file position from one Add to the next, so parts
 * must come in file order and without gaps.
 */
#include "library/PeImage.h"

#include <algorithm>

#include "util/FileBytes.h"
#include "platform/core/AtomicSave.h"
#include "library/LeBytes.h"

namespace orv {

namespace {

constexpr uint16_t kMagicPe32 = 0x10B;
constexpr uint16_t kMagicPe32Plus = 0x20B;
constexpr uint64_t kSectionHeaderSize = 40;

}  // namespace

// The answer grows with the prefix: 0x40 until the PE offset can be read, then the end of the file
// header, then the full length. With a PE offset of 128, an optional header of 240 bytes and 6
// sections, the full length is 128 + 4 + 20 + 240 + 6 * 40 = 632. The PE signature is left for
// Parse to check.
uint64_t PeHeaderBytesNeeded(std::span<const uint8_t> prefix) {
    uint16_t mz = 0;
    uint32_t peOffset = 0;
    if (!ReadLe32(prefix, 0x3C, peOffset)) return prefix.size() >= 0x40 ? 0 : 0x40;
    if (!ReadLe16(prefix, 0, mz) || mz != 0x5A4D) return 0;
    const uint64_t fileHeader = uint64_t(peOffset) + 4;
    uint16_t sections = 0, optionalSize = 0;
    if (!ReadLe16(prefix, fileHeader + 2, sections) || !ReadLe16(prefix, fileHeader + 16, optionalSize))
        return fileHeader + 20;
    return fileHeader + 20 + optionalSize + sections * kSectionHeaderSize;
}

// Fields are stored as they are read, so after false the object may be partly filled and its
// values mean nothing.
bool PeImage::Parse(std::span<const uint8_t> bytes) {
    *this = PeImage();
    uint16_t mz = 0;
    uint32_t peOffset = 0, signature = 0;
    if (!ReadLe16(bytes, 0, mz) || mz != 0x5A4D) return false;
    if (!ReadLe32(bytes, 0x3C, peOffset)) return false;
    if (!ReadLe32(bytes, peOffset, signature) || signature != 0x00004550) return false;

    const uint64_t fileHeader = uint64_t(peOffset) + 4;
    uint16_t sectionCount = 0;
    if (!ReadLe16(bytes, fileHeader, m_nMachine) || !ReadLe16(bytes, fileHeader + 2, sectionCount) ||
        !ReadLe32(bytes, fileHeader + 8, m_nPointerToSymbolTable) ||
        !ReadLe32(bytes, fileHeader + 12, m_nNumberOfSymbols) ||
        !ReadLe16(bytes, fileHeader + 16, m_nSizeOfOptionalHeader) ||
        !ReadLe16(bytes, fileHeader + 18, m_nFileCharacteristics))
        return false;

    // The optional header's layout follows its magic; its length is what the file header says.
    const uint64_t opt = fileHeader + 20;
    uint16_t magic = 0;
    if (!ReadLe16(bytes, opt, magic)) return false;
    if (magic != kMagicPe32 && magic != kMagicPe32Plus) return false;
    m_bPe32Plus = magic == kMagicPe32Plus;
    // Four stack and heap sizes before this field are 8 bytes wide in PE32+ and 4 in PE32, hence
    // the 16 bytes between the two offsets. The fields read below at offsets 32 to 64 lie at the
    // same place in both formats.
    const uint64_t countField = m_bPe32Plus ? 108 : 92;
    const uint64_t directoriesAt = countField + 4;
    uint32_t declaredDirectories = 0;
    if (m_nSizeOfOptionalHeader < directoriesAt || !FitsIn(bytes, opt, m_nSizeOfOptionalHeader) ||
        !ReadLe32(bytes, opt + 32, m_nSectionAlignment) || !ReadLe32(bytes, opt + 36, m_nFileAlignment) ||
        !ReadLe32(bytes, opt + 56, m_nSizeOfImage) || !ReadLe32(bytes, opt + 60, m_nSizeOfHeaders) ||
        !ReadLe32(bytes, opt + 64, m_nCheckSum) || !ReadLe32(bytes, opt + countField, declaredDirectories))
        return false;
    // The size check above keeps this subtraction from wrapping. A PE32 optional header of 224
    // bytes has room for (224 - 96) / 8 = 16 slots; one of 120 bytes yields at most 3, whatever
    // count it declares.
    const uint64_t room = (m_nSizeOfOptionalHeader - directoriesAt) / 8;
    m_nDirectoryCount = uint32_t(std::min<uint64_t>({declaredDirectories, 16, room}));
    m_directories.assign(bytes.begin() + (opt + directoriesAt),
                         bytes.begin() + (opt + directoriesAt + 8 * m_nDirectoryCount));

    m_nPeOffset = peOffset;
    m_nOptionalOffset = opt;
    m_nSectionTableOffset = opt + m_nSizeOfOptionalHeader;
    // Once the whole table is known to be present, the reads in the loop cannot run past the data,
    // so their results are not checked.
    if (!FitsIn(bytes, m_nSectionTableOffset, sectionCount * kSectionHeaderSize)) return false;
    m_sections.resize(sectionCount);
    for (uint16_t i = 0; i < sectionCount; ++i) {
        const uint64_t at = m_nSectionTableOffset + i * kSectionHeaderSize;
        PeSection& s = m_sections[i];
        const uint8_t* name = bytes.data() + at;
        // A name that fills all 8 bytes has no terminating zero; the search then ends at the
        // eighth byte.
        s.m_strName.assign(reinterpret_cast<const char*>(name), std::find(name, name + 8, 0) - name);
        ReadLe32(bytes, at + 8, s.m_nVirtualSize);
        ReadLe32(bytes, at + 12, s.m_nVirtualAddress);
        ReadLe32(bytes, at + 16, s.m_nSizeOfRawData);
        ReadLe32(bytes, at + 20, s.m_nPointerToRawData);
        ReadLe32(bytes, at + 36, s.m_nCharacteristics);
    }
    m_nDataSize = bytes.size();
    return true;
}

// A slot that is not present gives a zero address and size, the same as an empty one.
PeDataDirectory PeImage::Directory(int index) const {
    PeDataDirectory d;
    if (index < 0 || uint32_t(index) >= m_nDirectoryCount) return d;
    ReadLe32(m_directories, 8 * uint64_t(index), d.m_nRva);
    ReadLe32(m_directories, 8 * uint64_t(index) + 4, d.m_nSize);
    return d;
}

// The index is not checked here; it must be below m_nDirectoryCount for the offset to be that of a
// stored slot.
uint64_t PeImage::DirectoryOffset(int index) const {
    return m_nOptionalOffset + (m_bPe32Plus ? 112 : 96) + 8 * uint64_t(index);
}

uint64_t PeImage::ImageEnd() const {
    uint64_t end = m_nSizeOfHeaders;
    for (const PeSection& s : m_sections) {
        // A section without file data must not count, since its file pointer need not mean
        // anything.
        if (s.m_nSizeOfRawData)
            end = std::max(end, uint64_t(s.m_nPointerToRawData) + s.m_nSizeOfRawData);
    }
    return end;
}

// With the table at 1536 and 10 symbols, the strings begin at 1536 + 180 = 1716, and a string
// table of 4 bytes, the smallest possible, ends at 1720.
uint64_t PeImage::CoffTablesEnd(uint32_t stringTableSize) const {
    if (m_nPointerToSymbolTable == 0 || m_nPointerToSymbolTable < ImageEnd() || stringTableSize < 4) return 0;
    return StringTableOffset() + stringTableSize;
}

int PeImage::SectionOfRva(uint32_t rva) const {
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const PeSection& s = m_sections[i];
        if (rva >= s.m_nVirtualAddress && rva < s.VirtualEnd()) return int(i);
    }
    return -1;
}

// For a section at address 0x1000 with 0x200 bytes stored at 0x400, 16 bytes at 0x1010 lie at
// offset 0x410. The same 16 bytes at 0x11F8 would end at 0x208 within the section, past its file
// data, and give nothing. Sums are 64-bit so that an address near 4 GiB cannot wrap.
std::optional<uint64_t> PeImage::RvaToOffset(uint32_t rva, uint32_t size) const {
    const uint64_t end = uint64_t(rva) + size;
    if (end <= m_nSizeOfHeaders && end <= m_nDataSize) return rva;
    for (const PeSection& s : m_sections) {
        if (rva < s.m_nVirtualAddress) continue;
        const uint64_t inSection = rva - s.m_nVirtualAddress;
        if (inSection + size > s.m_nSizeOfRawData) continue;
        const uint64_t offset = s.m_nPointerToRawData + inSection;
        if (offset + size > m_nDataSize) continue;
        return offset;
    }
    return std::nullopt;
}

namespace {

// The headers of the file at path, read without the rest of it.
std::optional<PeImage> ReadPeHeaders(const std::filesystem::path& path, uint64_t fileSize) {
    std::vector<uint8_t> head;
    uint64_t want = std::min<uint64_t>(fileSize, 4096);
    // Each round learns a later field (the PE offset, then the section count), so three suffice.
    for (int round = 0; round < 4; ++round) {
        if (!ReadFileRange(path, 0, want, head)) return std::nullopt;
        const uint64_t need = PeHeaderBytesNeeded(head);
        // A length beyond the end of the file can never be satisfied, so the headers are cut short
        // or false.
        if (need == 0 || need > fileSize) return std::nullopt;
        if (need <= head.size()) {
            PeImage image;
            if (!image.Parse(head)) return std::nullopt;
            return image;
        }
        want = need;
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint64_t> ReadPeImageEnd(const std::filesystem::path& path) {
    const auto fileSize = FileSizeOf(path);
    if (!fileSize) return std::nullopt;
    const std::optional<PeImage> image = ReadPeHeaders(path, *fileSize);
    if (!image) return std::nullopt;
    return image->ImageEnd();
}

// Falls back to the end of the image whenever the symbol tables are absent, unreadable or cut off,
// so a missing result means only that the size or the headers could not be read.
std::optional<uint64_t> ReadPeModuleEnd(const std::filesystem::path& path) {
    const auto fileSize = FileSizeOf(path);
    if (!fileSize) return std::nullopt;
    const std::optional<PeImage> image = ReadPeHeaders(path, *fileSize);
    if (!image) return std::nullopt;
    const uint64_t imageEnd = image->ImageEnd();
    // Tables that do not lie whole in the file are not counted.
    std::vector<uint8_t> field;
    uint32_t stringTableSize = 0;
    if (image->m_nPointerToSymbolTable >= imageEnd && ReadFileRange(path, image->StringTableOffset(), 4, field) &&
        ReadLe32(field, 0, stringTableSize)) {
        const uint64_t tablesEnd = image->CoffTablesEnd(stringTableSize);
        if (tablesEnd && tablesEnd <= *fileSize) return tablesEnd;
    }
    return imageEnd;
}

bool ReadPeImageFile(const std::filesystem::path& path, std::vector<uint8_t>& out) {
    const auto end = ReadPeImageEnd(path);
    const auto size = FileSizeOf(path);
    if (!end || !size) return false;
    // The headers may claim more section data than the file holds, so the length is capped at the
    // file size.
    return ReadFileRange(path, 0, std::min(*end, *size), out);
}

namespace {

// The sum of the little-endian 16-bit words of `bytes`, which start at file offset `at` (an odd
// start makes its first byte a high byte).
uint64_t WordSum(std::span<const uint8_t> bytes, uint64_t at) {
    const uint8_t* p = bytes.data();
    size_t n = bytes.size();
    uint64_t sum = 0;
    // Bytes 01 02 03 starting at offset 1 give 0x0100 + 0x0302 = 0x0402, which is what they add to
    // the sum when the file is read in one piece.
    if (n && (at & 1)) sum += uint64_t{*p++} << 8, --n;
    const size_t words = n / 2;
    for (size_t i = 0; i < words; ++i) sum += uint32_t{p[2 * i]} | (uint32_t{p[2 * i + 1]} << 8);
    // The last odd byte is the low half of its word; the high half arrives with the next part, or
    // is zero at the end of the file.
    if (n & 1) sum += p[n - 1];
    return sum;
}

}  // namespace

uint32_t ComputePeChecksum(std::span<const uint8_t> file, uint64_t checkSumOffset) {
    const std::span<const uint8_t> parts[] = {file};
    return ComputePeChecksum(parts, checkSumOffset);
}

uint32_t ComputePeChecksum(std::span<const std::span<const uint8_t>> parts, uint64_t checkSumOffset) {
    PeChecksum sum(checkSumOffset);
    for (const std::span<const uint8_t> part : parts) sum.Add(part);
    return sum.Value();
}

// The field may be split between two parts: each call takes back only those of its bytes that it
// has just added, with the same weight, so the total cannot drop below zero.
void PeChecksum::Add(std::span<const uint8_t> part) {
    // Adding the words and folding the carries at each step, as the checksum is defined, is the
    // one's complement sum: 0 only for a zero total, else the total's remainder by 0xFFFF with
    // 0xFFFF in place of 0. Words are summed whole and reduced once.
    m_nTotal += WordSum(part, m_nAt);
    // The checksum field counts as zero.
    for (uint64_t i = std::max(m_nAt, m_nCheckSumOffset); i < m_nAt + part.size() && i < m_nCheckSumOffset + 4; ++i)
        m_nTotal -= uint64_t{part[i - m_nAt]} << (8 * (i & 1));
    m_nAt += part.size();
}

uint32_t PeChecksum::Value() const {
    // A total of 0x12345 folds to 0x2346, the same as 0x2345 plus the carry 1; a total of 0x1FFFE
    // folds to 0xFFFF and not to 0. The file length is then added, as the PE checksum requires.
    const uint64_t folded = m_nTotal == 0 ? 0 : (m_nTotal - 1) % 0xFFFF + 1;
    return uint32_t(folded + m_nAt);
}

}  // namespace orv
