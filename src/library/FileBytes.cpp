/*
 * Whole-file reads go through the ranged read, which checks against the file's current size, and
 * saves fill a separate file that replaces the target last.
 */
#include "library/FileBytes.h"

#include <fstream>
#include <system_error>

#include "platform/core/AtomicSave.h"

namespace fs = std::filesystem;

namespace orv {

std::optional<uint64_t> FileSizeOf(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return uint64_t(size);
}

bool ReadFileRange(const fs::path& path, uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
    out.clear();
    const auto fileSize = FileSizeOf(path);
    // Subtracting avoids the wrap-around offset + size could have: in a 100-byte file, offset 90
    // leaves 10, so size 20 is refused.
    if (!fileSize || offset > *fileSize || size > *fileSize - offset) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.resize(size_t(size));
    in.seekg(std::streamoff(offset));
    // A file that shrank after the size check fails here, and the partial data is dropped.
    if (size && !in.read(reinterpret_cast<char*>(out.data()), std::streamsize(size))) {
        out.clear();
        return false;
    }
    return true;
}

bool ReadFileBytes(const fs::path& path, std::vector<uint8_t>& out) {
    const auto size = FileSizeOf(path);
    return size && ReadFileRange(path, 0, *size, out);
}

bool WriteFileAtomically(const fs::path& target, std::span<const uint8_t> bytes) {
    // Through a symbolic link the file it points to is replaced, not the link.
    std::error_code ec;
    fs::path real = target;
    if (fs::is_symlink(target, ec)) {
        real = fs::canonical(target, ec);
        // A dangling link ends here, before anything is written.
        if (ec) return false;
    }
    AtomicSaveFile file(real);
    // The chain stops at the first failure, so Commit runs only after a successful Write.
    return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

}  // namespace orv
