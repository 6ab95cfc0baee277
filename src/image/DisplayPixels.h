#pragma once
// Small pieces shared by the pixel kernels that work on display-format bitmaps: raw 32-bit
// loads and stores, the integer blend, and a 32-bit view of any device bitmap (a monochrome one
// goes through a display-format copy that is blitted back afterwards).

#include <cstdint>
#include <cstring>

#include "image/DeviceBitmap.h"
#include "platform/core/Rect.h"

namespace orv {

inline uint32_t LoadPixel32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void StorePixel32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// One channel of the blend every drawing operation uses: (background x (255 - a) + foreground x a)
// / 255, truncating.
inline uint8_t BlendChannel(unsigned background, unsigned foreground, unsigned a)
{
    return static_cast<uint8_t>((background * (255 - a) + foreground * a) / 255);
}

// Blends blue, green and red of `fg` over `bg` (both B, G, R, ... bytes) into `out`; the fourth
// byte of `out` is not written.
inline void BlendPixel(const uint8_t* bg, const uint8_t* fg, unsigned a, uint8_t* out)
{
    out[0] = BlendChannel(bg[0], fg[0], a);
    out[1] = BlendChannel(bg[1], fg[1], a);
    out[2] = BlendChannel(bg[2], fg[2], a);
}

// Raw display pixel (0xAARRGGBB) of a colour 0x00BBGGRR, fourth byte 0.
inline uint32_t ColorrefToPixel(uint32_t c)
{
    return ((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16);
}

// Calls fn(work, part, dx, dy), `part` being the part of `area` inside the bitmap, with a
// display-format bitmap in which pixel (x, y) of `bitmap` lies at (x - dx, y - dy). A display-format bitmap is handed
// over itself; a monochrome one as a copy of that part, converted back after fn. False for a
// null bitmap; true without calling fn when the part is empty.
template <class Fn>
bool WithDisplayPixels(DeviceBitmap& bitmap, const Rect& area, Fn&& fn)
{
    if (bitmap.IsNull())
        return false;
    Rect part;
    if (!part.Intersect(area, bitmap.Bounds()))
        return true;
    if (!bitmap.IsMonochrome()) {
        fn(bitmap, part, 0, 0);
        return true;
    }
    DeviceBitmap work = CopyBitmapRectForDisplay(bitmap, part);
    if (work.IsNull())
        return false;
    fn(work, part, part.left, part.top);
    return BitBlt(bitmap, part.left, part.top, part.Width(), part.Height(), work, 0, 0);
}

// `src` as a w x h display-format bitmap, read from its top-left corner as a blit would (parts
// outside it 0): `src` itself when it already is one, else a copy made in `temp`. Null when the
// copy cannot be made or `src` is null.
inline const DeviceBitmap* DisplayView(const DeviceBitmap& src, int w, int h, DeviceBitmap& temp)
{
    if (src.IsNull())
        return nullptr;
    if (!src.IsMonochrome() && src.Width() == w && src.Height() == h)
        return &src;
    temp = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    if (temp.IsNull() || !BitBlt(temp, 0, 0, w, h, src, 0, 0))
        return nullptr;
    return &temp;
}

}  // namespace orv
