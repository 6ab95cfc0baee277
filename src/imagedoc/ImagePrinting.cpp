#include "imagedoc/ImagePrinting.h"

#include <QDateTime>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "imagedoc/DibDoc.h"
#include "ui/DibImage.h"

namespace imagedoc {

QRect OnePageImageRect(QSize image, QSize page, QSize dpi) {
    const double w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || dpi.width() <= 0 || dpi.height() <= 0) return {};
    const int W = page.width(), V = page.height(), dx = dpi.width(), dy = dpi.height();
    const int margin = dy / 2;
    const int usable = V - 2 * margin;
    const int ph = static_cast<int>(h * W * dy / (w * dx));
    if (ph < usable) return {0, (usable - ph) / 2 + margin, W, ph};
    const int pw = static_cast<int>(w * usable * dx / (h * dy));
    return {(W - pw) / 2, margin, pw, usable};
}

PosterPage ComputePosterPage(QSize image, QSize page, QSize dpi, double widthInches, double heightInches, int p) {
    PosterPage out;
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || widthInches < 1 || heightInches < 1 || p < 1) return out;
    const double sx = dpi.width() * widthInches / w, sy = dpi.height() * heightInches / h;
    const int cols = std::clamp(static_cast<int>(page.width() / sx), 1, w);
    const int rows = std::clamp(static_cast<int>(page.height() / sy), 1, h);
    const int across = (w + cols - 1) / cols;
    const int pages = across * ((h + rows - 1) / rows);
    if (p > pages) return out;
    out.pages = pages;
    const int c = (p - 1) % across, r = (p - 1) / across;
    const int x0 = cols * c, x1 = std::min(x0 + cols, w);
    const int y0 = rows * r, y1 = std::min(y0 + rows, h);
    out.source = QRect(x0, y0, x1 - x0, y1 - y0);
    out.dest = QRect(0, 0, static_cast<int>(sx * out.source.width()), static_cast<int>(sy * out.source.height()));
    return out;
}

QString ExpandHeaderFooter(const QString& text, const CDibDoc& doc, int page) {
    const QDateTime now = QDateTime::currentDateTime();
    const QString path = doc.GetPathName().isEmpty() ? doc.GetTitle() : doc.GetPathName();
    QString out = text;
    out.replace(QStringLiteral("{filename}"), doc.GetPathName().isEmpty() ? doc.GetTitle() : QFileInfo(path).fileName());
    out.replace(QStringLiteral("{pathname}"), path);
    out.replace(QStringLiteral("{date}"), QLocale().toString(now.date(), QLocale::ShortFormat));
    out.replace(QStringLiteral("{time}"), QLocale().toString(now.time(), QLocale::ShortFormat));
    out.replace(QStringLiteral("{page}"), QString::number(page));
    return out;
}

namespace {

// A text in a band: centred, or split at its first "|" into a left and a right part.
void DrawBandText(QPainter& p, const QRect& band, const QString& text) {
    const int bar = static_cast<int>(text.indexOf(QLatin1Char('|')));
    const int flags = Qt::TextSingleLine | Qt::AlignVCenter;
    if (bar < 0) {
        p.drawText(band, flags | Qt::AlignHCenter, text);
        return;
    }
    p.drawText(band, flags | Qt::AlignLeft, text.left(bar));
    p.drawText(band, flags | Qt::AlignRight, text.mid(bar + 1));
}

}  // namespace

int PrintImage(QPrinter& printer, const CDibDoc& doc, const PrintSettings& settings) {
    if (!doc.HasImage()) return 0;
    QImage image = orv::ui::DibToQImage(doc.m_dib);
    if (image.isNull()) return 0;
    if (image.hasAlphaChannel()) {
        // Composed over white: paper has no transparency.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    const QRect pageRect = printer.pageRect(QPrinter::DevicePixel).toRect();
    const QSize page = pageRect.size();
    const QSize dpi(printer.resolution(), printer.resolution());
    QPainter p;
    if (!p.begin(&printer)) return 0;
    int printed = 0;
    if (settings.type == 1) {
        const double unit = settings.french ? 2.54 : 1.0;
        const double width = settings.posterWidth / unit, height = settings.posterHeight / unit;
        const PosterPage first = ComputePosterPage(image.size(), page, dpi, width, height, 1);
        for (int n = 1; n <= first.pages; ++n) {
            const PosterPage part = ComputePosterPage(image.size(), page, dpi, width, height, n);
            if (n > 1) printer.newPage();
            p.drawImage(part.dest, image, part.source);
            ++printed;
        }
    } else {
        p.drawImage(OnePageImageRect(image.size(), page, dpi), image);
        if (settings.headerFooter) {
            const int dy = dpi.height();
            const int usable = page.height() - 2 * (dy / 2);
            QFont headerFont(QStringLiteral("Arial"));
            headerFont.setPixelSize(std::max(1, 14 * dy / 72));
            headerFont.setBold(true);
            p.setFont(headerFont);
            DrawBandText(p, QRect(0, 0, page.width(), dy / 2), ExpandHeaderFooter(settings.header, doc, 1));
            QFont footerFont(QStringLiteral("Arial"));
            footerFont.setPixelSize(std::max(1, 9 * dy / 72));
            footerFont.setItalic(true);
            p.setFont(footerFont);
            DrawBandText(p, QRect(QPoint(0, dy / 2 + usable), QPoint(page.width(), page.height())),
                         ExpandHeaderFooter(settings.footer, doc, 1));
        }
        printed = 1;
    }
    p.end();
    return printed;
}

}  // namespace imagedoc
