#include "library/ModuleCursors.h"

#include <algorithm>
#include <map>
#include <new>
#include <set>
#include <string>
#include <utility>

#include "cursor/AniFile.h"
#include "cursor/CursorFileIo.h"
#include "library/CursorLibrary.h"
#include "util/FileBytes.h"
#include "platform/core/AtomicSave.h"
#include "library/LeBytes.h"
#include "library/LibraryStrings.h"
#include "library/NeResources.h"
#include "library/PeResources.h"
#include "platform/core/Progress.h"
#include "platform/core/StringTable.h"
#include "util/Cp1252.h"

namespace fs = std::filesystem;
using namespace orv;

namespace {

constexpr uint16_t kNeSignature = 0x454E;
constexpr uint16_t kPeSignature = 0x4550;

// What one reading looks for: the image and directory types, and whether it reads cursors.
struct ModuleKinds {
    bool cursors;
    int imageType;  // RT_CURSOR 1 or RT_ICON 3 (NE types without their high bit)
    int groupType;  // RT_GROUP_CURSOR 12 or RT_GROUP_ICON 14
};
constexpr ModuleKinds kCursorKinds{true, 1, 12};
constexpr ModuleKinds kIconKinds{false, 3, 14};

// "Loading ..." progress, shown only when the switch is on as the reading starts.
class LoadingScope {
public:
    LoadingScope() : m_shown(g_bShowProgress) {
        if (m_shown) BeginProgress(LoadString(IDS_LIBRARY_LOADING));
    }
    ~LoadingScope() {
        if (m_shown) EndProgress();
    }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;
    void Step(size_t done, size_t total) const {
        if (m_shown) SetProgress(uint32_t(std::min<size_t>(done, UINT32_MAX)), uint32_t(std::min<size_t>(total, UINT32_MAX)));
    }

private:
    bool m_shown;
};

bool IsCulMark(std::span<const uint8_t> bytes, uint64_t at) {
    uint8_t mark[4] = {};
    for (int i = 0; i < 4; ++i)
        if (!ReadLe8(bytes, at + i, mark[i])) return false;
    auto upper = [](uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 32) : c; };
    return mark[0] == 3 && upper(mark[1]) == 'C' && upper(mark[2]) == 'U' && upper(mark[3]) == 'L';
}

// Counted names from `at` up to a zero length byte (NE) or the end of the data (names record);
// a name running past the end of the data ends the list. Texts are converted to UTF-8.
std::vector<std::string> ReadCountedNames(std::span<const uint8_t> bytes, uint64_t at, uint64_t end, bool stopAtZero) {
    std::vector<std::string> names;
    end = std::min<uint64_t>(end, bytes.size());
    while (at < end) {
        const uint8_t length = bytes[at++];
        if (length == 0) {
            if (stopAtZero) break;
            continue;
        }
        if (length > end - at) break;
        names.push_back(WindowsTextToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data() + at), length)));
        at += length;
    }
    return names;
}

// An image of a resource: RT_CURSOR data begins with the hot spot. A PNG stream is decoded at
// the directory entry's bit count; a bitmap must be whole.
bool ReadResourceImage(std::span<const uint8_t> data, bool cursor, uint16_t bitCount, CIconImage& image) {
    const size_t skip = cursor ? 4 : 0;
    if (data.size() < skip + 4) return false;
    if (!image.ReadFromMemory(data.data() + skip, data.size() - skip, data.size() - skip, bitCount)) return false;
    if (cursor) {
        uint16_t x = 0, y = 0;
        ReadLe16(data, 0, x);
        ReadLe16(data, 2, y);
        image.m_wHotSpotX = x;
        image.m_wHotSpotY = y;
    }
    return true;
}

// Appends a copy of the image to the group, unsorted (see SortIconGroupImages).
void AppendCopy(CIconGroup& group, const CIconImage& image) {
    auto copy = std::make_unique<CIconImage>();
    if (copy->CopyFrom(image)) group.m_arrImages.push_back(std::move(copy));
}

// A group read from a module, with the key that orders it among the module's groups.
struct KeyedGroup {
    int key = 0;
    std::unique_ptr<CIconGroup> group;
};

// The result of one reading. `lost`: something the module holds was not read (an entry of its
// resource table outside the file or of the wrong shape, a resource or an image that cannot be
// read), so that what was read is not the whole of it and writing it back would lose the rest.
ModuleReadResult Outcome(bool any, bool lost, bool hasResources) {
    if (any) return lost ? ModuleReadResult::Partial : ModuleReadResult::Cursors;
    return lost || hasResources ? ModuleReadResult::Unreadable : ModuleReadResult::Empty;
}

void AppendInKeyOrder(IconGroupArray& array, std::vector<KeyedGroup>& found) {
    std::stable_sort(found.begin(), found.end(), [](const KeyedGroup& a, const KeyedGroup& b) { return a.key < b.key; });
    for (KeyedGroup& item : found) {
        item.group->m_nId = NewIconGroupId();
        array.push_back(std::move(item.group));
    }
}

// --- NE modules --------------------------------------------------------------------------------

// An NE image resource. Cursor images begin with the hot-spot words as in every Windows module;
// libraries written before stored the bitmap alone, which the header at offset 0 tells. Given no
// size, only plain bitmaps are taken, not PNG streams.
bool ReadNeImage(std::span<const uint8_t> data, bool cursor, CIconImage& image) {
    IconImageHeader header;
    if (cursor && data.size() > 4 && ParseIconImageHeader(data.data() + 4, data.size() - 4, header) &&
        !ParseIconImageHeader(data.data(), data.size(), header))
        return ReadResourceImage(data, true, 0, image);
    return !data.empty() && image.ReadFromMemory(data.data(), data.size(), 0, 0);
}

ModuleReadResult ReadNe(const NeResources& ne, const ModuleKinds& kinds, IconGroupArray& array) {
    const std::span<const uint8_t> bytes = ne.Bytes();
    const uint64_t h = ne.HeaderOffset();
    uint16_t tableField = 0, namesField = 0;
    ReadLe16(bytes, h + 0x24, tableField);
    ReadLe16(bytes, h + 0x26, namesField);
    if (ne.ExpectedWindowsVersion() < 3 || tableField == 0 || namesField == 0) return ModuleReadResult::Unreadable;

    LoadingScope progress;
    std::vector<const NeResource*> imageRecords, directories;
    for (const NeResource& r : ne.Resources()) {
        if (r.m_type.IsText()) continue;
        if (r.m_type.Id() == kinds.imageType) imageRecords.push_back(&r);
        if (r.m_type.Id() == kinds.groupType) directories.push_back(&r);
    }

    // Directory entries name their images by resource number; the first image of a number counts.
    CursorImageBudget budget;
    std::map<uint16_t, std::unique_ptr<CIconImage>> images;
    for (size_t i = 0; i < imageRecords.size(); ++i) {
        const NeResource& r = *imageRecords[i];
        progress.Step(i + 1, imageRecords.size());
        if (r.m_name.IsText() || images.count(r.m_name.Id())) continue;
        auto image = std::make_unique<CIconImage>();
        if (!ReadNeImage(ne.Data(r), kinds.cursors, *image)) continue;
        if (!budget.Take(image->m_dwResourceSize)) return ModuleReadResult::Unreadable;
        images.emplace(r.m_name.Id(), std::move(image));
    }

    std::vector<std::string> names;
    if (IsCulMark(bytes, ne.ResidentNamesOffset()))
        names = ReadCountedNames(bytes, ne.ResidentNamesOffset() + 4, bytes.size(), true);

    std::vector<KeyedGroup> found;
    bool lost = ne.DamagedEntries() > 0;
    for (size_t d = 0; d < directories.size(); ++d) {
        const std::span<const uint8_t> dir = ne.Data(*directories[d]);
        uint16_t count = 0;
        if (!ReadLe16(dir, 4, count)) lost = true;
        if (count == 0) continue;
        auto group = std::make_unique<CIconGroup>();
        uint8_t lastReserved = 0;
        std::set<uint16_t> taken;  // an image named twice in one directory is added once
        for (uint32_t j = 0; j < count; ++j) {
            const uint64_t entry = 6 + 14 * uint64_t(j);
            if (!FitsIn(dir, entry, 14)) {
                lost = true;  // a directory cut short
                break;
            }
            uint16_t id = 0;
            ReadLe8(dir, entry + 3, lastReserved);
            ReadLe16(dir, entry + 12, id);
            auto it = images.find(id);
            if (it == images.end()) lost = true;  // missing, or no image that can be read
            if (it == images.end() || !taken.insert(id).second) continue;
            if (!budget.Take(it->second->m_dwResourceSize)) return ModuleReadResult::Unreadable;
            AppendCopy(*group, *it->second);
        }
        if (group->m_arrImages.empty()) continue;
        SortIconGroupImages(*group);
        // An icon directory whose last entry is marked holds the frames of an animated icon.
        if (!kinds.cursors && lastReserved == 1) group->m_bAnimated = true;
        if (d < names.size() && names[d] != "@") group->m_strName = names[d];
        found.push_back({int(found.size()), std::move(group)});
    }

    const bool any = !found.empty();
    AppendInKeyOrder(array, found);
    return Outcome(any, lost, !directories.empty());
}

// --- PE modules --------------------------------------------------------------------------------

std::vector<std::string> ReadPeNames(const PeResources& pe) {
    const PeResource* record = pe.Find(kCulNamesType, 1, 0);
    if (!record) return {};
    const std::span<const uint8_t> data = pe.Data(*record);
    if (data.size() <= 4 || !IsCulMark(data, 0)) return {};
    std::vector<std::string> names = ReadCountedNames(data, 4, data.size(), false);
    for (std::string& name : names)
        if (name == "\x03") name.clear();
    return names;
}

// Resources of one type by their number, every language in enumeration order.
std::multimap<uint16_t, const PeResource*> NumberedResources(const PeResources& pe, int type) {
    std::multimap<uint16_t, const PeResource*> out;
    for (const PeResource& r : pe.Resources())
        if (!r.m_type.IsText() && r.m_type.Id() == type && !r.m_name.IsText()) out.emplace(r.m_name.Id(), &r);
    return out;
}

// A group resource's images: for each directory entry, every language of the image it names.
std::unique_ptr<CIconGroup> ReadPeGroup(const PeResources& pe, std::span<const uint8_t> dir, bool cursors,
                                        const std::multimap<uint16_t, const PeResource*>& imageResources,
                                        CursorImageBudget& budget, bool& lost) {
    std::unique_ptr<CIconGroup> group;
    std::set<const PeResource*> taken;  // an image named twice in one directory is added once
    uint16_t count = 0;
    if (!ReadLe16(dir, 4, count)) lost = true;
    for (uint32_t j = 0; j < count; ++j) {
        const uint64_t entry = 6 + 14 * uint64_t(j);
        if (!FitsIn(dir, entry, 14)) {
            lost = true;  // a directory cut short
            break;
        }
        uint16_t bitCount = 0, id = 0;
        ReadLe16(dir, entry + 6, bitCount);
        ReadLe16(dir, entry + 12, id);
        const auto range = imageResources.equal_range(id);
        if (range.first == range.second) lost = true;
        for (auto it = range.first; it != range.second; ++it) {
            const PeResource& r = *it->second;
            if (!taken.insert(&r).second) continue;
            CIconImage image;
            if (!ReadResourceImage(pe.Data(r), cursors, bitCount, image)) {
                lost = true;
                continue;
            }
            if (!budget.Take(image.m_dwResourceSize)) return nullptr;
            if (cursors) {
                image.m_nResourceId = r.m_name.Id();
                image.m_nResourceLanguage = r.m_nLanguage;
            }
            if (!group) group = std::make_unique<CIconGroup>();
            AppendCopy(*group, image);
        }
    }
    if (group) SortIconGroupImages(*group);
    return group;
}

void SetResourceFields(CIconGroup& group, const PeResource& r) {
    if (r.m_name.IsText())
        group.m_strResourceName = r.m_name.Text();
    else
        group.m_nResourceId = r.m_name.Id();
    group.m_nResourceLanguage = r.m_nLanguage;
}

ModuleReadResult ReadPeCursors(const PeResources& pe, IconGroupArray& array) {
    const ResourceId animatedType(kCulAnimatedType);
    std::vector<const PeResource*> groupResources, animated;
    for (const PeResource& r : pe.Resources()) {
        if (r.m_type == ResourceId(kCursorKinds.groupType)) groupResources.push_back(&r);
        if (r.m_type == animatedType) animated.push_back(&r);
    }
    const auto images = NumberedResources(pe, kCursorKinds.imageType);
    const std::vector<std::string> names = ReadPeNames(pe);

    LoadingScope progress;
    const size_t total = groupResources.size() + animated.size();
    size_t done = 0;
    int counter = 0;  // keys of resources with text names
    auto keyOf = [&counter](const PeResource& r) { return r.m_name.IsText() ? ++counter : int(r.m_name.Id()); };
    auto nameOf = [&names](CIconGroup& group, int key) {
        if (key >= 1 && size_t(key) <= names.size()) group.m_strName = names[size_t(key) - 1];
    };

    CursorImageBudget budget;
    std::vector<KeyedGroup> found;
    bool lost = pe.DamagedEntries() > 0 || pe.CutShort();
    for (const PeResource* r : groupResources) {
        progress.Step(++done, total);
        const int key = keyOf(*r);
        const std::span<const uint8_t> dir = pe.Data(*r);
        uint16_t type = 0;
        if (!ReadLe16(dir, 2, type) || type != 2) {
            lost = true;
            continue;
        }
        std::unique_ptr<CIconGroup> group = ReadPeGroup(pe, dir, true, images, budget, lost);
        if (budget.Spent()) return ModuleReadResult::Unreadable;
        if (!group) {
            lost = true;
            continue;
        }
        SetResourceFields(*group, *r);
        nameOf(*group, key);
        found.push_back({key, std::move(group)});
    }
    for (const PeResource* r : animated) {
        progress.Step(++done, total);
        const int key = keyOf(*r);
        const std::span<const uint8_t> data = pe.Data(*r);
        auto group = std::make_unique<CIconGroup>();
        group->m_bAnimated = true;
        SetResourceFields(*group, *r);
        int rate = 0;
        if (!ReadAniFromMemory(data.data(), data.size(), group->m_arrImages, group->m_strTitle, group->m_strAuthor,
                               rate) ||
            group->m_arrImages.empty()) {
            lost = true;
            continue;
        }
        uint64_t frameBytes = 0;
        for (const auto& frame : group->m_arrImages) frameBytes += frame->m_dwResourceSize;
        if (!budget.Take(frameBytes)) return ModuleReadResult::Unreadable;
        nameOf(*group, key);
        found.push_back({key, std::move(group)});
    }

    const bool any = !found.empty();
    AppendInKeyOrder(array, found);
    return Outcome(any, lost, total > 0);
}

ModuleReadResult ReadPeIcons(const PeResources& pe, IconGroupArray& array) {
    std::vector<const PeResource*> groupResources;
    for (const PeResource& r : pe.Resources())
        if (r.m_type == ResourceId(kIconKinds.groupType)) groupResources.push_back(&r);
    const auto images = NumberedResources(pe, kIconKinds.imageType);
    const std::vector<std::string> names = ReadPeNames(pe);

    LoadingScope progress;
    CursorImageBudget budget;
    std::vector<KeyedGroup> found;
    bool lost = pe.DamagedEntries() > 0 || pe.CutShort();
    size_t index = 0;  // numbered group resources met so far, those without images included
    for (size_t i = 0; i < groupResources.size(); ++i) {
        progress.Step(i + 1, groupResources.size());
        const PeResource& r = *groupResources[i];
        if (r.m_name.IsText()) continue;
        const size_t position = index++;
        std::unique_ptr<CIconGroup> group = ReadPeGroup(pe, pe.Data(r), false, images, budget, lost);
        if (budget.Spent()) return ModuleReadResult::Unreadable;
        if (!group) {
            lost = true;
            continue;
        }
        if (position < names.size()) group->m_strName = names[position];
        found.push_back({int(found.size()), std::move(group)});
    }
    const bool any = !found.empty();
    AppendInKeyOrder(array, found);
    return Outcome(any, lost, !groupResources.empty());
}

// --- Dispatch ----------------------------------------------------------------------------------

// The signature word at the new header, or 0.
uint16_t ModuleSignature(std::span<const uint8_t> bytes) {
    uint16_t mz = 0, signature = 0;
    uint32_t offset = 0;
    if (!ReadLe16(bytes, 0, mz) || mz != 0x5A4D || !ReadLe32(bytes, 0x3C, offset)) return 0;
    if (!ReadLe16(bytes, offset, signature)) return 0;
    return signature;
}

ModuleReadResult ReadParsed(uint16_t signature, const NeResources* ne, const PeResources* pe, const ModuleKinds& kinds,
                            IconGroupArray& array) {
    if (signature == kNeSignature && ne) return ReadNe(*ne, kinds, array);
    if (signature == kPeSignature && pe) return kinds.cursors ? ReadPeCursors(*pe, array) : ReadPeIcons(*pe, array);
    return ModuleReadResult::Unreadable;
}

ModuleReadResult ReadFromBytes(IconGroupArray& array, std::vector<uint8_t> bytes, const ModuleKinds& kinds) {
    try {
        const uint16_t signature = ModuleSignature(bytes);
        if (signature == kNeSignature) {
            NeResources ne;
            if (!ne.Read(std::move(bytes))) return ModuleReadResult::Unreadable;
            return ReadParsed(signature, &ne, nullptr, kinds, array);
        }
        if (signature == kPeSignature) {
            PeResources pe;
            if (!pe.Read(std::move(bytes))) return ModuleReadResult::Unreadable;
            return ReadParsed(signature, nullptr, &pe, kinds, array);
        }
    } catch (const std::bad_alloc&) {
    }
    return ModuleReadResult::Unreadable;
}

ModuleReadResult ReadFromPath(IconGroupArray& array, const fs::path& path, const ModuleKinds& kinds) {
    try {
        // The signature first, so that a large file of another kind is never read whole.
        std::vector<uint8_t> head;
        uint32_t offset = 0;
        if (!ReadFileRange(path, 0, 0x40, head) || !ReadLe32(head, 0x3C, offset)) return ModuleReadResult::Unreadable;
        std::vector<uint8_t> at;
        uint16_t signature = 0;
        if (!ReadFileRange(path, offset, 2, at) || !ReadLe16(at, 0, signature)) return ModuleReadResult::Unreadable;
        if (signature == kNeSignature) {
            NeResources ne;
            if (!ne.ReadFile(path)) return ModuleReadResult::Unreadable;
            return ReadParsed(signature, &ne, nullptr, kinds, array);
        }
        if (signature == kPeSignature) {
            // Data appended after the image (installers and the like) is not read.
            PeResources pe;
            if (!pe.ReadFile(path)) return ModuleReadResult::Unreadable;
            return ReadParsed(signature, nullptr, &pe, kinds, array);
        }
    } catch (const std::bad_alloc&) {
    }
    return ModuleReadResult::Unreadable;
}

}  // namespace

ModuleReadResult LoadModuleCursors(IconGroupArray& array, const fs::path& path) {
    return ReadFromPath(array, path, kCursorKinds);
}

ModuleReadResult LoadModuleIcons(IconGroupArray& array, const fs::path& path) {
    return ReadFromPath(array, path, kIconKinds);
}

ModuleReadResult ReadModuleCursors(IconGroupArray& array, std::vector<uint8_t> bytes) {
    return ReadFromBytes(array, std::move(bytes), kCursorKinds);
}

ModuleReadResult ReadModuleIcons(IconGroupArray& array, std::vector<uint8_t> bytes) {
    return ReadFromBytes(array, std::move(bytes), kIconKinds);
}

void SortIconGroupImages(CIconGroup& group) {
    group.m_arrDisplayOrder.clear();
    std::stable_sort(group.m_arrImages.begin(), group.m_arrImages.end(), [](const auto& a, const auto& b) {
        const int da = IconGroupDepth(*a), db = IconGroupDepth(*b);
        if (da != db) return da < db;
        if (a->m_nWidth != b->m_nWidth) return a->m_nWidth > b->m_nWidth;
        return a->m_nHeight > b->m_nHeight;
    });
}
