#pragma once
// The values the explorer core reads: the application copies its settings in at start and
// whenever they change, so that the core never asks the interface.

#include <string>

struct BrowseSettings {
    std::string strPreviewTempDir;        // thumbnail cache folder (section "folders")
    int UseTempFiles = 1;                 // 0: no thumbnail cache at all
    int ExcludeTempFilesRemovable = 0;    // 1: no cache for removable media
    int ExcludeTempFilesNetwork = 0;      // 1: no cache for network file systems
    int LibrarianItemInformation = 1;     // 0: item information files are read, never written
    std::string strLibrarianRoot;         // librarian root folder, with its trailing '/'
    int nScreenBits = 32;                 // bits per pixel the thumbnails are prepared for
};

extern BrowseSettings g_browseSettings;

// Where a file lies, for the cache exclusions: removable media (mounted under /media or
// /run/media) and network file systems (NFS, SMB/CIFS, sshfs and the like, or a "//" path).
bool IsOnRemovableMedia(const std::string& path);
bool IsOnNetworkFileSystem(const std::string& path);
