/*
 * Turns colour codes into brushes and paints them into bitmaps. The top byte of a code picks the
 * route: a pseudo-colour gets a stored picture, a palette code a solid brush, and a plain colour
 * goes to MakeDitherBrush, which chooses dither, halftone, checkerboard or solid by display depth.
 * The 4-bit dither runs in steps: a colour becomes weights over table colours, the weights fill 64
 * cells, and the cells are packed into nibbles and drawn as an 8 x 8 tile. The brush makers empty
 * their brush before they fill it, and FillRectWithBrush then repeats a tile from the device
 * origin. The pseudo-colour pictures, checkerboard colours and display depth are globals read when
 * a brush is made, so a change to them does not reach brushes that already exist.
 */
#include "image/ColorBrush.h"

#include "image/FixedPalettes.h"

#include <algorithm>
#include <vector>

DeviceBitmap g_bmpTransparentPattern;
DeviceBitmap g_bmpInversePattern;
COLORREF g_clrTransparentColor1 = 0xEBEBEB;
COLORREF g_clrTransparentColor2 = 0xFFFFFF;
bool g_bBrushShowsAlpha = false;

namespace {
int g_displayColorBits = DeviceBitmap::kDisplayBits;
}

int GetDisplayColorBits()
{
    return g_displayColorBits;
}

void SetDisplayColorBits(int bits)
{
    g_displayColorBits = bits;
}

// A cell turns white when the grey is strictly above its threshold. The values are the multiples
// of 4 from 0 to 252, once each, so grey 0 lights no cell, grey 100 lights 25 and grey 255 lights
// all 64.
const uint8_t MonoDitherThresholds[64] = {
    0,   192, 48,  240, 12,  204, 60,  252, 128, 64,  176, 112, 140, 76,  188, 124,
    32,  224, 16,  208, 44,  236, 28,  220, 160, 96,  144, 80,  172, 108, 156, 92,
    8,   200, 56,  248, 4,   196, 52,  244, 136, 72,  184, 120, 132, 68,  180, 116,
    40,  232, 24,  216, 36,  228, 20,  212, 168, 104, 152, 88,  164, 100, 148, 84,
};

const uint8_t DitherColors16[16][3] = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// One row for each order of the channels by size, as ComputeVgaDitherWeights numbers it. In a
// column number, 1 stands for the largest channel, 2 for the middle one, 4 for the smallest, and 8
// and above selects the bright colours; the entry is the matching index into DitherColors16.
const uint8_t VgaDitherVertices[8][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {0, 2, 1, 3, 4, 6, 5, 7, 8, 10, 9, 11, 12, 14, 13, 15},
    {0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15},
    {0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15},
    {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15},
    {0, 2, 4, 6, 1, 3, 5, 7, 8, 10, 12, 14, 9, 11, 13, 15},
    {0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15},
    {0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15},
};

// Step s of the fill goes to cell VgaDitherOrder[s]. The first steps hit cells 0, 34, 2 and 32, so
// that even a small weight is scattered over the tile and not clumped. Each cell number must occur
// exactly once, or some cells would stay unfilled.
const uint8_t VgaDitherOrder[64] = {
    0,  34, 2,  32, 17, 51, 19, 49, 1,  35, 3,  33, 16, 50, 18, 48,
    12, 46, 14, 44, 29, 63, 31, 61, 13, 47, 15, 45, 28, 62, 30, 60,
    4,  38, 6,  36, 21, 55, 23, 53, 5,  39, 7,  37, 20, 54, 22, 52,
    8,  42, 10, 40, 25, 59, 27, 57, 9,  43, 11, 41, 24, 58, 26, 56,
};

// ---------------------------------------------------------------------------------------------
// CBrush

void CBrush::DeleteObject()
{
    m_kind = Kind::None;
    m_code = 0;
    m_pattern = DeviceBitmap();
}

void CBrush::CreateSolidBrush(ColorCode code)
{
    DeleteObject();
    m_kind = Kind::Solid;
    m_code = code;
}

bool CBrush::CreatePatternBrush(const DeviceBitmap& pattern)
{
    // The old object goes first, so a null pattern leaves the brush empty and does not keep the
    // former picture.
    DeleteObject();
    if (pattern.IsNull())
        return false;
    m_kind = Kind::Pattern;
    m_pattern = pattern;
    return true;
}

COLORREF CBrush::ColorAt(int x, int y) const
{
    switch (m_kind) {
    case Kind::Solid:
        return orv::ResolveColorCode(m_code);
    case Kind::Pattern: {
        const int w = m_pattern.Width();
        const int h = m_pattern.Height();
        // The remainder of a negative number is negative in C++, so w is added before the second
        // remainder: x = -3 with w = 8 gives -3, then 5, the right tile column.
        const int px = ((x % w) + w) % w;
        const int py = ((y % h) + h) % h;
        return m_pattern.GetPixel(px, py);
    }
    default:
        return 0;
    }
}

void FillRectWithBrush(DeviceBitmap& target, const Rect& rect, const CBrush& brush)
{
    if (!brush.HasObject() || target.IsNull())
        return;
    // Clipping comes before any pixel is touched; the loops below write through raw row pointers
    // and rely on r lying inside the bitmap.
    Rect r;
    if (!r.Intersect(rect, target.Bounds()))
        return;
    if (target.IsMonochrome()) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                target.SetPixel(x, y, brush.ColorAt(x, y));
        return;
    }
    auto bgr = [](COLORREF c, uint8_t* d) {
        d[0] = static_cast<uint8_t>(orv::BlueOf(c));
        d[1] = static_cast<uint8_t>(orv::GreenOf(c));
        d[2] = static_cast<uint8_t>(orv::RedOf(c));
        d[3] = 0;
    };
    // A solid colour is the same everywhere, so it is resolved once and its four bytes are copied,
    // instead of resolving the code for each pixel.
    if (brush.GetKind() == CBrush::Kind::Solid) {
        uint8_t px[4];
        bgr(brush.ColorAt(0, 0), px);
        for (int y = r.top; y < r.bottom; ++y) {
            uint8_t* d = target.ScanLine(y) + 4 * static_cast<size_t>(r.left);
            for (int x = r.left; x < r.right; ++x, d += 4)
                std::copy(px, px + 4, d);
        }
        return;
    }
    // Pattern: the tile's pixels once, then rows of copies.
    const DeviceBitmap& p = brush.GetPattern();
    const int w = p.Width();
    const int h = p.Height();
    std::vector<uint8_t> tile(static_cast<size_t>(w) * h * 4);
    for (int ty = 0; ty < h; ++ty)
        for (int tx = 0; tx < w; ++tx)
            bgr(p.GetPixel(tx, ty), &tile[(static_cast<size_t>(ty) * w + tx) * 4]);
    for (int y = r.top; y < r.bottom; ++y) {
        // The tile row follows from the device y and not from the distance to r.top, so
        // neighbouring fills join without a seam. In the same way, a fill that starts at x = 10
        // with a tile 8 wide begins at tile column 2.
        const uint8_t* row = &tile[static_cast<size_t>(((y % h) + h) % h) * w * 4];
        uint8_t* d = target.ScanLine(y) + 4 * static_cast<size_t>(r.left);
        for (int x = r.left; x < r.right; ++x, d += 4) {
            const uint8_t* s = row + 4 * static_cast<size_t>(((x % w) + w) % w);
            std::copy(s, s + 4, d);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The 4-bit dither

int ComputeVgaDitherWeights(COLORREF color, VgaDitherWeight weights[4])
{
    // The channels are sorted so that x >= y >= z, and order records the swaps, so one set of
    // formulas serves every hue. The order of the three tests matters, because each works on the
    // values the one before it left.
    int x = orv::RedOf(color);
    int y = orv::GreenOf(color);
    int z = orv::BlueOf(color);
    int order = 0;
    if (z > x) {
        std::swap(x, z);
        order = 4;
    }
    if (z > y) {
        std::swap(y, z);
        order += 2;
    }
    if (y > x) {
        std::swap(x, y);
        order += 1;
    }
    // Scales 0..255 to 0..64 so that the weights count cells: 128 becomes 32 and 255 becomes 64.
    const int F = (x + 1) >> 2;
    const int M = (y + 1) >> 2;
    const int N = (z + 1) >> 2;
    const uint8_t* V = VgaDitherVertices[order];
    VgaDitherWeight all[4];
    // Each case mixes four table colours, and its weights add up to 64. Red 200, green 100, blue
    // 50 gives F = 50, M = 25, N = 12 and takes the second case: 4 cells of colour 3, 24 of 7, 25
    // of 9 and 11 of 11. The red average is then about 199.
    if (x + y > 256 && x + z > 256) {
        all[0] = {2 * (64 - F), V[7]};
        all[1] = {F - M, V[9]};
        all[2] = {M - N, V[11]};
        all[3] = {F + N - 64, V[15]};
    } else if (x + y > 256) {
        all[0] = {128 - 2 * F - 2 * N, V[3]};
        all[1] = {2 * N, V[7]};
        all[2] = {F - M, V[9]};
        all[3] = {F + M - 64, V[11]};
    } else if (x > 128) {
        all[0] = {128 - 2 * M - 2 * F, V[1]};
        all[1] = {2 * M - 2 * N, V[3]};
        all[2] = {2 * N, V[7]};
        all[3] = {2 * F - 64, V[9]};
    } else {
        all[0] = {64 - 2 * F, V[0]};
        all[1] = {2 * F - 2 * M, V[1]};
        all[2] = {2 * M - 2 * N, V[3]};
        all[3] = {2 * N, V[7]};
    }
    // Zero weights are dropped: pure red yields the single pair of weight 64 and colour 9.
    int count = 0;
    for (const VgaDitherWeight& w : all)
        if (w.weight != 0)
            weights[count++] = w;
    return count;
}

// Each weight claims the next run of steps in VgaDitherOrder. Negative weights count as 0,
// anything beyond 64 cells is cut off, and cells left over stay colour 0, black.
void BuildVgaDitherPattern(const VgaDitherWeight* weights, int count, uint8_t cells[64])
{
    std::fill(cells, cells + 64, uint8_t(0));
    int s = 0;
    for (int i = 0; i < count && s < 64; ++i) {
        const int end = std::min(64, s + std::max(0, weights[i].weight));
        for (; s < end; ++s)
            cells[VgaDitherOrder[s]] = static_cast<uint8_t>(weights[i].color & 0x0F);
    }
}

void MakeDitherPattern(COLORREF color, uint8_t pattern[8][4])
{
    VgaDitherWeight weights[4];
    const int count = ComputeVgaDitherWeights(color, weights);
    uint8_t cells[64];
    BuildVgaDitherPattern(weights, count, cells);
    // Cells j and j + 4 of a row are neighbours on screen. If cells 1 and 5 of row 0 hold colours
    // 9 and 7, byte 1 is 0x97 and shows at x = 2 and x = 3.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            pattern[i][j] = static_cast<uint8_t>((cells[8 * i + j] << 4) | cells[8 * i + 4 + j]);
}

// ---------------------------------------------------------------------------------------------
// Brushes

namespace {

// Clears the low three bits, so 203 becomes 200, but keeps 255, which would otherwise drop to 248
// and turn white into a light grey.
int RoundTo555(int v)
{
    return v == 255 ? 255 : (v & ~7);
}

COLORREF RoundColorTo555(COLORREF c)
{
    return orv::MakeColorRef(RoundTo555(orv::RedOf(c)), RoundTo555(orv::GreenOf(c)), RoundTo555(orv::BlueOf(c)));
}

// An 8 x 8 pattern brush from cells given in stored order: stored row i of the small bitmap the
// original pattern was built in is the bottom-up row i, so it shows at y = 7 - i.
template <class CellColor>
void MakeStoredPatternBrush(CBrush& brush, CellColor&& cellColor)
{
    DeviceBitmap bmp = DeviceBitmap::Create(8, 8, 32);
    for (int row = 0; row < 8; ++row)
        for (int x = 0; x < 8; ++x)
            bmp.SetPixel(x, 7 - row, cellColor(row, x));
    brush.CreatePatternBrush(bmp);
}

}  // namespace

void MakeDitherBrush(CBrush& brush, COLORREF color, int displayBits, int alpha)
{
    brush.DeleteObject();
    color &= 0xFFFFFF;
    const int r = orv::RedOf(color);
    const int g = orv::GreenOf(color);
    const int b = orv::BlueOf(color);
    if (displayBits == 1) {
        const int grey = (r + g + b) / 3;
        MakeStoredPatternBrush(brush, [grey](int row, int x) -> COLORREF {
            return grey > MonoDitherThresholds[8 * row + x] ? 0xFFFFFF : 0x000000;
        });
        return;
    }
    if (displayBits == 4) {
        // This grey is entry 8 of DitherColors16, which the weight formulas do not pick, so it
        // would otherwise be mixed from other colours.
        if (color == 0xC0C0C0) {
            brush.CreateSolidBrush(color);
            return;
        }
        uint8_t pattern[8][4];
        MakeDitherPattern(color, pattern);
        MakeStoredPatternBrush(brush, [&pattern](int row, int x) {
            const uint8_t byte = pattern[row][x / 2];
            // Even pixels sit in the high nibble and odd ones in the low nibble, matching the
            // packing in MakeDitherPattern.
            const int index = (x & 1) ? (byte & 0x0F) : (byte >> 4);
            const uint8_t* c = DitherColors16[index];
            return orv::MakeColorRef(c[0], c[1], c[2]);
        });
        return;
    }
    if (displayBits == 8) {
        if (color == 0xC0C0C0 || color == 0x808080) {
            brush.CreateSolidBrush(color);
            return;
        }
        uint8_t cells[64];
        MakeHalftonePattern(color, cells);
        // The colour table takes each standard palette entry byte for byte, red landing in the
        // blue position; the pattern was composed with red and blue exchanged, so the colour shows.
        MakeStoredPatternBrush(brush, [&cells](int row, int x) {
            const uint8_t* e = StandardPaletteRgb[cells[8 * row + x]];
            return orv::MakeColorRef(e[2], e[1], e[0]);
        });
        return;
    }
    alpha = std::clamp(alpha, 0, 255);
    if (g_bBrushShowsAlpha && displayBits == 32 && alpha < 255) {
        auto blend = [alpha, color](COLORREF t) {
            // The shift divides by 256 and not 255, so results come out slightly low: a channel of
            // 235 under a colour channel of 0 at alpha 128 gives 235 * 127 >> 8 = 116.
            auto ch = [alpha](int tc, int cc) { return (tc * (255 - alpha) + cc * alpha) >> 8; };
            return orv::MakeColorRef(ch(orv::RedOf(t), orv::RedOf(color)), ch(orv::GreenOf(t), orv::GreenOf(color)),
                                     ch(orv::BlueOf(t), orv::BlueOf(color)));
        };
        const COLORREF c1 = blend(g_clrTransparentColor1);
        const COLORREF c2 = blend(g_clrTransparentColor2);
        DeviceBitmap bmp = DeviceBitmap::Create(8, 8, 32);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                bmp.SetPixel(x, y, ((x < 4) == (y < 4)) ? c1 : c2);
        brush.CreatePatternBrush(bmp);
        return;
    }
    // Solid; 15- and 16-bit displays show 5 bits per channel. (With alpha shown on such a display
    // the colour is painted solid too.)
    brush.CreateSolidBrush(displayBits == 15 || displayBits == 16 ? RoundColorTo555(color) : color);
}

// Alpha matters here for plain colours alone. If the picture for a pseudo-colour is null, the
// brush is left without an object and FillRectWithBrush paints nothing with it.
void MakeColorBrush(CBrush& brush, ColorCode code, int displayBits, int alpha)
{
    brush.DeleteObject();
    const uint32_t top = code >> 24;
    if (top == 0xF1)
        brush.CreatePatternBrush(g_bmpTransparentPattern);
    else if (top >= 0xF2)
        brush.CreatePatternBrush(g_bmpInversePattern);
    else if (top == 0x00)
        MakeDitherBrush(brush, code, displayBits, alpha);
    else
        brush.CreateSolidBrush(code);
}

void MakeColorBrushPair(ColorCode code, CBrush& maskBrush, CBrush& imageBrush, int displayBits,
                        const Palette* palette, bool alphaMode, int alpha)
{
    maskBrush.DeleteObject();
    imageBrush.DeleteObject();
    if (alphaMode) {
        const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
        // The multiplication copies alpha into all three channels: 128 becomes 0x808080. Alpha
        // mode returns before pseudo-colours are classified.
        maskBrush.CreateSolidBrush(a * 0x010101);
        imageBrush.CreateSolidBrush(code);
        return;
    }
    switch (ClassifyPseudoColor(code)) {
    case 1:
        maskBrush.CreateSolidBrush(0xFFFFFF);
        imageBrush.CreateSolidBrush(0x000000);
        return;
    case 2:
        maskBrush.CreateSolidBrush(0xFFFFFF);
        imageBrush.CreateSolidBrush(0xFFFFFF);
        return;
    default:
        break;
    }
    maskBrush.CreateSolidBrush(0x000000);
    if ((code >> 24) == 0x00) {
        MakeDitherBrush(imageBrush, code, displayBits, 100);
        return;
    }
    // From here on the code is a palette code, and the depth comes from SetDisplayColorBits, not
    // from the displayBits argument.
    const int screenBits = GetDisplayColorBits();
    if (screenBits == 15 || screenBits == 16) {
        const uint32_t index = code & 0xFFFFFF;
        // An index past the end of the palette, or a missing palette, falls through to the plain
        // solid brush at the end, where the code is resolved when it is painted.
        if ((code >> 24) == 0x01 && palette && index < palette->entries.size()) {
            const PALETTEENTRY& e = palette->entries[index];
            imageBrush.CreateSolidBrush(RoundColorTo555(orv::MakeColorRef(e.peRed, e.peGreen, e.peBlue)));
            return;
        }
        // A palette-relative code carries its colour, not an index.
        if ((code >> 24) == 0x02 && palette) {
            imageBrush.CreateSolidBrush(RoundColorTo555(code & 0xFFFFFF));
            return;
        }
    }
    imageBrush.CreateSolidBrush(code);
}
