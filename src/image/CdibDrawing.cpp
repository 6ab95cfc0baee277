/*
 * Draws pictures into a device surface, and rotates, turns and trims 32-bit ones. The drawing
 * methods work out a target rectangle, mostly with FitRect, and end in PaintDib, which does the
 * clipping, sampling and storing; reduced drawing puts a scaled copy in between. Rotations build
 * their result in separate memory, so a failure on the way leaves the picture as it was. Rows are
 * stored bottom first, so code that counts y from the top converts it to height - 1 - y before it
 * fetches a row.
 */
#include "image/CdibDrawing.h"

#include "image/Cdib.h"
#include "image/DibRows.h"
#include "image/DisplayScaling.h"
#include "image/FixedPalettes.h"
#include "image/RowProgress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Bits per pixel of the screen.
constexpr int kScreenBits = DeviceBitmap::kDisplayBits;

// Overwrites the surface pixel without blending. The fourth byte carries alpha only for 32-bit
// pictures and is set to 0 for other depths.
inline void StorePixel(uint8_t* row32, int x, const uint8_t* bgra, bool keepAlpha)
{
    uint8_t* d = row32 + 4 * static_cast<size_t>(x);
    d[0] = bgra[0];
    d[1] = bgra[1];
    d[2] = bgra[2];
    d[3] = keepAlpha ? bgra[3] : 0;
}

// A true-colour (or, on screens of 8 bits or fewer, a fixed-palette) copy of width x height.
PackedDib ReducedCopy(const PackedDib& dib, int width, int height)
{
    if (kScreenBits <= 8)
        return ReduceDibTo8Scaled(dib, width, height, kScreenBits < 5 ? FIXED_PALETTE_8 : FIXED_PALETTE_DISPLAY);
    return ScaleDibTo24(dib, width, height);
}

}  // namespace

// Nearest-pixel stretch: the source column of each visible target column is worked out once, then
// rows are decoded as needed. Returns the picture's height for a 1:1 draw and the source
// rectangle's height otherwise, even when clipping leaves nothing visible; 0 means an unusable
// picture or surface, an empty rectangle or no memory.
int PaintDib(DeviceBitmap& dc, const Rect& dst, const PackedDib& dib, const Rect& src, const Palette* /*palette*/)
{
    orv::DibRows rows;
    if (dc.IsNull() || !orv::OpenDibRows(dib, rows))
        return 0;
    const int64_t dw = dst.Width(), dh = dst.Height(), sw = src.Width(), sh = src.Height();
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return 0;
    const bool oneToOne = dw == sw && dh == sh;

    // Destination columns inside the surface and their source columns inside the picture.
    const int64_t j0 = std::max<int64_t>(0, -int64_t{dst.left});
    // With dst.left = -10, a width of 100 and a surface 50 wide, j runs from 10 to 59 and lands on
    // x = 0 to 49.
    const int64_t j1 = std::min<int64_t>(dw, int64_t{dc.Width()} - dst.left);
    if (j1 <= j0)
        return oneToOne ? rows.height : static_cast<int>(sh);
    std::vector<int> columns;
    std::vector<uint8_t> line;
    try {
        columns.resize(static_cast<size_t>(j1 - j0));
        line.resize(4 * static_cast<size_t>(rows.width));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Bracket the source columns really used, so that only this span is decoded per row. If no
    // column falls inside the picture, last stays -1 and the row loop skips everything.
    int first = rows.width, last = -1;
    for (int64_t j = j0; j < j1; ++j) {
        // Stretching 4 source columns to 8 gives 0, 0, 1, 1, 2, 2, 3, 3. A column outside the
        // picture is marked -1, and the surface keeps its pixels there.
        const int64_t sx = src.left + j * sw / dw;
        const int c = sx >= 0 && sx < rows.width ? static_cast<int>(sx) : -1;
        columns[static_cast<size_t>(j - j0)] = c;
        if (c >= 0) {
            first = std::min(first, c);
            last = std::max(last, c);
        }
    }
    const bool keepAlpha = rows.bitCount == 32;
    int64_t decoded = -1;
    for (int64_t i = 0; i < dh; ++i) {
        const int64_t y = dst.top + i;
        if (y < 0 || y >= dc.Height())
            continue;
        const int64_t sy = src.top + i * sh / dh;
        if (sy < 0 || sy >= rows.height || last < 0)
            continue;
        // When the picture is enlarged, neighbouring target rows share a source row, so the line
        // decoded last is used again.
        if (sy != decoded) {
            // The span is written at offset 4 * first, which lets the copy loop index the line by
            // plain source column.
            orv::DecodeRowBgra(rows, rows.height - 1 - static_cast<int>(sy), first, last - first + 1,
                               line.data() + 4 * static_cast<size_t>(first));
            decoded = sy;
        }
        uint8_t* row32 = dc.IsMonochrome() ? nullptr : dc.ScanLine(static_cast<int>(y));
        for (int64_t j = j0; j < j1; ++j) {
            const int c = columns[static_cast<size_t>(j - j0)];
            if (c < 0)
                continue;
            const uint8_t* p = line.data() + 4 * static_cast<size_t>(c);
            const int x = static_cast<int>(dst.left + j);
            if (row32)
                StorePixel(row32, x, p, keepAlpha);
            else  // a monochrome surface takes white where the colour is white
                dc.SetRaw(x, static_cast<int>(y), p[0] == 255 && p[1] == 255 && p[2] == 255 ? 1 : 0);
        }
    }
    return oneToOne ? rows.height : static_cast<int>(sh);
}

// Depths other than 32 bits count as opaque and give true before x is even checked; a bitmap that
// cannot be opened gives false.
bool DibColumnHasAlpha(const PackedDib& dib, int x)
{
    orv::DibRows rows;
    if (!orv::OpenDibRows(dib, rows))
        return false;
    if (rows.bitCount != 32)
        return true;
    if (x < 0 || x >= rows.width)
        return false;
    for (int y = 0; y < rows.height; ++y)
        if (rows.Row(y)[4 * static_cast<size_t>(x) + 3] != 0)
            return true;
    return false;
}

// Here y counts from the top. The answers for other depths and for unreadable bitmaps follow
// DibColumnHasAlpha.
bool DibRowHasAlpha(const PackedDib& dib, int y)
{
    orv::DibRows rows;
    if (!orv::OpenDibRows(dib, rows))
        return false;
    if (rows.bitCount != 32)
        return true;
    if (y < 0 || y >= rows.height)
        return false;
    const uint8_t* p = rows.Row(rows.height - 1 - y);
    for (int x = 0; x < rows.width; ++x)
        if (p[4 * static_cast<size_t>(x) + 3] != 0)
            return true;
    return false;
}

int CDIB::Paint(DeviceBitmap& dc, const Rect& dst, const Rect& src, const Palette* palette) const
{
    return PaintDib(dc, dst, m_hDIB, src, palette);
}

int CDIB::DrawAt(DeviceBitmap& dc, const Rect& src, int x, int y, const Palette* palette) const
{
    // The target has the whole picture's size whatever src is, so a smaller source rectangle is
    // enlarged to fill it.
    const Rect dst(x, y, x + GetWidth(), y + GetHeight());
    return PaintDib(dc, dst, m_hDIB, src, palette);
}

// Tries the full box width first and lets the height lead only if the result is too tall. In a 100
// x 100 box, a 400 x 200 picture gets fh = 50 and sits 25 below the top; a 200 x 400 one would
// need fh = 200, so it becomes 50 x 100. A picture without area gives an empty rectangle at the
// box's corner.
Rect FitRect(const Rect& box, int w, int h)
{
    const int64_t bw = box.Width(), bh = box.Height();
    if (w <= 0 || h <= 0)
        return Rect(box.left, box.top, box.left, box.top);
    int64_t fh = bw * h / w, fw;
    if (fh > bh) {
        fw = int64_t{w} * bh / h;
        fh = bh;
    } else {
        fw = bw;
    }
    // A very long, thin picture still covers one pixel across.
    fw = std::max<int64_t>(std::min<int64_t>(fw, bw), bw > 0 ? 1 : 0);
    // A 1000 x 1 picture in a 100 x 100 box would get fh = 100 * 1 / 1000 = 0, which is raised to
    // 1.
    fh = std::max<int64_t>(std::min<int64_t>(fh, bh), bh > 0 ? 1 : 0);
    const int left = static_cast<int>(box.left + (bw - fw) / 2);
    const int top = static_cast<int>(box.top + (bh - fh) / 2);
    return Rect(left, top, static_cast<int>(left + fw), static_cast<int>(top + fh));
}

void CDIB::DrawFitted(DeviceBitmap& dc, const Rect& box, bool reduced, Rect* fitted) const
{
    if (IsEmpty())
        return;
    const int w = GetWidth(), h = GetHeight();
    const Rect fit = FitRect(box, w, h);
    // Set before any drawing, so the caller gets the rectangle even if the reduced copy then
    // fails. For an empty object it is left untouched.
    if (fitted)
        *fitted = fit;
    if (!reduced && (kScreenBits > 8 || GetNumColors() != 0)) {
        PaintDib(dc, fit, m_hDIB, Rect(0, 0, w, h), &m_palDIB.Get());
        return;
    }
    if (fit.IsEmpty())
        return;
    const PackedDib copy = ReducedCopy(m_hDIB, fit.Width(), fit.Height());
    if (!copy)
        return;
    const Palette palette = MakeDibPalette(copy);
    PaintDib(dc, fit, copy, Rect(0, 0, fit.Width(), fit.Height()), &palette);
}

void CDIB::DrawSourceFitted(DeviceBitmap& dc, const Rect& box, const Rect& src, bool reduced, Rect* fitted) const
{
    if (IsEmpty())
        return;
    const Rect fit = FitRect(box, src.Width(), src.Height());
    if (fitted)
        *fitted = fit;
    if (!reduced && (kScreenBits > 8 || GetNumColors() != 0)) {
        PaintDib(dc, fit, m_hDIB, src, &m_palDIB.Get());
        return;
    }
    // Copied at full size so that the coordinates in src still fit; the scaling into the fitted
    // rectangle is left to PaintDib.
    const PackedDib copy = ReducedCopy(m_hDIB, GetWidth(), GetHeight());
    if (!copy)
        return;
    const Palette palette = MakeDibPalette(copy);
    PaintDib(dc, fit, copy, src, &palette);
}

void CDIB::DrawFittedPlain(DeviceBitmap& dc, const Rect& box) const
{
    if (IsEmpty())
        return;
    const int w = GetWidth(), h = GetHeight();
    PaintDib(dc, FitRect(box, w, h), m_hDIB, Rect(0, 0, w, h), &m_palDIB.Get());
}

void CDIB::DrawStripCell(DeviceBitmap& dc, const Rect& box, int cells, int index) const
{
    if (IsEmpty() || cells <= 0)
        return;
    // A negative index draws the first cell.
    index = std::clamp(index, 0, cells - 1);
    // Whole-number division: a width of 100 in 3 cells gives 33 pixels each, and the last column
    // belongs to no cell. With more cells than columns the width is 0 and PaintDib draws nothing.
    const int cellWidth = GetWidth() / cells;
    const Rect src(cellWidth * index, 0, cellWidth * (index + 1), GetHeight());
    PaintDib(dc, FitRect(box, src.Width(), src.Height()), m_hDIB, src, &m_palDIB.Get());
}

namespace {

// P(v) of the cubic B-spline in 8.8 fixed point.
inline int64_t Cube(int64_t v)
{
    // Each shift brings a product of two 8.8 numbers back to 8.8: v = 512 (2.0) gives 1024, then
    // 2048 (8.0). Negative input gives 0, which is what limits each spline piece to its own range.
    return v > 0 ? ((v * v >> 8) * v >> 8) : 0;
}

// The four weights (offsets -1..2) of a fraction f (0..255).
void SplineWeights(int f, int64_t weights[4])
{
    for (int k = -1; k <= 2; ++k) {
        const int64_t u = 256 * k - f;
        // The factors 1024 and 1536 are 4.0 and 6.0 in 8.8, and 1536 divides the sum again below.
        // For f = 0 the weights come out as 42, 170, 42 and 0, together 254 instead of 256.
        const int64_t a = Cube(u + 512) - (1024 * Cube(u + 256) >> 8) + (1536 * Cube(u) >> 8) -
                          (1024 * Cube(u - 256) >> 8);
        weights[k + 1] = a * 256 / 1536;
    }
}

// The rotated picture's pixels: pixel (j, i) of the w2 x h2 rotation of the w x h source about
// their shared centre, in stored order; outside the source the pixel is 0. Taps beyond the
// source's edges repeat its edge pixels, so the edge rows and columns are kept.
struct Rotation {
    // Only a view of the source, whose pixels must stay unchanged until the last Pixel call.
    const orv::DibRows& src;
    int w2, h2;
    // Cosine and sine of the angle in 8.8 fixed point, where 256 stands for 1.
    int64_t c, s;
    // Four weights for each fraction of 1/256 pixel; Rotate must fill the table before the first
    // Pixel call.
    int64_t weights[256][4];

    void Pixel(int j, int i, uint8_t* out) const
    {
        const int w = src.width, h = src.height;
        // The early returns below rely on this: they leave a fully transparent pixel.
        std::memset(out, 0, 4);
        if (j < 0 || i < 0 || j >= w2 || i >= h2)
            return;
        // Offsets of the pixel's centre from the centre, then the source position in 1/256
        // pixels with pixel centres on whole numbers.
        const int64_t dy = int64_t{2 * i + 1 - h2} * 128, dx = int64_t{2 * j + 1 - w2} * 128;
        // Each target pixel is traced back into the source, so the result has no holes. Unrotated
        // (c = 256, s = 0) with w = w2 = 4, j = 0 gives dx = -384 and sx = -384 + 512 - 128 = 0,
        // the first source column.
        const int64_t sy = (dy * c >> 8) + (dx * s >> 8) + int64_t{h} * 128 - 128;
        const int64_t sx = (dx * c >> 8) - (dy * s >> 8) + int64_t{w} * 128 - 128;
        // The limits lie half a pixel, 128 units, outside the outermost pixel centres, so r and
        // col can be -1 here.
        if (sy < -128 || sx < -128 || sy >= int64_t{h} * 256 - 128 || sx >= int64_t{w} * 256 - 128)
            return;
        // The shift rounds down for negative values too, which keeps the table index within 0 to
        // 255: sy = -100 gives r = -1 and index 156.
        const int64_t r = sy >> 8, col = sx >> 8;
        const int64_t* wy = weights[sy - 256 * r];
        const int64_t* wx = weights[sx - 256 * col];
        int64_t sum[4] = {0, 0, 0, 0}, total = 0;
        for (int k = 0; k < 4; ++k) {
            const uint8_t* line = src.Row(static_cast<int>(std::clamp<int64_t>(r + k - 1, 0, h - 1)));
            for (int l = 0; l < 4; ++l) {
                const uint8_t* p = line + 4 * std::clamp<int64_t>(col + l - 1, 0, w - 1);
                // Two 8.8 weights multiplied and shifted back to 8.8; total collects exactly the
                // weights that are applied.
                const int64_t weight = wy[k] * wx[l] >> 8;
                total += weight;
                for (int ch = 0; ch < 4; ++ch)
                    sum[ch] += int64_t{p[ch]} * weight;
            }
        }
        // Divided by the weights' own total, which the fixed point leaves a little short of 1
        // by an amount that depends on the fraction: a flat colour stays exactly as it was.
        if (total <= 0)
            return;
        for (int ch = 0; ch < 4; ++ch)
            out[ch] = static_cast<uint8_t>(std::clamp<int64_t>((sum[ch] + total / 2) / total, 0, 255));
    }
};

}  // namespace

bool CDIB::Rotate(double angle, bool inPlace, bool showProgress)
{
    orv::DibRows rows;
    if (IsEmpty() || !orv::OpenDibRows(m_hDIB, rows) || rows.bitCount != 32)
        return false;
    const int w = rows.width, h = rows.height;
    const double t = angle * static_cast<double>(3.1415925f) / 180;
    const double cs = std::cos(t), sn = std::sin(t);
    // Width and height of the box around the turned picture, rounded to whole pixels: at 90
    // degrees, 200 x 100 becomes 100 x 200.
    const double fw2 = std::floor(std::fabs(w * cs) + std::fabs(h * sn) + 0.5);
    const double fh2 = std::floor(std::fabs(w * sn) + std::fabs(h * cs) + 0.5);
    // Written as a negated condition so that a NaN size, which fails each comparison, is refused
    // as well. The limits must hold before the values are converted to int.
    if (!(fw2 >= 1 && fh2 >= 1 && fw2 <= kMaxDibSide && fh2 <= kMaxDibSide))
        return false;
    // In place the picture keeps its size: the w x h middle of the rotation.
    std::unique_ptr<Rotation> rotation(new (std::nothrow) Rotation{rows, inPlace ? w : static_cast<int>(fw2),
                                                                    inPlace ? h : static_cast<int>(fh2),
                                                                    static_cast<int64_t>(256 * cs),
                                                                    static_cast<int64_t>(256 * sn), {}});
    if (!rotation)
        return false;
    for (int f = 0; f < 256; ++f)
        SplineWeights(f, rotation->weights[f]);
    const int w2 = rotation->w2, h2 = rotation->h2;
    RowProgress progress(showProgress && int64_t{w2} * h2 > kPictureProgressPixels, static_cast<uint32_t>(h2));

    if (!inPlace) {
        PackedDib out = CreateDib(w2, h2, 32);
        if (!out)
            return false;
        size_t stride = 0;
        uint8_t* bits = orv::DibPixelsOf(out, stride);
        for (int i = 0; i < h2; ++i) {
            uint8_t* d = bits + stride * static_cast<size_t>(i);
            for (int j = 0; j < w2; ++j)
                rotation->Pixel(j, i, d + 4 * static_cast<size_t>(j));
            // A false result ends the rotation early; out is released and m_hDIB has not been
            // touched yet.
            if (!progress.Add())
                return false;
        }
        Attach(std::move(out));
        return true;
    }
    // Pixel goes on reading the source until the last row, so the result is gathered here first.
    // Written straight into the picture, finished rows would be sampled again by later ones.
    std::vector<uint8_t> result;
    try {
        result.resize(4 * static_cast<size_t>(w) * static_cast<size_t>(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j)
            rotation->Pixel(j, i, result.data() + 4 * (static_cast<size_t>(i) * w + j));
        if (!progress.Add())
            return false;
    }
    // The rows lie in the object's own block, so this copy changes the picture itself. Size and
    // depth stay the same, and the header needs no update.
    uint8_t* bits = const_cast<uint8_t*>(rows.bits);
    for (int i = 0; i < h; ++i)
        std::memcpy(bits + rows.stride * static_cast<size_t>(i), result.data() + 4 * static_cast<size_t>(i) * w,
                    4 * static_cast<size_t>(w));
    return true;
}

bool CDIB::RotateQuarterTurns(int quarters)
{
    orv::DibRows rows;
    if (IsEmpty() || !orv::OpenDibRows(m_hDIB, rows) || rows.bitCount != 32)
        return false;
    // The remainder of a negative number is negative or 0 in C++, hence the added 4: -1 becomes 3,
    // and three clockwise turns equal one counter-clockwise.
    const int turn = ((quarters % 4) + 4) % 4;
    if (turn == 0)
        return true;
    const int w = rows.width, h = rows.height;
    // Odd turns swap width and height.
    const int w2 = turn == 2 ? w : h, h2 = turn == 2 ? h : w;
    PackedDib out = CreateDib(w2, h2, 32);
    if (!out)
        return false;
    size_t stride = 0;
    uint8_t* bits = orv::DibPixelsOf(out, stride);
    // (x, y) counted from the top-left corner; rows are stored bottom first.
    for (int y = 0; y < h; ++y) {
        const uint8_t* s = rows.Row(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            int x2 = w - 1 - x, y2 = h - 1 - y;  // half turn
            // For a 3 x 2 picture, one clockwise turn moves the top-left pixel (0, 0) to (1, 0),
            // the top-right corner of the 2 x 3 result; three turns move it to (0, 2), the
            // bottom-left corner.
            if (turn == 1) {
                x2 = h - 1 - y;
                y2 = x;
            } else if (turn == 3) {
                x2 = y;
                y2 = w - 1 - x;
            }
            std::memcpy(bits + stride * static_cast<size_t>(h2 - 1 - y2) + 4 * static_cast<size_t>(x2),
                        s + 4 * static_cast<size_t>(x), 4);
        }
    }
    // The rows still refer to the old block, which Attach frees, so no source pixel may be read
    // after this.
    Attach(std::move(out));
    return true;
}

void CDIB::TrimTransparentBorders(int left, int top, int right, int bottom)
{
    orv::DibRows rows;
    if (IsEmpty() || !orv::OpenDibRows(m_hDIB, rows) || rows.bitCount != 32)
        return;
    // The box starts inside out, so the first pixel with alpha sets all four sides, and x1 stays
    // -1 when there is none.
    int x0 = rows.width, x1 = -1, y0 = rows.height, y1 = -1;
    for (int y = 0; y < rows.height; ++y) {
        const uint8_t* p = rows.Row(rows.height - 1 - y);
        for (int x = 0; x < rows.width; ++x)
            if (p[4 * static_cast<size_t>(x) + 3] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 < 0)
        return;
    // The margins are applied in 64 bits and clamped before narrowing, so a very large margin
    // reaches the picture's edge instead of overflowing.
    auto clampX = [&](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, rows.width - 1)); };
    auto clampY = [&](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, 0, rows.height - 1)); };
    // Crop takes inclusive corners, which x1 and y1 already are. Columns 10 to 20 with margins of
    // 5 in a picture 22 wide give 5 to 21.
    Crop(clampX(int64_t{x0} - left), clampY(int64_t{y0} - top), clampX(int64_t{x1} + right),
         clampY(int64_t{y1} + bottom));
}
