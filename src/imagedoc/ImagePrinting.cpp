/*
 * Turns the document's bitmap into one opaque QImage and paints it through RunPrintJob, either
 * fitted on a single page or cut into poster pages. AskImagePrintOptions collects the choices that
 * callers put into PrintSettings. PreviewImage feeds PrintImage as its paint callback, so preview
 * and paper share one layout.
 */
#include "imagedoc/ImagePrinting.h"

#include <QPainter>
#include <QPrinter>

#include "devices/AppPrinter.h"
#include "devices/PrintOptionsDialogs.h"
#include "devices/PrintJob.h"
#include "imagedoc/DibDoc.h"
#include "ui/DibImage.h"
#include "platform/DocumentNaming.h"
#include "ui/PrintHeaderFooter.h"
#include "ui/WinStyles.h"

namespace imagedoc {

int PrintImage(QPrinter& printer, const CDibDoc& doc, const PrintSettings& settings) {
    if (!doc.HasImage()) return 0;
    QImage image = orv::ui::DibToQImage(doc.m_dib);
    if (image.isNull()) return 0;
    if (image.hasAlphaChannel()) {
        // Composed over white: paper has no transparency.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        // The temporary painter ends with this statement, so flat is finished before it replaces
        // image.
        QPainter(&flat).drawImage(0, 0, image);
        image = flat;
    }
    const QRect pageRect = printer.pageRect(QPrinter::DevicePixel).toRect();
    const QSize page = pageRect.size();
    const QSize dpi(printer.resolution(), printer.resolution());
    if (settings.type == 1) {
        // Poster sizes become inches here: 30 cm / 2.54 is about 11.8 inches, while without french
        // 30 stays 30.
        const double unit = settings.french ? 2.54 : 1.0;
        const double width = settings.posterWidth / unit, height = settings.posterHeight / unit;
        // Page 1 is laid out only for its page count; the callback recomputes the layout for each
        // page n. This branch draws no header or footer.
        const int pages = ComputePosterPage(image.size(), page, dpi, width, height, 1).pages;
        return RunPrintJob(printer, pages, [&](QPainter& p, int n) {
            const PosterPage part = ComputePosterPage(image.size(), page, dpi, width, height, n);
            p.drawImage(part.dest, image, part.source);
        });
    }
    return RunPrintJob(printer, 1, [&](QPainter& p, int) {
        p.drawImage(OnePageImageRect(image.size(), page, dpi), image);
        if (settings.headerFooter) {
            const QString path = GetNamingPath(doc);
            DrawPageHeaderFooter(p, page, dpi.height(), ExpandHeaderFooterBand(settings.header, 1, path),
                                 ExpandHeaderFooterBand(settings.footer, 1, path));
        }
    });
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
    // Cancelling returns before any write, so the caller's values and the stored header and footer
    // stay as they were.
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
    StartFromAppPrinter(printer);
    printer.setDocName(doc.GetTitle());
    // The callback holds references and the printer is local, so the preview must be over when
    // ShowPrintPreview returns.
    ShowPrintPreview(printer, parent, [&doc, &settings](QPrinter* target) { PrintImage(*target, doc, settings); });
}

}  // namespace imagedoc
