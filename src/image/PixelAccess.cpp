/*
 * Opens the bitmap's rows and decodes a single pixel; the public functions share that read but
 * report failure and alpha differently.
 */
#include "image/PixelAccess.h"

#include "image/DibRows.h"

namespace {

// The pixel as blue, green, red, alpha; false outside the bitmap or for an unreadable one.
bool ReadPixel(const PackedDib& dib, int x, int y, int& bitCount, uint8_t bgra[4])
{
    orv::DibRows rows;
    // The open comes first because the bounds tests use the width and height it fills in.
    if (!orv::OpenDibRows(dib, rows) || x < 0 || y < 0 || x >= rows.width || y >= rows.height)
        return false;
    bitCount = rows.bitCount;
    // Rows are stored bottom first while y counts from the top: with height 10, y = 0 reads stored
    // row 9.
    orv::DecodeRowBgra(rows, rows.height - 1 - y, x, 1, bgra);
    return true;
}

}  // namespace

bool GetDibPixel(const PackedDib& dib, int x, int y, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha)
{
    int bits = 0;
    uint8_t p[4];
    if (!ReadPixel(dib, x, y, bits, p))
        return false;
    blue = p[0];
    green = p[1];
    red = p[2];
    alpha = p[3];
    return true;
}

bool DibPixelEquals(const PackedDib& dib, int x, int y, COLORREF color)
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    return GetDibPixel(dib, x, y, r, g, b, a) && r == orv::RedOf(color) && g == orv::GreenOf(color) &&
           b == orv::BlueOf(color);
}

void GetDibPixelRgba(const PackedDib& dib, int x, int y, int* red, int* green, int* blue, int* alpha)
{
    int bits = 0;
    uint8_t p[4] = {0, 0, 0, 0};
    // A 15- or 16-bit pixel decodes successfully, so its values must be cleared here too.
    if (!ReadPixel(dib, x, y, bits, p) || bits == 15 || bits == 16) {
        p[0] = p[1] = p[2] = p[3] = 0;
    } else if (bits != 32) {
        // Replaces the 255 that decoding gives below 32 bits.
        p[3] = 0;
    }
    if (red)
        *red = p[2];
    if (green)
        *green = p[1];
    if (blue)
        *blue = p[0];
    if (alpha)
        *alpha = p[3];
}
