/*
 * Converts between the bytes of static cursor or icon files and lists of CIconImage. Reading
 * checks the header and the directory's length first, then decodes the entries in directory order
 * against the one buffer and counts each image in a byte budget. Writing reserves the whole
 * directory, appends the images behind it and fills in each entry once its image is in place. The
 * path and handle functions wrap the memory ones, so a cursor is complete in memory before the
 * first byte is written out.
 */
#include "cursor/CurIcoFile.h"

#include <new>


// Reads 16 bytes without a check of its own: the caller must know that the entry lies inside the
// data, which ReadCursorFileHeader establishes for every entry it counts.
CursorDirEntry ReadCursorDirEntry(const uint8_t* p) {
    CursorDirEntry e;
    e.width = p[0];
    e.height = p[1];
    e.colorCount = p[2];
    e.reserved = p[3];
    e.hotSpotX = orv::ReadLe16(p + 4);
    e.hotSpotY = orv::ReadLe16(p + 6);
    e.bytesInRes = orv::ReadLe32(p + 8);
    e.imageOffset = orv::ReadLe32(p + 12);
    return e;
}

void WriteCursorDirEntry(uint8_t* p, const CursorDirEntry& e) {
    p[0] = e.width;
    p[1] = e.height;
    p[2] = e.colorCount;
    p[3] = e.reserved;
    orv::WriteLe16(p + 4, e.hotSpotX);
    orv::WriteLe16(p + 6, e.hotSpotY);
    orv::WriteLe32(p + 8, e.bytesInRes);
    orv::WriteLe32(p + 12, e.imageOffset);
}

CursorDirEntry MakeCursorDirEntry(const CIconImage& image, uint32_t offset) {
    CursorDirEntry e;
    e.width = static_cast<uint8_t>(image.m_nWidth);
    e.height = static_cast<uint8_t>(image.m_nHeight);
    e.colorCount = static_cast<uint8_t>(image.m_nColors);
    e.hotSpotX = image.m_wHotSpotX;
    e.hotSpotY = image.m_wHotSpotY;
    e.bytesInRes = static_cast<uint32_t>(image.m_dwResourceSize);
    e.imageOffset = offset;
    return e;
}

bool ReadCursorFileHeader(const uint8_t* data, size_t size, CursorFileHeader& out) {
    if (!data || size < kCursorDirHeaderBytes) return false;
    const uint16_t type = orv::ReadLe16(data + 2), count = orv::ReadLe16(data + 4);
    if ((type != kIconFileType && type != kCursorFileType) || count < 1) return false;
    // Two entries need 6 + 16 * 2 = 38 bytes. The count is a 16-bit word, so the sum can't
    // overflow. `out` is set only after this last check and keeps its old values on failure.
    if (kCursorDirHeaderBytes + kCursorDirEntryBytes * count > size) return false;
    out.type = type;
    out.count = count;
    return true;
}

bool ReadCursorDirImage(const uint8_t* data, size_t size, uint16_t type, const CursorDirEntry& entry,
                        CIconImage& image) {
    // Must come before the subtraction below: an offset beyond the data would wrap `size -
    // entry.imageOffset` to a huge length.
    if (entry.imageOffset >= size) return false;
    const uint16_t bitCountWord = type == kIconFileType ? entry.hotSpotY : 0;
    if (!image.ReadFromMemory(data + entry.imageOffset, size - entry.imageOffset, entry.bytesInRes, bitCountWord))
        return false;
    image.m_wHotSpotX = entry.hotSpotX;
    image.m_wHotSpotY = entry.hotSpotY;
    return true;
}

bool ReadCurIcoFromMemory(const uint8_t* data, size_t size, IconImageList& images, uint16_t* type,
                          orv::CursorImageBudget* budget) {
    CursorFileHeader header;
    if (!ReadCursorFileHeader(data, size, header)) return false;
    if (type) *type = header.type;
    orv::CursorImageBudget own;
    // A caller's budget lets the count run on over several reads. `own` then stays at 0, and its
    // destructor leaves no note.
    orv::CursorImageBudget& built = budget ? *budget : own;
    try {
        for (uint16_t i = 0; i < header.count; ++i) {
            const CursorDirEntry entry =
                ReadCursorDirEntry(data + kCursorDirHeaderBytes + kCursorDirEntryBytes * size_t{i});
            auto image = std::make_unique<CIconImage>();
            if (!ReadCursorDirImage(data, size, header.type, entry, *image)) return false;
            // The image is already built when it is counted. With images of 100 MiB the third
            // brings the count to 300 MiB, over the cap of 256: it is freed here, while the first
            // two stay in `images`.
            if (!built.Take(image->m_dwResourceSize)) return false;
            images.push_back(std::move(image));
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool ReadCurIcoFile(const std::filesystem::path& path, IconImageList& images, uint16_t* type) {
    std::vector<uint8_t> bytes;
    if (!orv::ReadCursorFileBytes(path, bytes)) return false;
    return ReadCurIcoFromMemory(bytes.data(), bytes.size(), images, type);
}

// Tuples compare depth first, then width, then height, and the greater moves forward: 32x32 at 32
// bits, 48x48 at 8 and 48x48 at 32 become 48x48 at 32, 32x32 at 32, 48x48 at 8. No element may be
// null.
void SortFormats(IconImageList& images) {
    SortFormatList(images, [](const std::unique_ptr<CIconImage>& image) {
        return std::tuple(image->GetBitCount(), image->m_nWidth, image->m_nHeight);
    });
}

bool WriteCurToMemory(std::vector<uint8_t>& out, std::span<const CIconImage* const> images) {
    // The header's count is a 16-bit word, so a longer list could not be stated in it.
    if (images.size() > 0xFFFF) return false;
    const size_t start = out.size();
    const size_t n = images.size();
    out.resize(start + kCursorDirHeaderBytes + kCursorDirEntryBytes * n, 0);
    orv::WriteLe16(out.data() + start + 2, kCursorFileType);
    orv::WriteLe16(out.data() + start + 4, static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const CIconImage* image = images[i];
        // Counted from `start` because `out` may already hold other bytes. For two images the
        // first offset is 6 + 16 * 2 = 38.
        const size_t offset = out.size() - start;
        if (!image || offset > UINT32_MAX || !image->AppendTo(out)) return false;
        // AppendTo may have moved the vector's storage, so the entry's address is taken afresh
        // from out.data().
        WriteCursorDirEntry(out.data() + start + kCursorDirHeaderBytes + kCursorDirEntryBytes * i,
                            MakeCursorDirEntry(*image, static_cast<uint32_t>(offset)));
    }
    return true;
}

bool WriteCurDirectory(FileHandle handle, std::span<const CIconImage* const> images) {
    std::vector<uint8_t> bytes;
    try {
        if (!WriteCurToMemory(bytes, images)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return WriteFileExact(handle, bytes.data(), bytes.size());
}

bool SaveCurFile(const std::filesystem::path& path, std::span<const CIconImage* const> images) {
    // A cursor file without images reads nowhere: none is written.
    if (images.empty()) return false;
    std::vector<uint8_t> bytes;
    try {
        if (!WriteCurToMemory(bytes, images)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return orv::SaveCursorFileBytes(path, bytes);
}

bool WriteCurFormatCopy(std::vector<uint8_t>& out, std::span<const CIconImage* const> images, int index) {
    // Has to precede the range check, which refuses every negative index.
    if (index == -1) return WriteCurToMemory(out, images);
    if (index < 0 || static_cast<size_t>(index) >= images.size()) return false;
    return WriteCurToMemory(out, images.subspan(static_cast<size_t>(index), 1));
}

// The pointers are borrowed: the list must keep its images alive while they are in use. A null
// element is passed on as null, which WriteCurToMemory refuses.
std::vector<const CIconImage*> ImagePointers(const IconImageList& images) {
    std::vector<const CIconImage*> out;
    out.reserve(images.size());
    for (const auto& image : images) out.push_back(image.get());
    return out;
}
