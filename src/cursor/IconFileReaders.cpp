#include "cursor/IconFileReaders.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "cursor/CurIcoFile.h"
#include "cursor/CursorFileIo.h"
#include "cursor/ImageCoreSeam.h"

ORV_IMPLEMENT_SERIAL(CIcoCurObject, CObject, 0xFFFF)

namespace {

bool IsDepth(int d) { return d == 1 || d == 4 || d == 8 || d == 24 || d == 32; }

// The bytes of [offset, offset + count) of the file; what lies past its end stays zero.
std::vector<uint8_t> TakeZeroPadded(const std::vector<uint8_t>& file, uint64_t offset, uint64_t count) {
    std::vector<uint8_t> block(static_cast<size_t>(count), 0);
    if (offset < file.size()) {
        const uint64_t n = std::min<uint64_t>(count, file.size() - offset);
        std::memcpy(block.data(), file.data() + offset, static_cast<size_t>(n));
    }
    return block;
}

// The image of one entry as a CIconImage: a PNG stream decoded at 32 bits, or a bitmap whose
// header is valid, padded with zeros where the file ends early.
bool ReadEntryImage(const std::vector<uint8_t>& file, const CursorDirEntry& entry, CIconImage& image) {
    uint8_t head[kDibInfoHeaderSize] = {};
    if (entry.imageOffset < file.size())
        std::memcpy(head, file.data() + entry.imageOffset,
                    std::min<size_t>(sizeof head, file.size() - entry.imageOffset));
    if (StartsWithPngSignature(head, sizeof head)) {
        if (entry.bytesInRes == 0 || entry.bytesInRes > orv::kMaxCursorFileBytes) return false;
        const std::vector<uint8_t> stream = TakeZeroPadded(file, entry.imageOffset, entry.bytesInRes);
        return image.ReadFromMemory(stream.data(), stream.size(), stream.size(), 32);
    }
    IconImageHeader hdr;
    if (!ParseIconImageHeader(head, sizeof head, hdr, true)) return false;
    const std::vector<uint8_t> block = TakeZeroPadded(file, entry.imageOffset, hdr.resourceSize);
    return image.FromIconResource(block.data(), block.size());
}

}  // namespace

bool ReadIconFileImages(const std::filesystem::path& path, IcoCurObjectList* records) {
    if (!records) return false;
    std::vector<uint8_t> file;
    if (!orv::ReadCursorFileBytes(path, file) || file.size() < kCursorDirHeaderBytes) return false;
    const uint16_t type = orv::ReadLe16(file.data() + 2), count = orv::ReadLe16(file.data() + 4);
    if ((type != kIconFileType && type != kCursorFileType) || count < 1) return false;
    try {
        for (uint16_t i = 0; i < count; ++i) {
            const size_t at = kCursorDirHeaderBytes + kCursorDirEntryBytes * size_t{i};
            if (at + kCursorDirEntryBytes > file.size()) return false;
            const CursorDirEntry entry = ReadCursorDirEntry(file.data() + at);

            CIconImage image;
            if (!ReadEntryImage(file, entry, image)) return false;
            auto record = std::make_unique<CIcoCurObject>();
            if (!image.ToBitmaps(record->m_hIcon.colour, record->m_hIcon.mask)) return false;
            record->m_nWidth = image.m_nWidth;
            record->m_nHeight = image.m_nHeight;
            const int entryDepth = entry.hotSpotX * entry.hotSpotY;
            record->m_nDepth = type == kIconFileType && IsDepth(entryDepth) ? entryDepth : image.GetBitCount();

            PackedDib dib;
            const IconBitmaps& icon = record->m_hIcon;
            const bool filled = icon.mask.IsMonochrome()
                                    ? orv::seam::ImageAndMaskToDib32(icon.colour, icon.mask, dib)
                                    : orv::seam::ImageAndAlphaToDib32(icon.colour, icon.mask, dib, true);
            if (!filled) return false;
            record->m_dib.Attach(std::move(dib));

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
    return DuplicateDib(records.back()->m_dib.m_hDIB);
}

int CountIconFileImages(const std::filesystem::path& path) {
    const FileHandle handle = OpenFileForRead(path);
    if (handle == kInvalidFileHandle) return 0;
    uint8_t header[kCursorDirHeaderBytes];
    const bool ok = ReadFileExact(handle, header, sizeof header);
    CloseFileHandle(handle);
    return ok ? orv::ReadLe16(header + 4) : 0;
}

int CountCursorFileImages(const std::filesystem::path& path) { return CountIconFileImages(path); }
