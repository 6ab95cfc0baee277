/*
 * Holds pictures in memory as top-down rows of 1 or 32 bits per pixel and moves pixels between
 * them, packed bitmaps and a screen source. GetRaw and SetRaw work on stored values, while
 * GetPixel and SetPixel translate them to and from COLORREF order. BitBlt and StretchBlt clip,
 * convert between the two formats and combine pixels through Apply; the rectangle copies are built
 * on BitBlt. The packed-bitmap conversions turn the row order over, since those blocks store the
 * bottom row first. Screen capture depends on SetScreenSource having been called before.
 */
#include "image/DeviceBitmap.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "image/ErrorDiffusion.h"
#include "image/PackedDib.h"


// ---------------------------------------------------------------------------------------------
// DeviceBitmap

DeviceBitmap DeviceBitmap::Create(int width, int height, int bitsPerPixel) {
    // A default bitmap is the null one and is what a refused size returns.
    DeviceBitmap b;
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return b;
    // There are just two formats; any depth other than 1 becomes 32.
    const int bits = bitsPerPixel == 1 ? 1 : 32;
    // Monochrome rows are padded to 4 bytes, so a width of 33 takes 8. Packed bitmaps pad the same
    // way, which lets DdbToDibDepth copy such rows whole.
    const int stride = bits == 1 ? (width + 31) / 32 * 4 : width * 4;
    const size_t bytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    if (bytes > kMaxDibBytes) return b;
    b.m_pixels.assign(bytes, 0);
    b.m_width = width;
    b.m_height = height;
    b.m_bits = bits;
    b.m_stride = stride;
    return b;
}

namespace {
// memcpy reads the four bytes without asking for an aligned address.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // little-endian hosts only; Linux targets here are
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// The leftmost pixel sits in the highest bit: x = 10 is byte 1, shifted right by 5.
inline bool MonoBit(const uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void SetMonoBit(uint8_t* row, int x, bool on) {
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (x & 7));
    if (on)
        row[x >> 3] |= mask;
    else
        row[x >> 3] &= static_cast<uint8_t>(~mask);
}

// 0x00BBGGRR <-> raw 0xAARRGGBB
inline uint32_t RawToColorref(uint32_t raw) {
    // Swaps red and blue and drops the fourth byte: 0xFF102030 becomes 0x00302010.
    return ((raw >> 16) & 0xFF) | (raw & 0xFF00) | ((raw & 0xFF) << 16);
}
inline uint32_t ColorrefToRaw(uint32_t c) { return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16); }

// The nearer of black (false) and white (true); a tie goes to black.
inline bool NearerIsWhite(int r, int g, int b) {
    // The squares cancel, so the test amounts to r + g + b of at least 383: grey 127 (sum 381) is
    // black, grey 128 (sum 384) is white.
    const int toBlack = r * r + g * g + b * b;
    const int toWhite = (255 - r) * (255 - r) + (255 - g) * (255 - g) + (255 - b) * (255 - b);
    return toWhite < toBlack;
}

// Colour to monochrome as a device context with a white background does it.
inline uint32_t ColourToMono(uint32_t raw) { return (raw & 0xFFFFFF) == 0xFFFFFF ? 1 : 0; }
// The fourth byte stays 0, so copying monochrome pixels into a 32-bit bitmap also clears that byte
// there.
inline uint32_t MonoToColour(uint32_t bit) { return bit ? 0x00FFFFFFu : 0u; }

// Works bit by bit on raw values, so the same code serves 0 and 1 of a monochrome bitmap and all
// four bytes of a 32-bit pixel, the fourth byte included.
inline uint32_t Apply(RasterOp rop, uint32_t dst, uint32_t src) {
    switch (rop) {
        case RasterOp::SrcCopy: return src;
        case RasterOp::SrcAnd: return dst & src;
        case RasterOp::SrcPaint: return dst | src;
        case RasterOp::SrcInvert: return dst ^ src;
    }
    return src;
}
}  // namespace

uint32_t DeviceBitmap::GetRaw(int x, int y) const {
    // Positions outside read as 0, which a caller cannot tell from a stored 0.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    if (m_bits == 1) return MonoBit(ScanLine(y), x) ? 1 : 0;
    return Load32(ScanLine(y) + 4 * static_cast<size_t>(x));
}

void DeviceBitmap::SetRaw(int x, int y, uint32_t value) {
    // Writes outside the bitmap are dropped, so callers need not clip.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    if (m_bits == 1)
        SetMonoBit(ScanLine(y), x, value & 1);
    else
        Store32(ScanLine(y) + 4 * static_cast<size_t>(x), value);
}

uint32_t DeviceBitmap::GetPixel(int x, int y) const {
    const uint32_t raw = GetRaw(x, y);
    if (m_bits == 1) return raw ? 0x00FFFFFFu : 0u;
    return RawToColorref(raw);
}

void DeviceBitmap::SetPixel(int x, int y, uint32_t colorref) {
    if (m_bits == 1) {
        // Picks the nearer of black and white, unlike the blits, where anything but exact white
        // turns black.
        SetRaw(x, y, NearerIsWhite(colorref & 0xFF, (colorref >> 8) & 0xFF, (colorref >> 16) & 0xFF) ? 1 : 0);
    } else {
        // The fourth byte is written as 0, whatever the pixel held before.
        SetRaw(x, y, ColorrefToRaw(colorref & 0xFFFFFF));
    }
}

void DeviceBitmap::FillRaw(const Rect& rect, uint32_t value) {
    Rect r;
    // Clipping first lets the loops write through row pointers without a bounds test per pixel.
    // Right and bottom are exclusive.
    if (!r.Intersect(rect, Bounds())) return;
    for (int y = r.top; y < r.bottom; ++y) {
        uint8_t* row = ScanLine(y);
        if (m_bits == 1) {
            for (int x = r.left; x < r.right; ++x) SetMonoBit(row, x, value & 1);
        } else {
            for (int x = r.left; x < r.right; ++x) Store32(row + 4 * static_cast<size_t>(x), value);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Blits

namespace {
// The source pixel as a raw value of the destination's format.
inline uint32_t SourceValue(const DeviceBitmap& src, int x, int y, bool dstMono) {
    const uint32_t raw = src.GetRaw(x, y);
    // Equal formats pass the raw value through, keeping the fourth byte of a 32-bit pixel; only a
    // change of format converts.
    if (src.IsMonochrome() == dstMono) return raw;
    return dstMono ? ColourToMono(raw) : MonoToColour(raw);
}
}  // namespace

bool BitBlt(DeviceBitmap& dst, int x, int y, int w, int h, const DeviceBitmap& src, int sx, int sy, RasterOp rop) {
    if (dst.IsNull() || src.IsNull()) return false;
    // Blitting within one bitmap could overwrite source pixels before they are read. The copy
    // freezes the source, and because it is another object the nested call does not come back
    // here.
    if (&dst == &src) {
        const DeviceBitmap copy = src;
        return BitBlt(dst, x, y, w, h, copy, sx, sy, rop);
    }
    // Clip in 64 bits so that extreme arguments cannot overflow.
    int64_t dx0 = x, dy0 = y, sx0 = sx, sy0 = sy, cw = w, ch = h;
    auto clipStart = [&](int64_t& d, int64_t& s, int64_t& len) {
        // Cuts the start by the larger overhang of the two sides and shifts both equally, so
        // pixels stay paired. With d = -3, s = -5 and len = 20 the cut is 5, leaving d = 2, s = 0
        // and len = 15.
        const int64_t cut = std::max<int64_t>({0, -d, -s});
        d += cut;
        s += cut;
        len -= cut;
    };
    clipStart(dx0, sx0, cw);
    clipStart(dy0, sy0, ch);
    cw = std::min({cw, int64_t{dst.Width()} - dx0, int64_t{src.Width()} - sx0});
    ch = std::min({ch, int64_t{dst.Height()} - dy0, int64_t{src.Height()} - sy0});
    // Nothing left to draw counts as success; zero and negative sizes end here too.
    if (cw <= 0 || ch <= 0) return true;

    const int X = static_cast<int>(dx0), Y = static_cast<int>(dy0);
    const int SX = static_cast<int>(sx0), SY = static_cast<int>(sy0);
    const int W = static_cast<int>(cw), H = static_cast<int>(ch);
    const bool dstMono = dst.IsMonochrome();

    // Two 32-bit bitmaps need no conversion, and the clipping above already keeps the row pointers
    // in range.
    if (!dstMono && !src.IsMonochrome()) {
        for (int r = 0; r < H; ++r) {
            uint8_t* d = dst.ScanLine(Y + r) + 4 * static_cast<size_t>(X);
            const uint8_t* s = src.ScanLine(SY + r) + 4 * static_cast<size_t>(SX);
            if (rop == RasterOp::SrcCopy) {
                std::memcpy(d, s, 4 * static_cast<size_t>(W));
            } else {
                for (int c = 0; c < W; ++c) Store32(d + 4 * c, Apply(rop, Load32(d + 4 * c), Load32(s + 4 * c)));
            }
        }
        return true;
    }
    for (int r = 0; r < H; ++r) {
        for (int c = 0; c < W; ++c) {
            // At least one side is monochrome here, so each pixel goes through the accessors and,
            // where the formats differ, a conversion.
            const uint32_t v = SourceValue(src, SX + c, SY + r, dstMono);
            dst.SetRaw(X + c, Y + r, Apply(rop, dst.GetRaw(X + c, Y + r), v));
        }
    }
    return true;
}

bool StretchBlt(DeviceBitmap& dst, int x, int y, int w, int h, const DeviceBitmap& src, int sx, int sy, int sw,
                int sh, RasterOp rop) {
    // Zero extents are refused, which also keeps the division in sourceIndex from having a zero
    // divisor.
    if (dst.IsNull() || src.IsNull() || w == 0 || h == 0 || sw == 0 || sh == 0) return false;
    if (&dst == &src) {
        const DeviceBitmap copy = src;
        return StretchBlt(dst, x, y, w, h, copy, sx, sy, sw, sh, rop);
    }
    bool flipX = false, flipY = false;
    int64_t X = x, Y = y, W = w, H = h, SX = sx, SY = sy, SW = sw, SH = sh;
    // A negative extent reaches back from the start point: x = 10 with w = -4 covers columns 6 to
    // 9, mirrored. Negative on both source and destination toggles the flag twice, so the picture
    // is not mirrored.
    if (W < 0) { X += W; W = -W; flipX = !flipX; }
    if (H < 0) { Y += H; H = -H; flipY = !flipY; }
    if (SW < 0) { SX += SW; SW = -SW; flipX = !flipX; }
    if (SH < 0) { SY += SH; SH = -SH; flipY = !flipY; }

    // Only destination pixels inside dst are visited.
    const int64_t c0 = std::max<int64_t>(0, -X), c1 = std::min<int64_t>(W, int64_t{dst.Width()} - X);
    const int64_t r0 = std::max<int64_t>(0, -Y), r1 = std::min<int64_t>(H, int64_t{dst.Height()} - Y);
    if (c0 >= c1 || r0 >= r1) return true;

    // Picks the nearest lower source pixel without blending. Stretching 2 pixels to 5 reads 0, 0,
    // 0, 1, 1; shrinking 6 to 3 reads 0, 2, 4. The index counts from the unclipped start, so
    // clipping does not change the scaling.
    auto sourceIndex = [](int64_t i, int64_t dstLen, int64_t srcLen, bool flip) {
        const int64_t k = i * srcLen / dstLen;
        return flip ? srcLen - 1 - k : k;
    };
    // The column mapping is the same for every row, so it is worked out once. -1 marks columns
    // outside the source, whose destination pixels stay as they are.
    std::vector<int> cols(static_cast<size_t>(c1 - c0));
    for (int64_t c = c0; c < c1; ++c) {
        const int64_t s = SX + sourceIndex(c, W, SW, flipX);
        cols[static_cast<size_t>(c - c0)] = (s < 0 || s >= src.Width()) ? -1 : static_cast<int>(s);
    }
    const bool dstMono = dst.IsMonochrome();
    const bool fast = !dstMono && !src.IsMonochrome();
    for (int64_t r = r0; r < r1; ++r) {
        const int64_t srow = SY + sourceIndex(r, H, SH, flipY);
        // Rows that fall outside the source likewise leave the destination untouched.
        if (srow < 0 || srow >= src.Height()) continue;
        const int dy = static_cast<int>(Y + r);
        if (fast) {
            const uint8_t* s = src.ScanLine(static_cast<int>(srow));
            uint8_t* d = dst.ScanLine(dy);
            for (int64_t c = c0; c < c1; ++c) {
                const int sc = cols[static_cast<size_t>(c - c0)];
                if (sc < 0) continue;
                uint8_t* dp = d + 4 * (X + c);
                Store32(dp, Apply(rop, Load32(dp), Load32(s + 4 * static_cast<size_t>(sc))));
            }
        } else {
            for (int64_t c = c0; c < c1; ++c) {
                const int sc = cols[static_cast<size_t>(c - c0)];
                if (sc < 0) continue;
                const int dx = static_cast<int>(X + c);
                const uint32_t v = SourceValue(src, sc, static_cast<int>(srow), dstMono);
                dst.SetRaw(dx, dy, Apply(rop, dst.GetRaw(dx, dy), v));
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Conversions

namespace {
struct Rgb {
    uint8_t r, g, b;
};

// Index of the table colour with the smallest squared distance. The strict comparison lets the
// first of equally near entries win, and an empty table gives 0. The largest distance, 3 x 255 x
// 255 = 195075, fits an int.
int NearestIndex(const std::vector<Rgb>& table, int r, int g, int b) {
    int best = 0;
    int bestDist = std::numeric_limits<int>::max();
    for (size_t i = 0; i < table.size(); ++i) {
        const int dr = r - table[i].r, dg = g - table[i].g, db = b - table[i].b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = static_cast<int>(i);
            if (d == 0) break;
        }
    }
    return best;
}
}  // namespace

DeviceBitmap DibToDdb(const PackedDib& dib, const Palette* /*palette*/) {
    DibInfo info;
    // Only uncompressed bitmaps are read, because the loop below finds pixels by fixed offsets in
    // each row.
    if (!GetDibInfo(dib, info) || info.compression != BI_RGB || info.width == 0 || info.height == 0) return {};
    DeviceBitmap out = DeviceBitmap::Create(info.width, info.height, 32);
    if (out.IsNull()) return out;

    // Entries beyond the bitmap's own table stay 0, so an index without a table colour shows
    // black.
    uint32_t table[256] = {};
    for (int i = 0; i < info.tableColors; ++i) {
        const RGBQUAD q = GetDibTableEntry(dib, info, i);
        table[i] = (uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
    }
    const uint8_t* bits = dib.Data() + info.bitsOffset;
    for (int y = 0; y < info.height; ++y) {
        // The source has its bottom row first and the result its top row first, hence the reversed
        // index.
        const uint8_t* s = bits + static_cast<size_t>(info.height - 1 - y) * info.rowBytes;
        uint8_t* d = out.ScanLine(y);
        for (int x = 0; x < info.width; ++x) {
            uint32_t v = 0;
            switch (info.bitCount) {
                case 1: v = table[(s[x >> 3] >> (7 - (x & 7))) & 1]; break;
                // Even columns are in the high half of the byte, odd ones in the low half.
                case 4: v = table[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; break;
                case 8: v = table[s[x]]; break;
                case 16: {
                    const uint32_t p = orv::ReadLe16(s + 2 * x);
                    // Read as 5-5-5. Repeating the top three bits at the bottom spreads 0..31 over
                    // the full 0..255: 31 becomes 255 and 16 becomes 132.
                    const uint32_t r = (p >> 10) & 31, g = (p >> 5) & 31, b = p & 31;
                    v = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
                    break;
                }
                case 24: v = (uint32_t{s[3 * x + 2]} << 16) | (uint32_t{s[3 * x + 1]} << 8) | s[3 * x]; break;
                // The fourth byte comes along unchanged.
                case 32: v = orv::ReadLe32(s + 4 * x); break;
            }
            Store32(d + 4 * static_cast<size_t>(x), v);
        }
    }
    return out;
}

PackedDib DdbToDib(const DeviceBitmap& bitmap, const Palette* palette) {
    return DdbToDibDepth(bitmap, bitmap.IsMonochrome() ? 1 : 24, palette);
}

PackedDib DdbToDibDepth(const DeviceBitmap& bitmap, int depth, const Palette* palette) {
    if (bitmap.IsNull()) return nullptr;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return nullptr;
    // This depth has its own path: the indices come from MapDibToPaletteIndices, and a missing or
    // null palette is replaced by the stock default.
    if (depth == 8) {
        // Each pixel becomes the palette entry nearest to the colour the bitmap shows.
        const Palette& pal = palette && !palette->IsNull() ? *palette : StockDefaultPalette();
        PackedDib dib = CreateDib(bitmap.Width(), bitmap.Height(), 8);
        if (!dib) return dib;
        MapDibToPaletteIndices(dib, bitmap, pal);
        RGBQUAD table[256];
        for (int i = 0; i < 256; ++i) std::memcpy(&table[i], dib.Data() + kDibInfoHeaderSize + 4 * i, 4);
        const int n = PaletteToRgbQuads(table, pal, 256);
        // Just the n entries obtained from the palette are written back; later ones keep what the
        // block already held.
        std::memcpy(dib.Data() + kDibInfoHeaderSize, table, 4 * static_cast<size_t>(n));
        return dib;
    }
    const int w = bitmap.Width(), h = bitmap.Height();
    const size_t rowBytes = DibRowBytes(w, depth);
    // 2 colours at 1 bit, 16 at 4 bits and none above, so the pixels follow the header directly at
    // 16 bits and more.
    const uint32_t colors = depth < 15 ? (1u << depth) : 0;
    const size_t bitsOffset = kDibInfoHeaderSize + 4 * size_t{colors};
    // The code below sets 1- and 4-bit pixels with OR and skips row padding and the fourth byte of
    // table entries, so it relies on this block starting out zeroed.
    PackedDib dib = PackedDib::Allocate(bitsOffset + rowBytes * static_cast<size_t>(h));
    if (!dib) return dib;

    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biBitCount = static_cast<uint16_t>(depth);
    hdr.biSizeImage = static_cast<uint32_t>(rowBytes * static_cast<size_t>(h));
    hdr.biClrUsed = colors;
    hdr.biClrImportant = colors;
    WriteDibInfoHeader(dib.Data(), hdr);

    std::vector<Rgb> table;
    // A palette serves as colour table only with exactly as many entries as the depth has, 2 or
    // 16. Otherwise black and white or the VGA colours are used.
    const bool ownTable = depth <= 4 && palette && palette->GetEntryCount() == static_cast<int>(colors);
    if (ownTable) {
        for (const PALETTEENTRY& e : palette->entries) table.push_back({e.peRed, e.peGreen, e.peBlue});
    } else if (depth == 1) {
        table = {{0, 0, 0}, {255, 255, 255}};
    } else if (depth == 4) {
        for (const RGBQUAD& q : VgaColorTable) table.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
    uint8_t* tbl = dib.Data() + kDibInfoHeaderSize;
    for (size_t i = 0; i < table.size(); ++i) {
        tbl[4 * i] = table[i].b;
        tbl[4 * i + 1] = table[i].g;
        tbl[4 * i + 2] = table[i].r;
    }

    uint8_t* bits = dib.Data() + bitsOffset;
    for (int y = 0; y < h; ++y) {
        uint8_t* d = bits + static_cast<size_t>(h - 1 - y) * rowBytes;
        // The packing is the same on both sides and bit 1 means white in both, so rows are copied
        // whole. With a table of the caller's, bit 1 may be another colour and each pixel has to
        // be matched.
        if (bitmap.IsMonochrome() && depth == 1 && !ownTable) {
            std::memcpy(d, bitmap.ScanLine(y), std::min<size_t>(rowBytes, static_cast<size_t>(bitmap.BytesPerLine())));
            continue;
        }
        for (int x = 0; x < w; ++x) {
            // Widening monochrome pixels to colour first lets all depths below share one path.
            const uint32_t raw = bitmap.IsMonochrome() ? MonoToColour(bitmap.GetRaw(x, y)) : bitmap.GetRaw(x, y);
            const int r = (raw >> 16) & 0xFF, g = (raw >> 8) & 0xFF, b = raw & 0xFF;
            switch (depth) {
                case 1:
                    if (ownTable ? NearestIndex(table, r, g, b) == 1 : NearerIsWhite(r, g, b))
                        d[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                    break;
                case 4:
                    // Two pixels share a byte, the even column in the high half; OR keeps the
                    // neighbour already written.
                    d[x >> 1] |= static_cast<uint8_t>(NearestIndex(table, r, g, b) << ((x & 1) ? 0 : 4));
                    break;
                case 16:
                    // Drops the low three bits of each component: 255 becomes 31, and 7 becomes 0.
                    orv::WriteLe16(d + 2 * x, static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)));
                    break;
                case 24:
                    d[3 * x] = static_cast<uint8_t>(b);
                    d[3 * x + 1] = static_cast<uint8_t>(g);
                    d[3 * x + 2] = static_cast<uint8_t>(r);
                    break;
                // Keeps the fourth byte of a 32-bit source; for a monochrome one it is 0.
                case 32: orv::WriteLe32(d + 4 * x, raw); break;
            }
        }
    }
    return dib;
}

// Copies rows whole, fourth byte included, and turns the order over. A 32-bit row has no padding,
// so rowBytes equals the stride of the new bitmap.
DeviceBitmap Dib32ToDibSection(const PackedDib& dib) {
    DibInfo info;
    if (!GetDibInfo(dib, info) || info.bitCount != 32 || info.compression != BI_RGB || info.width == 0 ||
        info.height == 0)
        return {};
    DeviceBitmap out = DeviceBitmap::Create(info.width, info.height, 32);
    if (out.IsNull()) return out;
    const uint8_t* bits = dib.Data() + info.bitsOffset;
    for (int y = 0; y < info.height; ++y)
        std::memcpy(out.ScanLine(y), bits + static_cast<size_t>(info.height - 1 - y) * info.rowBytes, info.rowBytes);
    return out;
}

DeviceBitmap CopyBitmap(const DeviceBitmap& src) { return src; }

DeviceBitmap CopyBitmapRect(const DeviceBitmap& src, const Rect& rect) {
    if (src.IsNull() || rect.IsEmpty()) return {};
    // Keeps the source depth. Create zeroes the pixels, so parts of the rectangle outside the
    // source come out as 0 while the result still has the full size asked for.
    DeviceBitmap out = DeviceBitmap::Create(rect.Width(), rect.Height(), src.BitsPerPixel());
    if (!out.IsNull()) BitBlt(out, 0, 0, rect.Width(), rect.Height(), src, rect.left, rect.top);
    return out;
}

DeviceBitmap CopyBitmapForDisplay(const DeviceBitmap& src) {
    if (src.IsNull()) return {};
    return CopyBitmapRectForDisplay(src, src.Bounds());
}

DeviceBitmap CopyBitmapRectForDisplay(const DeviceBitmap& src, const Rect& rect) {
    if (src.IsNull() || rect.IsEmpty()) return {};
    // The depth is that of the display, not of the source, so BitBlt converts the pixels where the
    // formats differ.
    DeviceBitmap out = DeviceBitmap::Create(rect.Width(), rect.Height(), DeviceBitmap::kDisplayBits);
    if (!out.IsNull()) BitBlt(out, 0, 0, rect.Width(), rect.Height(), src, rect.left, rect.top);
    return out;
}

bool BlitBitmapAt(DeviceBitmap& dst, const DeviceBitmap& src, int x, int y) {
    // src is passed whole; BitBlt drops what lies outside dst, so negative positions work too.
    if (dst.IsNull() || src.IsNull()) return false;
    return BitBlt(dst, x, y, src.Width(), src.Height(), src, 0, 0);
}

// ---------------------------------------------------------------------------------------------
// Screen capture

namespace {
// Borrowed, not owned: whoever sets it must keep the object alive until it is replaced or set to
// null.
ScreenSource* g_screen = nullptr;
}

void SetScreenSource(ScreenSource* screen) { g_screen = screen; }

DeviceBitmap CaptureRectToBitmap(const Rect& rect) {
    if (rect.IsEmpty() || !g_screen) return {};
    Rect clipped;
    // A rectangle reaching past the screen gives a smaller bitmap whose top-left pixel is that of
    // the clipped area, not of `rect`.
    if (!clipped.Intersect(rect, Rect(0, 0, g_screen->ScreenWidth(), g_screen->ScreenHeight()))) return {};
    DeviceBitmap grabbed = g_screen->Grab(clipped);
    // A grab of another size, a null bitmap among them, is refused, so callers get either the
    // clipped area in full or a null bitmap.
    if (grabbed.Width() != clipped.Width() || grabbed.Height() != clipped.Height()) return {};
    return grabbed;
}
