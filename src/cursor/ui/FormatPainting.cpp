/*
 * Paints cursor formats and two kinds of list row onto a QImage by way of display-format bitmaps.
 * The three plain draw functions have the format draw into a copy of the clipped target area,
 * which is then written back. The row functions first compose the row in a cell kept per thread,
 * switching between QPainter for backgrounds and text and the format's own drawing for the
 * thumbnail, and then put the cell on the target through the same copy.
 */
#include "cursor/ui/FormatPainting.h"

#include <QPainter>

#include <algorithm>
#include <cstring>

#include "cursor/CursorHooks.h"
#include "cursor/CursorObject.h"
#include "image/DisplayPixels.h"
#include "ui/DrawUtil.h"
#include "ui/UiResources.h"

// Q_INIT_RESOURCE must be expanded outside any namespace, which is why this function stands before
// cursorpaint. The static initializer runs it once, even with several threads calling.
void InitCursorUiResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(cursor_ui);
        return true;
    }();
    (void)done;
}

namespace cursorpaint {
namespace {

constexpr int kCellSide = 120;
constexpr uint32_t kWhite = 0xFFFFFF;

// Runs fn(work, left, top) on a display-format copy of the part of `area` inside the target,
// target pixel (x, y) lying at (x - left, y - top) of the copy, then copies the result back: all
// four bytes, or blue, green and red alone.
template <class Fn>
void WithRegion(QImage& dc, const Rect& area, bool allBytes, Fn&& fn) {
    if (dc.isNull()) return;
    if (dc.format() != QImage::Format_RGB32 && dc.format() != QImage::Format_ARGB32)
        dc.convertTo(QImage::Format_ARGB32);
    Rect r;
    // Clipping moves the origin, not the drawing: for x = -5 and width 32 the copy starts at
    // target column 0, so left is 0 and fn draws at x - left = -5, the first five columns falling
    // outside the copy.
    if (!r.Intersect(area, Rect(0, 0, dc.width(), dc.height()))) return;
    DeviceBitmap work = DeviceBitmap::Create(r.Width(), r.Height(), DeviceBitmap::kDisplayBits);
    if (work.IsNull()) return;
    const size_t rowBytes = 4 * static_cast<size_t>(r.Width());
    for (int j = 0; j < r.Height(); ++j)
        std::memcpy(work.ScanLine(j), dc.constScanLine(r.top + j) + 4 * static_cast<size_t>(r.left), rowBytes);
    fn(work, r.left, r.top);
    for (int j = 0; j < r.Height(); ++j) {
        uint8_t* d = dc.scanLine(r.top + j) + 4 * static_cast<size_t>(r.left);
        const uint8_t* s = work.ScanLine(j);
        if (allBytes) {
            std::memcpy(d, s, rowBytes);
            continue;
        }
        // The fourth byte of the target stays as it was, whatever the drawing left in the copy's.
        for (int i = 0; i < r.Width(); ++i, d += 4, s += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2];
    }
}

// The 120 x 120 cell list rows are painted in, kept for the thread's lifetime.
DeviceBitmap& Cell() {
    // Shared by the rows painted on a thread, so it still holds the previous row: both row
    // functions fill it before drawing.
    thread_local DeviceBitmap cell = DeviceBitmap::Create(kCellSide, kCellSide, DeviceBitmap::kDisplayBits);
    return cell;
}

// The cell as a picture QPainter draws into (the same memory).
QImage CellView(DeviceBitmap& cell) {
    // No pixels are copied, so the view must not outlive the cell. The row functions end their
    // painter in a block of its own before the format draws into the same memory.
    return QImage(cell.Bits(), cell.Width(), cell.Height(), cell.BytesPerLine(), QImage::Format_RGB32);
}

void PutCell(QImage& dc, DeviceBitmap& cell, int x, int y, int w, int h) {
    WithRegion(dc, Rect(x, y, x + w, y + h), false,
               [&](DeviceBitmap& work, int left, int top) { BitBlt(work, x - left, y - top, w, h, cell, 0, 0); });
}

// The format with its floating selection merged, stretched into the t x t square at (x, y)
// when it is larger, else centred in it.
void DrawThumbnail(DeviceBitmap& cell, const CCursorObject& format, int x, int y, int t) {
    DeviceBitmap image, mask;
    if (!format.GetMergedPair(image, mask)) return;
    const int fw = image.Width(), fh = image.Height();
    // A 16 x 16 format in a 32-pixel square is moved by (32 - 16) / 2 = 8 on both axes; a 64 x 32
    // one fills the square without keeping its proportions.
    if (fw > t || fh > t)
        format.DrawPair(cell, x, y, t, t, image, mask);
    else
        format.DrawPair(cell, (t - fw) / 2 + x, (t - fh) / 2 + y, fw, fh, image, mask);
}

const QImage& Picture(const char* name) {
    thread_local QImage badge, frameSelection;
    // There are two slots, and every name but FRAMESEL uses the badge's; a third picture needs a
    // slot of its own. A picture that failed to load stays null and is tried again at the next
    // call.
    QImage& kept = std::strcmp(name, "FRAMESEL") == 0 ? frameSelection : badge;
    if (kept.isNull()) {
        InitCursorUiResources();
        kept = orv::ui::LoadPngPicture(QString::fromLatin1(name));
    }
    return kept;
}

}  // namespace

void Draw(QImage& dc, const CCursorObject& format, int x, int y) {
    WithRegion(dc, Rect(x, y, x + format.m_bmpImage.Width(), y + format.m_bmpImage.Height()), false,
               [&](DeviceBitmap& work, int left, int top) { format.Draw(work, x - left, y - top); });
}

void DrawStretched(QImage& dc, const CCursorObject& format, int x, int y, int width, int height) {
    WithRegion(dc, Rect(x, y, x + width, y + height), false, [&](DeviceBitmap& work, int left, int top) {
        format.DrawStretched(work, x - left, y - top, width, height);
    });
}

void DrawAlphaBlended(QImage& dc, const CCursorObject& format, int x, int y) {
    WithRegion(dc, Rect(x, y, x + format.m_bmpImage.Width(), y + format.m_bmpImage.Height()), true,
               [&](DeviceBitmap& work, int left, int top) { format.DrawAlphaBlended(work, x - left, y - top); });
}

void DrawFormatListItem(QImage& dc, const CCursorObject& format, int x, int y, bool selected, int focusState,
                        bool names, int box, int width, int height) {
    DeviceBitmap& cell = Cell();
    const int w = std::min(width, kCellSide), h = std::min(height, kCellSide);
    if (cell.IsNull() || w <= 1 || h <= 1) return;
    const uint32_t window = orv::CursorWindowColor();
    cell.FillRaw(cell.Bounds(), orv::ColorrefToPixel(window));
    {
        QImage view = CellView(cell);
        QPainter p(&view);
        // R, right and bottom edges outside as for the fills and frames of a device context.
        const int right = w - 1;
        // With h = 54 and names shown, bottom is 53 + 18 = 71, and 69 for a selected row; the
        // copied height below is 54 + 15 = 69, so the selection ends with the last copied line.
        int bottom = h - 1 + (names ? 18 : 0);
        if (selected) {
            bottom -= 2;
            const bool focus = focusState != 0;
            const QRect r(0, 0, right, bottom);
            FillGradientRect(p, r, focus ? MakeColorRef(228, 240, 253) : MakeColorRef(248, 248, 248),
                             focus ? MakeColorRef(193, 227, 255) : MakeColorRef(232, 232, 232));
            FrameSolidRect(p, r, focus ? MakeColorRef(153, 222, 253) : MakeColorRef(220, 220, 220), 1);
            // White corner pixels make the frame look rounded.
            for (const QPoint& corner :
                 {QPoint(0, 0), QPoint(right - 1, 0), QPoint(0, bottom - 1), QPoint(right - 1, bottom - 1)})
                FillRectColor(p, QRect(corner, QSize(1, 1)), kWhite);
            FrameSolidRect(p, r.adjusted(1, 1, -1, -1), kWhite, 1);
            FillRectColor(p, QRect(0, bottom, right, 2), kWhite);
        } else {
            FillRectColor(p, QRect(0, 0, right, bottom), kWhite);
        }
        if (format.m_iconImage.m_bPngCompressed) {
            const QImage& badge = Picture("VISTACOMPRESSED");
            if (!badge.isNull()) p.drawImage(QRect(w - 19, 1, 18, 18), badge);
        }
    }
    const int b = box;
    if (format.m_nWidth > b || format.m_nHeight > b) {
        DeviceBitmap image, mask;
        if (format.GetMergedPair(image, mask)) format.DrawPair(cell, (w - b) / 2, (h - b) / 2, b, b, image, mask);
    } else {
        DeviceBitmap image, mask;
        if (format.GetMergedPair(image, mask))
            format.DrawPair(cell, (w - image.Width()) / 2, (h - image.Height()) / 2, image.Width(), image.Height(),
                            image, mask);
    }
    const int fullHeight = std::min(names ? h + 15 : h, kCellSide);
    // The hatching comes last, so that it covers the thumbnail too.
    if (focusState == 2) {
        QImage view = CellView(cell);
        QPainter p(&view);
        DrawHatchedHighlight(p, QRect(0, 0, w - 1, fullHeight - 1), window);
    }
    PutCell(dc, cell, x, y, w, fullHeight);
}

FrameRowLayout GetFrameRowLayout(int size) {
    // The backgrounds lie side by side in the picture, widest first: 86 columns from 0, 70 from 86
    // and 54 from 156, ending at 210, where the unfocused set begins. Each row is 22 wider and 36
    // higher than its thumbnail.
    if (size <= 32) return {54, 68, 32, 156};
    if (size <= 48) return {70, 84, 48, 86};
    return {86, 100, 64, 0};
}

void DrawFrameListItem(QImage& dc, const CCursorObject& format, int x, int y, bool selected, bool focused, int size,
                       const QString& text1, const QString& text2, const QFont& font) {
    const QImage& picture = Picture("FRAMESEL");
    DeviceBitmap& cell = Cell();
    if (picture.isNull() || cell.IsNull()) return;
    const FrameRowLayout row = GetFrameRowLayout(size);
    const int column = row.pictureColumn + (focused ? 0 : 210);
    cell.FillRaw(cell.Bounds(), orv::ColorrefToPixel(orv::CursorWindowColor()));
    if (selected) {
        QImage view = CellView(cell);
        QPainter p(&view);
        // Source mode replaces the filled background: the picture's pixels are copied, not
        // blended.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(0, 0, picture, column, 0, row.rowWidth, row.rowHeight);
    }
    DrawThumbnail(cell, format, 11, 9, row.thumbnail);
    {
        QImage view = CellView(cell);
        QPainter p(&view);
        p.setFont(font);
        p.setPen(Qt::black);
        const QRect first(4, row.rowHeight - 25, row.rowWidth - 8, 15);
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
        p.drawText(first, flags, text1);
        p.drawText(first.translated(0, 11), flags, text2);
    }
    PutCell(dc, cell, x, y, row.rowWidth, row.rowHeight);
}

}  // namespace cursorpaint
