/*
 * Holds the settings object that the explorer core shares and tells, from a path's beginning or
 * from the file system that holds it, whether a file lies on removable or network storage.
 */
#include "browse/BrowseSettings.h"

#include <sys/vfs.h>

#include <cstdint>

BrowseSettings g_browseSettings;

bool IsOnRemovableMedia(const std::string& path) {
    return path.starts_with("/media/") || path.starts_with("/run/media/");
}

bool IsOnNetworkFileSystem(const std::string& path) {
    if (path.starts_with("//")) return true;
    struct statfs fs {};
    // A path that statfs cannot examine counts as local.
    if (statfs(path.c_str(), &fs) != 0) return false;
    switch (static_cast<uint32_t>(fs.f_type)) {
        case 0x6969u:      // NFS
        case 0x517Bu:      // SMB
        case 0xFF534D42u:  // CIFS
        case 0xFE534D42u:  // SMB2
        case 0x65735546u:  // FUSE (sshfs, gvfs mounts)
        case 0x01021997u:  // 9P
            return true;
        default:
            return false;
    }
}
