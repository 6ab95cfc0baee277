/*
 * Changes colours pixel by pixel, in blue, green, red and fourth-byte order. Brightness and
 * contrast build a 256-entry table once and look each channel up in it, while the hue, saturation
 * and colorize operations go through HSL and back. All bitmap operations reach their pixels
 * through ForEachPixel. The packed-bitmap functions hand these operations to AdjustDibRegion,
 * which copies bands of rows into a small 32-bit work bitmap, runs them there and copies the
 * result back.
 */
#include "image/ColorAdjust.h"

#include <algorithm>
#include <cstdint>

#include "image/DibRows.h"
#include "image/DisplayPixels.h"
#include "image/RowProgress.h"
#include "platform/core/BusyCursor.h"
#include "util/Colors.h"

namespace {

// Calls fn(pixel) for the four bytes of every pixel of the bitmap.
template <class Fn>
bool ForEachPixel(DeviceBitmap& bitmap, Fn&& fn)
{
    // The callback gets a work bitmap that may be shifted against the original: pixel (x, y) of
    // `part` lies at (x - dx, y - dy) in `work`.
    return orv::WithDisplayPixels(bitmap, bitmap.Bounds(), [&](DeviceBitmap& work, const Rect& part, int dx, int dy) {
        for (int y = part.top; y < part.bottom; ++y) {
            uint8_t* p = work.ScanLine(y - dy) + 4 * static_cast<size_t>(part.left - dx);
            for (int x = part.left; x < part.right; ++x, p += 4)
                fn(p);
        }
    });
}

bool MapThroughTable(DeviceBitmap& bitmap, const uint8_t (&table)[256])
{
    return ForEachPixel(bitmap, [&](uint8_t* p) {
        p[0] = table[p[0]];
        p[1] = table[p[1]];
        p[2] = table[p[2]];
    });
}

uint8_t ClampToByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

bool IsGrey(const uint8_t* p) { return p[0] == p[1] && p[1] == p[2]; }

void PixelToHsl(const uint8_t* p, double& h, double& s, double& l)
{
    h = s = l = 0.0;
    RgbToHsl(p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, h, s, l);
}

// Cuts off the fraction instead of rounding, so 0.5 becomes 127. An HSL round trip can therefore
// lower a channel slightly even when nothing was adjusted.
inline uint8_t UnitToByte(double v) { return static_cast<uint8_t>(std::clamp(static_cast<int>(v * 255.0), 0, 255)); }

void HslToPixel(double h, double s, double l, uint8_t* p)
{
    if (h == 1.0)
        h = 0.0;  // the conversion back takes hues below 1 only
    double r = 0, g = 0, b = 0;
    HslToRgb(h, s, l, r, g, b);
    p[0] = UnitToByte(b);
    p[1] = UnitToByte(g);
    p[2] = UnitToByte(r);
}

// Brings a hue back into 0..1 after adding a turn of at most one circle.
double WrapHue(double h)
{
    if (h >= 1.0)
        h -= 1.0;
    if (h < 0.0)
        h += 1.0;
    return h;
}

}  // namespace

bool AdjustBrightness(DeviceBitmap& bitmap, int percent)
{
    // Raising is twice as steep as lowering: -50 gives f = 50 and turns 200 into 100, while +50
    // gives f = 200, turning 100 into 200 and clamping 200 to 255.
    const int f = percent <= 0 ? percent + 100 : 2 * percent + 100;
    uint8_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = ClampToByte(f * c / 100);
    return MapThroughTable(bitmap, table);
}

bool AdjustContrast(DeviceBitmap& bitmap, int percent)
{
    // Channels move away from or towards 128, which itself stays. For +50, k is 250 and 100
    // becomes -70 + 128 = 58; for -100, k is 0 and every channel becomes 128.
    const int k = (percent > 0 ? 3 * percent : percent) + 100;
    uint8_t table[256];
    for (int c = 0; c < 256; ++c)
        table[c] = ClampToByte(k * (c - 128) / 100 + 128);  // C++ division truncates toward zero
    return MapThroughTable(bitmap, table);
}

bool ShiftHue(DeviceBitmap& bitmap, int degrees)
{
    const double turn = degrees / 360.0;
    return ForEachPixel(bitmap, [&](uint8_t* p) {
        // A grey has no hue to turn, and skipping it also spares it the truncation of the HSL
        // round trip.
        if (IsGrey(p))
            return;
        double h, s, l;
        PixelToHsl(p, h, s, l);
        HslToPixel(WrapHue(h + turn), s, l, p);
    });
}

bool AdjustSaturation(DeviceBitmap& bitmap, int percent)
{
    return ForEachPixel(bitmap, [&](uint8_t* p) {
        // With a saturation of 0 a grey has no meaningful hue, so raising its saturation would
        // tint it with an arbitrary colour.
        if (IsGrey(p))
            return;
        double h, s, l;
        PixelToHsl(p, h, s, l);
        // Lowering scales towards 0 and raising covers part of the way to 1: a saturation of 0.4
        // becomes 0.2 at -50 and 0.7 at +50.
        if (percent < 0)
            s = s * (percent + 100) / 100.0;
        else
            s = s + (1.0 - s) * percent / 100.0;
        HslToPixel(h, std::clamp(s, 0.0, 1.0), l, p);
    });
}

bool ColorizeBitmap(DeviceBitmap& bitmap, int hue, int saturation)
{
    const double h = WrapHue(hue / 360.0);
    double s = saturation / 100.0;
    if (s == 1.0)
        s = 0.999;
    return ForEachPixel(bitmap, [&](uint8_t* p) {
        double ph, ps, l;
        // Only the lightness is used; the pixel's own hue and saturation are dropped, which is why
        // greys need no exception here.
        PixelToHsl(p, ph, ps, l);
        HslToPixel(h, s, l, p);
    });
}

bool AdjustOpacity(DeviceBitmap& bitmap, int percent, bool greyAlpha)
{
    return ForEachPixel(bitmap, [&](uint8_t* p) {
        double v = (greyAlpha ? p[2] : p[3]) / 255.0;
        // The limit falls between bytes 5 and 6 (5 / 255 is about 0.0196, 6 / 255 about 0.0235).
        // Pixels lowered to 5 or less can thus not be raised again by a later call.
        if (v <= 0.02)
            return;  // transparent pixels stay transparent
        if (percent < 0)
            v = v * (percent + 100) / 100.0;
        else
            v = v + (1.0 - v) * percent / 100.0;
        // For example, byte 128 at +50 goes from about 0.502 to 0.751 and is stored as 191.
        const uint8_t a = UnitToByte(std::clamp(v, 0.0, 1.0));
        p[3] = a;
        if (greyAlpha)
            p[0] = p[1] = p[2] = a;
    });
}

bool InvertDibSectionColors(DeviceBitmap& bitmap)
{
    return ForEachPixel(bitmap, [](uint8_t* p) {
        p[0] = static_cast<uint8_t>(255 - p[0]);
        p[1] = static_cast<uint8_t>(255 - p[1]);
        p[2] = static_cast<uint8_t>(255 - p[2]);
    });
}

// ---------------------------------------------------------------------------------------------
// Packed-bitmap wrappers

namespace {

// Runs `operations` on 32-bit copies of a region of a 24- or 32-bit packed bitmap (32 bits only
// when `only32`) and copies the results back. Every operation works pixel by pixel, so the region
// goes through a band of rows at a time: a large picture needs no second copy of itself, and the
// status bar can show the rows done.
template <class Ops>
bool AdjustDibRegion(PackedDib& dib, bool only32, int left, int top, int right, int bottom, bool showProgress,
                     Ops&& operations)
{
    orv::DibRows rows;
    // Depths are checked before anything is written, so a refused bitmap stays unchanged.
    if (!orv::OpenDibRows(dib, rows) || (rows.bitCount != 32 && (only32 || rows.bitCount != 24)))
        return false;
    Rect region(0, 0, rows.width, rows.height);
    if (left != -1 && top != -1 && right != -1 && bottom != -1) {
        // Turns the inclusive right and bottom into exclusive ones. Adding 1 in 64 bits keeps the
        // largest int from overflowing before it is cut to the image.
        const Rect wanted(left, top, static_cast<int>(std::min<int64_t>(int64_t{right} + 1, rows.width)),
                          static_cast<int>(std::min<int64_t>(int64_t{bottom} + 1, rows.height)));
        // A rectangle that misses the image counts as nothing to do, not as a failure.
        if (!region.Intersect(region, wanted))
            return true;
    }
    const int bytesPerPixel = rows.bitCount / 8;
    uint8_t* bits = dib.Data() + (rows.bits - dib.Data());
    // Rows are stored bottom-up while y counts from the top: in a picture 10 rows high, y = 0 is
    // stored row 9.
    auto storedRow = [&](int y) { return bits + rows.stride * static_cast<size_t>(rows.height - 1 - y); };

    constexpr int kBandRows = 64;
    DeviceBitmap work = DeviceBitmap::Create(region.Width(), std::min(kBandRows, region.Height()), DeviceBitmap::kDisplayBits);
    if (work.IsNull())
        return false;
    // Started only after the last early return above, so that both ways out below can end it
    // exactly once.
    BeginBusyCursor(false);
    RowProgress progress(showProgress && int64_t{region.Width()} * region.Height() > kPictureProgressPixels,
                         static_cast<uint32_t>(region.Height()));
    for (int band = region.top; band < region.bottom; band += kBandRows) {
        // A region of 150 rows runs as 64, 64 and 22. In the last band the operations also change
        // old rows left further down in `work`, but only `count` rows are copied back.
        const int count = std::min(kBandRows, region.bottom - band);
        for (int y = band; y < band + count; ++y) {
            const uint8_t* s = storedRow(y) + static_cast<size_t>(bytesPerPixel) * region.left;
            uint8_t* d = work.ScanLine(y - band);
            for (int x = region.left; x < region.right; ++x, s += bytesPerPixel, d += 4) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
                d[3] = bytesPerPixel == 4 ? s[3] : 255;
            }
        }
        // `operations` must treat each pixel on its own; one that looked at neighbouring rows
        // would show seams at the band edges.
        operations(work);
        for (int y = band; y < band + count; ++y) {
            uint8_t* d = storedRow(y) + static_cast<size_t>(bytesPerPixel) * region.left;
            const uint8_t* s = work.ScanLine(y - band);
            for (int x = region.left; x < region.right; ++x, d += bytesPerPixel, s += 4) {
                d[0] = s[0], d[1] = s[1], d[2] = s[2];
                if (bytesPerPixel == 4)
                    d[3] = s[3];
            }
        }
        // A false result stops the work after this band has been written back, so the rows done so
        // far keep their new colours although the function returns false.
        if (!progress.Add(static_cast<uint32_t>(count))) {
            EndBusyCursor();
            return false;
        }
    }
    EndBusyCursor();
    return true;
}

}  // namespace

bool AdjustDibBrightnessContrast(PackedDib& dib, int brightness, int contrast, int left, int top, int right,
                                 int bottom, bool showProgress)
{
    if (brightness == 0 && contrast == 0)
        return true;
    // The order matters because each step clamps. With brightness 100 and contrast -50, a channel
    // of 100 becomes 255 and then 191; the other way round it would become 114 and then 255.
    return AdjustDibRegion(dib, false, left, top, right, bottom, showProgress, [&](DeviceBitmap& work) {
        if (brightness != 0)
            AdjustBrightness(work, brightness);
        if (contrast != 0)
            AdjustContrast(work, contrast);
    });
}

bool AdjustDibHueSaturation(PackedDib& dib, int hue, int saturation, int brightness, bool colorize, int left, int top,
                            int right, int bottom, bool showProgress)
{
    if (hue == 0 && saturation == 0 && brightness == 0 && !colorize)
        return true;
    return AdjustDibRegion(dib, false, left, top, right, bottom, showProgress, [&](DeviceBitmap& work) {
        if (colorize) {
            if (brightness != 0)
                AdjustBrightness(work, brightness);
            // Maps the ranges -180..180 and -100..100 onto the 0..360 and 0..100 that
            // ColorizeBitmap takes. With both at 0 the picture still gets hue 180 and saturation
            // 50, so the flag alone is enough to cause a change.
            ColorizeBitmap(work, hue + 180, saturation / 2 + 50);
            return;
        }
        if (hue != 0)
            ShiftHue(work, hue);
        if (saturation != 0)
            AdjustSaturation(work, saturation);
        if (brightness != 0)
            AdjustBrightness(work, brightness);
    });
}

bool AdjustDibOpacity(PackedDib& dib, int opacity, int left, int top, int right, int bottom, bool showProgress)
{
    // Returns before the depth is looked at, so an opacity of 0 gives true even for a bitmap that
    // is not 32 bits.
    if (opacity == 0)
        return true;
    return AdjustDibRegion(dib, true, left, top, right, bottom, showProgress,
                           [&](DeviceBitmap& work) { AdjustOpacity(work, opacity, false); });
}

bool InvertDibColors(PackedDib& dib, int left, int top, int right, int bottom, bool showProgress)
{
    // There is no neutral setting to skip: each call inverts, and a second call on the same
    // rectangle restores the colours.
    return AdjustDibRegion(dib, false, left, top, right, bottom, showProgress,
                           [](DeviceBitmap& work) { InvertDibSectionColors(work); });
}
