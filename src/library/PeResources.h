#pragma once
// The resources of a PE32 or PE32+ module (programs, DLLs, cursor libraries in their DLL form),
// read from the file without loading it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "library/PeImage.h"
#include "library/ResourceId.h"

namespace orv {

// All of `out` from the open file `fd` at `offset`; false when the file ends first or cannot be read.
bool PreadAll(int fd, uint64_t offset, std::span<uint8_t> out);

struct PeResource {
    ResourceId m_type;
    ResourceId m_name;
    uint16_t m_nLanguage = 0;
    uint32_t m_nCodePage = 0;
    uint32_t m_nRva = 0;         // where the data lies once loaded
    uint32_t m_nSize = 0;
    uint64_t m_nFileOffset = 0;  // where the data lies in the file
};

class PeResources {
public:
    // Reads the module file up to the end of its image. False when it is no PE32 or PE32+ module,
    // or its resource tree is absurdly large.
    bool ReadFile(const std::filesystem::path& path);
    // The same from the module's bytes, which the object keeps.
    bool Read(std::vector<uint8_t> bytes);
    // The headers and the resource tree from the open module file `fd` (which stays the
    // caller's and must stay open while data is read), leaving the resources' data in the file:
    // Data() is then empty and ReadData reads it. Bytes() holds the headers.
    bool ReadTree(int fd);

    // Every resource in the order Windows enumerates them: at each level of the tree the named
    // entries first in their stored order, then the numbered ones ascending.
    const std::vector<PeResource>& Resources() const { return m_resources; }
    std::vector<ResourceId> Types() const;
    std::vector<ResourceId> Names(const ResourceId& type) const;
    std::vector<uint16_t> Languages(const ResourceId& type, const ResourceId& name) const;

    // The resource of that type, name and language. Asking for the neutral language (0) falls
    // back to the first language stored for that name when no neutral one exists.
    const PeResource* Find(const ResourceId& type, const ResourceId& name, uint16_t language) const;

    std::span<const uint8_t> Data(const PeResource& resource) const;
    // The module's bytes at `offset`, from memory or, after ReadTree, from the file; false when
    // they lie beyond Size() or cannot be read.
    bool ReadAt(uint64_t offset, std::span<uint8_t> out) const;

    // Subtrees and entries left out because they lie outside the file, repeat a directory already
    // read, or have the wrong shape. A module with damage is read, but not rewritten.
    size_t DamagedEntries() const { return m_nDamaged; }
    // Section data lies past the end of the file: the module was cut short. What remains is read,
    // but not rewritten.
    bool CutShort() const { return m_image.ImageEnd() > Size(); }

    const PeImage& Image() const { return m_image; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }
    // Bytes of the module: Bytes(), or after ReadTree the file up to the end of its image.
    uint64_t Size() const { return m_pFile ? m_nFileImageSize : m_bytes.size(); }
    bool InFile() const { return m_pFile != nullptr; }

private:
    struct NameNode {
        ResourceId m_name;
        size_t m_nFirst = 0;  // first language in m_resources
        size_t m_nCount = 0;
    };
    struct TypeNode {
        ResourceId m_type;
        std::vector<NameNode> m_names;
    };

    class FileReader;

    bool ReadResourceTree();
    const TypeNode* FindType(const ResourceId& type) const;
    const NameNode* FindName(const TypeNode& type, const ResourceId& name) const;

    std::vector<uint8_t> m_bytes;
    std::shared_ptr<FileReader> m_pFile;  // set by ReadTree
    uint64_t m_nFileImageSize = 0;
    PeImage m_image;
    std::vector<PeResource> m_resources;
    std::vector<TypeNode> m_types;
    size_t m_nDamaged = 0;
};

}  // namespace orv
