/*
 * Builds the program's fixed 256-entry palettes and reduces pictures of 1, 4, 8 or 24 bits to
 * 8-bit ones on them. Palettes of the typed kind come from a bit layout in which the index itself
 * holds the top bits of red, green and blue, so a reduction can compose the index from a colour
 * without searching. Both diffusing reductions supply rows through a callback to
 * DiffuseOntoLayout, which writes the colour table and runs the shared DiffuseRows kernel; the
 * plain black-and-white conversion uses a threshold instead. A separate path dithers a single
 * colour into an 8 x 8 pattern on the standard palette.
 */
#include "image/FixedPalettes.h"

#include "image/DibRows.h"
#include "image/ErrorDiffusion.h"
#include "platform/core/Progress.h"
#include "util/Colors.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

// The order is part of the contract: patterns store positions in this table and
// CreateStandardPalette copies it entry for entry. Moving entries also means changing the fixed
// positions 250 and 252 in BuildCubeTable.
constexpr uint8_t StandardPaletteRgb[256][3] = {
    {0, 0, 0}, {128, 0, 0}, {0, 128, 0}, {128, 128, 0}, {0, 0, 128}, {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
    {192, 220, 192}, {164, 200, 240}, {4, 4, 4}, {8, 8, 8}, {12, 12, 12}, {17, 17, 17}, {22, 22, 22}, {28, 28, 28},
    {34, 34, 34}, {41, 41, 41}, {85, 85, 85}, {77, 77, 77}, {66, 66, 66}, {57, 57, 57}, {129, 129, 129}, {129, 0, 0},
    {0, 129, 0}, {129, 129, 0}, {0, 0, 129}, {129, 0, 129}, {0, 129, 129}, {51, 0, 0}, {102, 0, 0}, {153, 0, 0},
    {204, 0, 0}, {0, 51, 0}, {51, 51, 0}, {102, 51, 0}, {153, 51, 0}, {204, 51, 0}, {255, 51, 0}, {0, 102, 0},
    {51, 102, 0}, {102, 102, 0}, {153, 102, 0}, {204, 102, 0}, {255, 102, 0}, {0, 153, 0}, {51, 153, 0}, {102, 153, 0},
    {153, 153, 0}, {204, 153, 0}, {255, 153, 0}, {0, 204, 0}, {51, 204, 0}, {102, 204, 0}, {153, 204, 0}, {204, 204, 0},
    {255, 204, 0}, {102, 255, 0}, {153, 255, 0}, {204, 255, 0}, {0, 0, 51}, {51, 0, 51}, {102, 0, 51}, {153, 0, 51},
    {204, 0, 51}, {255, 0, 51}, {0, 51, 51}, {51, 51, 51}, {102, 51, 51}, {153, 51, 51}, {204, 51, 51}, {255, 51, 51},
    {0, 102, 51}, {51, 102, 51}, {102, 102, 51}, {153, 102, 51}, {204, 102, 51}, {255, 102, 51}, {0, 153, 51}, {51, 153, 51},
    {102, 153, 51}, {153, 153, 51}, {204, 153, 51}, {255, 153, 51}, {0, 204, 51}, {51, 204, 51}, {102, 204, 51}, {153, 204, 51},
    {204, 204, 51}, {255, 204, 51}, {51, 255, 51}, {102, 255, 51}, {153, 255, 51}, {204, 255, 51}, {255, 255, 51}, {0, 0, 102},
    {51, 0, 102}, {102, 0, 102}, {153, 0, 102}, {204, 0, 102}, {255, 0, 102}, {0, 51, 102}, {51, 51, 102}, {102, 51, 102},
    {153, 51, 102}, {204, 51, 102}, {255, 51, 102}, {0, 102, 102}, {51, 102, 102}, {102, 102, 102}, {153, 102, 102}, {204, 102, 102},
    {0, 153, 102}, {51, 153, 102}, {102, 153, 102}, {153, 153, 102}, {204, 153, 102}, {255, 153, 102}, {0, 204, 102}, {51, 204, 102},
    {153, 204, 102}, {204, 204, 102}, {255, 204, 102}, {0, 255, 102}, {51, 255, 102}, {153, 255, 102}, {204, 255, 102}, {255, 0, 204},
    {204, 0, 255}, {0, 153, 153}, {153, 51, 153}, {153, 0, 153}, {204, 0, 153}, {0, 0, 153}, {51, 51, 153}, {102, 0, 153},
    {204, 51, 153}, {255, 0, 153}, {0, 102, 153}, {51, 102, 153}, {102, 51, 153}, {153, 102, 153}, {204, 102, 153}, {255, 51, 153},
    {51, 153, 153}, {102, 153, 153}, {153, 153, 153}, {204, 153, 153}, {255, 153, 153}, {0, 204, 153}, {51, 204, 153}, {102, 204, 102},
    {153, 204, 153}, {204, 204, 153}, {255, 204, 153}, {0, 255, 153}, {51, 255, 153}, {102, 204, 153}, {153, 255, 153}, {204, 255, 153},
    {255, 255, 153}, {0, 0, 204}, {51, 0, 153}, {102, 0, 204}, {153, 0, 204}, {204, 0, 204}, {0, 51, 153}, {51, 51, 204},
    {102, 51, 204}, {153, 51, 204}, {204, 51, 204}, {255, 51, 204}, {0, 102, 204}, {51, 102, 204}, {102, 102, 153}, {153, 102, 204},
    {204, 102, 204}, {255, 102, 153}, {0, 153, 204}, {51, 153, 204}, {102, 153, 204}, {153, 153, 204}, {204, 153, 204}, {255, 153, 204},
    {0, 204, 204}, {51, 204, 204}, {102, 204, 204}, {153, 204, 204}, {204, 204, 204}, {255, 204, 204}, {0, 255, 204}, {51, 255, 204},
    {102, 255, 153}, {153, 255, 204}, {204, 255, 204}, {255, 255, 204}, {51, 0, 204}, {102, 0, 255}, {153, 0, 255}, {0, 51, 204},
    {51, 51, 255}, {102, 51, 255}, {153, 51, 255}, {204, 51, 255}, {255, 51, 255}, {0, 102, 255}, {51, 102, 255}, {102, 102, 204},
    {153, 102, 255}, {204, 102, 255}, {255, 102, 204}, {0, 153, 255}, {51, 153, 255}, {102, 153, 255}, {153, 153, 255}, {204, 153, 255},
    {255, 153, 255}, {0, 204, 255}, {51, 204, 255}, {102, 204, 255}, {153, 204, 255}, {204, 204, 255}, {255, 204, 255}, {51, 255, 255},
    {102, 255, 204}, {153, 255, 255}, {204, 255, 255}, {255, 102, 102}, {102, 255, 102}, {255, 255, 102}, {102, 102, 255}, {255, 102, 255},
    {102, 255, 255}, {193, 193, 193}, {95, 95, 95}, {119, 119, 119}, {134, 134, 134}, {150, 150, 150}, {203, 203, 203}, {178, 178, 178},
    {215, 215, 215}, {221, 221, 221}, {227, 227, 227}, {234, 234, 234}, {241, 241, 241}, {248, 248, 248}, {255, 251, 240}, {160, 160, 164},
    {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

namespace {

// Finds, for every colour whose components are multiples of 51, its position in the standard
// palette. It is evaluated at compile time, so the triple loop over 256 entries costs nothing when
// the program runs.
constexpr std::array<uint8_t, 216> BuildCubeTable()
{
    std::array<uint8_t, 216> cube{};
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r) {
                // Red runs fastest and blue slowest. For r = 1, g = 2, b = 0, k is 13 and the
                // colour sought is (51, 102, 0), which stands at position 40.
                const int k = r + 6 * g + 36 * b;
                // The palette lacks (51, 255, 0) and (0, 255, 51), shown as pure green, and
                // (51, 0, 255) and (0, 51, 255), shown as pure blue.
                cube[k] = (g == 5 && b <= 1) ? 250 : 252;
                for (int i = 0; i < 256; ++i)
                    if (StandardPaletteRgb[i][0] == 51 * r && StandardPaletteRgb[i][1] == 51 * g &&
                        StandardPaletteRgb[i][2] == 51 * b) {
                        // The first match replaces the fallback set above, which remains only for
                        // colours the palette does not have.
                        cube[k] = static_cast<uint8_t>(i);
                        break;
                    }
            }
    return cube;
}

}  // namespace

constexpr std::array<uint8_t, 216> CubeToStandardEntry = BuildCubeTable();

// Thresholds from 0 to 50, the range of a remainder after division by 51, which
// MakeHalftonePattern compares them with.
const uint8_t HalftoneMatrix[8][8] = {
    {0, 38, 9, 47, 2, 40, 11, 50},
    {25, 12, 35, 22, 27, 15, 37, 24},
    {6, 44, 3, 41, 8, 47, 5, 43},
    {31, 19, 28, 15, 34, 21, 31, 18},
    {1, 39, 11, 49, 0, 39, 10, 48},
    {27, 14, 36, 23, 26, 13, 35, 23},
    {7, 46, 4, 43, 7, 45, 3, 42},
    {33, 20, 30, 17, 32, 19, 29, 16},
};

namespace {

// For each component, the mask selects its bits at the top of a byte and the shift tells how far
// below that position they sit in the palette index. Composing an index shifts right, and reading
// a component back shifts left.
struct Layout {
    int maskR, shiftR, maskG, shiftG, maskB, shiftB;
};

// Types 2 to 4; type 5 composes like type 3.
bool LayoutOf(int type, Layout& l)
{
    switch (type) {
    // Red takes index bits 7-6, green 5-3 and blue 2-1. Bit 0 belongs to no component, so every
    // odd entry repeats the even one before it.
    case FIXED_PALETTE_DISPLAY: l = {0xC0, 0, 0xE0, 2, 0xC0, 5}; return true;
    case FIXED_PALETTE_332:
    // Red takes bits 7-5, green 4-2 and blue 1-0. The mono type shares this case only to be
    // accepted as known: its palette and its choice of pixels are handled separately.
    case FIXED_PALETTE_MONO: l = {0xE0, 0, 0xE0, 3, 0xC0, 6}; return true;
    // One bit each in positions 7, 6 and 5; the low five bits are ignored, so the palette consists
    // of eight runs of 32 equal entries.
    case FIXED_PALETTE_8: l = {0x80, 0, 0x80, 1, 0x80, 2}; return true;
    default: return false;
    }
}

inline int Component(int i, int mask, int shift)
{
    // Stretches the selected bits so that a full field gives 255, with half the mask added for
    // rounding. For mask 0xC0 a field of 64 gives (16320 + 96) / 192 = 85, so the four levels are
    // 0, 85, 170 and 255.
    return ((((i << shift) & mask) * 255) + mask / 2) / mask;
}

PALETTEENTRY Entry(int r, int g, int b)
{
    return PALETTEENTRY{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 0};
}

// All three reductions test this before they decode a row, so 15-, 16- and 32-bit pictures give
// null.
bool IsReducibleDepth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

}  // namespace

Palette CreateVgaPalette()
{
    Palette p;
    // Resizing zeroes the entries, so those after the first 16 are black.
    p.entries.resize(256);
    for (int i = 0; i < 16; ++i)
        p.entries[i] = Entry(VgaColorTable[i].rgbRed, VgaColorTable[i].rgbGreen, VgaColorTable[i].rgbBlue);
    return p;
}

void CreateStandardPalette(CPalette& palette)
{
    // The old palette is released before the new one is attached.
    palette.DeleteObject();
    Palette p;
    p.entries.resize(256);
    for (int i = 0; i < 256; ++i)
        p.entries[i] = Entry(StandardPaletteRgb[i][0], StandardPaletteRgb[i][1], StandardPaletteRgb[i][2]);
    palette.Attach(std::move(p));
}

Palette MakeTypedPalette(int type)
{
    Palette p;
    Layout l;
    // An unknown type returns the palette without entries; CreateTypedPalette tests for that.
    if (!LayoutOf(type, l))
        return p;
    p.entries.resize(256);
    for (int i = 0; i < 256; ++i) {
        // Split in halves, so the pixel values 0 and 255 that the black-and-white conversions
        // write show as black and white.
        if (type == FIXED_PALETTE_MONO)
            p.entries[i] = i < 128 ? Entry(0, 0, 0) : Entry(255, 255, 255);
        else
            p.entries[i] = Entry(Component(i, l.maskR, l.shiftR), Component(i, l.maskG, l.shiftG),
                                 Component(i, l.maskB, l.shiftB));
    }
    return p;
}

void CreateTypedPalette(CPalette& palette, int type)
{
    palette.DeleteObject();
    Palette p = MakeTypedPalette(type);
    // The previous palette is already gone at this point, so an unknown type leaves the object
    // without one.
    if (!p.IsNull())
        palette.Attach(std::move(p));
}

void CreateSpectrumPalette(CPalette& palette)
{
    palette.DeleteObject();
    Palette p;
    p.entries.resize(256);
    for (int i = 0; i < 16; ++i)
        p.entries[i] = Entry(VgaColorTable[i].rgbRed, VgaColorTable[i].rgbGreen, VgaColorTable[i].rgbBlue);
    for (int i = 0; i < 16; ++i) {
        // Sixteen greys from 8 (i = 0) to 239 + 8 = 247 (i = 15), which leaves out pure black and
        // pure white.
        const int grey = i * 255 / 16 + 8;
        p.entries[16 + i] = Entry(grey, grey, grey);
    }
    for (int i = 0; i < 28; ++i)
        for (int j = 0; j < 8; ++j) {
            double r = 0, g = 0, b = 0;
            // 28 hues a 28th of the circle apart, each at full saturation in eight lightnesses
            // from 0.15 to 0.85. With the 32 entries before them they end at 32 + 8 * 27 + 7 =
            // 255.
            HslToRgb(static_cast<double>(i) / 28, 1.0, static_cast<double>(j) / 10 + 0.15, r, g, b);
            p.entries[32 + 8 * i + j] =
                Entry(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255));
        }
    palette.Attach(std::move(p));
}

// Each component is approximated by a mix of the two neighbouring multiples of 51, spread over the
// 64 cells by the threshold matrix. The result holds standard palette positions, so it shows the
// right colours only with that palette.
void MakeHalftonePattern(uint32_t color, uint8_t pattern[64])
{
    // These three values are treated as one less: 128 becomes 127, whose remainder is 25 and not
    // 26, so a cell with threshold 25 stays at the lower level.
    auto adjust = [](int v) { return (v == 64 || v == 128 || v == 192) ? v - 1 : v; };
    const int low = adjust(color & 0xFF);
    const int middle = adjust((color >> 8) & 0xFF);
    const int third = adjust((color >> 16) & 0xFF);
    for (int k = 0; k < 64; ++k) {
        // The matrix is read transposed.
        const int t = HalftoneMatrix[k % 8][k / 8];
        // For v = 100 the quotient is 1 and the remainder 49: cells with a threshold below 49 get
        // level 2, the others level 1. 255 has remainder 0 and is level 5 everywhere, so no level
        // exceeds 5 and the cube index stays within 215.
        auto level = [t](int v) { return v / 51 + (t < v % 51 ? 1 : 0); };
        // The low byte takes the factor 36, the blue place in BuildCubeTable, and the third byte
        // takes the red place.
        pattern[k] = CubeToStandardEntry[36 * level(low) + 6 * level(middle) + level(third)];
    }
}

namespace {

// Writes a palette into the colour table of an 8-bit block made by CreateDib.
void WriteTable(PackedDib& dib, const Palette& p)
{
    // The palette must have 256 entries, as the loop reads that many without a check. RGBQUAD
    // wants blue first, hence the swapped order.
    RGBQUAD* table = orv::DibTableOf(dib);
    for (int i = 0; i < 256; ++i) {
        const PALETTEENTRY& e = p.entries[static_cast<size_t>(i)];
        table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    }
}

// Diffuses the rows that `fill` gives onto the bit-layout palette of `type` into `out`.
template <class Fill>
bool DiffuseOntoLayout(PackedDib& out, int type, int width, int height, Fill&& fill)
{
    Layout l{};
    // The result is not tested: callers must have had the type accepted by LayoutOf already, as
    // the two reductions do on entry.
    LayoutOf(type, l);
    const Palette p = MakeTypedPalette(type);
    WriteTable(out, p);
    size_t stride = 0;
    uint8_t* bits = orv::DibPixelsOf(out, stride);
    if (type == FIXED_PALETTE_MONO) {
        auto choose = [](int r, int g, int b, int* chosen) {
            // The value serves as pixel index and as grey level at once, since entry 0 is black
            // and entry 255 white. Each component then spreads its own distance from that level.
            const int v = (r + g + b) / 3 >= 128 ? 255 : 0;
            chosen[0] = chosen[1] = chosen[2] = v;
            return v;
        };
        return orv::DiffuseRows(width, height, bits, stride, fill, choose);
    }
    auto choose = [&l, &p](int r, int g, int b, int* chosen) {
        // Cuts each component to its top bits and needs no search. In the display layout a red of
        // 100 keeps 64, whose entry shows 85, so the error of 15 goes to the neighbours.
        const int i = ((r & l.maskR) >> l.shiftR) | ((g & l.maskG) >> l.shiftG) | ((b & l.maskB) >> l.shiftB);
        const PALETTEENTRY& e = p.entries[static_cast<size_t>(i)];
        chosen[0] = e.peRed;
        chosen[1] = e.peGreen;
        chosen[2] = e.peBlue;
        return i;
    };
    return orv::DiffuseRows(width, height, bits, stride, fill, choose);
}

}  // namespace

PackedDib ReduceDibTo8Fixed(const PackedDib& dib, int type)
{
    orv::DibRows src;
    Layout l{};
    // LayoutOf is called here only to reject unknown types; the layout itself is fetched again in
    // DiffuseOntoLayout.
    if (!orv::OpenDibRows(dib, src) || !IsReducibleDepth(src.bitCount) || !LayoutOf(type, l))
        return nullptr;
    PackedDib out = CreateDib(src.width, src.height, 8);
    // One decoded row is enough, because the callback copies it into the kernel's own buffer
    // before the next is decoded.
    std::unique_ptr<uint8_t[]> bgra(new (std::nothrow) uint8_t[static_cast<size_t>(src.width) * 4]);
    if (!out || !bgra)
        return nullptr;
    const int width = src.width;
    auto fill = [&src, &bgra, width](int storedRow, int32_t* rgb) {
        // Every accepted depth is first decoded to four bytes per pixel, so the copying loop needs
        // no case for each depth.
        orv::DecodeRowBgra(src, storedRow, 0, width, bgra.get());
        const uint8_t* s = bgra.get();
        for (int x = 0; x < width; ++x, s += 4, rgb += 3) {
            rgb[0] = s[2];
            rgb[1] = s[1];
            rgb[2] = s[0];
        }
    };
    if (!DiffuseOntoLayout(out, type, width, src.height, fill))
        return nullptr;
    return out;
}

// The result is an 8-bit bitmap holding only the values 0 and 255, not one with a bit per pixel.
// No error is passed on, so each pixel depends on itself alone.
PackedDib ConvertDibTo1Bit(const PackedDib& dib)
{
    orv::DibRows src;
    if (!orv::OpenDibRows(dib, src) || !IsReducibleDepth(src.bitCount))
        return nullptr;
    PackedDib out = CreateDib(src.width, src.height, 8);
    std::unique_ptr<uint8_t[]> bgra(new (std::nothrow) uint8_t[static_cast<size_t>(src.width) * 4]);
    if (!out || !bgra)
        return nullptr;
    WriteTable(out, MakeTypedPalette(FIXED_PALETTE_MONO));
    size_t stride = 0;
    uint8_t* bits = orv::DibPixelsOf(out, stride);
    for (int y = 0; y < src.height; ++y) {
        // Source and target rows are both addressed in storage order, so nothing has to be turned
        // over.
        orv::DecodeRowBgra(src, y, 0, src.width, bgra.get());
        const uint8_t* s = bgra.get();
        uint8_t* d = bits + stride * static_cast<size_t>(y);
        // The mean is cut to an integer: a sum of 383 gives 127 and black, 384 gives 128 and
        // white.
        for (int x = 0; x < src.width; ++x, s += 4)
            d[x] = (s[0] + s[1] + s[2]) / 3 >= 128 ? 255 : 0;
    }
    return out;
}

PackedDib ReduceDibTo8Scaled(const PackedDib& dib, int width, int height, int type)
{
    orv::DibRows src;
    Layout l{};
    if (!orv::OpenDibRows(dib, src) || !IsReducibleDepth(src.bitCount) || !LayoutOf(type, l) ||
        width <= 0 || height <= 0)
        return nullptr;
    PackedDib out = CreateDib(width, height, 8);
    // Sized for a source row, not a target row, since each row is decoded whole before its columns
    // are averaged.
    std::unique_ptr<uint8_t[]> bgra(new (std::nothrow) uint8_t[static_cast<size_t>(src.width) * 4]);
    std::unique_ptr<int[]> spans(new (std::nothrow) int[static_cast<size_t>(width) * 2]);
    if (!out || !bgra || !spans)
        return nullptr;
    const int W = src.width;
    const int H = src.height;
    // Source columns [spans[2x], spans[2x + 1]) of target column x, at least one.
    for (int x = 0; x < width; ++x) {
        // The end of one column is computed by the same formula as the start of the next, so when
        // shrinking the spans meet without gaps. When enlarging, a span can be empty: with W = 2
        // and width = 8, column 0 runs from 0 to 0 and is widened to [0, 1).
        int first = orv::MulDivRound(x, W, width);
        int end = orv::MulDivRound(x + 1, W, width);
        if (first > W - 1)
            first = W - 1;
        if (end > W)
            end = W;
        if (end <= first)
            end = first + 1;
        spans[2 * static_cast<size_t>(x)] = first;
        spans[2 * static_cast<size_t>(x) + 1] = end;
    }
    // A thumbnail no longer wanted skips the rows left and gives nothing.
    bool stopped = false;
    auto fill = [&](int targetRow, int32_t* rgb) {
        if (stopped || (stopped = orv::ReadStopped())) {
            // The row must still be written, because the kernel's buffers start uninitialised and
            // it goes on to add errors to them.
            std::fill(rgb, rgb + 3 * static_cast<size_t>(width), 0);
            return;
        }
        // Rows are picked, not averaged; only columns are. The position can come out as H near the
        // bottom of an enlargement, so it is held to the last row.
        int sourceRow = orv::MulDivRound(targetRow, H, height);
        if (sourceRow > H - 1)
            sourceRow = H - 1;
        orv::DecodeRowBgra(src, sourceRow, 0, W, bgra.get());
        for (int x = 0; x < width; ++x, rgb += 3) {
            const int first = spans[2 * static_cast<size_t>(x)];
            const int end = spans[2 * static_cast<size_t>(x) + 1];
            int r = 0, g = 0, b = 0;
            for (const uint8_t* s = bgra.get() + 4 * first; s != bgra.get() + 4 * end; s += 4) {
                b += s[0];
                g += s[1];
                r += s[2];
            }
            // At least 1 thanks to the widening of empty spans above, so the divisions are
            // defined.
            const int n = end - first;
            rgb[0] = r / n;
            rgb[1] = g / n;
            rgb[2] = b / n;
        }
    };
    // The flag is tested as well as the kernel's result, so a picture with rows blanked after a
    // stop is never returned.
    if (!DiffuseOntoLayout(out, type, width, height, fill) || stopped)
        return nullptr;
    return out;
}
