// Flood fill.

#include <cstdlib>

#include "cursor/CursorObject.h"
#include "image/Cdib.h"
#include "image/Resample.h"
#include "platform/core/BusyCursor.h"
#include "tools/DrawTools.h"
#include "tools/ToolFill.h"
#include "tools/ToolRaster.h"

// Fills the connected area around the clicked pixel as soon as the button goes down, writing
// straight into the format's image and mask pair. Both routes turn a match map into a region with
// FloodRegion, then into a shape bitmap that a painter of the base class applies. With alpha,
// matching allows a tolerance and the shape is white on black for ComposeShape. Without alpha,
// matching is exact and the shape is black on white for PaintShapeIndexed. Either way the whole
// image is then repainted from the format itself.
CFloodFillTool::CFloodFillTool() : CDrawTool(TOOL_FLOOD_FILL) {}

// Every pixel is compared with the seed, not with its neighbour, so a soft gradient cannot carry
// the fill away step by step. A seed channel of 100 accepts 71 to 129. A seed outside the bitmap
// or a monochrome bitmap gives an all-zero map, which FloodRegion turns into an empty region.
std::vector<uint8_t> BuildToleranceMask(const DeviceBitmap& pixels, int seedX, int seedY) {
    const int W = pixels.Width(), H = pixels.Height();
    std::vector<uint8_t> match(static_cast<size_t>(W) * H, 0);
    if (seedX < 0 || seedY < 0 || seedX >= W || seedY >= H || pixels.IsMonochrome()) return match;
    const uint8_t* seed = pixels.ScanLine(seedY) + 4 * seedX;
    // For a seed of alpha 31 or less the colour is ignored and only a low alpha counts. Seed alpha
    // 31 accepts a pixel of alpha 79, while seed alpha 32 accepts alpha 3 to 61 and also compares
    // the colours.
    const bool opaqueSeed = seed[3] >= 32;
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = pixels.ScanLine(y);
        uint8_t* out = match.data() + static_cast<size_t>(y) * W;
        for (int x = 0; x < W; ++x) {
            const uint8_t* p = row + 4 * x;
            if (opaqueSeed)
                out[x] = std::abs(p[0] - seed[0]) < 30 && std::abs(p[1] - seed[1]) < 30 &&
                         std::abs(p[2] - seed[2]) < 30 && std::abs(p[3] - seed[3]) < 30;
            else
                out[x] = p[3] < 80;
        }
    }
    return match;
}

// Both vectors are row-major with one byte per cell. A bad seed, a map that is too short or an
// unmatched seed cell returns a region of zeros with the size of `match`.
std::vector<uint8_t> FloodRegion(const std::vector<uint8_t>& match, int W, int H, int seedX, int seedY) {
    std::vector<uint8_t> region(match.size(), 0);
    if (seedX < 0 || seedY < 0 || seedX >= W || seedY >= H || match.size() < static_cast<size_t>(W) * H)
        return region;
    auto at = [W](int x, int y) { return static_cast<size_t>(y) * W + x; };
    if (!match[at(seedX, seedY)]) return region;
    // Row spans on an explicit stack: no recursion, so any region size is safe.
    struct Seed {
        int x, y;
    };
    std::vector<Seed> stack{{seedX, seedY}};
    while (!stack.empty()) {
        const Seed s = stack.back();
        stack.pop_back();
        // A waiting seed may have been covered by a span filled after it was pushed. Skipping it
        // here avoids repeated work and lets the loop end.
        if (region[at(s.x, s.y)] || !match[at(s.x, s.y)]) continue;
        int l = s.x, r = s.x;
        while (l > 0 && match[at(l - 1, s.y)] && !region[at(l - 1, s.y)]) --l;
        while (r + 1 < W && match[at(r + 1, s.y)] && !region[at(r + 1, s.y)]) ++r;
        for (int x = l; x <= r; ++x) region[at(x, s.y)] = 1;
        for (int dy : {-1, 1}) {
            const int y = s.y + dy;
            if (y < 0 || y >= H) continue;
            bool inRun = false;
            // One seed per run of open cells is enough, because popping it widens the span both
            // ways, even past l and r. With l = 2, r = 6 and cells 2, 3 and 5 open, only 2 and 5
            // are pushed.
            for (int x = l; x <= r; ++x) {
                const bool open = match[at(x, y)] && !region[at(x, y)];
                if (open && !inRun) stack.push_back({x, y});
                inRun = open;
            }
        }
    }
    return region;
}

void CFloodFillTool::OnButtonDown(int x, int y, unsigned) {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    m_bFillFollowsShape = false;
    m_ptStart = {x, y};
    const int W = format->m_bmpImage.Width(), H = format->m_bmpImage.Height();

    if (format->m_bAlpha) {
        CDIB dib;
        format->GetDibWithAlpha(dib, true);
        if (dib.IsEmpty()) return;
        BeginBusyCursor(false);
        // Smooth edges: the tolerance is judged on three samples per pixel in each direction,
        // centred so that an edge gives the same coverage from every side.
        const int N = m_pView->IsSmoothEdges() ? 3 : 1;
        const PackedDib supersampled = N == 1 ? PackedDib() : SupersampleDib(dib.m_hDIB, N);
        const DeviceBitmap pixels = Dib32ToDibSection(N == 1 ? dib.m_hDIB : supersampled);
        // Takes the middle sample of the clicked pixel: x = 5 with N = 3 gives 16, the centre of
        // samples 15 to 17.
        const int sx = x * N + N / 2, sy = y * N + N / 2;
        // The region and shape below take their size from `pixels`, and ComposeShape expects
        // exactly N times the format's size. The busy cursor has to be ended on this exit too.
        if (pixels.IsNull() || pixels.Width() != N * W || pixels.Height() != N * H) {
            EndBusyCursor();
            return;
        }
        const std::vector<uint8_t> region =
            FloodRegion(BuildToleranceMask(pixels, sx, sy), pixels.Width(), pixels.Height(), sx, sy);
        DeviceBitmap shape = DeviceBitmap::Create(pixels.Width(), pixels.Height(), DeviceBitmap::kDisplayBits);
        if (!shape.IsNull()) {
            for (int py = 0; py < shape.Height(); ++py) {
                uint32_t* row = reinterpret_cast<uint32_t*>(shape.ScanLine(py));
                const uint8_t* in = region.data() + static_cast<size_t>(py) * shape.Width();
                // Only region cells are written; the others have to stay black, which ComposeShape
                // takes as outside the shape.
                for (int px = 0; px < shape.Width(); ++px)
                    if (in[px]) row[px] = 0x00FFFFFFu;
            }
            ComposeShape(shape, N, nullptr, format->m_bmpImage, format->m_bmpMask);
            m_pView->PaintEditorNow(format->m_bmpImage, format->m_bmpMask, nullptr);
        }
        EndBusyCursor();
        return;
    }

    // Formats without alpha: the exact colour in the same transparency state, no tolerance.
    m_pView->SetToolBounds(nullptr);
    const DeviceBitmap& image = format->m_bmpImage;
    const DeviceBitmap& mask = format->m_bmpMask;
    const uint32_t seedColor = image.GetPixel(x, y);
    // The mask state is part of the match, so two pixels with equal image colour but different
    // mask bits are not joined.
    const bool seedWhite = mask.GetPixel(x, y) == 0xFFFFFF;
    std::vector<uint8_t> match(static_cast<size_t>(W) * H, 0);
    for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px)
            match[static_cast<size_t>(py) * W + px] =
                image.GetPixel(px, py) == seedColor && (mask.GetPixel(px, py) == 0xFFFFFF) == seedWhite;
    const std::vector<uint8_t> region = FloodRegion(match, W, H, x, y);
    DeviceBitmap shape = DeviceBitmap::Create(W, H, 1);
    if (shape.IsNull()) return;
    // PaintShapeIndexed paints the black pixels, so the shape is first made white and the region
    // is then cut into it with zeros.
    FillMaskRect(shape, shape.Bounds(), true);
    for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px)
            if (region[static_cast<size_t>(py) * W + px]) shape.SetRaw(px, py, 0);
    PaintShapeIndexed(shape, format->m_bmpImage, format->m_bmpMask);
    m_pView->PaintEditorNow(format->m_bmpImage, format->m_bmpMask, nullptr);
}
