#pragma once
// Modules built byte by byte for the tests, and the outside tools that judge what we write.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "library/ResourceId.h"

namespace orvtest {

struct TestSection {
    std::string name;
    uint32_t virtualAddress = 0;  // 0: the next free address
    std::vector<uint8_t> data;
    uint32_t virtualSize = 0;  // 0: the data's size
    uint32_t characteristics = 0x40000040;
};

struct TestPe {
    bool pe32Plus = false;
    uint16_t extraOptionalHeader = 0;  // bytes the optional header carries beyond its 16 directories
    uint32_t sizeOfHeaders = 0x400;
    std::vector<TestSection> sections;
    std::map<int, std::pair<uint32_t, uint32_t>> directories;  // slot -> (address, size)
    std::vector<uint8_t> trailing;                              // data after the image
    bool certificateInTrailing = false;  // the certificate slot points at the trailing data
};

// A PE32 or PE32+ DLL with the sections laid out in order (file alignment 0x200, section
// alignment 0x1000) and a valid checksum.
std::vector<uint8_t> BuildTestPe(const TestPe& pe);

// A resource tree written entry by entry at chosen offsets, to make well-formed and hostile trees.
class RawTree {
public:
    explicit RawTree(uint32_t size) : m_bytes(size, 0) {}
    // A directory with the given counts (not checked against the entries given) and entries
    // of (name field, target field) as stored.
    void Directory(uint32_t at, uint16_t named, uint16_t numbered,
                   const std::vector<std::pair<uint32_t, uint32_t>>& entries);
    void DataEntry(uint32_t at, uint32_t rva, uint32_t size);
    void Text(uint32_t at, const std::u16string& text);
    void Bytes(uint32_t at, const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// A tree written in the order given (counts filled in, texts after the tables), for a section
// loaded at `sectionRva`; each resource's data is one byte, its index in that order.
struct TreeName {
    orv::ResourceId name;
    std::vector<uint16_t> languages;
};
struct TreeType {
    orv::ResourceId type;
    std::vector<TreeName> names;
};
constexpr uint32_t kTreeRva = 0x2000;
std::vector<uint8_t> StoredTree(const std::vector<TreeType>& types, uint32_t sectionRva = kTreeRva);

// A PE32 module whose ".rsrc" section at address kTreeRva holds `tree`.
std::vector<uint8_t> PeWithTree(const std::vector<uint8_t>& tree);

// The 232-byte header that NE cursor libraries begin with (NE header at 0x90).
std::vector<uint8_t> NeLibraryHeader();

// A python3 that has pefile, or empty.
std::string PythonWithPefile();

// One line per resource as pefile reads the module: type, name, language, file offset, size;
// texts in double quotes. Empty output with ok false when pefile rejects the file.
struct PefileReport {
    bool ok = false;
    std::vector<std::string> resources;
    bool checksumValid = false;
    std::string warnings;  // pefile's warnings, one a line, less its note on files mostly made of one byte
    uint32_t sizeOfImage = 0;
    uint32_t computedImageSize = 0;  // last section's address + virtual size, section-aligned
};
PefileReport RunPefile(const std::filesystem::path& module);

// "type name language" per resource as `wrestool -l` lists it (texts in double quotes).
std::vector<std::string> WrestoolList(const std::filesystem::path& module);

}  // namespace orvtest
