/*
 * Reads the frames of an animation file through a reader registered for its kind and lays them
 * side by side in one 32-bit strip. The loader checks the kind, runs the reader and passes the
 * frames on to the strip maker, which takes them over. That one makes two passes: the first
 * applies transparent indices and drops empty frames, so that one decision on keying the
 * background can be made from all of them; the second converts, squares, resizes and pastes each
 * frame and frees it. A stop request ends the work with a null result, which is kept apart from a
 * refusal.
 */
#include "image/Filmstrip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

#include "image/Cdib.h"
#include "image/CropCanvas.h"
#include "image/DibRows.h"
#include "image/PixelAccess.h"
#include "image/RowProgress.h"
#include "platform/core/Progress.h"
#include "util/FileTypes.h"

namespace {

std::map<int, AnimationFrameReader>& FrameReaders()
{
    // A local static is built on the first call, so a reader can be registered from another file's
    // static initialisation whatever the order.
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

PackedDib LoadImageFileAsDib(const std::string& path, bool* refused, int* framesInFile, int* framesRead)
{
    // All three outputs are cleared before the first return, so a caller never reads a stale value
    // after a null result.
    if (refused)
        *refused = false;
    if (framesInFile)
        *framesInFile = 0;
    if (framesRead)
        *framesRead = 0;
    const int kind = GetFileKind(path);
    if (kind != FILEKIND_GIF && kind != FILEKIND_FLI && kind != FILEKIND_FLC && kind != FILEKIND_ANI)
        return nullptr;
    const auto it = FrameReaders().find(kind);
    if (it == FrameReaders().end() || !it->second)
        return nullptr;
    AnimationFrames frames;
    int count = it->second(path, frames);
    // A read given up part way is no animation of fewer frames.
    if (orv::ReadStopped())
        return nullptr;
    // A file read in part (its frames past the memory budget): the strip holds the frames read.
    if (framesInFile)
        *framesInFile = count;
    // The count a format reports may exceed the frames delivered: with 40 reported and 25
    // delivered, framesInFile is 40 while framesRead and the strip's width in cells become 25.
    // Without the cut the strip would end in empty cells.
    if (kind != FILEKIND_ANI && count > static_cast<int>(frames.size()))
        count = static_cast<int>(frames.size());
    if (framesRead)
        *framesRead = count;
    return MakeFilmstrip(frames, count, refused);
}

namespace {

bool HasLessThanOpaquePixel(const CDIB& frame)
{
    orv::DibRows rows;
    // Only 32-bit frames are examined for alpha; other depths count as opaque here.
    if (!orv::OpenDibRows(frame.m_hDIB, rows) || rows.bitCount != 32)
        return false;
    for (int y = 0; y < rows.height; ++y) {
        const uint8_t* p = rows.Row(y);
        for (int x = 0; x < rows.width; ++x)
            if (p[4 * x + 3] != 255)
                return true;
    }
    return false;
}

// The top-left colour of the frame becomes transparent; the frame is 32 bits afterwards.
void KeyTopLeftColour(CDIB& frame)
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    // The colour must be read before the conversion, which is told to take it out.
    GetDibPixel(frame.m_hDIB, 0, 0, r, g, b, a);
    frame.ConvertTo32(true, orv::MakeColorRef(r, g, b));
}

}  // namespace

bool AnimationKeysBackground(const std::vector<const CDIB*>& frames)
{
    bool below32 = false;
    for (const CDIB* frame : frames) {
        if (!frame || frame->IsEmpty())
            continue;
        // One frame with transparency of its own settles the question for the whole animation,
        // whatever the others hold.
        if (frame->m_nTransparentIndex != -1 || HasLessThanOpaquePixel(*frame))
            return false;
        below32 = below32 || frame->GetBitCount() < 32;
    }
    return below32;
}

void PrepareAnimationFrame(CDIB& frame, bool keyBackground)
{
    if (keyBackground)
        KeyTopLeftColour(frame);
    else if (frame.GetBitCount() != 32)
        frame.ConvertTo32(false, 0);
}

int FilmstripCellSide(int side, int frameCount)
{
    if (side <= 0 || frameCount <= 0)
        return 0;
    // As wide as a bitmap may be, and its pixels within the block of one bitmap (the header
    // takes a little of it).
    int64_t cell = std::min<int64_t>(side, kMaxDibSide / frameCount);
    const uint64_t pixelsPerFrame = (kMaxDibBytes - 4096) / 4 / static_cast<uint64_t>(frameCount);
    // The root jumps straight to the limit, and cell - 1 makes every turn shrink even if the root
    // comes out rounded up. With 10000 pixels per frame, a cell of 300 becomes min(299, 100) =
    // 100, and 100 * 100 no longer exceeds the limit.
    while (cell > 0 && static_cast<uint64_t>(cell) * static_cast<uint64_t>(cell) > pixelsPerFrame)
        cell = std::min<int64_t>(cell - 1, static_cast<int64_t>(std::sqrt(static_cast<double>(pixelsPerFrame))));
    return static_cast<int>(cell);
}

PackedDib MakeFilmstrip(AnimationFrames& frames, int frameCount, bool* refused)
{
    if (refused)
        *refused = false;
    // The frames are taken over before any return, so the caller's list is empty afterwards even
    // when no strip is made.
    AnimationFrames taken = std::move(frames);
    frames.clear();
    if (frameCount < 2)
        return nullptr;
    const auto refuse = [refused] {
        if (refused)
            *refused = true;
        return nullptr;
    };

    std::vector<const CDIB*> read;
    int64_t pixels = 0;
    for (std::unique_ptr<CDIB>& frame : taken) {
        if (!frame)
            continue;
        if (orv::ReadStopped())
            return nullptr;
        frame->BuildRgbTable(frame->m_nColorBits);
        frame->ApplyTransparentIndex();
        // A frame left without a bitmap is dropped here; the second pass skips it and it uses up
        // no cell.
        if (frame->IsEmpty())
            frame.reset();
        else
            read.push_back(frame.get());
        if (frame)
            pixels += int64_t{frame->GetWidth()} * frame->GetHeight();
    }
    // These pointers are valid only until the second pass starts to free the frames.
    const bool keyBackground = AnimationKeysBackground(read);
    // Frame by frame; work that is asked to stop (orv::ReadStopped) makes no strip.
    RowProgress progress(pixels > kPictureProgressPixels, static_cast<uint32_t>(read.size()));

    PackedDib strip;
    int cellW = 0, cellH = 0;
    int cell = 0;
    for (std::unique_ptr<CDIB>& frame : taken) {
        if (!frame)
            continue;
        CDIB& f = *frame;
        // Keying comes before squaring: padding first could put transparent black in the corner
        // the key colour is read from.
        PrepareAnimationFrame(f, keyBackground);
        f.MakeSquare();

        if (!strip) {
            cellW = f.GetWidth();
            cellH = f.GetHeight();
            // A strip too long for one bitmap gets smaller cells, never fewer.
            const int side = std::max(cellW, cellH);
            const int fit = FilmstripCellSide(side, frameCount);
            // A failure from here on is a refusal, which the caller can tell from a file that is
            // no animation.
            if (fit <= 0)
                return refuse();
            if (fit < side) {
                cellW = std::max(1, static_cast<int>(int64_t{cellW} * fit / side));
                cellH = std::max(1, static_cast<int>(int64_t{cellH} * fit / side));
            }
            // The product cannot pass kMaxDibSide, because the cell side was limited for this
            // frame count above.
            strip = CreateDib(cellW * frameCount, cellH, 32);
            if (!strip)
                return refuse();
        }
        if (f.GetWidth() != cellW || f.GetHeight() != cellH)
            f.Resize(cellW, cellH);
        if (cell < frameCount)  // more frames than the reader counted find no cell
            PasteDibAt(strip, f.m_hDIB, cellW * cell, 0);
        ++cell;
        // Freed as soon as it is pasted, so the memory held by the frames falls while the work
        // goes on.
        frame.reset();
        if (!progress.Add())
            return nullptr;
    }
    // Still null when no frame had a bitmap, and then refused stays false.
    return strip;
}
