/*
 * Turns cursor and icon files into CIconGroup objects appended to the caller's array. The two
 * general loaders find the file's kind, by its bytes where the name says cursor, and hand over to
 * a loader for that kind. Those loaders are thin wrappers that set the flags of three shared
 * readers, one each for Macintosh, .ico/.cur and .ani files; the flags choose between one group
 * with all images and one group per image. The readers catch std::bad_alloc themselves, so running
 * out of memory ends a reading without an error to the caller.
 */
#include "library/AnyFileCursors.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <vector>

#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFileIo.h"
#include "formats/IcnsFile.h"
#include "platform/core/BusyCursor.h"
#include "util/FileTypes.h"

namespace fs = std::filesystem;

bool IsMacIconFile(const fs::path& path) {
    std::string ext = path.extension().string();
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char above 127 can be.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    // Only a .bin file has its content looked at; the other extensions decide by name alone.
    return ext == ".icns" || ext == ".rsc" || ext == ".rsrc" || (ext == ".bin" && IsMacBinaryFile(path.string()));
}

namespace {

// The icon families of a Macintosh icon file (an .icns file, a resource fork, a MacBinary file):
// with `perImage` one static group per image of the first family, in the order of its elements;
// otherwise one group per family holding all its images, flagged animated as the family readers
// have always made them.
void ReadMacIconFile(IconGroupArray& array, const fs::path& path, bool perImage) {
    try {
        std::vector<std::vector<IcnsIconImage>> families;
        ReadMacIconFamilies(path.string(), nullptr, families);
        // One budget covers all families of the file, not each family by itself.
        orv::CursorImageBudget budget;
        // Groups gather here first, so when the budget runs out the early return leaves the
        // caller's array untouched.
        IconGroupArray found;
        for (const std::vector<IcnsIconImage>& family : families) {
            auto group = std::make_unique<CIconGroup>();
            group->m_bAnimated = !perImage;
            for (const IcnsIconImage& element : family) {
                auto image = std::make_unique<CIconImage>();
                // An element that doesn't decode is skipped and the rest of its family still
                // counts, unlike the .ico reader, which stops there.
                if (!image->FromIconResource(element.resource.data(), element.resource.size())) continue;
                if (!budget.Take(image->m_dwResourceSize)) return;
                if (perImage) {
                    auto single = std::make_unique<CIconGroup>();
                    single->m_arrImages.push_back(std::move(image));
                    found.push_back(std::move(single));
                } else {
                    group->m_arrImages.push_back(std::move(image));
                }
            }
            // Stops after the first family even when none of its images could be read.
            if (perImage) break;
            if (group->m_arrImages.empty()) continue;
            SortIconGroupImages(*group);
            found.push_back(std::move(group));
        }
        for (auto& group : found) array.push_back(std::move(group));
    } catch (const std::bad_alloc&) {
    }
}

// The images of an .ico or .cur file in directory order, into `images`; the reading stops at the
// first one that does not read (Stopped, the images before it kept). A file whose images would
// pass the image budget is refused whole, as is a missing file or a bad header.
enum class IconFileRead { Complete, Stopped, Refused };

IconFileRead ReadIconFileImages(const fs::path& path, bool hotSpots, IconImageList& images) {
    std::vector<uint8_t> bytes;
    CursorFileHeader header;
    if (!orv::ReadCursorFileBytes(path, bytes) || !ReadCursorFileHeader(bytes.data(), bytes.size(), header))
        return IconFileRead::Refused;
    orv::CursorImageBudget budget;
    const bool complete = ReadCurIcoFromMemory(bytes.data(), bytes.size(), images, nullptr, &budget);
    // Tested apart from `complete`, because a spent budget refuses the file while an unreadable
    // image only stops the reading. The images read so far are dropped.
    if (budget.Spent()) {
        images.clear();
        return IconFileRead::Refused;
    }
    // In an .ico directory the two words of the hot spot hold the planes and the bit count
    // instead, so they must not pass as a position.
    if (!hotSpots)
        for (auto& image : images) image->m_wHotSpotX = image->m_wHotSpotY = 0;
    return complete ? IconFileRead::Complete : IconFileRead::Stopped;
}

void ReadIconFile(IconGroupArray& array, const fs::path& path, bool hotSpots, bool perImage) {
    try {
        IconImageList images;
        const IconFileRead read = ReadIconFileImages(path, hotSpots, images);
        // With three images of which the second doesn't read, this branch still adds one group for
        // the first image, while the whole group below is refused because the result is Stopped.
        if (perImage) {
            for (auto& image : images) {
                auto group = std::make_unique<CIconGroup>();
                group->m_arrImages.push_back(std::move(image));
                array.push_back(std::move(group));
            }
            return;
        }
        if (read != IconFileRead::Complete || images.empty()) return;
        auto group = std::make_unique<CIconGroup>();
        group->m_arrImages = std::move(images);
        SortIconGroupImages(*group);
        array.push_back(std::move(group));
    } catch (const std::bad_alloc&) {
    }
}

void ReadAniFile(IconGroupArray& array, const fs::path& path, bool perFrame) {
    try {
        IconImageList frames;
        std::string title, author;
        // A result of zero or less, or an empty frame list, adds nothing.
        if (ReadAniFileImages(path, &frames, false, &title, &author) <= 0 || frames.empty()) return;
        if (perFrame) {
            for (auto& frame : frames) {
                auto group = std::make_unique<CIconGroup>();
                group->m_arrImages.push_back(std::move(frame));
                array.push_back(std::move(group));
            }
            // The title and author are dropped here; only the animated group below carries them.
            return;
        }
        auto group = std::make_unique<CIconGroup>();
        group->m_arrImages = std::move(frames);
        group->m_bAnimated = true;
        group->m_strTitle = title;
        group->m_strAuthor = author;
        array.push_back(std::move(group));
    } catch (const std::bad_alloc&) {
    }
}

// Relies on the order of the FILEKIND constants: any kind numbered from FILEKIND_EXE to
// FILEKIND_SCR counts as a module.
bool IsModuleKind(int kind) { return kind == FILEKIND_CUL || (kind >= FILEKIND_EXE && kind <= FILEKIND_SCR); }

// Pairs the begin and end of the busy cursor, so each way out of a loader, an exception included,
// ends it.
class WaitCursor {
public:
    WaitCursor() { BeginBusyCursor(false); }
    ~WaitCursor() { EndBusyCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

void LoadIconFileGroup(IconGroupArray& array, const fs::path& path) {
    if (IsMacIconFile(path))
        ReadMacIconFile(array, path, false);
    else
        ReadIconFile(array, path, false, false);
}

void LoadIconFileFormats(IconGroupArray& array, const fs::path& path) {
    if (IsMacIconFile(path))
        ReadMacIconFile(array, path, true);
    else
        ReadIconFile(array, path, false, true);
}

void LoadCurFileGroup(IconGroupArray& array, const fs::path& path) { ReadIconFile(array, path, true, false); }

int CursorFileKindOf(const fs::path& path, int kindByName) {
    // The bytes are read only for the two cursor kinds. A file named .cur that holds an animation
    // comes back as FILEKIND_ANI; an .exe keeps its kind unopened.
    if (kindByName != FILEKIND_CUR && kindByName != FILEKIND_ANI) return kindByName;
    switch (CursorFileContent(path)) {
        case CursorContent::animated: return FILEKIND_ANI;
        case CursorContent::cursor: return FILEKIND_CUR;
        default: return kindByName;
    }
}

void LoadCursorFileFormats(IconGroupArray& array, const fs::path& path) {
    // Whatever isn't an animation goes to the .ico/.cur reader, which adds nothing when the header
    // is bad.
    if (CursorFileKindOf(path, GetFileKind(path.string())) == FILEKIND_ANI)
        LoadAniFileFrames(array, path);
    else
        ReadIconFile(array, path, true, true);
}

void LoadAniFileGroup(IconGroupArray& array, const fs::path& path) { ReadAniFile(array, path, false); }

void LoadAniFileFrames(IconGroupArray& array, const fs::path& path) { ReadAniFile(array, path, true); }

int LoadCursorsFromFile(IconGroupArray& array, const fs::path& path) {
    WaitCursor wait;
    const int kind = CursorFileKindOf(path, GetFileKind(path.string()));
    if (kind == FILEKIND_ANI)
        LoadAniFileGroup(array, path);
    else if (kind == FILEKIND_CUR)
        LoadCurFileGroup(array, path);
    else if (IsModuleKind(kind))
        LoadModuleCursors(array, path);
    // Counts groups that were in the array before the call too, so a caller must compare with the
    // earlier size to learn whether the file added any.
    return int(array.size());
}

// Differs from LoadCursorsFromFile in taking .ico files and in reading the icons of a module
// instead of its cursors.
int LoadFileImagesIntoArray(IconGroupArray& array, const fs::path& path) {
    WaitCursor wait;
    const int kind = CursorFileKindOf(path, GetFileKind(path.string()));
    if (kind == FILEKIND_ANI)
        LoadAniFileGroup(array, path);
    else if (kind == FILEKIND_CUR)
        LoadCurFileGroup(array, path);
    else if (kind == FILEKIND_ICO)
        LoadIconFileGroup(array, path);
    else if (IsModuleKind(kind))
        LoadModuleIcons(array, path);
    return int(array.size());
}
