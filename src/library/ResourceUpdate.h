#pragma once
// Adding, replacing and deleting the resources of a PE32 or PE32+ module file, committed as one
// step; and the begin / update / end functions that the library and program-file writers call.
//
// What a commit does to the module:
// - The resource section is rebuilt. When it is the last section, or only the base-relocation
//   and debug-information sections follow it, it is rewritten in place and those move up or down
//   after it (their bytes unchanged). Otherwise it is rewritten in place when the new one fits in
//   its room; failing that the old section's bytes are left as they are, its entry renamed
//   ".oldrsrc" so that a reader looking for ".rsrc" by name finds the new one, and a new ".rsrc"
//   section is appended; that fails when the header has no free room for its entry.
// - Every other section keeps its bytes and its address. SizeOfImage, the resource and
//   relocation directories, the section table and the checksum are set to match.
// - Data after the image (installer payloads and the like) is dropped; a caller that wants it
//   appends it again. The certificate table is removed: a signature no longer matches the file.
// - The result is written to a temporary file beside the module and renamed over it only when
//   complete; a failed commit leaves the module as it was.
// - Begun from a file, the data of large resources that stay as they were is not read into
//   memory: it is copied from the file (in the kernel where the file systems allow it).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "library/PeResources.h"
#include "library/ResourceId.h"
#include "library/ResourceSection.h"

namespace orv {

// Why a module could not be begun.
enum class UpdateRefusal {
    None,
    Unreadable,        // the file cannot be opened or read
    Unwritable,        // Begin: the file cannot be written
    NoModule,          // no PE32 or PE32+ module (a 16-bit program, say) whose resources can be read
    CutShort,          // section data lies past the end of the file
    DamagedResources,  // the resource tree is damaged: a rewrite would lose what could not be read
    Layout,            // no resource directory slot, or alignments not laid out here
};

class ResourceUpdate {
public:
    ResourceUpdate() = default;
    ~ResourceUpdate();
    ResourceUpdate(const ResourceUpdate&) = delete;
    ResourceUpdate& operator=(const ResourceUpdate&) = delete;

    // Reads the module at path, to be committed with End. False when it is missing, cannot be
    // written, is no PE32 or PE32+ module with a resource directory slot, has section data
    // missing from the file, or (unless its resources are to be deleted) has a damaged resource
    // tree that a rewrite would lose.
    bool Begin(const std::filesystem::path& path, bool deleteExisting);
    // The same without the check that the module can be written, to be committed with
    // WriteImageFile or BuildImage; the file stays open until the update ends, and a commit fails
    // when the file was changed in the meantime.
    bool BeginFile(const std::filesystem::path& path, bool deleteExisting);
    // The same for a module held in memory; commit with BuildImage or WriteImageFile.
    bool BeginImage(std::vector<uint8_t> module, bool deleteExisting);
    // Why the last Begin, BeginFile or BeginImage failed.
    UpdateRefusal Refusal() const { return m_refusal; }

    // With data (size may be 0) adds or replaces that resource; with null data and size 0 deletes
    // it (nothing happens when it does not exist). False before Begin or for null data with a size.
    bool Update(const ResourceId& type, const ResourceId& name, uint16_t language, const void* data,
                size_t size);

    // True when the module, with the changes queued so far, holds a resource of that type and
    // name in any language.
    bool HasResource(const ResourceId& type, const ResourceId& name) const;

    // The module with the queued changes applied; false when it cannot be laid out.
    bool BuildImage(std::vector<uint8_t>& out) const;

    // Writes the module with the queued changes to `target` through a temporary file renamed
    // over it. With a `source` (the file the module was read from, which must still start with
    // its headers) the unchanged ranges are copied from it in the kernel, followed, with
    // `keepTrailing`, by the source's data after the image. After BeginFile the source is the
    // file read there and `source` is not used. False when anything fails; the target is then as
    // it was.
    [[nodiscard]] bool WriteImageFile(const std::filesystem::path& target, const std::filesystem::path& source = {},
                        bool keepTrailing = false) const;

    // Writes the changes into the file given to Begin (discard false) or drops them (discard
    // true). The update is over either way.
    bool End(bool discard);

    bool IsActive() const { return m_bActive; }

private:
    struct Key {
        ResourceId m_type;
        ResourceId m_name;
        uint16_t m_nLanguage = 0;
    };
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const;
    };

    // A part of the rewritten module: `bytes`, or when they are empty the `size` bytes of the
    // module as read from `from`.
    struct ImagePart {
        uint64_t from = 0;
        uint64_t size = 0;
        std::vector<uint8_t> bytes;
    };
    // Takes the module read into m_module; false with m_refusal set when it cannot be rewritten.
    bool Accept(bool deleteExisting);
    // Ends the update; false, with `why` as the reason.
    bool Refuse(UpdateRefusal why);
    void Close();
    bool FileUnchanged() const;
    // The sections' names, long ones ("/4") as the COFF string table gives them.
    std::vector<std::string> SectionNames() const;
    // `trailingKept`: the data after the image follows the parts (the COFF symbols among it move
    // with it); otherwise symbols held in memory after the image are carried over as a part.
    bool BuildParts(std::vector<ImagePart>& parts, bool trailingKept) const;
    // Hands a part's bytes to `take` in order: its own bytes, the module's in memory, or the file's
    // read in chunks. False when a read or `take` fails.
    bool EachChunk(const ImagePart& part, const std::function<bool(std::span<const uint8_t>)>& take) const;

    bool m_bActive = false;
    UpdateRefusal m_refusal = UpdateRefusal::None;
    std::filesystem::path m_path;
    PeResources m_module;  // the module as read, with its parsed headers
    std::map<Key, ResourceEntry, KeyLess> m_resources;
    // After BeginFile: the module file and what it was when read.
    int m_nFd = -1;
    uint64_t m_nFileSize = 0;
    int64_t m_nFileTimeNs = 0;
};

}  // namespace orv

// The resource-update interface of the library and program-file writers: begin, any number of
// updates, end with commit or discard. The handle is freed by CallEndUpdateResource.
using ResourceUpdateHandle = orv::ResourceUpdate*;

// Makes the interface available; the wrappers call it on first use. Later calls do nothing.
void LoadResourceUpdateApi();
// Null when the interface is unavailable or the module cannot be updated (see ResourceUpdate).
ResourceUpdateHandle CallBeginUpdateResource(const std::filesystem::path& path, bool bDeleteExistingResources);
bool CallUpdateResource(ResourceUpdateHandle hUpdate, const orv::ResourceId& type, const orv::ResourceId& name,
                        uint16_t wLanguage, const void* lpData, uint32_t cbData);
bool CallEndUpdateResource(ResourceUpdateHandle hUpdate, bool fDiscard);
// Called once at application exit: afterwards every wrapper fails and nothing is made available
// again. True when the interface had been made available.
bool UnloadResourceUpdateApi();
