/*
 * Converts pictures to cursors and cursors to pictures for batch work, and puts the results in new
 * files beside their sources. BatchSourceImage or BatchAnimatedSource reads a picture that
 * BuildBatchStaticCursor or BuildBatchAnimatedCursor then turns into formats or frames;
 * BatchImageFromCursor goes the other way. Failures show as false or an empty result, and
 * WhyBatchSourceGaveNothing looks at the file again to find the reason. PlaceBatchOutput writes
 * under a temporary name before it takes a free final one, while RewriteIconFile saves to the path
 * it read.
 */
#include "browse/BatchConversions.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "cursor/CursorFileIo.h"
#include "cursor/IconGroup.h"
#include "cursor/NewCursorRequest.h"
#include "image/Filmstrip.h"
#include "library/AnyFileCursors.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"
#include "util/StripFrames.h"

namespace {

constexpr int kBatchImageSizes[] = {32, 16, 48, 64, 72, 96, 128};
constexpr int kBatchColorClasses[] = {66, 49, 33, 18, 1};

// The deepest image of a group (and the smallest among the deepest) as a 32-bit picture.
bool DeepestImageOfFile(const std::string& path, int kind, CDIB& out) {
    // Kinds other than animated and static cursors are read as icons. Only the first group loaded
    // is used.
    IconGroupArray groups;
    kind = CursorFileKindOf(path, kind);
    if (kind == FILEKIND_ANI) LoadAniFileGroup(groups, path);
    else if (kind == FILEKIND_CUR) LoadCurFileGroup(groups, path);
    else LoadIconFileGroup(groups, path);
    if (groups.empty() || !groups.front() || groups.front()->GetImageCount() == 0) return false;
    CIconGroup& group = *groups.front();
    group.SortImages();
    // The choice rests on SortImages putting the wanted image last; a change of its order changes
    // the picture taken here.
    const CIconImage* image = group.GetImage(group.GetImageCount() - 1);
    if (!image) return false;
    CCursorObject(*image).GetDibWithAlpha(out, true);
    return !out.IsEmpty();
}

// Null when the new object has no bitmap. The static builder then skips that format, while the
// animated one gives up the whole cursor.
std::unique_ptr<CCursorObject> NewBatchFormat(int bitCount, int width, int height) {
    auto format = std::make_unique<CCursorObject>(bitCount, width, height, bitCount == 8, bitCount == 32);
    if (format->m_bmpImage.IsNull()) return nullptr;
    return format;
}

// Temporary names beside the outputs; the counter keeps two workers of one process apart.
std::string BatchTemporaryName(const std::string& folder, std::string_view ext) {
    static std::atomic<unsigned> counter{0};
    // The process id keeps two programs apart: for "cur", process 812 starts with
    // ".orv-batch-812-0.cur". The file lies in the source's folder, where the output goes too, so
    // the final move stays within one folder.
    return folder + "/.orv-batch-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "." +
           std::string(ext);
}

}  // namespace

// An index outside the table takes the nearest end: -1 gives 32 and 9 gives 128. The bounds must
// follow the table's length.
int BatchImageSize(int sizeIndex) { return kBatchImageSizes[std::clamp(sizeIndex, 0, 6)]; }
int BatchImageColorClass(int colorIndex) { return kBatchColorClasses[std::clamp(colorIndex, 0, 4)]; }

bool BatchImageFromCursor(const std::string& path, int size, int colorClass, CDIB& out) {
    out.Clear();
    // An animated cursor takes no notice of size and colorClass.
    if (CursorFileKindOf(path, GetFileKind(path)) == FILEKIND_ANI) {
        // Every frame rendered with its alpha, side by side in square cells.
        IconGroupArray groups;
        LoadAniFileGroup(groups, path);
        if (groups.empty() || !groups.front() || groups.front()->GetImageCount() == 0) return false;
        AnimationFrames frames;
        for (int i = 0; i < groups.front()->GetImageCount(); ++i) {
            auto frame = std::make_unique<CDIB>();
            if (const CIconImage* image = groups.front()->GetImage(i)) CCursorObject(*image).GetDibWithAlpha(*frame, true);
            // A frame that could not be rendered is left out, so the strip may have fewer cells
            // than the file has frames.
            if (!frame->IsEmpty()) frames.push_back(std::move(frame));
        }
        if (frames.size() == 1) {
            out = *frames.front();
            out.MakeSquare();
            return !out.IsEmpty();
        }
        if (PackedDib strip = MakeFilmstrip(frames, static_cast<int>(frames.size()))) out.Attach(std::move(strip));
        return !out.IsEmpty();
    }
    IconGroupArray groups;
    LoadCurFileGroup(groups, path);
    if (groups.empty() || !groups.front()) return false;
    const int index = groups.front()->FindBestFormatBySize(size, colorClass);
    const CIconImage* image = index >= 0 ? groups.front()->GetImage(index) : nullptr;
    if (!image) return false;
    CCursorObject(*image).GetDibWithAlpha(out, true);
    return !out.IsEmpty();
}

bool BatchSourceImage(const std::string& path, bool useKey, COLORREF key, CDIB& out) {
    out.Clear();
    int kind = 0;
    const int category = GetFileCategory(path, &kind);
    // For these two categories the colour key has no effect.
    if (category == 2 || category == 3) return DeepestImageOfFile(path, kind, out);
    out.LoadFromFile(path);
    if (out.IsEmpty()) return false;
    out.ConvertTo32(useKey, key);
    out.MakeSquare();
    return !out.IsEmpty();
}

CursorObjectList BuildBatchStaticCursor(const CDIB& source, const std::array<int, 16>& ticked, bool dither) {
    CursorObjectList formats;
    for (size_t i = 0; i < ticked.size(); ++i) {
        if (!ticked[i]) continue;
        const StandardFromImageFormat& row = StandardFromImageFormats[i];
        std::unique_ptr<CCursorObject> format = NewBatchFormat(row.bitCount, row.width, row.height);
        // A format that fails is skipped, so the list can be shorter than the number of ticks, or
        // empty.
        if (!format || !format->SetFromDib(source.m_hDIB, dither)) continue;
        format->m_iconImage.m_wHotSpotX = format->m_iconImage.m_wHotSpotY = 0;
        formats.push_back(std::move(format));
    }
    return formats;
}

bool BatchAnimatedSource(const std::string& path, bool useKey, COLORREF key, CDIB& out, bool* refused) {
    out.Clear();
    if (refused) *refused = false;
    int kind = 0;
    const int category = GetFileCategory(path, &kind);
    if (category == 2 || category == 3) return DeepestImageOfFile(path, kind, out);
    // For these kinds the whole animation is tried first and returned as loaded, without applying
    // the colour key. A failure other than excessive length falls through to the plain picture
    // loading below.
    if (kind == FILEKIND_GIF || kind == FILEKIND_FLI || kind == FILEKIND_FLC) {
        bool tooLong = false;
        if (PackedDib strip = LoadImageFileAsDib(path, &tooLong)) {
            out.Attach(std::move(strip));
            return true;
        }
        // An animation is never made from a still of its first frame.
        if (tooLong) {
            if (refused) *refused = true;
            return false;
        }
    }
    out.LoadFromFile(path);
    if (out.IsEmpty()) return false;
    out.ConvertTo32(useKey, key);
    int columns = 0, rows = 0;
    // A picture whose size makes a frame grid keeps its shape, because BuildBatchAnimatedCursor
    // looks for the grid again from the width and height.
    if (!FindStripFrameGrid(out.GetWidth(), out.GetHeight(), columns, rows)) out.MakeSquare();
    return !out.IsEmpty();
}

CursorObjectList BuildBatchAnimatedCursor(const CDIB& source, const BatchAniFormat& f, bool dither) {
    CursorObjectList frames;
    int columns = 0, rows = 0;
    const bool grid = FindStripFrameGrid(source.GetWidth(), source.GetHeight(), columns, rows);
    // A grid of 4 by 2 gives 8 frames whatever f.frames says. Without a grid the same picture is
    // repeated f.frames times, where 0 becomes 1 and 300 becomes 255.
    const int count = grid ? columns * rows : std::clamp(f.frames, 1, 255);
    for (int k = 0; k < count; ++k) {
        std::unique_ptr<CCursorObject> frame = NewBatchFormat(f.bitCount, f.width, f.height);
        if (!frame) return {};
        const bool filled = grid ? frame->SetFromFilmstripCell(source.m_hDIB, columns, rows, k, dither)
                                 : frame->SetFromDib(source.m_hDIB, dither);
        // One frame that fails discards those already made, so a caller gets a full set or an
        // empty list.
        if (!filled) return {};
        frame->m_iconImage.m_wRate = static_cast<uint16_t>(std::clamp(f.jiffies, 1, 9999));
        frames.push_back(std::move(frame));
    }
    return frames;
}

BatchReadFault WhyBatchSourceGaveNothing(const std::string& path, std::string& why) {
    why.clear();
    struct stat st;
    // lstat does not follow a final link, so a link whose target is missing is not reported as
    // gone.
    if (::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return BatchReadFault::gone;
    why = orv::UnreadableFileWords(path, UINT64_MAX);
    if (!why.empty()) return BatchReadFault::unreadable;
    const int fd = orv::OpenRegularFileForRead(path);
    if (fd < 0) {
        why = orv::FileErrorWords(errno);
        return BatchReadFault::unreadable;
    }
    ::close(fd);  // opened only to learn whether it opens
    // What remains is a file that can be opened, so the fault is put down to its content, and why
    // stays empty.
    return BatchReadFault::damaged;
}

std::string PlaceBatchOutput(const std::string& source, std::string_view ext,
                             const std::function<bool(const std::string& temporary)>& write, std::string* why) {
    const std::string folder = GetFolderFromPath(source);
    const std::string temporary = BatchTemporaryName(folder, ext);
    // The error number is passed by value, so the deletion cannot change what gets reported.
    const auto fail = [&](int error, std::string words) {
        DeleteFileForce(temporary);
        if (why) *why = error ? orv::FileErrorWords(error) : std::move(words);
        return std::string();
    };
    // Both places where an error can be noted are emptied first, or an older failure could be
    // reported for this write.
    orv::ClearFileError();
    errno = 0;
    if (!write(temporary)) {
        // The writers note what the system refused; a writer that notes nothing leaves errno.
        const int error = orv::LastFileError().error ? orv::LastFileError().error : errno;
        return fail(error, "the file could not be written");
    }
    if (!IsExistingFile(temporary)) return fail(0, "the file could not be written");
    // Another program may take the free name meanwhile: look again a few times.
    int error = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::string output = source;
        MakeUniqueCopyName(output, ext);
        if (output.empty()) return fail(0, "no free name is left for it");
        // The move refuses a name taken since it was chosen, and the next round then picks
        // another. On success the temporary name is gone, so nothing is left to delete.
        if (MoveFileNoReplace(temporary, output)) return output;
        error = errno;
    }
    return fail(error, "no free name is left for it");
}

bool RewriteIconFile(const std::string& path) {
    IconGroupArray groups;
    LoadIconFileGroup(groups, path);
    if (groups.empty() || !groups.front() || groups.front()->GetImageCount() == 0) return false;
    CIconGroup& group = *groups.front();
    group.SortImages();
    std::vector<const CIconImage*> images;
    for (int i = 0; i < group.GetImageCount(); ++i) {
        CIconImage* image = group.GetImage(i);
        if (!image) return false;
        // Icon entries keep the planes and the bit count where a cursor keeps its hot spot.
        image->m_wHotSpotX = 1;
        // For a 32-bit image the pair becomes 1 and 32.
        image->m_wHotSpotY = static_cast<uint16_t>(image->GetBitCount());
        images.push_back(image);
    }
    std::vector<uint8_t> bytes;
    if (!WriteCurToMemory(bytes, images) || bytes.size() < kCursorDirHeaderBytes) return false;
    // The bytes come from the cursor writer, so the type, a 16-bit little-endian number at offset
    // 2, is set to icon here; bytes[3] is its high byte.
    bytes[2] = static_cast<uint8_t>(kIconFileType);
    bytes[3] = 0;
    return orv::SaveCursorFileBytes(path, bytes);
}
