#pragma once
// The headers of a PE32 or PE32+ module: where its sections lie, in memory and in the file.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv {

// Data directory slots used here.
enum : int {
    kPeDirResource = 2,
    kPeDirSecurity = 4,  // the certificate table: a file offset, not an address
    kPeDirBaseReloc = 5,
};

struct PeSection {
    std::string m_strName;  // up to 8 bytes, trailing zeros removed
    uint32_t m_nVirtualSize = 0;
    uint32_t m_nVirtualAddress = 0;
    uint32_t m_nSizeOfRawData = 0;
    uint32_t m_nPointerToRawData = 0;
    uint32_t m_nCharacteristics = 0;

    // End of the section's address range as the loader maps it (before alignment).
    uint64_t VirtualEnd() const {
        return uint64_t(m_nVirtualAddress) + (m_nVirtualSize ? m_nVirtualSize : m_nSizeOfRawData);
    }
    // End of every address the section could be taken to cover, its file data included: what a
    // new section must stay clear of.
    uint64_t ReachEnd() const {
        return uint64_t(m_nVirtualAddress) + std::max(m_nVirtualSize, m_nSizeOfRawData);
    }
};

struct PeDataDirectory {
    uint32_t m_nRva = 0;
    uint32_t m_nSize = 0;
};

struct PeImage {
    bool m_bPe32Plus = false;
    uint64_t m_nPeOffset = 0;            // the "PE\0\0" signature
    uint64_t m_nOptionalOffset = 0;      // the optional header
    uint64_t m_nSectionTableOffset = 0;  // optional header + SizeOfOptionalHeader
    uint16_t m_nMachine = 0;
    uint16_t m_nFileCharacteristics = 0;
    uint16_t m_nSizeOfOptionalHeader = 0;
    uint32_t m_nPointerToSymbolTable = 0;
    uint32_t m_nNumberOfSymbols = 0;
    uint32_t m_nSectionAlignment = 0;
    uint32_t m_nFileAlignment = 0;
    uint32_t m_nSizeOfImage = 0;
    uint32_t m_nSizeOfHeaders = 0;
    uint32_t m_nCheckSum = 0;
    uint32_t m_nDirectoryCount = 0;  // slots present: NumberOfRvaAndSizes, capped by the header size
    std::vector<uint8_t> m_directories;  // the data directory slots as stored, 8 bytes each
    std::vector<PeSection> m_sections;
    uint64_t m_nDataSize = 0;  // bytes that were parsed

    // Reads the headers; false when the bytes do not hold a whole PE32 or PE32+ header set.
    bool Parse(std::span<const uint8_t> bytes);

    PeDataDirectory Directory(int index) const;
    uint64_t DirectoryOffset(int index) const;  // file offset of the slot
    uint64_t CheckSumOffset() const { return m_nOptionalOffset + 64; }

    // End of the image in the file: the largest PointerToRawData + SizeOfRawData, and at least the
    // headers. Anything after it (installer data, a certificate table) is not part of the image.
    uint64_t ImageEnd() const;

    // The COFF symbol table (18-byte records) and the string table after it, which MinGW's linkers
    // leave after the image. Where the string table begins, its size (4 bytes, its own included)
    // coming first.
    uint64_t StringTableOffset() const { return m_nPointerToSymbolTable + 18 * uint64_t(m_nNumberOfSymbols); }
    // The end of both tables given the string table's size; 0 when the module keeps no such
    // tables after its image or the size cannot be one.
    uint64_t CoffTablesEnd(uint32_t stringTableSize) const;

    // Index of the section whose address range holds `rva`, or -1.
    int SectionOfRva(uint32_t rva) const;

    // File offset of `size` bytes at `rva` when all of them lie in the parsed data of one section
    // (or of the headers).
    std::optional<uint64_t> RvaToOffset(uint32_t rva, uint32_t size) const;
};

// How many leading bytes of a file must be read to parse its PE headers: enough to learn more
// when `prefix` is too short, or the full length of the headers and section table. 0 when the
// prefix already shows the file is no PE module.
uint64_t PeHeaderBytesNeeded(std::span<const uint8_t> prefix);

// Reads only the headers of the file at path and gives the end of its image.
std::optional<uint64_t> ReadPeImageEnd(const std::filesystem::path& path);
// The end of the module in the file at path: its image, and the COFF symbol and string tables
// when they follow it whole. What lies after that (installers' data and the like) is not the
// module's.
std::optional<uint64_t> ReadPeModuleEnd(const std::filesystem::path& path);

// Reads the file up to the end of its image: data appended after the image is left out.
bool ReadPeImageFile(const std::filesystem::path& path, std::vector<uint8_t>& out);

// The PE checksum of a whole file image; the 4 bytes at `checkSumOffset` count as zero.
uint32_t ComputePeChecksum(std::span<const uint8_t> file, uint64_t checkSumOffset);
// The same for a file given as its consecutive parts.
uint32_t ComputePeChecksum(std::span<const std::span<const uint8_t>> parts, uint64_t checkSumOffset);

// The PE checksum summed as the file's bytes come, in order.
class PeChecksum {
public:
    explicit PeChecksum(uint64_t checkSumOffset) : m_nCheckSumOffset(checkSumOffset) {}
    void Add(std::span<const uint8_t> bytes);
    uint32_t Value() const;

private:
    uint64_t m_nCheckSumOffset;
    uint64_t m_nTotal = 0;
    uint64_t m_nAt = 0;
};

}  // namespace orv
