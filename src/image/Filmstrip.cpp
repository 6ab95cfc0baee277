#include "image/Filmstrip.h"

#include <cstdint>
#include <map>
#include <utility>

#include "image/Cdib.h"
#include "image/CropCanvas.h"
#include "image/PixelAccess.h"
#include "util/FileTypes.h"

namespace {

std::map<int, AnimationFrameReader>& FrameReaders()
{
    static std::map<int, AnimationFrameReader> readers;
    return readers;
}

}  // namespace

void RegisterAnimationFrameReader(int kind, AnimationFrameReader reader)
{
    if (reader)
        FrameReaders()[kind] = std::move(reader);
    else
        FrameReaders().erase(kind);
}

PackedDib LoadImageFileAsDib(const std::string& path)
{
    const int kind = GetFileKind(path);
    if (kind != FILEKIND_GIF && kind != FILEKIND_FLI && kind != FILEKIND_FLC && kind != FILEKIND_ANI)
        return nullptr;
    const auto it = FrameReaders().find(kind);
    if (it == FrameReaders().end() || !it->second)
        return nullptr;
    AnimationFrames frames;
    const int count = it->second(path, frames);
    return MakeFilmstrip(frames, count);
}

PackedDib MakeFilmstrip(AnimationFrames& frames, int frameCount)
{
    AnimationFrames taken = std::move(frames);
    frames.clear();
    if (frameCount < 2)
        return nullptr;

    PackedDib strip;
    int cellW = 0, cellH = 0;
    int cell = 0;
    for (std::unique_ptr<CDIB>& frame : taken) {
        if (!frame)
            continue;
        CDIB& f = *frame;
        f.BuildRgbTable(f.m_nColorBits);
        f.ApplyTransparentIndex();
        if (f.IsEmpty()) {
            frame.reset();
            continue;
        }
        if (f.m_nTransparentIndex == -1 && f.GetBitCount() < 32) {
            // The frame's background colour comes out as transparency.
            uint8_t r = 0, g = 0, b = 0, a = 0;
            GetDibPixel(f.m_hDIB, 0, 0, r, g, b, a);
            f.ConvertTo32(true, orv::MakeColorRef(r, g, b));
        }
        f.MakeSquare();

        if (!strip) {
            cellW = f.GetWidth();
            cellH = f.GetHeight();
            const int64_t width = int64_t{cellW} * frameCount;
            if (cellW <= 0 || width > kMaxDibSide)
                return nullptr;
            strip = CreateDib(static_cast<int>(width), cellH, 32);
            if (!strip)
                return nullptr;
        }
        if (f.GetWidth() != cellW || f.GetHeight() != cellH)
            f.Resize(cellW, cellH);
        if (cell < frameCount)  // more frames than the reader counted find no cell
            PasteDibAt(strip, f.m_hDIB, cellW * cell, 0);
        ++cell;
        frame.reset();
    }
    return strip;
}
