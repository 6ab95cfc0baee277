// The images of the commands on the program's toolbars, drawn as small line pictures.
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "app/CommandActions.h"

namespace {

// The pictures a command button can show; several commands may share one. GlyphOf picks the value
// and DrawGlyph needs a case for it. That switch has no default branch, so a new enumerator
// without a case there would leave the icon fully transparent.
enum class Glyph {
    none, newDoc, open, save, print, preview, cut, copy, paste, del, properties, refresh, back, forward,
    fullScreen, librarian, help, addToLibrarian, snapshot, undo, redo, selection, picker, replacer, pencil,
    brush, fill, line, rect, rectFilled, ellipse, ellipseFilled, frame3d, brushDot, brushSquare, brushDiamond,
    brushObliqueRight, brushObliqueLeft, fillSolid, gradH, gradV, gradRadial, gradAngle, gradReflected,
    flipV, flipH, rotate, text, filter, color, folderUp, grid, compile, newFolder, download, browser,
    explorer, library,
};

// Looks the command id up in a table that is built once, on the first call, and kept for the rest
// of the run. An id that is not listed gives Glyph::none, which DrawGlyph paints as a neutral
// button face. QHash holds one value per key and the later entry wins, so an id written twice must
// name the same glyph both times.
Glyph GlyphOf(int id) {
    static const QHash<int, Glyph> table = {
        {57600, Glyph::newDoc}, {33322, Glyph::newDoc}, {33323, Glyph::newDoc}, {33346, Glyph::newDoc},
        {57601, Glyph::open}, {33035, Glyph::open}, {33038, Glyph::open},
        {57603, Glyph::save}, {32921, Glyph::save}, {32920, Glyph::save}, {32917, Glyph::save}, {32901, Glyph::save},
        {32913, Glyph::print}, {32900, Glyph::print}, {32912, Glyph::print}, {57609, Glyph::preview},
        {32838, Glyph::cut}, {32836, Glyph::cut}, {32837, Glyph::cut},
        {32835, Glyph::copy}, {32833, Glyph::copy}, {32834, Glyph::copy},
        {33067, Glyph::paste}, {33065, Glyph::paste}, {33066, Glyph::paste},
        {32843, Glyph::del}, {32841, Glyph::del}, {32842, Glyph::del},
        {33111, Glyph::properties}, {33112, Glyph::properties}, {32979, Glyph::properties}, {32980, Glyph::properties},
        {33116, Glyph::refresh}, {33115, Glyph::refresh}, {32993, Glyph::refresh},
        {32813, Glyph::back}, {32811, Glyph::back}, {32812, Glyph::back},
        {32927, Glyph::forward}, {32925, Glyph::forward}, {32926, Glyph::forward},
        {32928, Glyph::fullScreen}, {33036, Glyph::fullScreen}, {33037, Glyph::fullScreen}, {32970, Glyph::fullScreen},
        {33254, Glyph::librarian}, {57670, Glyph::help}, {57609, Glyph::preview}, {32770, Glyph::addToLibrarian},
        {33307, Glyph::snapshot}, {33303, Glyph::snapshot}, {33306, Glyph::snapshot},
        {57643, Glyph::undo}, {57644, Glyph::redo},
        {33059, Glyph::selection}, {33052, Glyph::picker}, {33058, Glyph::replacer}, {33048, Glyph::pencil},
        {33053, Glyph::brush}, {33054, Glyph::fill}, {33060, Glyph::line}, {33056, Glyph::rect},
        {33057, Glyph::rectFilled}, {33049, Glyph::ellipse}, {33050, Glyph::ellipseFilled}, {33047, Glyph::frame3d},
        {33077, Glyph::brushDot}, {33069, Glyph::brushSquare}, {33068, Glyph::brushSquare},
        {33070, Glyph::brushSquare}, {33072, Glyph::brushDiamond}, {33071, Glyph::brushDiamond},
        {33080, Glyph::brushDot}, {33079, Glyph::brushDot}, {33078, Glyph::brushDot}, {33081, Glyph::brushDot},
        {33073, Glyph::brushObliqueRight}, {33074, Glyph::brushObliqueLeft},
        {33120, Glyph::fillSolid}, {33118, Glyph::gradH}, {33119, Glyph::gradV}, {33117, Glyph::gradRadial},
        {33315, Glyph::gradAngle}, {33316, Glyph::gradReflected},
        {32852, Glyph::flipV}, {32851, Glyph::flipH}, {32853, Glyph::rotate}, {32855, Glyph::text},
        {33314, Glyph::filter}, {32823, Glyph::color}, {33244, Glyph::folderUp}, {33183, Glyph::grid},
        {32826, Glyph::compile}, {32824, Glyph::compile}, {33022, Glyph::newFolder}, {33390, Glyph::download},
        {32907, Glyph::browser}, {32908, Glyph::explorer}, {32909, Glyph::library}, {33023, Glyph::library},
    };
    return table.value(id, Glyph::none);
}

// Brush sizes of the brush-shape buttons.
int BrushSize(int id) {
    // These ids are the ones GlyphOf maps to brushDot, brushSquare and brushDiamond, so the two
    // tables have to be changed together. One size can serve several shapes: 3 belongs to a dot
    // (33080), a square (33069) and a diamond (33071).
    switch (id) {
        case 33077: return 1;
        case 33080: case 33069: case 33071: return 3;
        case 33079: case 33068: case 33072: return 5;
        case 33078: return 7;
        case 33081: case 33070: return 9;
        // A brush id added to GlyphOf without a size here is drawn at this middle size.
        default: return 4;
    }
}

// The palette shared by the glyphs. kInk is the outline colour DrawGlyph starts with, so a case
// that sets no pen gets dark outlines.
const QColor kInk(60, 66, 82);
const QColor kBlue(58, 110, 190);
const QColor kPaper(255, 255, 255);
const QColor kYellow(236, 196, 84);
const QColor kRed(200, 50, 50);
const QColor kGreen(60, 150, 80);

// Draws a sheet with its top right corner cut off by 4 units, outlined with the caller's current
// pen. For the rectangle (3.5, 1.5, 9, 13) the cut runs from (8.5, 1.5) to (12.5, 5.5). The brush
// is left at kPaper afterwards, and a caller may build on that, as the lens of the preview glyph
// does.
void Page(QPainter& p, QRectF r) {
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 4, r.top());
    path.lineTo(r.right(), r.top() + 4);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(path);
}

// Builds both directions from one outline by flipping the sign of d and starting from the opposite
// side. To the left the tip is at x 2.5, the head ends at 8.5 and the shaft at 13.5; to the right
// the same points are 13.5, 7.5 and 2.5, the mirror image about x 8. The outline keeps the
// caller's pen.
void Arrow(QPainter& p, bool left) {
    QPainterPath a;
    const qreal d = left ? 1 : -1;
    const qreal x0 = left ? 2.5 : 13.5;
    a.moveTo(x0, 8);
    a.lineTo(x0 + d * 6, 2.5);
    a.lineTo(x0 + d * 6, 5.5);
    a.lineTo(x0 + d * 11, 5.5);
    a.lineTo(x0 + d * 11, 10.5);
    a.lineTo(x0 + d * 6, 10.5);
    a.lineTo(x0 + d * 6, 13.5);
    a.closeSubpath();
    p.setBrush(kGreen);
    p.drawPath(a);
}

// Paints one glyph in a square of 16 by 16 logical units, whatever the pixel size of the target.
// The id matters only for the brush shapes, whose size comes from BrushSize. Many coordinates end
// in .5 because a pen one unit wide, centred there, covers exactly one pixel at scale 1; on whole
// numbers antialiasing would smear it over two. Pen and brush are not restored at the end, so the
// painter should be used for one glyph.
void DrawGlyph(QPainter& p, Glyph g, int id) {
    // The starting state for all cases: thin ink outline, no fill. A case changes only what
    // differs, so a shape drawn without setting a brush stays hollow.
    p.setPen(QPen(kInk, 1));
    p.setBrush(Qt::NoBrush);
    switch (g) {
        case Glyph::newDoc:
            // The page comes first because the yellow plus overlaps its lower right corner and
            // must lie on top.
            Page(p, QRectF(3.5, 1.5, 9, 13));
            p.setPen(QPen(kYellow, 2));
            p.drawLine(QPointF(12, 10), QPointF(12, 15));
            p.drawLine(QPointF(9.5, 12.5), QPointF(14.5, 12.5));
            break;
        case Glyph::open:
        case Glyph::folderUp:
        case Glyph::newFolder:
        case Glyph::explorer:
            // The four folder glyphs share this body and tab. The plain open glyph ends here,
            // while the others add their mark on top in the branches below.
            p.setBrush(kYellow);
            p.drawRect(QRectF(1.5, 4.5, 13, 9));
            p.drawRect(QRectF(1.5, 3.0, 5, 1.5));
            if (g == Glyph::folderUp) {
                p.setPen(QPen(kInk, 1.5));
                p.drawLine(QPointF(8, 12), QPointF(8, 7));
                p.drawLine(QPointF(8, 6.5), QPointF(5.5, 9));
                p.drawLine(QPointF(8, 6.5), QPointF(10.5, 9));
            } else if (g == Glyph::newFolder) {
                p.setPen(QPen(kGreen, 2));
                p.drawLine(QPointF(8, 6.5), QPointF(8, 11.5));
                p.drawLine(QPointF(5.5, 9), QPointF(10.5, 9));
            } else if (g == Glyph::explorer) {
                // The lens is filled with paper so that the yellow folder does not show through
                // it.
                p.setBrush(kPaper);
                p.drawEllipse(QPointF(9.5, 9), 2.5, 2.5);
                p.drawLine(QPointF(11.5, 11), QPointF(14, 13.5));
            }
            break;
        case Glyph::save:
            p.setBrush(kBlue);
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            // The label at the top and the shutter at the bottom are painted over the blue body,
            // so the body has to be drawn before them.
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.drawRect(QRectF(3.5, 9.5, 9, 5));
            break;
        case Glyph::print:
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 1.5, 7, 5));
            p.setBrush(QColor(180, 186, 200));
            p.drawRect(QRectF(1.5, 6.5, 13, 6));
            // Drawn last so that the printed sheet covers the lower part of the grey body, as if
            // it came out of the printer.
            p.setBrush(kPaper);
            p.drawRect(QRectF(4.5, 10.5, 7, 4));
            break;
        case Glyph::preview:
            Page(p, QRectF(2.5, 1.5, 9, 12));
            // The lens is filled white because Page left its brush set; it hides the part of the
            // sheet beneath it.
            p.drawEllipse(QPointF(10, 9), 3, 3);
            p.setPen(QPen(kInk, 2));
            p.drawLine(QPointF(12, 11), QPointF(14.5, 13.5));
            break;
        case Glyph::cut:
            p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
            p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
            p.drawLine(QPointF(6, 10), QPointF(11.5, 1.5));
            p.drawLine(QPointF(10, 10), QPointF(4.5, 1.5));
            break;
        case Glyph::copy:
            Page(p, QRectF(1.5, 1.5, 8, 10));
            // The second sheet is shifted by 5 and 3 units and drawn later, so it covers the
            // corner of the first.
            Page(p, QRectF(6.5, 4.5, 8, 10));
            break;
        case Glyph::paste:
            p.setBrush(QColor(196, 150, 96));
            p.drawRect(QRectF(1.5, 2.5, 10, 12));
            p.setBrush(QColor(200, 200, 200));
            p.drawRect(QRectF(4.5, 1.5, 4, 3));
            Page(p, QRectF(6.5, 6.5, 8, 8));
            break;
        case Glyph::del:
            // Round caps give the thick strokes of the cross soft ends; the default cap would be
            // square.
            p.setPen(QPen(kRed, 2.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
            p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
            break;
        case Glyph::properties:
            Page(p, QRectF(2.5, 1.5, 11, 13));
            // Gives three text lines on the sheet, at y 5.5, 8.5 and 11.5.
            for (int y = 5; y <= 11; y += 3) p.drawLine(QPointF(5, y + 0.5), QPointF(11, y + 0.5));
            break;
        case Glyph::refresh: {
            p.setPen(QPen(kGreen, 2));
            // Qt measures arc angles in sixteenths of a degree, counterclockwise from three
            // o'clock. The arc starts at 60 degrees and runs through 280 to 340, which leaves a
            // gap of 80 degrees on the right.
            p.drawArc(QRectF(3, 3, 10, 10), 60 * 16, 280 * 16);
            QPainterPath tip;
            // The arrow head sits on the arc's start, which lies at about (10.5, 3.7) on the
            // circle around (8, 8) with radius 5. It is filled without a pen, since the thick
            // green pen would enlarge it.
            tip.moveTo(10, 1);
            tip.lineTo(14.5, 4);
            tip.lineTo(10, 7);
            tip.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(kGreen);
            p.drawPath(tip);
            break;
        }
        case Glyph::back: Arrow(p, true); break;
        case Glyph::forward: Arrow(p, false); break;
        case Glyph::fullScreen:
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            p.setPen(QPen(kBlue, 1.5));
            // One diagonal from each corner stops a unit short of the middle, at (7, 8) and (9,
            // 8). The four short strokes after them form the arrow heads at the outer ends.
            p.drawLine(QPointF(4, 5), QPointF(7, 8));
            p.drawLine(QPointF(12, 11), QPointF(9, 8));
            p.drawLine(QPointF(4, 5), QPointF(6.5, 5));
            p.drawLine(QPointF(4, 5), QPointF(4, 7.5));
            p.drawLine(QPointF(12, 11), QPointF(9.5, 11));
            p.drawLine(QPointF(12, 11), QPointF(12, 8.5));
            break;
        case Glyph::librarian:
        case Glyph::addToLibrarian:
        case Glyph::library:
            p.setBrush(kBlue);
            p.drawRect(QRectF(1.5, 3.5, 3, 11));
            p.setBrush(kRed);
            p.drawRect(QRectF(5.5, 2.5, 3, 12));
            p.setBrush(kGreen);
            p.drawRect(QRectF(9.5, 4.5, 3, 10));
            // The three library glyphs share the coloured book spines; only this one gets a plus,
            // whose right arm ends on the picture's edge at x 16.
            if (g == Glyph::addToLibrarian) {
                p.setPen(QPen(kYellow, 2));
                p.drawLine(QPointF(13, 0.5), QPointF(13, 6.5));
                p.drawLine(QPointF(10, 3.5), QPointF(16, 3.5));
            }
            break;
        case Glyph::help:
            p.setBrush(kBlue);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            // Text takes its colour from the pen, not from the brush, so the pen turns white for
            // the question mark on the blue disc.
            p.setPen(kPaper);
            p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold));
            p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, QStringLiteral("?"));
            break;
        case Glyph::snapshot:
            p.setBrush(QColor(90, 96, 112));
            p.drawRect(QRectF(1.5, 4.5, 13, 9));
            p.drawRect(QRectF(5.5, 2.5, 5, 2));
            p.setBrush(kPaper);
            p.drawEllipse(QPointF(8, 9), 2.5, 2.5);
            break;
        case Glyph::undo:
        case Glyph::redo: {
            const bool undo = g == Glyph::undo;
            p.setPen(QPen(kBlue, 2));
            // Both spans cover the same upper half of the ellipse, one running from right to left
            // and the other from left to right. What tells undo from redo is therefore the arrow
            // head set below.
            p.drawArc(QRectF(3, 4, 10, 9), undo ? 0 : 180 * 16, undo ? 180 * 16 : -180 * 16);
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            QPainterPath tip;
            // The head points down at the left end of the arc for undo and at the right end for
            // redo. It is 6 units wide, so it spans x 0 to 6 or 10 to 16 and just fits the
            // picture.
            const qreal x = undo ? 3 : 13;
            tip.moveTo(x - 3, 8);
            tip.lineTo(x + 3, 8);
            tip.lineTo(x, 12);
            tip.closeSubpath();
            p.drawPath(tip);
            break;
        }
        case Glyph::selection:
            p.setPen(QPen(kInk, 1, Qt::DashLine));
            p.drawRect(QRectF(2.5, 3.5, 11, 9));
            break;
        case Glyph::picker:
        case Glyph::replacer:
            p.setPen(QPen(kInk, 2));
            p.drawLine(QPointF(3, 13), QPointF(10, 6));
            // The two pipettes differ only in the colour of the bulb: ink for the picker, red for
            // the replacer.
            p.setBrush(g == Glyph::picker ? kInk : kRed);
            p.drawEllipse(QPointF(11.5, 4.5), 2.5, 2.5);
            break;
        case Glyph::pencil:
            p.setPen(QPen(kYellow.darker(130), 3));
            p.drawLine(QPointF(4, 12), QPointF(12, 4));
            // The thin ink stroke continues the thick shaft from (4, 12) down to the corner and so
            // forms the point of the pencil.
            p.setPen(QPen(kInk, 1));
            p.drawLine(QPointF(2.5, 13.5), QPointF(4, 12));
            break;
        case Glyph::brush:
            p.setPen(QPen(QColor(150, 100, 60), 2));
            p.drawLine(QPointF(13, 3), QPointF(8, 8));
            // Without a pen the brush tip is a plain blue blot; the brown pen of the handle would
            // otherwise outline it.
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(5.5, 10.5), 3.5, 3.5);
            break;
        case Glyph::fill: {
            // A tilted square stands for the bucket. The blue drop is painted after it and covers
            // its right corner.
            QPainterPath bucket;
            bucket.moveTo(3, 6);
            bucket.lineTo(8, 1.5);
            bucket.lineTo(13, 6.5);
            bucket.lineTo(8, 11.5);
            bucket.closeSubpath();
            p.setBrush(kPaper);
            p.drawPath(bucket);
            p.setPen(Qt::NoPen);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(13, 11.5), 2, 3);
            break;
        }
        case Glyph::line:
            p.setPen(QPen(kInk, 1.5));
            p.drawLine(QPointF(2.5, 13.5), QPointF(13.5, 2.5));
            break;
        case Glyph::rect:
        case Glyph::rectFilled:
            // The filled variant only adds a brush; the outline is the same, so both buttons line
            // up on the toolbar. The ellipse pair below works the same way.
            if (g == Glyph::rectFilled) p.setBrush(kBlue);
            p.drawRect(QRectF(2.5, 3.5, 11, 9));
            break;
        case Glyph::ellipse:
        case Glyph::ellipseFilled:
            if (g == Glyph::ellipseFilled) p.setBrush(kBlue);
            p.drawEllipse(QRectF(1.5, 3.5, 13, 9));
            break;
        case Glyph::frame3d:
            // White along the left and top and ink along the right and bottom give the look of a
            // raised frame lit from the upper left.
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(QPointF(2, 13), QPointF(2, 2));
            p.drawLine(QPointF(2, 2), QPointF(13, 2));
            p.setPen(QPen(kInk, 2));
            p.drawLine(QPointF(14, 3), QPointF(14, 14));
            p.drawLine(QPointF(14, 14), QPointF(3, 14));
            break;
        case Glyph::brushDot:
        case Glyph::brushSquare:
        case Glyph::brushDiamond: {
            // The shape is one unit larger than the brush size and centred on (8, 8). Id 33077 has
            // size 1, so s is 2 and the dot's radius 1. Id 33070 has size 9, so s is 10 and the
            // square runs from 3 to 13, still inside the picture.
            const qreal s = BrushSize(id) + 1;
            p.setPen(Qt::NoPen);
            p.setBrush(kInk);
            if (g == Glyph::brushDot) p.drawEllipse(QPointF(8, 8), s / 2, s / 2);
            if (g == Glyph::brushSquare) p.drawRect(QRectF(8 - s / 2, 8 - s / 2, s, s));
            if (g == Glyph::brushDiamond) {
                QPainterPath d;
                // Each corner of the diamond lies one unit farther out than the side of a square
                // of the same size. For id 33072 the size is 5 and s is 6, so the corners are 4
                // units from the middle, at 4 and 12.
                d.moveTo(8, 8 - s / 2 - 1);
                d.lineTo(8 + s / 2 + 1, 8);
                d.lineTo(8, 8 + s / 2 + 1);
                d.lineTo(8 - s / 2 - 1, 8);
                d.closeSubpath();
                p.drawPath(d);
            }
            break;
        }
        case Glyph::brushObliqueRight:
        case Glyph::brushObliqueLeft:
            p.setPen(QPen(kInk, 2));
            // The y axis points down, so this stroke rises to the right, while the other variant
            // falls to the right.
            if (g == Glyph::brushObliqueRight) p.drawLine(QPointF(4, 12), QPointF(12, 4));
            else p.drawLine(QPointF(4, 4), QPointF(12, 12));
            break;
        case Glyph::fillSolid:
        case Glyph::gradH:
        case Glyph::gradV:
        case Glyph::gradRadial:
        case Glyph::gradAngle:
        case Glyph::gradReflected: {
            const QRectF r(1.5, 2.5, 13, 11);
            // Solid blue is the starting value; fillSolid matches none of the branches below and
            // keeps it.
            QBrush brush(kBlue);
            if (g == Glyph::gradH || g == Glyph::gradReflected) {
                // The gradient line runs in the same logical units as the rectangle, from its left
                // edge at 1.5 to its right edge at 14.5. The plain form goes from blue to white;
                // the reflected one reaches white halfway, at x 8, and returns to blue.
                QLinearGradient lg(r.left(), 0, r.right(), 0);
                lg.setColorAt(0, kBlue);
                lg.setColorAt(g == Glyph::gradReflected ? 0.5 : 1, kPaper);
                if (g == Glyph::gradReflected) lg.setColorAt(1, kBlue);
                brush = QBrush(lg);
            } else if (g == Glyph::gradV) {
                QLinearGradient lg(0, r.top(), 0, r.bottom());
                lg.setColorAt(0, kBlue);
                lg.setColorAt(1, kPaper);
                brush = QBrush(lg);
            } else if (g == Glyph::gradRadial) {
                // White in the middle, blue from 7 units outwards. The corners are about 8.5 units
                // away, and there the gradient's default padding continues the last colour.
                QRadialGradient rg(r.center(), 7);
                rg.setColorAt(0, kPaper);
                rg.setColorAt(1, kBlue);
                brush = QBrush(rg);
            } else if (g == Glyph::gradAngle) {
                // The colours turn counterclockwise around the middle, beginning at three o'clock.
                // Blue and white meet there in a hard edge, because the last stop is not the first
                // colour again.
                QConicalGradient cg(r.center(), 0);
                cg.setColorAt(0, kBlue);
                cg.setColorAt(1, kPaper);
                brush = QBrush(cg);
            }
            p.setBrush(brush);
            p.drawRect(r);
            break;
        }
        case Glyph::flipV:
        case Glyph::flipH: {
            p.setPen(QPen(kInk, 1, Qt::DashLine));
            // The dashed line is the mirror axis. A horizontal flip swaps left and right, so its
            // axis is vertical; the other flip gets a horizontal one.
            if (g == Glyph::flipH) p.drawLine(QPointF(8, 1), QPointF(8, 15));
            else p.drawLine(QPointF(1, 8), QPointF(15, 8));
            // Back to a solid pen, or the triangle would get the dashed outline of the axis.
            p.setPen(QPen(kInk, 1));
            p.setBrush(kBlue);
            QPainterPath t;
            if (g == Glyph::flipH) {
                // The triangle is drawn on one side of the axis only, left of it here and above it
                // in the other case, each 1.5 units away from the line.
                t.moveTo(6.5, 3), t.lineTo(6.5, 13), t.lineTo(1.5, 13), t.closeSubpath();
            } else {
                t.moveTo(3, 6.5), t.lineTo(13, 6.5), t.lineTo(13, 1.5), t.closeSubpath();
            }
            p.drawPath(t);
            break;
        }
        case Glyph::rotate:
            p.setPen(QPen(kBlue, 2));
            // Three quarters of a circle, from the top counterclockwise round to three o'clock, so
            // the upper right quarter stays open. Both strokes of the arrow head start at the
            // arc's upper end, (8, 2.5).
            p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
            p.drawLine(QPointF(8, 2.5), QPointF(11, 0.5));
            p.drawLine(QPointF(8, 2.5), QPointF(11, 5));
            break;
        case Glyph::text:
            // Qt substitutes another font when this family is not installed, so the letter's exact
            // shape can vary between machines.
            p.setFont(QFont(QStringLiteral("DejaVu Serif"), 11, QFont::Bold));
            p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("A"));
            break;
        case Glyph::filter:
            p.setBrush(kBlue);
            // k % 2 lowers only the middle dot: the centres are (4, 5), (8, 8) and (12, 5).
            for (int k = 0; k < 3; ++k) p.drawEllipse(QPointF(4 + 4 * k, 5 + 3 * (k % 2)), 2.2, 2.2);
            p.drawLine(QPointF(2, 13.5), QPointF(14, 13.5));
            break;
        case Glyph::color:
            // The discs are opaque and overlap, so their order decides what is seen: green covers
            // part of red, and blue covers part of both.
            p.setPen(Qt::NoPen);
            p.setBrush(kRed);
            p.drawEllipse(QPointF(6, 6), 4, 4);
            p.setBrush(kGreen);
            p.drawEllipse(QPointF(10, 6), 4, 4);
            p.setBrush(kBlue);
            p.drawEllipse(QPointF(8, 10), 4, 4);
            break;
        case Glyph::grid:
            // Draws four lines each way, at 2.5, 6.5, 10.5 and 14.5, which makes three by three
            // cells.
            for (int k = 2; k <= 14; k += 4) {
                p.drawLine(QPointF(k + 0.5, 2), QPointF(k + 0.5, 14));
                p.drawLine(QPointF(2, k + 0.5), QPointF(14, k + 0.5));
            }
            break;
        case Glyph::compile:
            p.setBrush(QColor(196, 150, 96));
            p.drawRect(QRectF(1.5, 5.5, 13, 9));
            p.drawLine(QPointF(1.5, 8.5), QPointF(14.5, 8.5));
            // The yellow strap comes last because it crosses both the box and the line of its lid.
            p.setBrush(kYellow);
            p.drawRect(QRectF(6.5, 2.5, 3, 9));
            break;
        case Glyph::download:
            p.setPen(QPen(kGreen, 2));
            p.drawLine(QPointF(8, 1.5), QPointF(8, 10));
            p.drawLine(QPointF(4.5, 7), QPointF(8, 10.5));
            p.drawLine(QPointF(11.5, 7), QPointF(8, 10.5));
            p.setPen(QPen(kInk, 1.5));
            p.drawLine(QPointF(2, 14), QPointF(14, 14));
            break;
        case Glyph::browser:
            p.setBrush(QColor(120, 170, 230));
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            // The narrow ellipse has the same fill as the disc, so only its outline shows, as a
            // pair of meridians; the line after it is the equator.
            p.drawEllipse(QRectF(5, 1.5, 6, 13));
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
            break;
        // Ids without an entry in GlyphOf end up here, so an unlisted command still has a visible
        // button instead of an empty one.
        case Glyph::none:
            // A command whose subsystem brings its own picture later: a neutral button face.
            p.setPen(QPen(QColor(150, 156, 170), 1));
            p.setBrush(QColor(226, 230, 240));
            p.drawRoundedRect(QRectF(3.5, 3.5, 9, 9), 2, 2);
            break;
    }
}

}  // namespace

// Draws the command's glyph afresh on each call, once for normal and once for double density
// screens, and puts both into one icon from which Qt picks the fitting one. Nothing is cached
// here. Pixmaps need a running GUI application, so this cannot be used before that exists.
QIcon CommandIcon(int id) {
    const Glyph g = GlyphOf(id);
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pm(16 * scale, 16 * scale);
        // Set before the painter is created, so that the pixmap of 32 by 32 pixels is also
        // addressed as 16 by 16 units and DrawGlyph needs no scale of its own.
        pm.setDevicePixelRatio(scale);
        // A new pixmap has undefined contents, and the glyphs do not cover the whole square.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        DrawGlyph(p, g, id);
        // Painting has to be finished before the icon takes the pixmap, as its data is shared and
        // not copied at once.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}
