#pragma once
// Windows metafiles: enhanced metafiles, placeable Windows metafiles and plain Windows
// metafiles, recognised by their content and parsed into one form, the enhanced metafile
// (header and checked drawing records). The interface library plays it (formats/qt).
//
// There is no display to measure here: sizes in pixels use a reference screen of 1920 x 1440
// pixels on 508 x 381 mm (96 pixels per inch), which also serves as the reference device of
// converted Windows metafiles.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "formats/MetafileRecords.h"
#include "image/PackedDib.h"
#include "platform/core/Rect.h"

namespace orv {

struct ReferenceScreen {
    static constexpr int kPixelsX = 1920;
    static constexpr int kPixelsY = 1440;
    static constexpr int kMillimetresX = 508;
    static constexpr int kMillimetresY = 381;
};

// Files larger than this are not read (a metafile is a list of drawing calls), and no more
// records than this are kept: enough for any real picture, and a bound on memory for files made
// of millions of tiny records.
constexpr size_t kMaxMetafileBytes = size_t{256} << 20;
constexpr size_t kMaxMetafileRecords = size_t{1} << 21;

struct EnhMetaHeader {
    Rect bounds;  // device units of the recording device, inclusive
    Rect frame;   // hundredths of a millimetre, inclusive
    uint32_t handles = 1;   // size of the object table (index 0 is the metafile itself)
    int32_t devicePixelsX = ReferenceScreen::kPixelsX;
    int32_t devicePixelsY = ReferenceScreen::kPixelsY;
    int32_t deviceMicronsX = ReferenceScreen::kMillimetresX * 1000;
    int32_t deviceMicronsY = ReferenceScreen::kMillimetresY * 1000;
    std::vector<PALETTEENTRY> palette;
};

// The stand-in for an enhanced-metafile handle.
struct EnhMetafile {
    EnhMetaHeader header;
    std::vector<meta::Record> records;
};

}  // namespace orv

using HENHMETAFILE = std::unique_ptr<orv::EnhMetafile>;

// The file as an enhanced metafile: " EMF" at offset 40 is an enhanced metafile, 0x9AC6CDD7 at
// the start a placeable Windows metafile, anything else is read as a plain Windows metafile.
// Null when the file cannot be read or its content is not a metafile.
HENHMETAFILE LoadWinMetafileBits(const std::filesystem::path& path);

// An enhanced metafile from placeable metafile bits (22-byte header, then the Windows
// metafile): mapped as MM_ANISOTROPIC onto a frame of the bounding box in hundredths of a
// millimetre at the header's units per inch. Null for bits that do not hold one.
HENHMETAFILE ConvertPlaceableWmf(const uint8_t* bits, size_t size);

// The frame in pixels of the reference screen; 0 for null. A frame of no width or height
// gives 0 or less.
int GetEmfPixelWidth(const HENHMETAFILE& hemf);
int GetEmfPixelHeight(const HENHMETAFILE& hemf);

// The metafile's own palette; null (empty) when it has none.
Palette GetEmfPalette(const HENHMETAFILE& hemf);

namespace orv {

// The three kinds, recognised as LoadWinMetafileBits does, from bytes in memory.
HENHMETAFILE LoadMetafileFromBytes(const uint8_t* data, size_t size);

// An enhanced metafile file's bytes; null when the header is not one.
HENHMETAFILE ParseEnhMetafile(const uint8_t* data, size_t size);

// A plain Windows metafile (18-byte header, then records), converted as Windows converts one
// without a picture description: stretched over the whole reference screen, unless
// `frameHimetric` gives the frame in hundredths of a millimetre and `window` the logical box
// mapped onto it.
HENHMETAFILE ConvertWinMetafile(const uint8_t* data, size_t size, const Rect* window = nullptr,
                                const meta::Point* frameHimetric = nullptr);

// A DIB held in a record (header, colour table, pixels) as a packed bitmap in the program's
// own form; null when the sizes do not fit or the depth or compression is not handled.
// Colour tables of palette indices (DIB_PAL_COLORS) are not handled.
std::shared_ptr<const PackedDib> ReadRecordDib(const uint8_t* info, size_t infoSize, const uint8_t* bits,
                                               size_t bitsSize);

}  // namespace orv
