#pragma once
// Device bitmaps: the pictures the editor draws into (a cursor image and its mask), kept apart
// from the packed bitmaps that files, the clipboard and image processing use.
//
// A DeviceBitmap is either 32 bits per pixel (the display format: bytes blue, green, red and a
// fourth byte that is kept raw, never premultiplied) or 1 bit per pixel (monochrome, most
// significant bit first, 1 = white). Rows are stored top-down with a stride of 4 x width for 32
// bits and a multiple of 4 bytes for 1 bit: the memory layout of QImage's ARGB32 and Mono
// formats, so the interface can wrap the pixels without a copy. Blits and stretches are plain
// loops here.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Rect.h"

class DeviceBitmap {
public:
    // Bits per pixel of the screen: screens are true colour.
    static constexpr int kDisplayBits = 32;

    DeviceBitmap() = default;  // null bitmap

    // A zero-filled bitmap (black, fourth byte 0). bitsPerPixel 1 gives a monochrome bitmap, any
    // other value the display format. Null when a side is not positive or the size is too large.
    static DeviceBitmap Create(int width, int height, int bitsPerPixel);

    bool IsNull() const { return m_width == 0; }
    explicit operator bool() const { return m_width != 0; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bits; }
    int Planes() const { return m_width ? 1 : 0; }
    bool IsMonochrome() const { return m_bits == 1; }
    int BytesPerLine() const { return m_stride; }
    Rect Bounds() const { return Rect(0, 0, m_width, m_height); }

    uint8_t* Bits() { return m_pixels.data(); }
    const uint8_t* Bits() const { return m_pixels.data(); }
    size_t ByteCount() const { return m_pixels.size(); }
    // Row y, counted from the top.
    uint8_t* ScanLine(int y) { return m_pixels.data() + static_cast<size_t>(y) * m_stride; }
    const uint8_t* ScanLine(int y) const { return m_pixels.data() + static_cast<size_t>(y) * m_stride; }

    // The raw pixel: 32 bits as 0xAARRGGBB (bytes B, G, R, A in memory); monochrome 0 or 1.
    // Outside the bitmap: 0 (reads) or nothing (writes).
    uint32_t GetRaw(int x, int y) const;
    void SetRaw(int x, int y, uint32_t value);

    // The pixel as a colour 0x00BBGGRR; monochrome 0 is black and 1 white.
    uint32_t GetPixel(int x, int y) const;
    // Sets a colour 0x00BBGGRR; the fourth byte becomes 0. A monochrome bitmap takes the nearer
    // of black and white.
    void SetPixel(int x, int y, uint32_t colorref);

    // Fills the part of `rect` inside the bitmap with a raw value.
    void FillRaw(const Rect& rect, uint32_t value);

    bool operator==(const DeviceBitmap&) const = default;

private:
    int m_width = 0;
    int m_height = 0;
    int m_bits = 0;
    int m_stride = 0;
    std::vector<uint8_t> m_pixels;
};

// Raster operations of blits, applied bit by bit to every byte of a pixel (the fourth byte too).
enum class RasterOp {
    SrcCopy,    // dst = src
    SrcAnd,     // dst = dst & src
    SrcPaint,   // dst = dst | src
    SrcInvert,  // dst = dst ^ src
};

// Between a monochrome and a colour bitmap pixels convert as a device context with black text
// and white background colours converts them: monochrome 0 is black (0x00000000), 1 white
// (0x00FFFFFF, fourth byte 0); a colour pixel is 1 when its colour is white and 0 otherwise.

// Copies the w x h block at (sx, sy) of src to (x, y) of dst. Parts outside either bitmap are
// skipped. src and dst may be the same bitmap, also overlapping. False for a null bitmap.
bool BitBlt(DeviceBitmap& dst, int x, int y, int w, int h, const DeviceBitmap& src, int sx, int sy,
            RasterOp rop = RasterOp::SrcCopy);

// Stretches the sw x sh block at (sx, sy) of src onto the w x h block at (x, y) of dst, nearest
// pixel (source column = sx + i x sw / w). A negative w or sw mirrors horizontally, a negative
// h or sh vertically (as a pair of opposite signs does). Destination pixels whose source lies
// outside src are left alone. False for a null bitmap or a zero size.
bool StretchBlt(DeviceBitmap& dst, int x, int y, int w, int h, const DeviceBitmap& src, int sx, int sy,
                int sw, int sh, RasterOp rop = RasterOp::SrcCopy);

// ---------------------------------------------------------------------------------------------
// Conversions between device bitmaps and packed bitmaps

class PackedDib;
struct Palette;

// A packed bitmap made from a display-format bitmap of the packed bitmap's pixels (all depths;
// colour tables give the colours, 32-bit pixels keep their fourth byte). Null for a null or
// unreadable block. The palette is accepted for the callers' sake: screens are true colour.
DeviceBitmap DibToDdb(const PackedDib& dib, const Palette* palette = nullptr);

// A packed bitmap of a device bitmap: 1 bit with the table {black, white} for a monochrome
// bitmap, 24 bits for a display-format one. Null for a null bitmap.
PackedDib DdbToDib(const DeviceBitmap& bitmap, const Palette* palette = nullptr);

// The same at a depth the caller chooses (1, 4, 8, 16, 24 or 32). Depths with a colour table
// map each pixel to the nearest table colour: 8 bits the palette's entries (the stock default
// palette when none is given); 1 and 4 bits a palette of exactly 2 or 16 entries, else
// {black, white} and the VGA colours. 32 bits keep the fourth byte. Null for a null bitmap or
// another depth.
PackedDib DdbToDibDepth(const DeviceBitmap& bitmap, int depth, const Palette* palette = nullptr);

// A display-format bitmap holding the pixels of a 32-bit packed bitmap with every byte
// unchanged (alpha included). Null for a null block or another depth.
DeviceBitmap Dib32ToDibSection(const PackedDib& dib);

// A new bitmap of the source's format holding the whole source, or the part of it under
// `rect` (parts of the rectangle outside the source stay 0). Null for a null source or an
// empty rectangle.
DeviceBitmap CopyBitmap(const DeviceBitmap& src);
DeviceBitmap CopyBitmapRect(const DeviceBitmap& src, const Rect& rect);

// The same, always in the display format (a monochrome source becomes black and white).
DeviceBitmap CopyBitmapForDisplay(const DeviceBitmap& src);
DeviceBitmap CopyBitmapRectForDisplay(const DeviceBitmap& src, const Rect& rect);

// Copies the whole source into dst with its top-left corner at (x, y). False when either
// bitmap is null.
bool BlitBitmapAt(DeviceBitmap& dst, const DeviceBitmap& src, int x, int y);

// ---------------------------------------------------------------------------------------------
// Screen capture. The interface installs the screen; without one there is nothing to capture.

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    // The pixels of `rect`, which lies inside the screen, as a display-format bitmap.
    virtual DeviceBitmap Grab(const Rect& rect) = 0;
};

// Installs the screen (null removes it). The caller keeps ownership.
void SetScreenSource(ScreenSource* screen);

// A display-format bitmap of the screen under `rect`, clipped to the screen. Null for an empty
// rectangle, a rectangle wholly off the screen, or when no screen is installed.
DeviceBitmap CaptureRectToBitmap(const Rect& rect);
