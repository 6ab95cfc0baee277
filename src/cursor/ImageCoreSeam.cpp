/*
 * Converts between 32-bit packed bitmaps and pairs of display bitmaps, and blends both forms onto
 * a target. Reading goes through OpenRows32, which validates the header and size before any pixel
 * is touched; writing goes through Make32, whose zeroed buffer lets the mask variants simply skip
 * transparent pixels. Packed rows are stored from the bottom and display rows are addressed from
 * the top, so each conversion flips them. The two blend functions clip pixel by pixel and differ
 * in scaling: one stretches its source, the other copies it 1:1.
 */
#include "cursor/ImageCoreSeam.h"

#include <algorithm>
#include <cstring>

namespace orv::seam {
namespace {

// The colour rows of a 32-bit block: header 40 bytes, no table, rows bottom-up.
struct Rows32 {
    int width = 0;
    int height = 0;
    const uint8_t* bits = nullptr;
};

// Accepts only bottom-up 32-bit blocks with a plain 40-byte header; a negative height is refused.
// Without fullHeight the height is halved, so a header height of 64 gives 32 rows and one of 1
// gives 0, which fails.
bool OpenRows32(const PackedDib& dib, bool fullHeight, Rows32& r) {
    if (dib.Size() < kDibInfoHeaderSize) return false;
    const BITMAPINFOHEADER h = ReadDibInfoHeader(dib.Data());
    if (h.biSize != kDibInfoHeaderSize || h.biBitCount != 32 || h.biWidth <= 0 || h.biHeight <= 0) return false;
    r.width = h.biWidth;
    r.height = fullHeight ? h.biHeight : h.biHeight / 2;
    if (r.height <= 0 || r.width > kMaxDibSide || r.height > kMaxDibSide) return false;
    // Computed in 64 bits so that the product can't wrap before the comparison. Only the colour
    // rows are required; mask rows that follow them are not checked.
    const uint64_t need =
        kDibInfoHeaderSize + uint64_t{4} * static_cast<uint64_t>(r.width) * static_cast<uint64_t>(r.height);
    if (need > dib.Size()) return false;
    r.bits = dib.Data() + kDibInfoHeaderSize;
    return true;
}

inline uint8_t AlphaAt(const DeviceBitmap& grey, int x, int y) { return static_cast<uint8_t>(grey.GetRaw(x, y)); }

inline bool MaskIsWhite(const DeviceBitmap& mask, int x, int y) {
    const uint32_t raw = mask.GetRaw(x, y);
    // A display mask is compared without its fourth byte, which carries no colour.
    return mask.IsMonochrome() ? raw != 0 : (raw & 0x00FFFFFFu) == 0x00FFFFFFu;
}

// A zeroed 32-bit buffer with its header, `extra` bytes after the colour rows.
bool Make32(PackedDib& buffer, int w, int h, bool fullHeight, size_t extra) {
    const size_t colour = size_t{4} * static_cast<size_t>(w) * static_cast<size_t>(h);
    PackedDib out = PackedDib::Allocate(kDibInfoHeaderSize + colour + extra);
    if (!out) return false;
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = fullHeight ? h : 2 * h;
    hdr.biBitCount = 32;
    hdr.biSizeImage = fullHeight ? 0 : static_cast<uint32_t>(colour + extra);
    WriteDibInfoHeader(out.Data(), hdr);
    buffer = std::move(out);
    return true;
}

bool SameSize(const DeviceBitmap& a, const DeviceBitmap& b) {
    // Null bitmaps fail here, before their sizes are read.
    return a && b && a.Width() == b.Width() && a.Height() == b.Height();
}

}  // namespace

// Both results are built in local bitmaps and moved out at the end, so a failure changes neither
// output.
bool Dib32ToImageAndAlpha(const PackedDib& dib, DeviceBitmap& image, DeviceBitmap& alpha, bool fullHeight) {
    Rows32 r;
    if (!OpenRows32(dib, fullHeight, r)) return false;
    DeviceBitmap img = DeviceBitmap::Create(r.width, r.height, 32);
    DeviceBitmap grey = DeviceBitmap::Create(r.width, r.height, 32);
    if (!img || !grey) return false;
    const size_t stride = size_t{4} * static_cast<size_t>(r.width);
    for (int y = 0; y < r.height; ++y) {
        // Display row 0 is the top one: for 32 rows it reads stored row 31.
        const uint8_t* s = r.bits + stride * static_cast<size_t>(r.height - 1 - y);
        uint8_t* d = img.ScanLine(y);
        uint8_t* a = grey.ScanLine(y);
        for (int x = 0; x < r.width; ++x, s += 4, d += 4, a += 4) {
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
            a[0] = a[1] = a[2] = s[3];
        }
    }
    image = std::move(img);
    alpha = std::move(grey);
    return true;
}

bool ImageAndMaskToDib32(const DeviceBitmap& color, const DeviceBitmap& mask, PackedDib& buffer) {
    if (!SameSize(color, mask)) return false;
    const int w = color.Width(), h = color.Height();
    if (!Make32(buffer, w, h, true, 0)) return false;
    for (int y = 0; y < h; ++y) {
        uint8_t* d = buffer.Data() + kDibInfoHeaderSize + size_t{4} * static_cast<size_t>(w) * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x, d += 4) {
            // The buffer starts zeroed, so skipping the pixel leaves it at (0, 0, 0, 0).
            if (MaskIsWhite(mask, x, y)) continue;
            const uint32_t c = color.GetRaw(x, y);
            d[0] = static_cast<uint8_t>(c), d[1] = static_cast<uint8_t>(c >> 8), d[2] = static_cast<uint8_t>(c >> 16);
            d[3] = 255;
        }
    }
    return true;
}

// Colour bytes are kept even where alpha is 0, unlike in ImageAndAlphaToDib32WithMask, which
// leaves such pixels black.
bool ImageAndAlphaToDib32(const DeviceBitmap& color, const DeviceBitmap& alpha, PackedDib& buffer, bool fullHeight) {
    if (!SameSize(color, alpha)) return false;
    const int w = color.Width(), h = color.Height();
    if (!Make32(buffer, w, h, fullHeight, 0)) return false;
    for (int y = 0; y < h; ++y) {
        uint8_t* d = buffer.Data() + kDibInfoHeaderSize + size_t{4} * static_cast<size_t>(w) * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x, d += 4) {
            const uint32_t c = color.GetRaw(x, y);
            d[0] = static_cast<uint8_t>(c), d[1] = static_cast<uint8_t>(c >> 8), d[2] = static_cast<uint8_t>(c >> 16);
            d[3] = AlphaAt(alpha, x, y);
        }
    }
    return true;
}

bool ImageAndAlphaToDib32WithMask(const DeviceBitmap& color, const DeviceBitmap& alpha, PackedDib& buffer,
                                  bool fullHeight) {
    if (!SameSize(color, alpha)) return false;
    const int w = color.Width(), h = color.Height();
    const size_t xorRow = size_t{4} * static_cast<size_t>(w), andRow = DibRowBytes(w, 1);
    // The mask rows go in as extra bytes behind the colour rows. They start at 0, meaning opaque,
    // so only pixels of alpha 0 need a bit set.
    if (!Make32(buffer, w, h, fullHeight, andRow * static_cast<size_t>(h))) return false;
    uint8_t* colour = buffer.Data() + kDibInfoHeaderSize;
    uint8_t* mask = colour + xorRow * static_cast<size_t>(h);
    for (int y = 0; y < h; ++y) {
        uint8_t* d = colour + xorRow * static_cast<size_t>(h - 1 - y);
        uint8_t* m = mask + andRow * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x, d += 4) {
            const uint8_t a = AlphaAt(alpha, x, y);
            if (a == 0) {
                m[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                continue;
            }
            const uint32_t c = color.GetRaw(x, y);
            d[0] = static_cast<uint8_t>(c), d[1] = static_cast<uint8_t>(c >> 8), d[2] = static_cast<uint8_t>(c >> 16);
            d[3] = a;
        }
    }
    return true;
}

// A monochrome target is refused because the loop writes four bytes per pixel. Pixels outside the
// target or either source bitmap are skipped, so rectangles may overhang.
bool AlphaBlendImageWithMask(DeviceBitmap& target, int x, int y, int w, int h, const DeviceBitmap& color,
                             const DeviceBitmap& alpha, int sx, int sy, int sw, int sh) {
    if (!target || !color || !alpha || w <= 0 || h <= 0 || sw <= 0 || sh <= 0 || target.IsMonochrome()) return false;
    for (int j = 0; j < h; ++j) {
        const int ty = y + j;
        // Nearest pixel, rounded down: drawing 48 source rows on 16, row 5 reads 5 x 48 / 16 = 15.
        // The 64-bit product avoids overflow with large sizes.
        const int srcY = sy + static_cast<int>(static_cast<int64_t>(j) * sh / h);
        if (ty < 0 || ty >= target.Height() || srcY < 0 || srcY >= color.Height() || srcY >= alpha.Height()) continue;
        uint8_t* row = target.ScanLine(ty);
        for (int i = 0; i < w; ++i) {
            const int tx = x + i;
            const int srcX = sx + static_cast<int>(static_cast<int64_t>(i) * sw / w);
            if (tx < 0 || tx >= target.Width() || srcX < 0 || srcX >= color.Width() || srcX >= alpha.Width()) continue;
            const uint32_t c = color.GetRaw(srcX, srcY);
            const int a = AlphaAt(alpha, srcX, srcY);
            uint8_t* p = row + 4 * static_cast<size_t>(tx);
            // With background 100, colour 200 and alpha 128 this gives (100 x 127 + 200 x 128) /
            // 255 = 150. Neither end overshoots: alpha 0 returns the background and 255 the
            // colour.
            for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>((p[k] * (255 - a) + ((c >> (8 * k)) & 0xFF) * a) / 255);
            // The fourth byte is taken over from the colour bitmap, not blended.
            p[3] = static_cast<uint8_t>(c >> 24);
        }
    }
    return true;
}

bool AlphaBlendDibWithOpacity(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx, int sy,
                              int sw, int sh, int opacity) {
    Rows32 r;
    // The header height is taken as the real one here, so the doubled height of the icon resource
    // form does not fit this function.
    if (!target || target.IsMonochrome() || !OpenRows32(dib, true, r) || w < 0 || h < 0) return false;
    // Zero means a default: first the source size from the bitmap, then the destination size from
    // the source size. Apart from that sw and sh have no effect, since nothing is scaled and the
    // loops run over w and h.
    if (sw == 0) sw = r.width;
    if (sh == 0) sh = r.height;
    if (w == 0) w = sw;
    if (h == 0) h = sh;
    const int op = std::clamp(opacity, 0, 255);
    for (int k = 0; k < h; ++k) {  // k counts rows from the bottom of the destination
        // With y = 10 and h = 32, k = 0 pairs target row 41 with source row sy, so both sides move
        // upwards together.
        const int ty = y + h - 1 - k, srcRow = sy + k;
        if (ty < 0 || ty >= target.Height() || srcRow < 0 || srcRow >= r.height) continue;
        const uint8_t* s = r.bits + size_t{4} * static_cast<size_t>(r.width) * static_cast<size_t>(srcRow);
        uint8_t* row = target.ScanLine(ty);
        for (int j = 0; j < w; ++j) {
            const int tx = x + j, srcX = sx + j;
            if (tx < 0 || tx >= target.Width() || srcX < 0 || srcX >= r.width) continue;
            const uint8_t* c = s + 4 * static_cast<size_t>(srcX);
            // Opacity scales each pixel's own alpha: 66 with alpha 128 gives 33, and transparent
            // pixels stay transparent.
            const int a = op < 255 ? op * c[3] / 255 : c[3];
            uint8_t* p = row + 4 * static_cast<size_t>(tx);
            for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<uint8_t>((p[ch] * (255 - a) + c[ch] * a) / 255);
            p[3] = 0;
        }
    }
    return true;
}

}  // namespace orv::seam
