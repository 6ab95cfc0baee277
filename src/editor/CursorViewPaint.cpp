// Painting of the editing area: rings around the image, the zoomed image over the checkerboard
// through a back buffer, the grid, and the overlays (marching selection frame with handles,
// hot-spot markers, rubber bands) drawn over the buffer at each paint.

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cstring>
#include <vector>

#include "settings/AppSettings.h"
#include "cursor/CursorModelSettings.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "editor/EditorGeometry.h"
#include "editor/FormatListBars.h"
#include "image/AlphaBlend.h"
#include "image/ColorCodes.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include <QMdiArea>
#include "tools/ColorQueries.h"
#include "tools/DrawTool.h"
#include "tools/ToolFill.h"
#include "ui/BitmapHelpers.h"
#include "ui/DrawUtil.h"
#include "ui/UiResources.h"

namespace {

// Swaps red and blue and sets the top byte, since a COLORREF holds red in its low byte and the
// 32-bit buffer holds blue there: 0x00112233 becomes 0xFF332211.
uint32_t Raw(uint32_t colorref) {
    return 0xFF000000u | ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

// The 64 x 64 backdrop of transparent pixels: the checkerboard of the settings' style and two
// colours (style 0: the first colour alone), and for each of its rows how many rows from there
// on are the same.
struct TransparencyBackdrop {
    int generation = 0;  // counts the rebuilds, so that every view renders the new one
    int style = -1;
    uint32_t colors[2] = {0, 0};
    DeviceBitmap tile;
    int sameRows[64] = {};

    // Made again when Preferences change the style or the colours.
    void Follow(const CAppSettings& s) {
        // The null test makes the first call build the tile whatever the settings hold.
        if (!tile.IsNull() && style == s.TransparencyStyle && colors[0] == s.TransparentColor1 &&
            colors[1] == s.TransparentColor2)
            return;
        ++generation;
        style = s.TransparencyStyle, colors[0] = s.TransparentColor1, colors[1] = s.TransparentColor2;
        QImage pattern;
        MakePatternBitmap(&pattern, style, colors[0], colors[1], 64, 64);
        // RGB32 has the tile's 4 bytes per pixel, which the row copies and comparisons of 4 * 64
        // bytes rely on.
        pattern = pattern.convertToFormat(QImage::Format_RGB32);
        tile = DeviceBitmap::Create(64, 64, 32);
        for (int y = 0; y < 64; ++y) std::memcpy(tile.ScanLine(y), pattern.constScanLine(y), 4 * 64);
        // Filled from the bottom up, since each count builds on the row below. If rows 56 to 63
        // are alike and row 55 differs, entry 63 is 1, entry 56 is 8 and entry 55 starts again at
        // 1. No count reaches past row 63, so a band cannot run over the tile's end.
        for (int y = 63; y >= 0; --y)
            sameRows[y] = y < 63 && std::memcmp(tile.ScanLine(y), tile.ScanLine(y + 1), 4 * 64) == 0 ? sameRows[y + 1] + 1 : 1;
    }
};

// One backdrop serves all views. Each call checks the settings first, and a view learns of a
// rebuild by comparing generation with the number it stored at its last rendering.
TransparencyBackdrop& Backdrop() {
    static TransparencyBackdrop backdrop;
    backdrop.Follow(g_settings);
    return backdrop;
}

// The two-tone pattern of the marching frame and the hot-spot marker (bitmap 1183).
QImage PatternImage() {
    static QImage pattern;
    if (pattern.isNull()) {
        InitEditorResources();
        pattern.load(QStringLiteral(":/res/BITMAP/1183"));
        if (pattern.isNull()) {
            // The substitute has diagonal stripes that repeat every 8 pixels, so the animation
            // phases, which run modulo 8, wrap without a jump.
            pattern = QImage(8, 8, QImage::Format_RGB32);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) pattern.setPixel(x, y, ((x + y) % 8) < 4 ? 0xFF000000u : 0xFFFFFFFFu);
        }
    }
    return pattern;
}

// The image borrows the bitmap's memory and copies nothing, so it must not outlive the bitmap.
QImage Wrap(const DeviceBitmap& b) {
    return QImage(b.Bits(), b.Width(), b.Height(), b.BytesPerLine(), QImage::Format_RGB32);
}

// Each bar is thick + 1 pixels wide, and the bottom and right ones end one pixel past the
// rectangle: with top 0, height 10 and thick 2, the bars cover rows 0 to 2 and 8 to 10.
void FillBars(QPainter& p, const QRect& m, int thick, const QBrush& brush) {
    p.fillRect(QRect(m.left(), m.top(), m.width(), thick + 1), brush);
    p.fillRect(QRect(m.left(), m.bottom() - thick + 1, m.width(), thick + 1), brush);
    p.fillRect(QRect(m.left(), m.top(), thick + 1, m.height()), brush);
    p.fillRect(QRect(m.right() - thick + 1, m.top(), thick + 1, m.height()), brush);
}

}  // namespace

// Renders the given image and mask into m_bmpBuffer, not onto the screen. imageRect is in image
// pixels with right and bottom exclusive; null means the whole picture. Overlays are left to
// paintEvent, so they can move without a new rendering.
void CCursorView::PaintEditor(const DeviceBitmap& imageIn, const DeviceBitmap& maskIn, const Rect* imageRect) {
    CCursorObject* f = GetCurrentObject();
    if (!f || imageIn.IsNull() || maskIn.IsNull()) return;
    const int W = f->m_nWidth, H = f->m_nHeight, z = m_nZoom;
    // A floating selection is shown composed into copies.
    DeviceBitmap imageCopy, maskCopy;
    const DeviceBitmap* image = &imageIn;
    const DeviceBitmap* mask = &maskIn;
    // Composing into copies leaves the caller's bitmaps unmerged, so the selection can still be
    // moved or resized.
    if (f->m_bSelectionActive && f->m_pFloatImage && f->m_pFloatMask) {
        imageCopy = CopyBitmap(imageIn), maskCopy = CopyBitmap(maskIn);
        const Rect& s = f->m_rcSelection;
        f->ComposeFloating(s.left, s.top, s.right, s.bottom, imageCopy, maskCopy, f->m_pFloatImage.get(),
                           f->m_pFloatMask.get(), g_settings.TransparentCopy != 0, orv::CursorBackgroundColor(), false,
                           f->m_bBehindImage);
        image = &imageCopy, mask = &maskCopy;
    }
    Rect r = imageRect ? *imageRect : Rect(0, 0, W, H);
    r.left = std::clamp(r.left, 0, W), r.right = std::clamp(r.right, 0, W);
    r.top = std::clamp(r.top, 0, H), r.bottom = std::clamp(r.bottom, 0, H);
    // Packs the zoomed width and height into one number. When it changes, the buffer is replaced
    // and the region widened to the whole picture, because a new buffer holds nothing worth
    // keeping around a partial region.
    const int key = ((W * z) << 16) | (H * z);
    if (key != m_nBufferKey || m_bmpBuffer.IsNull()) {
        m_nBufferKey = key;
        m_bmpBuffer = DeviceBitmap::Create(W * z + 10, H * z + 20, 32);
        r = Rect(0, 0, W, H);
    }
    if (m_bmpBuffer.IsNull() || r.IsEmpty()) return;
    const TransparencyBackdrop& backdrop = Backdrop();
    // Stored so that paintEvent can tell when the checkerboard has been rebuilt since this
    // rendering.
    m_nBackdropGeneration = backdrop.generation;
    const DeviceBitmap& checker = backdrop.tile;
    // The region (closing line included) over the checkerboard, which stays aligned to its
    // 64-pixel tiles; the buffer outside the region keeps what it shows.
    const int cx0 = r.left * z, cy0 = r.top * z;
    // The extra 1 takes in the closing line: for a region from 2 to 4 at zoom 8, the columns run
    // from 16 to 32 and cx1 is 33.
    const int cx1 = std::min(r.right * z + 1, W * z + 1), cy1 = std::min(r.bottom * z + 1, H * z + 1);
    const int bx = r.left * z, bw = r.Width() * z;
    const bool grid = m_bShowGrid && g_settings.GridStyle != 2;
    const int s = editor::GridStep(z);
    const uint32_t gridColor = Raw(g_settings.GridColor);
    const uint32_t strong = Raw(DarkenColor(g_settings.GridColor, 3));
    const bool strongOn = g_settings.GridStrongerLine != 0;
    const int every = g_settings.GridStrongerPixelCount;
    // Lines are drawn across the region only: the rest of the buffer already holds them.
    std::vector<int> gridColumns, strongColumns;
    if (grid) {
        // Starts at the multiple of s at or before the region, so that lines keep their places
        // whatever part is redrawn: with s of 4 and a left of 6, x starts at 4, which is skipped,
        // and goes on to 8.
        for (int x = r.left / s * s; x < W && x <= r.right + 1; x += s)
            if (x >= r.left && x * z < m_bmpBuffer.Width()) gridColumns.push_back(x * z);
        // Goes pixel by pixel instead of in steps of s, as IsStrongerLine decides for each
        // position by itself.
        for (int x = r.left; x <= std::min(r.right + 1, W); ++x)
            if (editor::IsStrongerLine(x, W, z, strongOn, every) && x * z < m_bmpBuffer.Width()) strongColumns.push_back(x * z);
    }
    // Every band of rows that shows one image row over the same backdrop row is one row
    // repeated: it is drawn once and copied.
    const size_t rowBytes = 4 * static_cast<size_t>(cx1 - cx0);
    for (int y = cy0; y < cy1;) {
        const int sy = y / z;
        // A band ends at the next image row, at a change in the backdrop or at the region's end,
        // whichever is first. At zoom 10 with backdrop squares 8 rows high, the first bands are
        // rows 0 to 7, 8 to 9 and 10 to 15.
        const int end = std::min({(sy + 1) * z, y + backdrop.sameRows[y % 64], cy1});
        auto* row = reinterpret_cast<uint32_t*>(m_bmpBuffer.ScanLine(y));
        const auto* tile = reinterpret_cast<const uint32_t*>(checker.ScanLine(y % 64));
        // The tile is indexed by buffer position, not by distance from the region's edge, so a
        // partial redraw meets the squares around it.
        for (int x = cx0; x < cx1; ++x) row[x] = tile[x % 64];
        // The closing row belongs to no image row of the region; for a region that reaches H, sy
        // would be past the last row of the bitmap.
        if (sy < r.bottom) {
            if (f->m_bAlpha) {
                AlphaBlendImageWithMask(m_bmpBuffer, bx, y, bw, 1, *image, *mask, r.left, sy, r.Width(), 1);
            } else {
                // The AND keeps the backdrop where the mask is white and clears it where the mask
                // is black; the XOR then puts the image in. A white mask over a black image pixel
                // therefore shows the checkerboard, so the two calls must stay in this order.
                StretchBlt(m_bmpBuffer, bx, y, bw, 1, *mask, r.left, sy, r.Width(), 1, RasterOp::SrcAnd);
                StretchBlt(m_bmpBuffer, bx, y, bw, 1, *image, r.left, sy, r.Width(), 1, RasterOp::SrcInvert);
            }
        }
        // Plain columns come first, so that a stronger line wins where both fall on the same x.
        for (const int x : gridColumns) row[x] = gridColor;
        for (const int x : strongColumns) row[x] = strong;
        for (int k = y + 1; k < end; ++k) {
            auto* copy = reinterpret_cast<uint32_t*>(m_bmpBuffer.ScanLine(k));
            std::memcpy(copy + cx0, row + cx0, rowBytes);
            // A line just past the region is drawn down the region's rows.
            for (const int x : gridColumns)
                if (x >= cx1) copy[x] = gridColor;
            for (const int x : strongColumns)
                if (x >= cx1) copy[x] = strong;
        }
        y = end;
    }
    const uint32_t white = 0xFFFFFFFFu;
    // With the grid off, the extra column and row after the picture are painted white, over the
    // checkerboard drawn there.
    if (!m_bShowGrid) {
        m_bmpBuffer.FillRaw(Rect(W * z, 0, W * z + 1, H * z + 1), white);
        m_bmpBuffer.FillRaw(Rect(0, H * z, W * z + 1, H * z + 1), white);
        return;
    }
    // Reached when the grid is shown with GridStyle 2, which sets single pixels at multiples of
    // the zoom instead of drawing lines.
    if (!grid) {
        for (int y = 0; y <= H; y += s)
            if (y >= r.top && y <= r.bottom + 1)
                for (int x = std::max(r.left, 0); x <= std::min(r.right + 1, W); ++x)
                    m_bmpBuffer.SetRaw(x * z, y * z, gridColor);
        return;
    }
    // Horizontal lines; the stronger columns stay over the plain lines.
    const int rx0 = cx0, rx1 = cx1;
    for (int y = r.top / s * s; y < H && y <= r.bottom + 1; y += s)
        if (y >= r.top) {
            m_bmpBuffer.FillRaw(Rect(rx0, y * z, rx1, y * z + 1), gridColor);
            if (y * z < cy0 || y * z >= cy1) continue;
            auto* row = reinterpret_cast<uint32_t*>(m_bmpBuffer.ScanLine(y * z));
            // The plain line just filled has cut through the stronger columns, so their crossings
            // are put back.
            for (const int x : strongColumns) row[x] = strong;
        }
    // Drawn last, over the plain lines. The loop includes H, so the closing line is tested as
    // well, which the plain loop above stops short of.
    for (int y = r.top; y <= std::min(r.bottom + 1, H); ++y)
        if (editor::IsStrongerLine(y, H, z, strongOn, every)) m_bmpBuffer.FillRaw(Rect(rx0, y * z, rx1, y * z + 1), strong);
}

// Shows the given bitmaps at once, which may be a tool's preview and not the object's own. The
// buffer is then marked valid, so later exposures keep showing this picture until something
// invalidates it.
void CCursorView::PaintEditorNow(const DeviceBitmap& image, const DeviceBitmap& mask, const Rect* imageRect) {
    PaintEditor(image, mask, imageRect);
    m_bBufferValid = true;
    // The buffer now holds the tool's picture: the paint below must not render over it.
    m_bPaintingNow = true;
    const QRect screen = ImageScreenRect();
    QRect dirty = screen;
    if (imageRect)
        dirty = QRect(screen.left() + imageRect->left * m_nZoom, screen.top() + imageRect->top * m_nZoom,
                      imageRect->Width() * m_nZoom + 1, imageRect->Height() * m_nZoom + 1);
    // repaint() runs paintEvent before it returns, so the flag is still set there; update() would
    // paint after it had been cleared.
    repaint(dirty.intersected(rect()));
    m_bPaintingNow = false;
}

// Paints in layers: the surroundings, the finished buffer, then the selection frame, the hot-spot
// marker and the rubber bands directly on the widget.
void CCursorView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect clip = event->rect();
    CCursorObject* f = GetCurrentObject();
    const uint32_t bg = g_settings.BackgroundColor;
    if (!f) {
        p.fillRect(clip, ColorRefToQColor(bg));
        return;
    }
    // Background rings around the image and the surrounding area.
    const QRect img = ImageScreenRect();
    QRect ring = img;
    for (int i = 0; i < 3; ++i) {
        ring.adjust(-1, -1, 1, 1);
        p.setPen(Qt::white);
        // With a one-pixel pen drawRect covers one column and one row more than the rectangle's
        // size, hence the -1 here and below.
        p.drawRect(ring.adjusted(0, 0, -1, -1));
    }
    ring.adjust(-1, -1, 1, 1);
    p.setPen(ColorRefToQColor(bg));
    p.drawRect(ring.adjusted(0, 0, -1, -1));
    ring.adjust(-1, -1, 1, 1);
    p.setPen(ColorRefToQColor(DarkenColor(bg, 3)));
    p.drawRect(ring.adjusted(0, 0, -1, -1));
    QRegion outside(rect());
    // Taking out the image and its five rings lets the background fill follow the rings without
    // covering them.
    outside -= ring;
    p.setClipRegion(outside);
    p.fillRect(rect(), ColorRefToQColor(bg));
    // Spans the scrolled content but at least the widget, and begins at minus the scroll position
    // so that the three light frames move with the content.
    QRect t(-ScrollPos(), QSize(std::max(ring.right() + 11 + ScrollPos().x(), width()),
                                std::max(ring.bottom() + 11 + ScrollPos().y(), height())));
    for (const int step : {6, 4, 2}) {
        p.setPen(ColorRefToQColor(LightenColor(bg, step)));
        p.drawRect(t.adjusted(0, 0, -1, -1));
        t.adjust(1, 1, -1, -1);
    }
    p.setClipping(false);
    // The buffer is rendered whole after a change of the format or the view; other paints
    // (exposure, the markers) show it as it is, a tool's preview included.
    if (!m_bPaintingNow && (!m_bBufferValid || m_nBackdropGeneration != Backdrop().generation)) {
        PaintEditor(f->m_bmpImage, f->m_bmpMask, nullptr);
        m_bBufferValid = true;
        // A complete rendering from the object's bitmaps has wiped any tool preview, so there is
        // none left to remove.
        m_rectPreview = Rect();
    }
    if (!m_bmpBuffer.IsNull()) p.drawImage(img.topLeft(), Wrap(m_bmpBuffer), QRect(0, 0, img.width(), img.height()));
    // Overlays.
    const int z = m_nZoom;
    const QImage pattern = PatternImage();
    if (m_bActive && f->m_rcSelection.left != -1 && f->m_rcSelection.right != -1) {
        const Rect fr = editor::SelectionFrame(f->m_rcSelection, z, img.left(), img.top());
        QBrush brush(pattern);
        // Shifting the pattern by the phase that AnimateSelection advances makes the frame march.
        brush.setTransform(QTransform::fromTranslate(m_nFramePhase, m_nFramePhase));
        const QRect q(fr.left, fr.top, fr.Width(), fr.Height());
        p.fillRect(QRect(q.left(), q.top(), q.width(), 2), brush);
        p.fillRect(QRect(q.left(), q.bottom(), q.width(), 2), brush);
        p.fillRect(QRect(q.left(), q.top(), 2, q.height()), brush);
        p.fillRect(QRect(q.right(), q.top(), 2, q.height()), brush);
        if (f->m_bSelectionActive && !m_bSetHotSpotMode) {
            const bool focused = hasFocus();
            p.setPen(focused ? QColor(0x50, 0x50, 0x50) : QColor(0xA0, 0xA0, 0xA0));
            p.setBrush(focused ? QColor(0xB8, 0xBC, 0xCD) : QColor(Qt::white));
            const int kw = q.width() - 1, kh = q.height() - 1;
            // The eight handles go clockwise from the top left corner: corners and edge middles in
            // turn.
            const int xs[8] = {q.left(),      q.left() + kw / 2, q.left() + kw, q.left() + kw,
                               q.left() + kw, q.left() + kw / 2, q.left(),      q.left()};
            const int ys[8] = {q.top(),      q.top(),      q.top(),      q.top() + kh / 2,
                               q.top() + kh, q.top() + kh, q.top() + kh, q.top() + kh / 2};
            // Six pixels plus the pen make a 7-pixel square centred on its point.
            for (int i = 0; i < 8; ++i) p.drawRect(QRect(xs[i] - 3, ys[i] - 3, 6, 6));
        }
    }
    const CIconImage& icon = f->m_iconImage;
    const QRect m(img.left() + icon.m_wHotSpotX * z, img.top() + icon.m_wHotSpotY * z, z + 1, z + 1);
    if (m_bSetHotSpotMode || m_nHotSpotFlash) {
        QBrush brush(pattern);
        brush.setTransform(QTransform::fromTranslate(m_nHotSpotPhase, m_nHotSpotPhase));
        // The counter falls by one per AnimateSelection call, so even values in white and odd ones
        // in the pattern make the marker blink.
        if (m_nHotSpotFlash && m_nHotSpotFlash % 2 == 0) brush = QBrush(Qt::white);
        FillBars(p, m.adjusted(0, 0, 1, 1), 3, brush);
    } else if (m_bShowHotSpot) {
        // Folds the pulse into a rise and fall of grey: 224 gives 224, 256 gives 254 and 480 gives
        // 30.
        const int g = m_nHotSpotPulse >= 256 ? 510 - m_nHotSpotPulse : m_nHotSpotPulse;
        FillBars(p, m.adjusted(0, 0, 1, 1), 2, QBrush(QColor(std::min(g, 255), std::min(g, 255), std::min(g, 255))));
    }
    // Rubber bands of the selection tool (inverted lines).
    if (!m_rubberBands.empty()) {
        // Inverting what lies below keeps the lines visible on almost any colour.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setBrush(Qt::NoBrush);
        p.setPen(Qt::white);
        // Moves the top left corner in by one pixel so that the band does not cover the grid line
        // there.
        const int d = m_bShowGrid && z > 3 ? 1 : 0;
        for (const Rect& r : m_rubberBands) {
            // The band's right and bottom are inclusive, hence the + 1: at zoom 8 with d of 1,
            // pixels 2 to 3 give corners at 17 and 31 from the image's left edge.
            const QRect a(QPoint(r.left * z + img.left() + d, r.top * z + img.top() + d),
                          QPoint((r.right + 1) * z + img.left() - 1, (r.bottom + 1) * z + img.top() - 1));
            p.drawRect(a);
            if (a.width() > 2 && a.height() > 2) p.drawRect(a.adjusted(1, 1, -1, -1));
        }
    }
}

// Works as a toggle: drawing the same rectangle a second time removes it, so a caller must pass
// exactly the coordinates it drew before. A left of -1 means no rectangle.
void CCursorView::DrawRubberBand(const Rect& r) {
    if (r.left == -1) return;
    const auto it = std::find(m_rubberBands.begin(), m_rubberBands.end(), r);
    if (it != m_rubberBands.end()) {
        m_rubberBands.erase(it);
    } else {
        m_rubberBands.push_back(r);
    }
    update();
}

// Shows what the current tool would paint at the hovered pixel. The footprint goes into copies of
// the image and mask, so the object stays unchanged and RemoveShapePreview can restore the view
// from it.
void CCursorView::PreviewShape() {
    CCursorObject* f = GetCurrentObject();
    CDrawTool* tool = m_nTool >= 0 && m_nTool < kDrawToolCount ? g_pDrawTools[m_nTool] : nullptr;
    if (!f || !tool || m_ptImage.x < 0) return;
    DeviceBitmap image = CopyBitmapForDisplay(f->m_bmpImage);
    DeviceBitmap mask = f->m_bAlpha ? CopyBitmap(f->m_bmpMask) : CopyBitmap(f->m_bmpMask);
    if (image.IsNull() || mask.IsNull()) return;
    Rect footprint;
    if (f->m_bAlpha) {
        DeviceBitmap shape = DeviceBitmap::Create(f->m_nWidth, f->m_nHeight, 32);
        tool->DrawFootprint(shape, m_ptImage.x, m_ptImage.y, footprint, m_nBrushShape);
        ColorCode c1 = GetForegroundColor(), c2 = GetBackgroundColor(f->m_nBitCount);
        int a1 = GetForegroundOpacity(), a2 = GetBackgroundOpacity();
        // Colour and opacity swap together, so that each opacity stays with its own colour.
        if (m_bRightButton) std::swap(c1, c2), std::swap(a1, a2);
        a1 = PaintedOpacity(*f, c1, a1), a2 = PaintedOpacity(*f, c2, a2);
        bool erase = false;
        // A fully transparent plain fill would leave nothing to compose. The shape is rendered
        // opaque instead, and erase tells ComposeFloating to treat it as a removal. This must
        // follow PaintedOpacity, which can change a1.
        if (a1 == 0 && m_nFillMode == 0) c1 = 0, a1 = 255, erase = true;
        DeviceBitmap outImage, outAlpha;
        const int mode = m_nFillMode + (m_bReflectedFill ? FILL_REFLECTED : 0);
        if (!RenderSmoothShape(shape, 1, outImage, outAlpha, orv::ResolveColorCode(c1), a1, orv::ResolveColorCode(c2),
                               a2, mode, nullptr))
            return;
        f->ComposeFloating(0, 0, f->m_nWidth - 1, f->m_nHeight - 1, image, mask, &outImage, &outAlpha, true,
                           orv::CursorBackgroundColor(), erase, f->m_bBehindImage);
    } else {
        const ColorCode color = m_bRightButton ? GetBackgroundColor(f->m_nBitCount) : GetForegroundColor();
        SetToolBounds(nullptr);
        CBrush brushImage, brushMask;
        MakeToolBrushes(*f, color, m_bRightButton ? GetBackgroundOpacity() : GetForegroundOpacity(), brushMask,
                        brushImage);
        DeviceBitmap shape = DeviceBitmap::Create(f->m_nWidth, f->m_nHeight, 1);
        // The one-bit shape starts as all ones, so the footprint is told apart by the pixels the
        // tool changes in it.
        shape.FillRaw(shape.Bounds(), 1);
        tool->DrawFootprint(shape, m_ptImage.x, m_ptImage.y, footprint, m_nBrushShape);
        // The same shape is applied twice with different brushes, so colour and transparency
        // change at the same pixels.
        PaintToolFill(*this, shape, image, brushImage, false);
        PaintToolFill(*this, shape, mask, brushMask, true);
    }
    Rect repaintRect = footprint;
    // The last footprint is included because the fresh copies no longer contain it, and redrawing
    // its area removes it from the screen.
    if (!m_rectPreview.IsEmpty()) repaintRect.Union(footprint, m_rectPreview);
    PaintEditorNow(image, mask, &repaintRect);
    m_rectPreview = footprint;
}

void CCursorView::RemoveShapePreview() {
    CCursorObject* f = GetCurrentObject();
    if (!f || m_rectPreview.IsEmpty()) return;
    const Rect r = m_rectPreview;
    // Cleared before painting, so that a further call finds nothing to do.
    m_rectPreview = Rect();
    PaintEditorNow(f->m_bmpImage, f->m_bmpMask, &r);
}

// Advances each animation by one step and asks for a repaint of just the areas touched. The buffer
// is not rendered again, as these markers are drawn over it.
void CCursorView::AnimateSelection() {
    ++m_nTick;
    if (!m_bActive) return;
    CCursorObject* f = GetCurrentObject();
    if (!f) return;
    const QRect img = ImageScreenRect();
    // The frame moves on every second tick, half as often as the hot-spot marker.
    if (m_nTick % 2 == 1 && f->m_rcSelection.left != -1) {
        m_nFramePhase = (m_nFramePhase + 1) % 8;
        const Rect fr = editor::SelectionFrame(f->m_rcSelection, m_nZoom, img.left(), img.top());
        // The margin takes in the handles, which stick out of the frame.
        update(QRect(fr.left - 4, fr.top - 4, fr.Width() + 9, fr.Height() + 9));
    }
    // When the count reaches zero, the marker may no longer be drawn at all, and the branches
    // below would then leave its last picture standing; a full repaint removes it.
    if (m_nHotSpotFlash > 0 && --m_nHotSpotFlash == 0) repaint();
    const CIconImage& icon = f->m_iconImage;
    // The bars cover m_nZoom + 3 pixels from the marker's edge; starting one pixel earlier, this
    // rectangle just reaches the last of them.
    const QRect m(img.left() + icon.m_wHotSpotX * m_nZoom - 1, img.top() + icon.m_wHotSpotY * m_nZoom - 1, m_nZoom + 4,
                  m_nZoom + 4);
    if (m_bSetHotSpotMode || m_nHotSpotFlash) {
        m_nHotSpotPhase = (m_nHotSpotPhase + 1) % 8;
        update(m);
    } else if (m_bShowHotSpot) {
        // Steps of 32 modulo 512 make one full pulse take 16 calls.
        m_nHotSpotPulse = (m_nHotSpotPulse + 32) % 512;
        update(m);
    }
    if (CAniFrameListBox* list = GetFrameListBox()) list->CheckSelection();
}

void CCursorView::IdleStep() {
    // The active view follows the document area's active window; only it animates.
    CMDIChildWnd* frame = GetParentFrame();
    // A view without a frame or an MDI area counts as active.
    const bool active = !frame || !frame->mdiArea() || frame->mdiArea()->activeSubWindow() == frame;
    // The lists and the status bar are refreshed on a change alone, not at every step.
    if (active != m_bActive) {
        m_bActive = active;
        RefreshImageLists();
        if (active) UpdateStatusBar();
        update();
    }
    AnimateSelection();
}
