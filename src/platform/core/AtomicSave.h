#pragma once
// Saving without harming the old file: the bytes go to a new temporary file in the target's
// folder, which is renamed over the target only when everything was written. Until Commit
// succeeds the target is untouched; a writer destroyed without Commit removes its temporary file.

#include <cstddef>
#include <filesystem>
#include <span>
#include <cstdint>

namespace orv {

class AtomicSaveFile {
public:
    // Creates the temporary file (exclusively, never through a link) beside `target`. IsOpen()
    // tells whether that worked. An existing target's permissions are carried over.
    explicit AtomicSaveFile(const std::filesystem::path& target);
    ~AtomicSaveFile();
    AtomicSaveFile(const AtomicSaveFile&) = delete;
    AtomicSaveFile& operator=(const AtomicSaveFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The temporary file's descriptor, for code that writes itself (-1 when not open).
    int Fd() const { return m_fd; }
    const std::filesystem::path& TempPath() const { return m_tempPath; }

    // Writes all n bytes; false (and the save marked failed) when that is not possible.
    bool Write(const void* data, size_t n);
    // Marks the save failed, for writers that use Fd() directly.
    void MarkFailed() { m_failed = true; }

    // Closes the temporary file and renames it over the target. False when any write failed, the
    // file could not be closed or the rename failed; the target is then as it was.
    bool Commit();

private:
    void Discard();

    std::filesystem::path m_target;
    std::filesystem::path m_tempPath;
    int m_fd = -1;
    bool m_failed = false;
    bool m_committed = false;
};

// Writes `bytes` through an AtomicSaveFile; through a symbolic link the file it points to is
// replaced, not the link. On failure the target is as it was and no temporary file is left.
bool WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);

}  // namespace orv
