#pragma once
// A small disk of its own (a tmpfs) for tests of writes cut short by a full disk; no Qt, so that
// the core libraries' tests take it too.

#include <sys/mount.h>

#include <cstdio>
#include <vector>

#include <filesystem>
#include <string>

namespace testdisk {

// Mounted at `where` (root only: `mounted` tells) with the mount flags given (MS_NOEXEC: a
// volume whose programs do not run); gone with the object.
class SmallDisk {
public:
    SmallDisk(const std::filesystem::path& where, int kilobytes, unsigned long flags = 0) : m_path(where) {
        std::filesystem::create_directories(where);
        const std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0755";
        mounted = ::mount("tmpfs", where.c_str(), "tmpfs", flags, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted) ::umount2(m_path.c_str(), MNT_DETACH);
    }
    // Mounted again read-only with what it holds: nothing on it can be written or removed, by
    // root either.
    bool ReadOnly() {
        return mounted && ::mount("tmpfs", m_path.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool mounted = false;

private:
    std::filesystem::path m_path;
};

// Takes the rest of the disk that holds `folder` with the file "filler" in it; false when the
// file cannot be made.
inline bool FillTheDisk(const std::filesystem::path& folder) {
    std::vector<char> block(4096, 'f');
    std::FILE* filler = std::fopen((folder / "filler").c_str(), "wb");
    if (!filler) return false;
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {}
    std::fclose(filler);
    return true;
}

}  // namespace testdisk
