#pragma once
// The cursors and icons of Windows modules: cursor libraries in either form, programs and DLLs
// (PE32 and PE32+), and 16-bit NE programs and libraries. One new CIconGroup per cursor or icon
// is appended to the caller's array.
//
// Cursors of an NE module: every directory (type 0x800C) whose entries name images (type
// 0x8001) becomes a static group; names come from the resident-name table when it begins with
// 03 "CUL". Cursors of a PE module: RT_GROUP_CURSOR directories with their RT_CURSOR images,
// and "ANICURSORS" animated cursors, named from the names record (type 301, name 1), in the order
// of their resource names. Icons the same with RT_GROUP_ICON and RT_ICON (NE 0x800E and 0x8003).
//
// Every group appended gets a key of its own (NewIconGroupId), whatever the module's resource
// names are, so that a cursor found by its key is always the one meant.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "cursor/IconGroup.h"

using IconGroupArray = std::vector<std::unique_ptr<CIconGroup>>;

enum class ModuleReadResult {
    Cursors,     // every cursor (or icon) of the module was read: at least one group was appended
    Partial,     // a cut or damaged module of which some groups were read and appended, but not all
                 // it holds: its sections or entries of its resource table lie outside the file,
                 // entries have the wrong shape, or a cursor resource or an image its directory
                 // names cannot be read
    Empty,       // a readable module that holds no cursor (or icon) resource at all
    Unreadable,  // no file, not a module, a header that fails a test, a damaged resource table,
                 // or cursor resources none of which could be read
};

// Whether every cursor of the module was read, so that writing the groups back loses nothing.
inline bool IsReadWhole(ModuleReadResult read) {
    return read == ModuleReadResult::Cursors || read == ModuleReadResult::Empty;
}

// Appends a group per cursor of the module at path. Shows "Loading ..." progress while
// g_bShowProgress is set.
ModuleReadResult LoadModuleCursors(IconGroupArray& array, const std::filesystem::path& path);
// Appends a group per icon of the module at path.
ModuleReadResult LoadModuleIcons(IconGroupArray& array, const std::filesystem::path& path);

// The same from a module's bytes.
ModuleReadResult ReadModuleCursors(IconGroupArray& array, std::vector<uint8_t> bytes);
ModuleReadResult ReadModuleIcons(IconGroupArray& array, std::vector<uint8_t> bytes);

// The order CIconGroup::SortImages gives (depth ascending, then width and height descending,
// equal images in their order) in one stable sort: the readers append all images of a group and
// sort once, where adding them one by one through AddImage would sort once per image.
void SortIconGroupImages(CIconGroup& group);
