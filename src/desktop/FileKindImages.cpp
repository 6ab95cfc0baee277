#include "desktop/FileKindImages.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "util/FileTypes.h"

namespace {

// Colour and letter of each image's badge (by icon id - 100): 0 other, 1 icon, 2 static cursor,
// 3 animated cursor, 4 cursor library, 5 package, 6 program, 7 library module, 8 control,
// 9 screen saver, 10 image, 11 palette, 12 text, 13 web page, 14 sound, 15 image project,
// 16 folder, 17-20 spare kinds.
struct KindLook {
    QRgb colour;
    char letter;
};
constexpr KindLook kKindLooks[kFileKindImageCount] = {
    {0xFF9AA4B4, 0},   {0xFF3C78D8, 'I'}, {0xFF2E8B57, 'C'}, {0xFFD2691E, 'A'}, {0xFF8E44AD, 'L'},
    {0xFF7F8C8D, 'P'}, {0xFF34495E, 'E'}, {0xFF5D6D7E, 'D'}, {0xFF16A085, 'X'}, {0xFF1F618D, 'S'},
    {0xFFC0392B, 0},   {0xFFB7950B, 'P'}, {0xFF566573, 'T'}, {0xFF2874A6, 'W'}, {0xFF6C3483, 'M'},
    {0xFFCA6F1E, 'V'}, {0xFFE6B422, 0},   {0xFF909497, '1'}, {0xFF909497, '2'}, {0xFF909497, '3'},
    {0xFF909497, '4'}, {0xFF9AA4B4, 0},
};

// Drawn on a 16-unit grid at `size` pixels.
QPixmap DrawFileKindImage(int index, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 16.0, size / 16.0);
    const KindLook look = kKindLooks[index];
    if (index == kFileKindFolderImage) {
        QPainterPath folder;
        folder.moveTo(1.5, 3.5);
        folder.lineTo(6, 3.5);
        folder.lineTo(7.5, 5);
        folder.lineTo(14.5, 5);
        folder.lineTo(14.5, 13.5);
        folder.lineTo(1.5, 13.5);
        folder.closeSubpath();
        p.setPen(QColor(0x9A, 0x7D, 0x0A));
        p.setBrush(QColor(look.colour));
        p.drawPath(folder);
        return pixmap;
    }
    // A page with a folded corner and the kind's badge.
    QPainterPath page;
    page.moveTo(2.5, 0.5);
    page.lineTo(10, 0.5);
    page.lineTo(13.5, 4);
    page.lineTo(13.5, 15.5);
    page.lineTo(2.5, 15.5);
    page.closeSubpath();
    p.setPen(QColor(0x70, 0x78, 0x88));
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(10, 0.5), QPointF(10, 4));
    p.drawLine(QPointF(10, 4), QPointF(13.5, 4));
    if (index == 10) {  // a picture: sky and hill
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x5D, 0xAD, 0xE2));
        p.drawRect(QRectF(4, 6, 8, 7));
        p.setBrush(QColor(0x27, 0xAE, 0x60));
        p.drawEllipse(QRectF(5, 10, 7, 5));
        return pixmap;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(look.colour));
    p.drawRoundedRect(QRectF(4, 6, 9, 8), 1.5, 1.5);
    if (look.letter) {
        QFont font;
        font.setPixelSize(7);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(4, 6, 9, 8), Qt::AlignCenter, QString(QLatin1Char(look.letter)));
    }
    return pixmap;
}

bool OnFloppyDrive(const QString& path) {
    return path.size() >= 2 && (path[0] == QLatin1Char('A') || path[0] == QLatin1Char('a')) && path[1] == QLatin1Char(':');
}

}  // namespace

const QList<QIcon>& AppFileKindImages() {
    static const QList<QIcon> images = [] {
        QList<QIcon> list;
        for (int i = 0; i < kFileKindImageCount; ++i) {
            QIcon icon(DrawFileKindImage(i, 16));
            icon.addPixmap(DrawFileKindImage(i, 32));  // the large icons of the File Browser
            list << icon;
        }
        return list;
    }();
    return images;
}

QIcon FileKindImage(int index) { return AppFileKindImages().value(index); }

int GetProgramFileKind(const QString& path, QString* typeText) {
    if (!OnFloppyDrive(path) && !path.isEmpty() && QFileInfo(path).isDir()) return kFileKindFolderImage;
    const std::string utf8 = path.toStdString();
    if (typeText) *typeText = QString::fromStdString(GetFileTypeText(utf8));
    return GetFileKindIconId(utf8) - 100;
}

int GetFileTypeInfo(const QString& path, QString* typeText) {
    if (!OnFloppyDrive(path) && !path.startsWith(QLatin1String("//")) && !path.isEmpty() && QFileInfo(path).isDir())
        return kFileKindFolderImage;
    // The extension of the file name: a dot inside a folder name does not count.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && dot + 1 < name.size()) return GetProgramFileKind(name.mid(dot), typeText);
    if (typeText) typeText->clear();
    return 1;
}
