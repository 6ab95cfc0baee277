/*
 * Paints the pictures of list items with QPainter. A tile is built from back to front: frame,
 * texts, kind image or thumbnail, icon, failure mark, then the cursor or library mark, so a later
 * step covers an earlier one. Folders need a single shape and leave early. The kind comes from the
 * name passed in, while size, load state and images come from the element. Icons are fetched
 * through IconImageOf, whose null image means that there is nothing to draw.
 */
#include "browse/ui/ExplorerTile.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include "browse/ExplorerColumns.h"
#include "browse/ExplorerElement.h"
#include "desktop/FileKindImages.h"
#include "platform/QtConvert.h"
#include "ui/DibImage.h"
#include "util/FileTypes.h"
#include "util/Texts.h"

namespace {

// Gives a null image when the element has no icon group, when no format fits (a negative index) or
// when the format has no image; callers test isNull().
QImage IconImageOf(const CExplorerElement& e, int sizeIndex) {
    if (!e.m_pIconGroup) return {};
    const int best = e.m_pIconGroup->FindBestFormat(sizeIndex, 3);
    const CIconImage* image = best >= 0 ? e.m_pIconGroup->GetImage(best) : nullptr;
    if (!image) return {};
    return orv::ui::DibToQImage(image->RenderDib32());
}

// The left third of the top edge lies 6 pixels lower than the rest. For QRect(8, 18, 60, 48) the
// edge runs at y 24 up to x 28, then slopes to y 18 at x 33. QRect::right() is 67 there, not 68.
void DrawFolderShape(QPainter& p, const QRect& r, bool up) {
    p.setPen(QColor(170, 130, 40));
    p.setBrush(QColor(250, 212, 110));
    QPainterPath path;
    path.moveTo(r.left(), r.top() + 6);
    path.lineTo(r.left() + r.width() / 3, r.top() + 6);
    path.lineTo(r.left() + r.width() / 3 + 5, r.top());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.drawPath(path);
    if (up) {
        p.setPen(QPen(QColor(60, 90, 160), 3));
        const QPoint c = r.center();
        p.drawLine(c.x(), c.y() + 10, c.x(), c.y() - 8);
        p.drawLine(c.x(), c.y() - 8, c.x() - 7, c.y() - 1);
        p.drawLine(c.x(), c.y() - 8, c.x() + 7, c.y() - 1);
    }
}

// The kind image of a file name (the program's file-kind images).
QIcon KindIconOfName(const std::string& name) { return FileKindImage(GetFileKindIconId(name) - 100); }

// A folder with an arrow pointing up, on the 16-unit grid of the kind images.
QPixmap DrawParentFolderImage(int size) {
    QPixmap pixmap = FileKindImage(kFileKindFolderImage).pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    // The arrow's coordinates and pen width are in grid units: at size 32 the factor is 2, so the
    // 1.6 pen comes out 3.2 pixels wide.
    p.scale(size / 16.0, size / 16.0);
    p.setPen(QPen(QColor(40, 70, 150), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF arrow[] = {{5.2, 9.6}, {8, 6.8}, {10.8, 9.6}};
    p.drawPolyline(arrow, 3);
    p.drawLine(QPointF(8, 7.2), QPointF(8, 12.4));
    return pixmap;
}

}  // namespace

QIcon ExplorerItemKindIcon(const CExplorerElement& e, const QString& name) {
    if (e.IsParentItem()) {
        // Built on the first call and then shared. It holds a 16 and a 32 pixel drawing, so
        // neither size has to be scaled from the other.
        static const QIcon parent = [] {
            QIcon icon(DrawParentFolderImage(16));
            icon.addPixmap(DrawParentFolderImage(32));
            return icon;
        }();
        return parent;
    }
    if (e.IsFolder()) return FileKindImage(kFileKindFolderImage);
    return KindIconOfName(orv::ToStdString(name));
}

// Sizes from 32 up ask for format index 1, smaller ones for index 0. Only the width is compared,
// so an image already `size` wide is returned as it is. Others are fitted into the square with
// their proportions kept: 48 x 24 at size 32 becomes 32 x 16.
QImage RenderElementIcon(const CExplorerElement& e, int size) {
    const QImage icon = IconImageOf(e, size >= 32 ? 1 : 0);
    if (icon.isNull() || icon.width() == size) return icon;
    return icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage ExplorerKindOverlay(int cell, bool large) {
    const QSize size = large ? QSize(23, 26) : QSize(11, 11);
    QImage mark(size, QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal u = large ? 2.0 : 1.0;  // drawn on an 11-unit grid
    // The large mark is stretched more in height than in width: 11 units become 22 pixels across
    // but 26 down, which fills the 23 x 26 image's height.
    p.scale(u, u * (large ? 26.0 / 22.0 : 1.0));
    p.setPen(QPen(Qt::black, 0.8));
    switch (cell) {
        case 0: {  // an arrow: a static cursor
            const QPointF arrow[] = {{1, 0.5}, {1, 9}, {3.2, 7}, {4.8, 10.5}, {6.3, 9.8}, {4.8, 6.5}, {7.8, 6.5}};
            p.setBrush(Qt::white);
            p.drawPolygon(arrow, 7);
            break;
        }
        case 1: {  // an hourglass: an animated cursor
            const QPointF glass[] = {{1.5, 0.5}, {9.5, 0.5}, {5.5, 5.5}, {9.5, 10.5}, {1.5, 10.5}, {5.5, 5.5}};
            p.setBrush(QColor(250, 220, 120));
            p.drawPolygon(glass, 6);
            break;
        }
        default:  // three stacked cards: a cursor library
            // Drawn from the back card to the front one: i = 2 sits at 3.5, 0.5 and the white
            // card, i = 0, at 0.5, 3.5, covering part of the others.
            for (int i = 2; i >= 0; --i) {
                p.setBrush(i == 0 ? QColor(255, 255, 255) : QColor(200, 215, 240));
                p.drawRect(QRectF(0.5 + i * 1.5, 3.5 - i * 1.5, 7, 7));
            }
            break;
    }
    return mark;
}

QImage RenderExplorerTile(const CExplorerElement& e, const QString& name, int overlayType) {
    QImage tile(kExplorerTileWidth, kExplorerTileHeight, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter p(&tile);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Folders show neither name, size nor mark, so `name` and `overlayType` have no effect on
    // them.
    if (e.IsParentItem() || e.IsFolder()) {
        DrawFolderShape(p, QRect(8, 18, 60, 48), e.IsParentItem());
        return tile;
    }
    const std::string n = orv::ToStdString(name);
    const int kind = GetFileKind(n);
    // An element that is not loaded yet, or that cannot be previewed, does not count as failed,
    // whatever its error field holds.
    const bool failed = e.m_bLoaded && e.m_bPreviewable && e.m_bLoadError;
    const bool cursorKind = kind == FILEKIND_CUR || kind == FILEKIND_ANI;

    // Frame: error, library (cursor files of several cursors, libraries), icon, or preview.
    QColor frame(236, 240, 248), edge(150, 170, 200);
    // The first match wins, so a damaged library gets the error colours. A single cursor changes
    // only the fill and keeps the default edge.
    if (failed) frame = QColor(252, 232, 232), edge = QColor(200, 120, 120);
    else if ((cursorKind && e.m_nGroupCount > 1) || kind == FILEKIND_CUL) frame = QColor(232, 244, 232), edge = QColor(120, 170, 120);
    else if (cursorKind) frame = QColor(240, 240, 252);
    p.setPen(edge);
    p.setBrush(frame);
    p.drawRoundedRect(QRectF(0.5, 0.5, kExplorerTileWidth - 1, kExplorerTileHeight - 1), 4, 4);

    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(9);
    p.setFont(font);

    // Type label at 49,72 (22 x 11).
    const QRect label(49, 72, 22, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 110, 150));
    p.drawRect(label);
    p.setPen(Qt::white);
    // The label is narrow, so a longer extension is cut to its first four characters.
    p.drawText(label, Qt::AlignCenter, orv::ToQString(ExplorerExtension(n)).left(4));

    const bool hasPicture = e.m_pThumbnail || e.m_pIconGroup;
    if (!hasPicture) {
        // Inlay decoration: the picture box with the kind's image, faint.
        p.setPen(QColor(200, 208, 222));
        p.setBrush(QColor(250, 251, 253));
        p.drawRect(QRect(6, 16, 62, 51));
        p.setOpacity(0.55);
        // Centres the 32 pixel image in the 63 x 52 picture box: x = 6 + 31 / 2 = 21, y = 16 + 20
        // / 2 = 26. The opacity is painter state and must go back to 1.0, or the texts and marks
        // that follow would be faint too.
        p.drawPixmap(6 + (63 - 32) / 2, 16 + (52 - 32) / 2, KindIconOfName(n).pixmap(32));
        p.setOpacity(1.0);
    }
    p.setPen(Qt::black);
    // With a QPoint, drawText takes the baseline, not the top edge, so the size stands at the
    // bottom and the status at the top of the tile.
    p.drawText(QPoint(4, 81), orv::ToQString(FormatFileSizeShort(e.m_dwSize)));
    if (e.m_bLoaded) p.drawText(QPoint(4, 11), orv::ToQString(GetTileStatusText(e, n)));

    if (e.m_pThumbnail && !e.m_pThumbnail->IsEmpty()) {
        const int w = e.m_nThumbWidth, h = e.m_nThumbHeight;
        // A 48 x 32 thumbnail lands at x = 6 + 15 / 2 = 13, y = 16 + 20 / 2 = 26. The grey outline
        // goes two pixels outside it and the white one a pixel outside. Both use the element's
        // width and height, while the image is drawn at its own size, so the two must agree.
        const int x = 6 + (63 - w) / 2, y = 16 + (52 - h) / 2;
        p.setBrush(Qt::NoBrush);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawRect(x - 2, y - 2, w + 3, h + 3);
        p.setPen(Qt::white);
        p.drawRect(x - 1, y - 1, w + 1, h + 1);
        p.drawImage(x, y, orv::ui::DibToQImage(*e.m_pThumbnail));
    }
    // The icon is centred in the same box without scaling, over a thumbnail if there is one.
    const QImage icon = IconImageOf(e, 2);
    if (!icon.isNull()) p.drawImage(6 + (63 - icon.width()) / 2, 16 + (52 - icon.height()) / 2, icon);
    if (failed && kind != FILEKIND_CUL) {
        // Failure mark at 40,40: programs without cursors, any other failure.
        const bool program = kind >= FILEKIND_EXE && kind <= FILEKIND_SCR && e.m_bLoadError != CExplorerElement::kLoadDamaged;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(program ? QColor(120, 120, 120) : QColor(200, 30, 30), 4));
        p.setBrush(Qt::NoBrush);
        if (program) {
            p.drawEllipse(QRect(44, 44, 24, 24));
            p.drawLine(48, 64, 64, 48);
        } else {
            p.drawLine(46, 46, 66, 66);
            p.drawLine(66, 46, 46, 66);
        }
    }
    if (e.m_bLoaded && (cursorKind || kind == FILEKIND_CUL)) {
        const int cell = kind == FILEKIND_CUR ? 0 : kind == FILEKIND_ANI ? 1 : 2;
        // A library is marked only when it has an icon group. A cursor that failed keeps its small
        // mark but loses the large one, which would cover much of the red cross.
        const bool shown = cell == 2 ? e.m_pIconGroup != nullptr : (overlayType == 1 || !failed);
        if (overlayType == 1 && shown) p.drawImage(58, 58, ExplorerKindOverlay(cell, false));
        else if (overlayType == 2 && shown) p.drawImage(49, 47, ExplorerKindOverlay(cell, true));
    }
    return tile;
}
