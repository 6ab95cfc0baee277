#pragma once
// CIconImage: one image of an icon or a cursor in the form icon files, cursor files and program
// resources store it: a 40-byte bitmap header with the height doubled, the colour table, the
// colour (XOR) rows and the mask (AND) rows, all bottom-up, in one block; with its size, colour
// count, alpha flag, hot spot and, inside animations, its display rate. Every cursor reader and
// writer moves images in this form; the editor's formats turn it into an image and mask pair of
// device bitmaps and back.
//
// Outside bytes are accepted only when the header is one the model can hold: header size 40,
// one plane, depth 1, 4, 8, 24 or 32, no compression, a colour count of 0 or 2^depth (0 above 8
// bits), width and height 1..kMaxIconSide, and every byte the header announces present (a
// 32-bit image may lack its mask rows, which are then taken as zero).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/Cdib.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "platform/core/Object.h"
#include "util/BinaryIo.h"

class CFile;

// The largest side of an image the cursor model accepts from a file.
constexpr int kMaxIconSide = 1024;

// The first four bytes of a PNG stream: an image stored this way is PNG-compressed.
constexpr uint8_t kPngSignature4[4] = {0x89, 0x50, 0x4E, 0x47};
bool StartsWithPngSignature(const uint8_t* data, size_t size);

// Colour count (2, 16, 256, 0) and alpha flag to bits per pixel: 1, 4, 8, else 32 with alpha and
// 24 without.
int ColorCountToBits(int colors, bool alpha);

// Size in bytes of the resource form: 40 + 4 x colours + height x colour row + height x mask
// row, rows rounded up to 4 bytes. 0 for a negative side or a size that does not fit.
uint64_t IconResourceSize(int width, int height, int colors, bool alpha);

// What a header at the start of an image says, once checked.
struct IconImageHeader {
    int width = 0;
    int height = 0;  // half of biHeight, rounded toward zero
    int bitCount = 0;
    int colors = 0;  // 2, 16, 256 or 0
    bool alpha = false;
    uint64_t resourceSize = 0;
    // The bytes of the image that are present: the whole resource size, or for a 32-bit image
    // whose mask rows are cut off (some writers leave them out) the header and colour rows.
    uint64_t presentBytes = 0;
};

// Checks the 40 bytes at `data` (there must be at least `size` bytes) as described above, and
// unless `allowShort` that the image's bytes are present: all of them, or for a 32-bit image at
// least its header and colour rows (the mask carries nothing an alpha image uses).
bool ParseIconImageHeader(const uint8_t* data, size_t size, IconImageHeader& out, bool allowShort = false);

// An image that an animation frame holds after its first one (frames may carry one image per
// size): the first eight bytes of its directory entry (width, height, colour count, reserved, hot
// spot) and the image's bytes as read. The editor shows and edits the first image only; the
// others go back into the frame unchanged when it is written.
struct FrameOtherImage {
    std::array<uint8_t, 8> entry{};
    std::vector<uint8_t> bytes;
    // The size the entry names (a byte of 0 stands for 256).
    int Width() const { return entry[0] ? entry[0] : 256; }
    int Height() const { return entry[1] ? entry[1] : 256; }
};

// A hot spot coordinate moved from a picture of one size to one of another, kept inside it.
uint16_t ScaleHotSpot(int value, int fromSize, int toSize);
using FrameOtherImages = std::vector<FrameOtherImage>;

class CIconImage : public CObject {
    ORV_DECLARE_SERIAL(CIconImage)

public:
    CIconImage() = default;
    ~CIconImage() override = default;
    CIconImage(const CIconImage&) = delete;
    CIconImage& operator=(const CIconImage&) = delete;

    // Frees its block, then copies every field (hot spot, rate, resource id and language, PNG
    // flag, source offset) and the source's whole block. The cached rendering is not copied.
    // False when the block can't be allocated (the image is then left without a block).
    bool CopyFrom(const CIconImage& source);

    // Stores the four values, computes m_dwResourceSize and replaces the block by a new
    // zero-filled one of that size. Reports true also when the allocation fails: callers test
    // m_hResource.
    bool SetFormat(int width, int height, int colors, bool alpha);

    // Reads one image of a .cur or .ico file from `data` (the image's first byte, `size` bytes
    // available up to the end of the file). A PNG stream of `byteCount` bytes (clipped to what is
    // present) is decoded at `bitCountWord` bits per pixel (0 or an unknown depth: 32); anything
    // else must be a valid header, and then `byteCount` is not used. The hot spot stays.
    bool ReadFromMemory(const uint8_t* data, size_t size, uint64_t byteCount, uint16_t bitCountWord);
    // The same from an open file at its position; the position afterwards is unspecified.
    bool ReadFromFile(CFile& file, uint64_t byteCount, uint16_t bitCountWord);

    // From RT_ICON data (the image at offset 0) and RT_CURSOR data (hot spot x and y words, then
    // the image). The icon form leaves the hot spot as it was.
    bool FromIconResource(const uint8_t* data, size_t size);
    bool FromCursorResource(const uint8_t* data, size_t size);

    // Builds the editor's pair: an alpha image gives a display bitmap with its fourth bytes zeroed
    // and a grey alpha bitmap; the others a display bitmap of the colours and a monochrome mask
    // (1 = transparent). The palette is accepted for the callers' sake (screens are true
    // colour). False, both left alone, when there is no usable block.
    bool ToBitmaps(DeviceBitmap& image, DeviceBitmap& mask, const Palette* palette = nullptr) const;

    // Fills the block that SetFormat allocated from the pair: alpha images through the alpha
    // packer (alpha 0 gives four zero bytes and a set mask bit); the others take the mask as one
    // bit per pixel and the colours at their depth (1 bit black and white, 4 bits the VGA
    // colours, 8 bits the palette's 256 entries, 24 bits as they are). Nothing when a bitmap is
    // null or the sizes do not match the format.
    bool FromBitmaps(const DeviceBitmap& image, const DeviceBitmap& mask, const Palette* palette = nullptr);

    // Inverse pixels (white under a set mask bit) need white in the table FromBitmaps writes the
    // pair with at `bits` <= 8: true when the table has it, or an entry no opaque pixel takes
    // (after black, when transparent pixels need black the table lacks), so that giving white a
    // place moves no colour of the picture. True too when the pair has no inverse pixel.
    static bool TableHasRoomForInverse(const DeviceBitmap& image, const DeviceBitmap& mask, int bits,
                                       const Palette* palette);
    // The inverse pixels of the pair take the table's colour the writer maps white to, so that
    // the writer keeps the table and the pair shows what it writes.
    static void PutInverseOnTable(DeviceBitmap& image, const DeviceBitmap& mask, int bits, const Palette* palette);

    // A palette of the block's colour table; empty when there is none.
    Palette CreatePalette() const;

    // The first m_dwResourceSize bytes of the block. Nothing (false) without a block.
    [[nodiscard]] bool WriteToFile(CFile& file) const;
    [[nodiscard]] bool WriteToHandle(FileHandle handle) const;
    bool AppendTo(std::vector<uint8_t>& out) const;

    // The image as a 32-bit packed bitmap with straight alpha: the alpha channel of an alpha
    // image, else 255 with four zero bytes where the mask is set (transparent and inverse).
    PackedDib RenderDib32() const;

    // Painting onto a display-format target (what falls outside the target is clipped). Alpha
    // images are blended through their alpha, the others drawn with the mask (AND) and the image
    // (XOR). Nothing when the image has no block.
    void DrawItem(DeviceBitmap& target, int x, int y) const;
    void DrawScaled(DeviceBitmap& target, int x, int y, int cellWidth, int cellHeight, int box) const;
    void DrawFitted(DeviceBitmap& target, int x, int y, int width = 0, int height = 0, bool useRendering = false,
                    bool dimmed = false);
    void DrawLarge(DeviceBitmap& target, int x, int y, DeviceBitmap* maskTarget = nullptr) const;
    void DrawSmall(DeviceBitmap& target, int x, int y, DeviceBitmap* maskTarget = nullptr) const;

    bool HasBlock() const { return !m_hResource.IsNull(); }
    // The bytes of the frame's other images (0 without any).
    uint64_t OtherImageBytes() const;
    // The frame's hot spot given to each of its other images, scaled to that image's size.
    void ScaleHotSpotToOtherImages() { ScaleHotSpotToOtherImages(m_wHotSpotX, m_wHotSpotY, m_nWidth, m_nHeight); }
    // The same from a hot spot set on a picture of another size.
    void ScaleHotSpotToOtherImages(int x, int y, int fromWidth, int fromHeight);
    // The sizes of the frame's other images ("48x48"), in their order.
    std::vector<std::string> OtherImageSizes() const;
    int GetBitCount() const { return ColorCountToBits(m_nColors, m_bAlpha); }

    PackedDib m_hResource;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nColors = 0;
    uint64_t m_dwResourceSize = 0;
    uint64_t m_dwSourceOffset = 0;
    bool m_bAlpha = false;
    bool m_bPngCompressed = false;
    int m_nResourceId = -1;
    int m_nResourceLanguage = -1;
    CDIB m_dibCache;
    int m_nCacheWidth = 0;
    int m_nCacheHeight = 0;
    uint16_t m_wHotSpotX = 0;
    uint16_t m_wHotSpotY = 0;
    uint16_t m_wRate = 10;
    // Inside animations: the frame's other images, shared by copies (nothing changes them).
    std::shared_ptr<const FrameOtherImages> m_pOtherImages;

private:
    bool TakeBitmapImage(const uint8_t* data, size_t size);
    void DrawAt(DeviceBitmap& target, int x, int y, int w, int h, DeviceBitmap* maskTarget) const;
};
