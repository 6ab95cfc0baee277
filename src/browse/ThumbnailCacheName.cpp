/*
 * Builds and takes apart the path under which a thumbnail is cached. The name carries the date,
 * time and size of the source file, so a changed file leads to another cache name. Parsing accepts
 * only what the builder could have laid out, and it cannot give back the dots, since they were
 * turned into '_'.
 */
#include "browse/ThumbnailCacheName.h"

#include <cstdio>

namespace {

bool ParseCacheHex(std::string_view text, uint64_t& value) {
    // Sixteen digits fill the 64 bits exactly, so the sum below cannot overflow. Capitals are
    // refused, as the builder writes small letters.
    if (text.empty() || text.size() > 16) return false;
    value = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else return false;
        value = value * 16 + static_cast<uint64_t>(d);
    }
    return true;
}

}  // namespace

char ThumbnailCacheFolderChar(std::string_view fileName) {
    if (fileName.empty()) return '@';
    const char c = fileName.front();
    if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return c;
    return '@';
}

std::string MakeThumbnailCacheName(std::string_view root, std::string_view fileName, uint64_t size,
                                   uint32_t dosDate, uint32_t dosTime, bool v03) {
    std::string path(root);
    if (!path.empty() && path.back() != '/') path += '/';
    path += ThumbnailCacheFolderChar(fileName);
    path += '/';
    char key[16];
    // Date 0x3A21 and time 0x4B60 give "3a214b60_"; the masks keep the key at eight digits.
    std::snprintf(key, sizeof key, "%08x_", static_cast<unsigned>(((dosDate & 0xFFFFu) << 16) + (dosTime & 0xFFFFu)));
    path += key;
    for (char c : fileName) path += (c == '.') ? '_' : c;
    char sizeText[24];
    std::snprintf(sizeText, sizeof sizeText, "_%08llx", static_cast<unsigned long long>(size));
    path += sizeText;
    if (v03) path += ".v03";
    return path;
}

std::optional<ThumbnailCacheNameParts> ParseThumbnailCacheName(std::string_view path) {
    if (const size_t slash = path.rfind('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    ThumbnailCacheNameParts parts;
    if (path.ends_with(".v03")) {
        parts.v03 = true;
        path.remove_suffix(4);
    }
    // Eighteen characters is the length with an empty name, which is refused further down.
    if (path.size() < 8 + 1 + 1 + 8 || path[8] != '_') return std::nullopt;
    uint64_t key = 0;
    if (!ParseCacheHex(path.substr(0, 8), key)) return std::nullopt;
    // The name may hold '_' itself, so the size is looked for from the end.
    const size_t last = path.rfind('_');
    if (last <= 8) return std::nullopt;
    if (path.size() - last - 1 < 8 || !ParseCacheHex(path.substr(last + 1), parts.size)) return std::nullopt;
    parts.dosDate = static_cast<uint32_t>(key >> 16);
    parts.dosTime = static_cast<uint32_t>(key & 0xFFFF);
    parts.mangledName = std::string(path.substr(9, last - 9));
    if (parts.mangledName.empty()) return std::nullopt;
    return parts;
}
