#pragma once
// CDIB: the image object of the whole program. It owns one packed bitmap and a palette made from
// its colour table, and carries three values animated GIF frames need (frame delay, transparent
// index, a table of RGB triples).
//
// Palette rule: whenever an operation puts a new bitmap with a colour table into the object, the
// palette is rebuilt from that table; a new bitmap without a table leaves the palette as it was
// (Clear always drops it).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "image/PackedDib.h"
#include "platform/core/Object.h"

class CArchive;
class CPsdLayers;

class CDIB : public CObject {
    ORV_DECLARE_SERIAL(CDIB)

public:
    CDIB() = default;
    ~CDIB() override = default;
    CDIB(const CDIB& other);
    CDIB& operator=(const CDIB& other);

    // Clear, then a byte copy of the block (nothing for null) and the palette rule. The other
    // fields stay.
    void CopyFromHandle(const PackedDib& dib);
    // Frees the current block and takes the given one (null empties the object), then the
    // palette rule. Frame delay, transparent index and RGB table stay.
    void Attach(PackedDib dib);
    // Frees the block, drops the palette and the RGB table. Colour bits, frame delay and
    // transparent index stay.
    void Clear();

    bool IsEmpty() const { return m_hDIB.IsNull(); }

    // Queries; 0 for an empty object (or a block too short for its header).
    int GetWidth() const;
    int GetHeight() const;
    int GetBitCount() const;
    int GetNumColors() const;
    // biSizeImage, or row size x height when that is 0.
    uint32_t GetImageSize() const;
    // A new palette object made from the colour table (empty when there is none).
    CPalette GetPaletteObject() const;

    CDIB& SetFrameDelay(int milliseconds) {
        m_nFrameDelay = milliseconds;
        return *this;
    }
    CDIB& SetTransparentIndex(int index) {
        m_nTransparentIndex = index;
        return *this;
    }

    // 8-bit images only: sets m_nColorBits to `bits` (also when it then fails); when the image has
    // at least 1 << bits table colours, replaces the RGB table by the first 1 << bits entries of
    // the colour table as red, green, blue triples and returns true.
    bool BuildRgbTable(int bits);
    // 8-bit images only: whether any pixel (row padding excluded) has the index.
    bool UsesColorIndex(int index) const;

    // Replaces the image by the image of a file, read by the reader registered for the file's kind
    // (from `kindName` when not empty, else from the path). The object is empty afterwards when
    // the file is missing or could not be read.
    void LoadFromFile(const std::string& path, const std::string& kindName = {}, CPsdLayers* layers = nullptr);

    // Stored form (thumbnail cache files): u32 0 for an empty object; else u32 1, u32 n and the
    // first n bytes of the block, n = 40 + table bytes + row size x height. Loading refuses a block
    // whose n does not match its own header or exceeds the size cap (CArchiveException badIndex).
    void Serialize(CArchive& ar) override;

    // The image, owned by the object; null when empty.
    PackedDib m_hDIB;
    // Palette made from the image's colour table.
    CPalette m_palDIB;
    // Display time of a frame in milliseconds.
    int m_nFrameDelay = 0;
    // Transparent colour index of an 8-bit image, -1 for none.
    int m_nTransparentIndex = -1;
    // Bits of the RGB triple table (its entry count is 1 << m_nColorBits).
    int m_nColorBits = 0;
    // (1 << m_nColorBits) entries of red, green, blue; null when there is none.
    std::unique_ptr<uint8_t[]> m_pRgbTable;

private:
    void ApplyPaletteRule();
    void CopyFrom(const CDIB& other);
};
