/*
 * Keeps a packed bitmap in step with the palette derived from its colour table, and moves bitmaps
 * between objects, files and archives. The paths that bring in a block store it in m_hDIB first
 * and then call ApplyPaletteRule, which reads the block just stored. Simple queries read the
 * header directly behind the HasHeader guard, while code that touches the colour table or the
 * pixels asks GetDibInfo for the layout first.
 */
#include "image/Cdib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "image/ImageFileReaders.h"
#include "platform/core/Archive.h"
#include "platform/core/Progress.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"

ORV_IMPLEMENT_SERIAL(CDIB, CObject, 0)

namespace {
constexpr size_t kArchivePiece = 32768;

// The header of the block is present in full.
bool HasHeader(const PackedDib& dib) {
    // The first four bytes hold the header's own size, so they must exist before the required
    // length can be chosen.
    if (dib.Size() < 4) return false;
    const uint32_t size = orv::ReadLe32(dib.Data());
    return dib.Size() >= (size == kDibInfoHeaderSize ? kDibInfoHeaderSize : kDibCoreHeaderSize);
}
}  // namespace

CDIB::CDIB(const CDIB& other) : CObject(other) { CopyFrom(other); }

// Clear has to run first: CopyFrom replaces the palette only when the new block has colours, so
// the old palette and RGB table would otherwise outlive their picture. An empty source leaves
// frame delay, transparent index and colour bits as they were.
CDIB& CDIB::operator=(const CDIB& other) {
    if (this == &other) return *this;
    Clear();
    if (!other.IsEmpty()) CopyFrom(other);
    return *this;
}

void CDIB::CopyFrom(const CDIB& other) {
    m_hDIB = CopyGlobalHandle(other.m_hDIB);
    ApplyPaletteRule();
    m_nFrameDelay = other.m_nFrameDelay;
    m_nTransparentIndex = other.m_nTransparentIndex;
    m_nColorBits = other.m_nColorBits;
    if (m_nColorBits > 0 && m_nColorBits <= 8 && other.m_pRgbTable) {
        // Three bytes per entry: 4 colour bits mean 16 entries and 48 bytes, 8 bits mean 768
        // bytes.
        const size_t bytes = (size_t{1} << m_nColorBits) * 3;
        m_pRgbTable = std::make_unique<uint8_t[]>(bytes);
        std::memcpy(m_pRgbTable.get(), other.m_pRgbTable.get(), bytes);
    }
}

void CDIB::ApplyPaletteRule() {
    if (GetNumColors() != 0) m_palDIB.Attach(MakeDibPalette(m_hDIB));
}

// The block is cleared before the copy is made, so the argument must not be this object's own
// m_hDIB.
void CDIB::CopyFromHandle(const PackedDib& dib) {
    Clear();
    m_hDIB = CopyGlobalHandle(dib);
    ApplyPaletteRule();
}

void CDIB::Attach(PackedDib dib) {
    m_hDIB = std::move(dib);
    ApplyPaletteRule();
}

void CDIB::Clear() {
    m_hDIB.Reset();
    m_palDIB.DeleteObject();
    m_pRgbTable.reset();
}

int CDIB::GetWidth() const { return HasHeader(m_hDIB) ? GetDibWidth(m_hDIB.Data()) : 0; }
int CDIB::GetHeight() const { return HasHeader(m_hDIB) ? GetDibHeight(m_hDIB.Data()) : 0; }
int CDIB::GetBitCount() const { return HasHeader(m_hDIB) ? GetDibBitCount(m_hDIB.Data()) : 0; }
int CDIB::GetNumColors() const { return GetDibColorCount(m_hDIB); }

uint32_t CDIB::GetImageSize() const {
    if (!HasHeader(m_hDIB)) return 0;
    const uint8_t* h = m_hDIB.Data();
    if (orv::ReadLe32(h) == kDibInfoHeaderSize) {
        // biSizeImage sits at offset 20 of the 40-byte header; a core header has no such field and
        // goes on to the computed size.
        const uint32_t stored = orv::ReadLe32(h + 20);
        if (stored != 0) return stored;
    }
    const int height = GetDibHeight(h);
    // The height is negative for top-down rows and is widened before abs because INT_MIN has no
    // positive int. The product is 64 bits wide and capped, so a huge picture cannot wrap to a
    // small size.
    const uint64_t bytes = DibRowBytes(GetDibWidth(h), GetDibBitCount(h)) * static_cast<uint64_t>(std::abs(int64_t{height}));
    return static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX));
}

CPalette CDIB::GetPaletteObject() const {
    CPalette p;
    p.Attach(MakeDibPalette(m_hDIB));
    return p;
}

bool CDIB::BuildRgbTable(int bits) {
    m_nColorBits = bits;
    DibInfo info;
    if (bits < 0 || bits > 8 || !GetDibInfo(m_hDIB, info) || info.bitCount != 8) return false;
    const int entries = 1 << bits;
    // The loop reads each of the 1 << bits entries, so a shorter table is refused: bits = 4 needs
    // 16 colours.
    if (info.tableColors < entries) return false;
    m_pRgbTable = std::make_unique<uint8_t[]>(static_cast<size_t>(entries) * 3);
    for (int i = 0; i < entries; ++i) {
        const RGBQUAD q = GetDibTableEntry(m_hDIB, info, i);
        m_pRgbTable[3 * i] = q.rgbRed;
        m_pRgbTable[3 * i + 1] = q.rgbGreen;
        m_pRgbTable[3 * i + 2] = q.rgbBlue;
    }
    return true;
}

bool CDIB::UsesColorIndex(int index) const {
    DibInfo info;
    if (!GetDibInfo(m_hDIB, info) || info.bitCount != 8 || info.compression != BI_RGB) return false;
    const uint8_t* rows = m_hDIB.Data() + info.bitsOffset;
    for (int y = 0; y < info.height; ++y) {
        const uint8_t* row = rows + static_cast<size_t>(y) * info.rowBytes;
        // The byte is compared with the whole int, so -1, the value for no transparent index,
        // matches no pixel.
        if (std::find(row, row + info.width, index) != row + info.width) return true;
    }
    return false;
}

void CDIB::LoadFromFile(const std::string& path, const std::string& kindName, CPsdLayers* layers) {
    ImageLoad load{DefaultImageLoadOptions(), {}};
    LoadFromFile(path, kindName, layers, load);
}

void CDIB::LoadFromFile(const std::string& path, const std::string& kindName, CPsdLayers* layers, ImageLoad& load) {
    // Only the block is dropped here. The old palette stays until ApplyPaletteRule at the end, and
    // remains if the new picture has no colours.
    m_hDIB.Reset();
    load.image = {};
    if (path.empty() || !FileExists(path)) return;
    const int kind = GetFileKind(kindName.empty() ? path : kindName);
    const ImageFileReader reader = FindImageFileReader(kind);
    if (!reader) return;
    {
        // The switch belongs to this thread, so a quiet load never silences another one.
        std::optional<orv::QuietProgress> quiet;
        // The inner scope ends the quiet state right after the reader returns, before the
        // notification runs.
        if (!load.options.showProgress) quiet.emplace();
        m_hDIB = reader(path, *this, layers, load);
    }
    // A reader may report the file's own size and depth in load.image. A width still 0 means it
    // did not, and the loaded bitmap's values are used.
    if (IsEmpty())
        load.image = {};
    else if (load.image.nWidth == 0)
        load.image = {GetBitCount(), GetWidth(), GetHeight()};
    // Runs after a failed read too, with an empty object and load.image all 0.
    NotifyImageLoaded(kind, *this, load);
    ApplyPaletteRule();
}

void CDIB::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (IsEmpty()) {
            ar << uint32_t{0};
            return;
        }
        DibInfo info;
        if (!GetDibInfo(m_hDIB, info) || info.compression != BI_RGB)
            throw CArchiveException(CArchiveException::genericException, "CDIB: the bitmap cannot be stored");
        // The length comes from the header's layout, the same sum that loading compares with n.
        const size_t n = info.bitsOffset + info.pixelBytes;
        ar << uint32_t{1} << static_cast<uint32_t>(n);
        for (size_t done = 0; done < n; done += kArchivePiece)
            ar.Write(m_hDIB.Data() + done, std::min(kArchivePiece, n - done));
        return;
    }

    uint32_t flag = 0;
    ar >> flag;
    if (flag == 0) {
        Clear();
        return;
    }
    uint32_t n = 0;
    ar >> n;
    // The size must be the one the stored header gives, fit the cap and be present, before
    // anything is allocated.
    const auto rest = ar.PeekRemaining();
    // This test comes first because GetDibInfo is then told that n bytes are available at
    // rest.data().
    if (n > rest.size())
        throw CArchiveException(CArchiveException::endOfFile, "CDIB: stored bitmap cut short");
    DibInfo info;
    if (n > kMaxDibBytes || !GetDibInfo(rest.data(), n, info) || info.compression != BI_RGB ||
        info.bitsOffset + info.pixelBytes != n)
        throw CArchiveException(CArchiveException::badIndex, "CDIB: stored size does not match its header");
    // The bytes go into a separate block that replaces m_hDIB only when complete, so an exception
    // while reading leaves the current picture in place.
    PackedDib block = PackedDib::Allocate(n);
    if (!block) throw CArchiveException(CArchiveException::genericException, "CDIB: out of memory");
    for (size_t done = 0; done < n; done += kArchivePiece)
        ar.ReadExact(block.Data() + done, std::min<size_t>(kArchivePiece, n - done));
    m_hDIB = std::move(block);
    ApplyPaletteRule();
}
