/*
 * Decodes icon and cursor files entry by entry into display records, each with a colour and mask
 * pair and a 32-bit rendering. ReadIconFileImages loads the whole file, checks its header and
 * inserts each converted image at its sorted place; ReadIconFileBestDib relies on that order and
 * copies the last record. The counting functions read only the header, so they report the stored
 * count, not how many images can be decoded.
 */
#include "cursor/IconFileReaders.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cursor/CurIcoFile.h"
#include "cursor/CursorFileIo.h"
#include "image/MaskConversions.h"

ORV_IMPLEMENT_SERIAL(CIcoCurObject, CObject, 0xFFFF)

namespace {

bool IsDepth(int d) { return d == 1 || d == 4 || d == 8 || d == 24 || d == 32; }

// The image of one entry: a PNG stream is always decoded at 32 bits; a bitmap must be whole.
bool ReadEntryImage(const std::vector<uint8_t>& file, const CursorDirEntry& entry, CIconImage& image) {
    // Keeps the subtraction below from wrapping and leaves at least one byte to read.
    if (entry.imageOffset >= file.size()) return false;
    return image.ReadFromMemory(file.data() + entry.imageOffset, file.size() - entry.imageOffset, entry.bytesInRes, 32);
}

}  // namespace

bool ReadIconFileImages(const std::filesystem::path& path, IcoCurObjectList* records) {
    if (!records) return false;
    std::vector<uint8_t> file;
    if (!orv::ReadCursorFileBytes(path, file) || file.size() < kCursorDirHeaderBytes) return false;
    const uint16_t type = orv::ReadLe16(file.data() + 2), count = orv::ReadLe16(file.data() + 4);
    if ((type != kIconFileType && type != kCursorFileType) || count < 1) return false;
    // One budget covers the whole file, so many medium images can exhaust it just as one huge
    // image can. A 256 x 256 image takes 12 x 65,536 = 786,432 bytes of it.
    orv::CursorImageBudget built;
    try {
        for (uint16_t i = 0; i < count; ++i) {
            const size_t at = kCursorDirHeaderBytes + kCursorDirEntryBytes * size_t{i};
            if (at + kCursorDirEntryBytes > file.size()) return false;
            const CursorDirEntry entry = ReadCursorDirEntry(file.data() + at);

            CIconImage image;
            if (!ReadEntryImage(file, entry, image)) return false;
            // The rendering, the colour and the mask or alpha bitmap each take about 4 bytes a pixel.
            if (!built.Take(uint64_t{12} * static_cast<uint64_t>(image.m_nWidth) * static_cast<uint64_t>(image.m_nHeight)))
                return false;
            auto record = std::make_unique<CIcoCurObject>();
            if (!image.ToBitmaps(record->m_hIcon.colour, record->m_hIcon.mask)) return false;
            record->m_nWidth = image.m_nWidth;
            record->m_nHeight = image.m_nHeight;
            const uint32_t entryDepth = uint32_t{entry.hotSpotX} * entry.hotSpotY;
            // In an icon file these two words are planes and bit count: 1 x 32 gives 32, while 0 x
            // 32 gives 0, which is no depth, so the image's own is used. The product is unsigned
            // because two 16-bit words can exceed an int, and the limit of 32 is checked before
            // the cast.
            record->m_nDepth = type == kIconFileType && entryDepth <= 32 && IsDepth(static_cast<int>(entryDepth))
                                   ? static_cast<int>(entryDepth)
                                   : image.GetBitCount();

            PackedDib dib;
            const IconBitmaps& icon = record->m_hIcon;
            const bool filled = icon.mask.IsMonochrome()
                                    ? ImageAndMaskToDib32(icon.colour, icon.mask, dib)
                                    : ImageAndAlphaToDib32(icon.colour, icon.mask, dib, true);
            if (!filled) return false;
            record->m_dib.Attach(std::move(dib));

            // Stops at the first record that is wider, or as wide and deeper, so a new record
            // lands after its equals. A 32-pixel 8-bit image goes between 32-pixel images of 4 and
            // 32 bits.
            auto pos = std::find_if(records->begin(), records->end(), [&](const std::unique_ptr<CIcoCurObject>& r) {
                return r->m_nWidth > record->m_nWidth ||
                       (r->m_nWidth == record->m_nWidth && r->m_nDepth > record->m_nDepth);
            });
            records->insert(pos, std::move(record));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return !records->empty();
}

PackedDib ReadIconFileBestDib(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
    IcoCurObjectList records;
    if (!ReadIconFileImages(path, &records)) return nullptr;
    // A true result guarantees a last record. The bitmap is duplicated because the records are
    // destroyed on return.
    return DuplicateDib(records.back()->m_dib.m_hDIB);
}

int CountIconFileImages(const std::filesystem::path& path) {
    const FileHandle handle = OpenFileForRead(path);
    if (handle == kInvalidFileHandle) return 0;
    uint8_t header[kCursorDirHeaderBytes];
    // A file shorter than the header fails here and counts as 0; the handle is closed either way.
    const bool ok = ReadFileExact(handle, header, sizeof header);
    CloseFileHandle(handle);
    return ok ? orv::ReadLe16(header + 4) : 0;
}

int CountCursorFileImages(const std::filesystem::path& path) { return CountIconFileImages(path); }
