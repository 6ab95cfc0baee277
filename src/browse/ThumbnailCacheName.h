#pragma once
// Names of thumbnail cache files: root/C/KKKKKKKK_M_ZZZZZZZZ[.v03], where C is the sub-folder
// letter of the file name, K the MS-DOS date and time, M the file name with its dots as '_' and
// Z the size in hexadecimal (eight digits at least). The folder of the file is not part of the
// name. The cache trim of the shell parses names with the same code.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The sub-folder letter: the first character in capitals when it is an ASCII letter or digit,
// else '@'.
char ThumbnailCacheFolderChar(std::string_view fileName);

// The cache file's path under `root` (one '/' between the parts whatever root ends with).
std::string MakeThumbnailCacheName(std::string_view root, std::string_view fileName, uint64_t size,
                                   uint32_t dosDate, uint32_t dosTime, bool v03);

struct ThumbnailCacheNameParts {
    uint32_t dosDate = 0;
    uint32_t dosTime = 0;
    std::string mangledName;  // the file name with '.' as '_'
    uint64_t size = 0;
    bool v03 = false;
};

// The parts of a cache file name (the last path component is taken); nothing when it is not one.
std::optional<ThumbnailCacheNameParts> ParseThumbnailCacheName(std::string_view path);
