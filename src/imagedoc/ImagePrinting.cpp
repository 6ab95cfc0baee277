#include "imagedoc/ImagePrinting.h"

#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

#include "app/PrintOptionsDialogs.h"
#include "imagedoc/DibDoc.h"
#include "ui/DibImage.h"
#include "ui/PrintHeaderFooter.h"
#include "ui/WinStyles.h"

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
            const QString path = doc.GetPathName();
            DrawPageHeaderFooter(p, page, dpi.height(), ExpandHeaderFooterMacros(settings.header, 1, path),
                                 ExpandHeaderFooterMacros(settings.footer, 1, path));
        }
        printed = 1;
    }
    p.end();
    return printed;
}

bool AskImagePrintOptions(QWidget* parent, bool preview, int& type, int& posterWidth, int& posterHeight,
                          int& constrain) {
    CDialPrintOptionsImage dialog(parent);
    dialog.m_nPrintType = type == 1 ? 1 : 0;
    dialog.m_nPosterWidth = posterWidth;
    dialog.m_nPosterHeight = posterHeight;
    dialog.m_bConstrainProportions = constrain;
    dialog.m_bPreview = preview ? 1 : 0;
    dialog.LoadHeaderFooterSettings();
    if (dialog.DoModal() != IDOK) return false;
    type = dialog.m_nPrintType == 1 ? 1 : 0;
    posterWidth = dialog.m_nPosterWidth;
    posterHeight = dialog.m_nPosterHeight;
    constrain = dialog.m_bConstrainProportions;
    dialog.StoreHeaderFooterSettings();
    return true;
}

void PreviewImage(QWidget* parent, const CDibDoc& doc, const PrintSettings& settings) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(doc.GetTitle());
    QPrintPreviewDialog preview(&printer, parent);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&doc, &settings](QPrinter* target) { PrintImage(*target, doc, settings); });
    preview.exec();
}

}  // namespace imagedoc
