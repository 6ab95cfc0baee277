/*
 * Renders the transparency settings into two shared 8 x 8 pictures and publishes them, with both
 * colours, through globals.
 */
#include "settings/PrefsPatterns.h"

#include "settings/AppSettings.h"
#include "image/ColorBrush.h"
#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"
#include "ui/BitmapHelpers.h"

#include <QImage>

namespace {

DeviceBitmap PatternFromSettings(int density, uint32_t first, uint32_t second) {
    QImage pattern;
    MakePatternBitmap(&pattern, density, first, second, 8, 8);
    DeviceBitmap bmp = DeviceBitmap::Create(8, 8, 32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Going through single channels keeps the copy independent of how QRgb packs them.
            const QRgb p = pattern.pixel(x, y);
            bmp.SetPixel(x, y, orv::MakeColorRef(qRed(p), qGreen(p), qBlue(p)));
        }
    return bmp;
}

}  // namespace

void BuildSettingsPatterns(const CAppSettings& s) {
    g_clrTransparentColor1 = s.TransparentColor1;
    g_clrTransparentColor2 = s.TransparentColor2;
    // Every style other than 0 counts as density 1.
    const int density = s.TransparencyStyle != 0 ? 1 : 0;
    g_bmpTransparentPattern = PatternFromSettings(density, s.TransparentColor1, s.TransparentColor2);
    // The same density with the two colours swapped.
    g_bmpInversePattern = PatternFromSettings(density, s.TransparentColor2, s.TransparentColor1);
}
