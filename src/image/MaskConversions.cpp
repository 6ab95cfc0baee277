/*
 * Converts between packed bitmaps and display bitmaps, where colour sits in one bitmap and a mask
 * or alpha, as grey levels, in another. Packed sources go through OpenSource, which checks the
 * header against the data size, and are copied from bottom-up storage into top-down scan lines. In
 * the other direction DisplayView supplies the input pixels, PrepareBuffer sizes the caller's
 * buffer and BufferRow addresses it. In a mask white marks a transparent pixel, while in an alpha
 * bitmap white is opaque.
 */
#include "image/MaskConversions.h"

#include <cstdlib>
#include <cstring>

#include "image/DisplayPixels.h"

using orv::LoadPixel32;
using orv::StorePixel32;

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// The rows of a packed 24- or 32-bit bitmap as the conversions address them.
struct SourceRows {
    const uint8_t* bits = nullptr;  // first stored row (the bottom row)
    size_t stride = 0;
    int width = 0;
    int height = 0;  // rows of the image (half the header's height for the resource form)

    // Row y counted from the top of the image.
    const uint8_t* Top(int y) const { return bits + stride * static_cast<size_t>(height - 1 - y); }
};

// Accepts only bitmaps stored bottom-up, as a negative height is rejected. `out` is written only
// on success and points into `dib`, which has to outlive it.
bool OpenSource(const PackedDib& dib, int bitCount, bool halfHeight, SourceRows& out)
{
    if (!dib || dib.Size() < kDibInfoHeaderSize || orv::ReadLe32(dib.Data()) < kDibInfoHeaderSize)
        return false;
    const BITMAPINFOHEADER h = ReadDibInfoHeader(dib.Data());
    // The height may be twice the side limit because the resource form counts colour rows and mask
    // rows together.
    if (h.biBitCount != bitCount || h.biWidth <= 0 || h.biHeight <= 0 || h.biWidth > kMaxDibSide ||
        h.biHeight > 2 * kMaxDibSide || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS) ||
        h.biClrUsed > 256)
        return false;
    const size_t offset =
        size_t{h.biSize} + (h.biCompression == BI_BITFIELDS ? 12 : 4 * size_t{h.biClrUsed});
    const int height = halfHeight ? h.biHeight / 2 : h.biHeight;
    const size_t stride = DibRowBytes(h.biWidth, bitCount);
    // A header height of 1 halves to 0 and is refused here. The offset is compared with the size
    // before the subtraction, which would otherwise wrap round in size_t.
    if (height <= 0 || h.biSize > dib.Size() || offset > dib.Size() ||
        stride * static_cast<size_t>(height) > dib.Size() - offset)
        return false;
    out.bits = dib.Data() + offset;
    out.stride = stride;
    out.width = h.biWidth;
    out.height = height;
    return true;
}

// Two new display-format bitmaps of the image's size.
bool CreatePair(int w, int h, DeviceBitmap& first, DeviceBitmap& second)
{
    first = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    second = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    // On a failed allocation both are emptied, so a caller never keeps one half of a pair.
    if (first.IsNull() || second.IsNull()) {
        first = DeviceBitmap();
        second = DeviceBitmap();
        return false;
    }
    return true;
}

inline uint32_t Bgr(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16); }
inline uint32_t Grey(unsigned v) { return v | (v << 8) | (v << 16); }

// Makes `buffer` hold at least `bytes` bytes and writes the header of a 32-bit bitmap.
bool PrepareBuffer(PackedDib& buffer, size_t bytes, int w, int h)
{
    // The buffer only grows, so one buffer can serve several pictures and its size may exceed what
    // the current one needs.
    if (buffer.Size() < bytes && !buffer.Resize(bytes))
        return false;
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biBitCount = 32;
    WriteDibInfoHeader(buffer.Data(), hdr);
    return true;
}

// The widening comes before the product, because 4 x 30000 x 30000 is already too large for a
// 32-bit int.
size_t Pixels32Bytes(int w, int h) { return 4 * static_cast<size_t>(w) * static_cast<size_t>(h); }

// Row y (from the top) of the 32-bit pixels that follow the header of a filled buffer.
uint8_t* BufferRow(PackedDib& buffer, int w, int h, int y)
{
    // Takes h from the caller rather than from the header, whose height may be doubled.
    return buffer.Data() + kDibInfoHeaderSize + 4 * static_cast<size_t>(w) * static_cast<size_t>(h - 1 - y);
}

void SetHeaderHeight(PackedDib& buffer, int height, uint32_t sizeImage)
{
    BITMAPINFOHEADER hdr = ReadDibInfoHeader(buffer.Data());
    hdr.biHeight = height;
    hdr.biSizeImage = sizeImage;
    WriteDibInfoHeader(buffer.Data(), hdr);
}

}  // namespace

// Pixels close to `key` become white in the mask and stay black in the image; the others are
// copied to the image and stay black in the mask. Both bitmaps have to start out black, since each
// pixel is stored in just one of them. With kNoKeyColor the mask stays black throughout.
bool DibToImageAndMask(const PackedDib& dib, DeviceBitmap& image, DeviceBitmap& mask, COLORREF key, int tolerance)
{
    SourceRows src;
    if (!OpenSource(dib, 24, false, src) || !CreatePair(src.width, src.height, image, mask))
        return false;
    const bool keyed = key != kNoKeyColor;
    const int kr = orv::RedOf(key), kg = orv::GreenOf(key), kb = orv::BlueOf(key);
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* s = src.Top(y);
        uint8_t* c = image.ScanLine(y);
        uint8_t* m = mask.ScanLine(y);
        for (int x = 0; x < src.width; ++x, s += 3, c += 4, m += 4) {
            // The summed differences count double: a pixel 5 off in red and 3 in green has
            // distance 16, so a tolerance of 15 leaves it in the image.
            const int distance = 2 * (std::abs(kr - s[2]) + std::abs(kg - s[1]) + std::abs(kb - s[0]));
            if (keyed && distance <= tolerance) {
                StorePixel32(m, kWhite);  // the colour stays black
            } else {
                StorePixel32(c, Bgr(s));
            }
        }
    }
    return true;
}

// Alpha becomes a hard mask: below 128 the pixel is masked and its colour stays black, from 128 on
// it is left unmasked and blended over white.
bool Dib32ToImageOverWhiteAndMask(const PackedDib& dib, DeviceBitmap& image, DeviceBitmap& mask)
{
    SourceRows src;
    if (!OpenSource(dib, 32, false, src) || !CreatePair(src.width, src.height, image, mask))
        return false;
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* s = src.Top(y);
        uint8_t* c = image.ScanLine(y);
        uint8_t* m = mask.ScanLine(y);
        for (int x = 0; x < src.width; ++x, s += 4, c += 4, m += 4) {
            const unsigned a = s[3];
            if (a < 128) {
                StorePixel32(m, kWhite);
                continue;
            }
            // Black at alpha 128 gives (65025 - 128 * 255) / 255 = 127, and at alpha 255 the
            // channel comes out unchanged. The product is at most 65025, so the unsigned
            // subtraction cannot wrap.
            for (int i = 0; i < 3; ++i)
                c[i] = static_cast<uint8_t>((255 * 255 - a * (255u - s[i])) / 255);
        }
    }
    return true;
}

// Without `fullHeight` the header height is taken as colour rows plus mask rows, so a height of 32
// gives 16 rows; the colour rows are stored first and what follows them is not read. Colours are
// copied as they are, not multiplied by alpha.
bool Dib32ToImageAndAlpha(const PackedDib& dib, DeviceBitmap& image, DeviceBitmap& alpha, bool fullHeight)
{
    SourceRows src;
    if (!OpenSource(dib, 32, !fullHeight, src) || !CreatePair(src.width, src.height, image, alpha))
        return false;
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* s = src.Top(y);
        uint8_t* c = image.ScanLine(y);
        uint8_t* a = alpha.ScanLine(y);
        for (int x = 0; x < src.width; ++x, s += 4, c += 4, a += 4) {
            StorePixel32(c, Bgr(s));
            StorePixel32(a, Grey(s[3]));
        }
    }
    return true;
}

// Each pixel becomes the truncated mean of its three channels, alpha ignored: 10, 20 and 31 give
// 20. The result is built aside and moved at the end, so `out` keeps its content on failure.
bool Dib32ToBitmap(const PackedDib& dib, DeviceBitmap& out)
{
    SourceRows src;
    if (!OpenSource(dib, 32, false, src))
        return false;
    DeviceBitmap grey = DeviceBitmap::Create(src.width, src.height, DeviceBitmap::kDisplayBits);
    if (grey.IsNull())
        return false;
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* s = src.Top(y);
        uint8_t* d = grey.ScanLine(y);
        for (int x = 0; x < src.width; ++x, s += 4, d += 4)
            StorePixel32(d, Grey((s[0] + s[1] + s[2]) / 3u));
    }
    out = std::move(grey);
    return true;
}

// Each pixel gets alpha 0 or 255. Only an exact 255 in the mask's first byte means transparent,
// stored as 0 with the colour dropped; a mask value of 254 is opaque.
bool ImageAndMaskToDib32(const DeviceBitmap& color, const DeviceBitmap& mask, PackedDib& buffer)
{
    if (color.IsNull())
        return false;
    const int w = color.Width(), h = color.Height();
    DeviceBitmap t1, t2;
    const DeviceBitmap* c = orv::DisplayView(color, w, h, t1);
    const DeviceBitmap* m = orv::DisplayView(mask, w, h, t2);
    if (!c || !m || !PrepareBuffer(buffer, kDibInfoHeaderSize + Pixels32Bytes(w, h), w, h))
        return false;
    for (int y = 0; y < h; ++y) {
        const uint8_t* cs = c->ScanLine(y);
        const uint8_t* ms = m->ScanLine(y);
        uint8_t* d = BufferRow(buffer, w, h, y);
        for (int x = 0; x < w; ++x, cs += 4, ms += 4, d += 4)
            StorePixel32(d, ms[0] == 255 ? 0u : (LoadPixel32(cs) & kWhite) | 0xFF000000u);
    }
    return true;
}

namespace {

// Lays out the header, the colour rows and, with `withMask`, 1-bit mask rows behind them, both
// parts bottom-up. For 16 x 16 the colour takes 1024 bytes and the mask 64, since a mask row is
// padded to 4 bytes.
bool FillColorAndAlpha(const DeviceBitmap& color, const DeviceBitmap& alpha, PackedDib& buffer, bool fullHeight,
                       bool withMask)
{
    if (color.IsNull())
        return false;
    const int w = color.Width(), h = color.Height();
    const size_t maskStride = DibRowBytes(w, 1);
    const size_t colorBytes = Pixels32Bytes(w, h);
    const size_t maskBytes = withMask ? maskStride * static_cast<size_t>(h) : 0;
    DeviceBitmap t1, t2;
    const DeviceBitmap* c = orv::DisplayView(color, w, h, t1);
    const DeviceBitmap* a = orv::DisplayView(alpha, w, h, t2);
    if (!c || !a || !PrepareBuffer(buffer, kDibInfoHeaderSize + colorBytes + maskBytes, w, h))
        return false;
    uint8_t* maskRows = buffer.Data() + kDibInfoHeaderSize + colorBytes;
    // A reused buffer still holds old data, and the loop below only sets mask bits and never
    // clears them.
    if (withMask)
        std::memset(maskRows, 0, maskBytes);
    for (int y = 0; y < h; ++y) {
        const uint8_t* cs = c->ScanLine(y);
        const uint8_t* as = a->ScanLine(y);
        uint8_t* d = BufferRow(buffer, w, h, y);
        uint8_t* maskRow = maskRows + maskStride * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x, cs += 4, as += 4, d += 4) {
            const uint32_t value = as[0];
            // With a mask, a pixel of alpha 0 loses its colour too and has its bit set, the
            // leftmost pixel in the highest bit: x = 10 sets 0x20 in byte 1. Without a mask the
            // colour is kept under alpha 0.
            if (withMask && value == 0) {
                StorePixel32(d, 0);
                maskRow[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
            } else {
                StorePixel32(d, (LoadPixel32(cs) & kWhite) | (value << 24));
            }
        }
    }
    // The resource form doubles the height, so 16 rows are written as 32; Dib32ToImageAndAlpha
    // halves it again.
    if (!fullHeight)
        SetHeaderHeight(buffer, 2 * h, withMask ? static_cast<uint32_t>(colorBytes + maskBytes) : 0);
    return true;
}

}  // namespace

bool ImageAndAlphaToDib32(const DeviceBitmap& color, const DeviceBitmap& alpha, PackedDib& buffer, bool fullHeight)
{
    return FillColorAndAlpha(color, alpha, buffer, fullHeight, false);
}

bool ImageAndAlphaToDib32WithMask(const DeviceBitmap& color, const DeviceBitmap& alpha, PackedDib& buffer,
                                  bool fullHeight)
{
    return FillColorAndAlpha(color, alpha, buffer, fullHeight, true);
}

// Alpha is all or nothing: a pixel with the same colour in both bitmaps is opaque, and one that
// differs, even by one level, becomes white with alpha 0. The fourth byte is masked off and plays
// no part in the comparison.
bool AlphaFromTwoRenderings(const DeviceBitmap& first, const DeviceBitmap& second, PackedDib& buffer)
{
    if (first.IsNull())
        return false;
    const int w = first.Width(), h = first.Height();
    DeviceBitmap t1, t2;
    const DeviceBitmap* a = orv::DisplayView(first, w, h, t1);
    const DeviceBitmap* b = orv::DisplayView(second, w, h, t2);
    if (!a || !b || !PrepareBuffer(buffer, kDibInfoHeaderSize + Pixels32Bytes(w, h), w, h))
        return false;
    for (int y = 0; y < h; ++y) {
        const uint8_t* as = a->ScanLine(y);
        const uint8_t* bs = b->ScanLine(y);
        uint8_t* d = BufferRow(buffer, w, h, y);
        for (int x = 0; x < w; ++x, as += 4, bs += 4, d += 4) {
            const uint32_t colour = LoadPixel32(as) & kWhite;
            StorePixel32(d, colour == (LoadPixel32(bs) & kWhite) ? colour | 0xFF000000u : kWhite);
        }
    }
    return true;
}

// The colour is not kept: each pixel becomes the truncated mean of its channels as grey, with
// alpha 255.
PackedDib BitmapToDib32(const DeviceBitmap& bitmap)
{
    if (bitmap.IsNull())
        return nullptr;
    const int w = bitmap.Width(), h = bitmap.Height();
    DeviceBitmap temp;
    const DeviceBitmap* src = orv::DisplayView(bitmap, w, h, temp);
    PackedDib dib = src ? CreateDib(w, h, 32) : PackedDib();
    if (!dib)
        return nullptr;
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = src->ScanLine(y);
        uint8_t* d = BufferRow(dib, w, h, y);
        for (int x = 0; x < w; ++x, s += 4, d += 4)
            StorePixel32(d, Grey((s[0] + s[1] + s[2]) / 3u) | 0xFF000000u);
    }
    return dib;
}

// Alpha turns into an opaque grey level, so alpha 64 gives 0xFF404040; the source colours are not
// used.
PackedDib AlphaToMaskDib(const PackedDib& dib)
{
    SourceRows src;
    if (!OpenSource(dib, 32, false, src))
        return nullptr;
    PackedDib out = CreateDib(src.width, src.height, 32);
    if (!out)
        return nullptr;
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* s = src.Top(y);
        uint8_t* d = BufferRow(out, src.width, src.height, y);
        for (int x = 0; x < src.width; ++x, s += 4, d += 4)
            StorePixel32(d, Grey(s[3]) | 0xFF000000u);
    }
    return out;
}

bool BlackenMaskedPixels(DeviceBitmap& color, const DeviceBitmap& mask)
{
    if (color.IsNull())
        return false;
    DeviceBitmap temp;
    const DeviceBitmap* m = orv::DisplayView(mask, color.Width(), color.Height(), temp);
    if (!m)
        return false;
    return orv::WithDisplayPixels(color, color.Bounds(), [&](DeviceBitmap& work, const Rect& part, int dx, int dy) {
        for (int y = part.top; y < part.bottom; ++y) {
            const uint8_t* ms = m->ScanLine(y) + 4 * static_cast<size_t>(part.left);
            // `part` is in the coordinates of `color` and the mask, while `work` begins at (dx,
            // dy): with part.left 10 and dx 8, the row starts at column 2 of `work`.
            uint8_t* d = work.ScanLine(y - dy) + 4 * static_cast<size_t>(part.left - dx);
            for (int x = part.left; x < part.right; ++x, ms += 4, d += 4)
                if (ms[0] == 255)
                    d[0] = d[1] = d[2] = 0;
        }
    });
}
