/*
 * Writes a list of cursor groups as a cursor library, either a 32-bit DLL or a 16-bit NE module,
 * chosen by the Windows version detected. The DLL way fills a temporary blank module, adds the
 * resources through one update, then reads the result back; the NE way builds everything in
 * memory. Both share the builders for image data and group directories and hand the finished bytes
 * to WriteFileAtomically as the last step. A cursor's number is its position in the list plus one,
 * and the names follow the same order, so the order given must hold through every step.
 */
#include "library/CursorLibrary.h"

#include <unistd.h>

#include <cstdio>
#include <new>
#include <system_error>

#include "cursor/AniFile.h"
#include "library/BlankDll.h"
#include "util/FileBytes.h"
#include "platform/core/AtomicSave.h"
#include "library/LeBytes.h"
#include "library/LibraryStrings.h"
#include "library/NeResources.h"
#include "library/ResourceUpdate.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/Progress.h"
#include "platform/core/StringTable.h"
#include "util/BinaryIo.h"
#include "util/Cp1252.h"
#include "util/SystemFacts.h"
#include "util/TempFiles.h"
#include "util/Texts.h"

namespace fs = std::filesystem;

namespace orv {

namespace {

constexpr int kRtCursor = 1;
constexpr int kRtGroupCursor = 12;
// The 3 is the length of "CUL", so the mark has the same length-and-text form as the names that
// follow it.
constexpr uint8_t kCulMark[4] = {3, 'C', 'U', 'L'};

// Wait cursor and "Saving ..." progress for the lifetime of a write; the writers show progress
// whatever the caller had chosen.
class SavingScope {
public:
    SavingScope() {
        BeginBusyCursor(false);
        g_bShowProgress = true;
        BeginProgress(LoadString(IDS_LIBRARY_SAVING));
    }
    // Ends in the reverse order of the constructor, also when a writer returns early or throws.
    ~SavingScope() {
        EndProgress();
        EndBusyCursor();
    }
    SavingScope(const SavingScope&) = delete;
    SavingScope& operator=(const SavingScope&) = delete;
};

// The temporary module of the DLL writer, made new in the private folder and removed whatever
// happens; the blank module goes into the file made, while it is still open.
class TempModule {
public:
    // CreateUniqueFile fills m_path while m_fd is being initialised, so m_path must already be
    // constructed. Members are built in the order of their declaration: keep m_path declared
    // before m_fd.
    TempModule() : m_fd(CreateUniqueFile(m_path, "tmp")) {}
    ~TempModule() {
        // The descriptor is still open only when Fill was never called.
        if (m_fd >= 0) ::close(m_fd);
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        if (!m_path.empty()) fs::remove(m_path, ec);
    }
    TempModule(const TempModule&) = delete;
    TempModule& operator=(const TempModule&) = delete;
    const std::string& path() const { return m_path; }
    // Writes the whole of `bytes` and closes the file.
    bool Fill(const std::vector<uint8_t>& bytes) {
        const bool written = m_fd >= 0 && WriteFileExact(m_fd, bytes.data(), bytes.size());
        // Closes even after a failed write, and counts the result, since a write error may show
        // only at close.
        const bool closed = m_fd >= 0 && ::close(m_fd) == 0;
        // Cleared whatever close returned, so the destructor can't close the same number again
        // after it has gone to another file.
        m_fd = -1;
        return written && closed;
    }

private:
    std::string m_path;
    int m_fd;
};

// One DLL update: every failure discards it.
class PendingUpdate {
public:
    // Takes over the handle; it must be ended exactly once, by Commit or by the destructor.
    explicit PendingUpdate(ResourceUpdateHandle handle) : m_handle(handle) {}
    ~PendingUpdate() {
        if (m_handle) CallEndUpdateResource(m_handle, true);
    }
    PendingUpdate(const PendingUpdate&) = delete;
    PendingUpdate& operator=(const PendingUpdate&) = delete;

    bool Add(const ResourceId& type, const ResourceId& name, const std::vector<uint8_t>& data) {
        return CallUpdateResource(m_handle, type, name, kCulLanguage, data.data(), uint32_t(data.size()));
    }
    bool Commit() {
        ResourceUpdateHandle handle = m_handle;
        // Cleared before the call, so a failed commit isn't followed by a second end in the
        // destructor.
        m_handle = nullptr;
        return CallEndUpdateResource(handle, false);
    }

private:
    ResourceUpdateHandle m_handle;
};

// Adds every cursor to the temporary module; the error step, or kCulOk.
int AddCursorResources(const std::string& module, std::span<const CIconGroup* const> groups) {
    // Resource names are 16-bit numbers starting at 1, so 65535 cursors is the limit.
    if (groups.size() > 0xFFFF) return kCulErrDirectory;
    const ResourceUpdateHandle handle = CallBeginUpdateResource(module, false);
    if (!handle) return kCulErrBeginUpdate;
    PendingUpdate update(handle);
    const uint32_t total = uint32_t(groups.size());
    uint32_t done = 0;

    // Static cursors: directories first, with the images numbered over all static cursors.
    std::vector<uint16_t> firstName(groups.size(), 0);
    // Held in 32 bits because it may reach 0x10000 after the last image. For groups of 2 static
    // images, an animation and 3 static images, firstName becomes 1, 0, 3 and next ends at 6.
    uint32_t next = 1;
    for (size_t p = 0; p < groups.size(); ++p) {
        const CIconGroup& group = *groups[p];
        if (group.m_bAnimated) continue;
        const size_t k = group.m_arrImages.size();
        // The last name used is next + k - 1, which may be at most 0xFFFF. Early returns like this
        // one discard the update through PendingUpdate.
        if (k > 0xFFFF || next + k > 0x10000) return kCulErrDirectory;
        firstName[p] = uint16_t(next);
        std::vector<uint8_t> dir;
        // BuildGroupDirectory wants the count of images before this group, one less than the next
        // free name.
        if (!BuildGroupDirectory(group, next - 1, dir)) return kCulErrImageBlock;
        next += uint32_t(k);
        // The name counts animated groups as well, so static and animated cursors share one
        // numbering that matches the names record.
        if (!update.Add(kRtGroupCursor, int(p + 1), dir)) return kCulErrDirectory;
    }

    for (size_t p = 0; p < groups.size(); ++p) {
        const CIconGroup& group = *groups[p];
        if (group.m_bAnimated) continue;
        uint32_t name = firstName[p];
        for (const auto& image : group.m_arrImages) {
            std::vector<uint8_t> data;
            if (!AppendCursorResource(*image, data)) return kCulErrImageBlock;
            // Must give the same names as the directories written in the first loop, which refer
            // to these images by number.
            if (!update.Add(kRtCursor, int(name++), data)) return kCulErrAddImage;
        }
        if (g_bShowProgress) SetProgress(++done, total);
    }

    // An animation is stored whole under its own type, with no group directory and no RT_CURSOR
    // entries.
    for (size_t p = 0; p < groups.size(); ++p) {
        const CIconGroup& group = *groups[p];
        if (!group.m_bAnimated) continue;
        std::vector<uint8_t> riff;
        if (group.m_arrImages.empty() ||
            !WriteAniToMemory(riff, ImagePointers(group.m_arrImages), group.m_strTitle, group.m_strAuthor))
            return kCulErrAniData;
        if (!update.Add(ResourceId(kCulAnimatedType), int(p + 1), riff)) return kCulErrAddAni;
        // Each group is either static or animated, so the two loops together bring done up to
        // total.
        if (g_bShowProgress) SetProgress(++done, total);
    }

    if (!update.Add(kCulNamesType, 1, BuildCulNamesRecord(groups))) return kCulErrAddImage;
    return update.Commit() ? kCulOk : kCulErrCommit;
}

}  // namespace

const std::vector<uint8_t>& CulNeHeaderTemplate() {
    static const std::vector<uint8_t> header = {
        0x4d, 0x5a, 0x50, 0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x0f, 0x00, 0xff, 0xff, 0x00, 0x00,
        0xb8, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x90, 0x00, 0x00, 0x00,
        0xba, 0x10, 0x00, 0x0e, 0x1f, 0xb4, 0x09, 0xcd, 0x21, 0xb8, 0x01, 0x4c, 0xcd, 0x21, 0x90, 0x90,
        'T',  'h',  'i',  's',  ' ',  'p',  'r',  'o',  'g',  'r',  'a',  'm',  ' ',  'm',  'u',  's',
        't',  ' ',  'b',  'e',  ' ',  'r',  'u',  'n',  ' ',  'u',  'n',  'd',  'e',  'r',  ' ',  'M',
        'i',  'c',  'r',  'o',  's',  'o',  'f',  't',  ' ',  'W',  'i',  'n',  'd',  'o',  'w',  's',
        '.',  0x0d, 0x0a, '$',  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x4e, 0x45, 0x05, 0x0a, 0xb2, 0x00, 0x0a, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x83, 0x03, 0x00,
        0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x01, 0x00,
        0x1a, 0x00, 0x40, 0x00, 0x58, 0x00, 0x98, 0x00, 0xa8, 0x00, 0xaa, 0x00, 0x4c, 0x01, 0x00, 0x00,
        0x01, 0x00, 0x09, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03,
        0x01, 0x00, 0x99, 0x0f, 0x50, 0x1d, 0x99, 0x0f, 0x0a, 0x00, 0x10, 0x00, 0x50, 0x1d, 0x10, 0x00,
        0x0b, 0x00, 0x10, 0x03, 0x71, 0x0d, 0x10, 0x03,
    };
    return header;
}

// Rounds the colour count up to a palette depth: 2 gives 1 bit, 16 gives 4, 17 and 256 give 8. A
// count of 0 or above 256 means no palette, and alpha then decides between 32 and 24.
uint16_t CulBitCount(const CIconImage& image) {
    const int colors = image.m_nColors;
    if (colors == 0 || colors > 256) return image.m_bAlpha ? 32 : 24;
    if (colors <= 2) return 1;
    if (colors <= 16) return 4;
    return 8;
}

std::string CulStoredName(const CIconGroup& group) {
    // The callers store the length in one byte, so kCulNameLimit must not exceed 255.
    return Utf8ToWindowsText(group.m_strName, kCulNameLimit);
}

std::vector<uint8_t> BuildCulNamesRecord(std::span<const CIconGroup* const> groups) {
    std::vector<uint8_t> record(std::begin(kCulMark), std::end(kCulMark));
    for (const CIconGroup* group : groups) {
        const std::string name = CulStoredName(*group);
        // An unnamed cursor still gets an entry, or the names after it would shift to the wrong
        // cursors. "Arrow" followed by an empty name is stored as 5, the five letters, 1, 3.
        if (name.empty()) {
            record.push_back(1);
            record.push_back(3);
            continue;
        }
        record.push_back(uint8_t(name.size()));
        record.insert(record.end(), name.begin(), name.end());
    }
    return record;
}

bool AppendCursorResource(const CIconImage& image, std::vector<uint8_t>& out) {
    // The limit leaves room for the 4 bytes of hot spot that precede the image in an RT_CURSOR
    // resource. A failure of AppendTo can leave those 4 bytes in `out`, so callers drop the buffer
    // on false.
    if (!image.HasBlock() || image.m_dwResourceSize > UINT32_MAX - 4) return false;
    AppendLe16(out, image.m_wHotSpotX);
    AppendLe16(out, image.m_wHotSpotY);
    return image.AppendTo(out);
}

// firstImage is the number of images before this group, not the name of its first one. On false
// `dir` may be partly filled and must not be used.
bool BuildGroupDirectory(const CIconGroup& group, uint32_t firstImage, std::vector<uint8_t>& dir) {
    const size_t k = group.m_arrImages.size();
    if (k > 0xFFFF) return false;
    dir.clear();
    // A 6-byte header and 14 bytes per entry: two images take 34 bytes.
    dir.reserve(6 + 14 * k);
    AppendLe16(dir, 0);
    // Resource type 2 marks a cursor directory; icons use 1.
    AppendLe16(dir, 2);
    AppendLe16(dir, uint16_t(k));
    for (size_t i = 0; i < k; ++i) {
        const CIconImage* image = group.m_arrImages[i].get();
        // The system reads width and height as words, the height doubled as in the bitmap header,
        // and sizes the RT_CURSOR data by the entry: the hot-spot words count.
        if (!image || image->m_dwResourceSize > UINT32_MAX - 4) return false;
        AppendLe16(dir, uint16_t(image->m_nWidth));
        AppendLe16(dir, uint16_t(2 * image->m_nHeight));
        AppendLe16(dir, 1);
        AppendLe16(dir, CulBitCount(*image));
        AppendLe32(dir, uint32_t(image->m_dwResourceSize + 4));
        // With firstImage 2 the first entry refers to image 3, the name under which the writers
        // add it.
        AppendLe16(dir, uint16_t(firstImage + i + 1));
    }
    return true;
}

// The animated flag isn't consulted here: the frames of an animation are stored as the images of
// an ordinary cursor group, without title or author.
bool BuildCursorLibraryNe(std::span<const CIconGroup* const> groups, std::vector<uint8_t>& out) {
    out.clear();
    try {
        NeModuleWriter writer(CulNeHeaderTemplate(), kCulNeHeaderOffset, kCulNeShift);
        writer.AddType(kRtCursor);
        writer.AddType(kRtGroupCursor);
        // The writer refuses names above 0x7FFF: the 16-bit counts and ids of the form.
        uint64_t first = 0;
        for (size_t c = 0; c < groups.size(); ++c) {
            const CIconGroup& group = *groups[c];
            const size_t k = group.m_arrImages.size();
            if (first + k > 0x7FFF || c + 1 > 0x7FFF) return false;
            for (size_t i = 0; i < k; ++i) {
                const CIconImage* image = group.m_arrImages[i].get();
                std::vector<uint8_t> data;
                if (!image || !AppendCursorResource(*image, data)) return false;
                writer.Add(kRtCursor, int(first + i + 1), kCulNeFlags, std::move(data));
            }
            std::vector<uint8_t> dir;
            if (!BuildGroupDirectory(group, uint32_t(first), dir)) return false;
            writer.Add(kRtGroupCursor, int(c + 1), kCulNeFlags, std::move(dir));
            // Moves on only after the directory was built, since both the image names and the
            // directory count from the old value.
            first += k;
        }
        std::vector<uint8_t> names(std::begin(kCulMark), std::end(kCulMark));
        for (const CIconGroup* group : groups) {
            const std::string name = CulStoredName(*group);
            if (name.empty()) {
                names.push_back(1);
                names.push_back('@');
                continue;
            }
            names.push_back(uint8_t(name.size()));
            names.insert(names.end(), name.begin(), name.end());
        }
        // A zero length byte ends the list, which is also why an empty name can't be stored with
        // length 0.
        names.push_back(0);
        names.push_back(0);
        writer.SetResidentNames(std::move(names));
        return writer.Build(out);
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
}

CulWriteResult WriteCursorLibrary(const fs::path& path, std::span<const CIconGroup* const> groups) {
    // Must come first, as the two flags tested next are its result.
    DetectWindowsVersion();
    if (g_bWin2000 || g_bWinXpOrLater) return WriteCursorLibraryDll(path, groups);
    return WriteCursorLibraryNe(path, groups);
}

CulWriteResult WriteCursorLibraryDll(const fs::path& path, std::span<const CIconGroup* const> groups) {
    // Declared ahead of everything else, so the temporary file is removed last, after the update
    // on it has ended.
    TempModule temp;
    if (temp.path().empty()) return {kCulErrTempFile};
    if (!temp.Fill(MakeBlankDll())) return {kCulErrTemplate};

    SavingScope saving;
    try {
        // An empty list skips the update and saves the blank module as it is, without even a names
        // record.
        if (!groups.empty()) {
            const int error = AddCursorResources(temp.path(), groups);
            if (error != kCulOk) return {error};
        }
        std::vector<uint8_t> module;
        // The update is committed and closed by now, so the file read back is complete. The target
        // is touched only here, and an earlier failure leaves an existing library alone.
        if (!ReadFileBytes(temp.path(), module) || !WriteFileAtomically(path, module)) return {kCulErrReplace};
    } catch (const std::bad_alloc&) {
        // Running out of memory has no code of its own and is reported as a directory error.
        return {kCulErrDirectory};
    }
    return {};
}

CulWriteResult WriteCursorLibraryNe(const fs::path& path, std::span<const CIconGroup* const> groups) {
    SavingScope saving;
    std::vector<uint8_t> module;
    if (!BuildCursorLibraryNe(groups, module)) return {kCulErrDirectory};
    // The build runs in memory without reporting, so progress goes to the end in one step.
    if (g_bShowProgress) SetProgress(uint32_t(groups.size()), uint32_t(groups.size()));
    if (!WriteFileAtomically(path, module)) return {kCulErrReplace};
    return {};
}

std::string CulWriteErrorText(const fs::path& path, const CulWriteResult& result) {
    std::string text = FormatText(LoadString(IDS_LIBRARY_SAVE_FAILED), {path.string()});
    // Without an error code the text stands alone; otherwise the code is padded to three digits,
    // so 7 reads "(error code 007)".
    if (result.error != kCulOk) {
        char code[32];
        std::snprintf(code, sizeof code, " (error code %03d)", result.error);
        text += code;
    }
    return text;
}

}  // namespace orv
