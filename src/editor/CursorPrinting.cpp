// Printing and print preview of the cursor view: the options dialog 1336, then the system's
// print dialog or the preview, and the pages of the three kinds.
#include "editor/CursorPrinting.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

#include "devices/AppPrinter.h"
#include "devices/PrintJob.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "devices/PrintOptionsDialogs.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorView.h"
#include "platform/CmdUI.h"
#include "platform/DocumentNaming.h"
#include "platform/QtConvert.h"
#include "ui/DibImage.h"
#include "ui/PrintHeaderFooter.h"
#include "ui/WinStyles.h"

// AskPrintOptions writes these two together with the view's own members when the dialog is
// confirmed. Printing reads the view's members, so changing a global alone does not alter what an
// existing view prints.
int g_nPrintType = 0;
int g_bConstrainProportions = 1;

namespace {

// Both functions are empty until SetCursorPrintHooks is called; an empty one tests as false, and
// the commands then open the real dialog or preview.
CursorPrintHooks g_cursorPrintHooks;

// The format rendered over white, as paper shows it.
QImage FormatOnWhite(const CCursorObject& format) {
    // A format that yields no DIB gives a null QImage, which the thumbnail page tests for before
    // drawing.
    const PackedDib dib = format.DrawForPrint(0xFFFFFF);
    return dib ? orv::ui::DibToQImage(dib, orv::ui::DibAlpha::opaque) : QImage();
}

// The bands are expanded here rather than in the settings because the page number differs from
// page to page.
void DrawCursorHeaderFooter(QPainter& p, QSize page, int dpiY, const CCursorDoc& doc, int pageNumber,
                            const CursorPrintSettings& settings) {
    if (!settings.headerFooter) return;
    const QString path = GetNamingPath(doc);
    DrawPageHeaderFooter(p, page, dpiY, ExpandHeaderFooterBand(settings.header, pageNumber, path),
                         ExpandHeaderFooterBand(settings.footer, pageNumber, path));
}

void PrintThumbnailPage(QPainter& p, QSize page, QSize dpi, const CCursorDoc& doc, const ThumbnailPageLayout& grid,
                        int pageNumber) {
    const int count = doc.GetImageCount();
    const int perPage = grid.columns * grid.rows;
    QFont captionFont = PrintFont(8, dpi.height(), 900);
    QFont nameFont = PrintFont(8, dpi.height(), 400);
    for (int i = 0; i < perPage; ++i) {
        // Page numbers start at 1, so with 16 cells a page, page 2 begins at image 16, the
        // seventeenth. The last page stops at the image count and leaves its other cells blank.
        const int k = i + (pageNumber - 1) * perPage;
        if (k >= count) break;
        const CCursorObject* format = doc.GetImage(k);
        if (!format) break;
        const ThumbnailCell cell =
            GetThumbnailCell(page, dpi, grid, i, QSize(format->m_nWidth, format->m_nHeight));
        const QImage picture = FormatOnWhite(*format);
        // A format that could not be rendered still gets its frame, number and name, so the
        // numbering on paper stays complete.
        if (!picture.isNull()) p.drawImage(cell.picture, picture);
        p.setPen(QPen(Qt::black, cell.penWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.frame);
        p.setFont(captionFont);
        p.drawText(cell.caption, Qt::AlignHCenter | Qt::AlignTop,
                   AppFormat(55478, {QString::number(k + 1), QString::number(count)}));
        p.setFont(nameFont);
        p.drawText(cell.name, Qt::AlignHCenter | Qt::AlignTop, orv::ToQString(format->m_strName));
    }
}

}  // namespace

ThumbnailPageLayout GetThumbnailPageLayout(QSize page, QSize dpi, int images) {
    ThumbnailPageLayout grid;
    const int DX = dpi.width(), DY = dpi.height();
    // The grid returned here has 0 pages, which PrintCursorDocument takes as nothing to print.
    if (DX <= 0 || DY <= 0) return grid;
    grid.columns = std::max(page.width() / (2 * DX), 1);
    // (DY / 2) * 3 / 2 is three quarters of an inch: 450 dots at 600 dpi. A page 6600 dots high
    // then leaves 5700, which holds 4 rows of 1200. The lower limit of 1 also keeps perPage from
    // being a zero divisor.
    grid.rows = std::max((page.height() - 2 * ((DY / 2) * 3 / 2)) / (2 * DY), 1);
    const int perPage = grid.columns * grid.rows;
    // Rounds up: 17 images at 16 a page give (17 + 15) / 16 = 2 pages, and no images give 15 / 16
    // = 0.
    grid.pages = (std::max(images, 0) + perPage - 1) / perPage;
    return grid;
}

ThumbnailCell GetThumbnailCell(QSize page, QSize dpi, const ThumbnailPageLayout& grid, int index, QSize image) {
    const int DX = dpi.width(), DY = dpi.height();
    ThumbnailCell out;
    // The grid is centred on the page. On a page smaller than one cell the origin turns negative
    // and the cell overhangs equally on both sides.
    const int x0 = (page.width() - grid.columns * 2 * DX) / 2;
    const int y0 = (page.height() - grid.rows * 2 * DY) / 2;
    const int col = index % grid.columns, row = index / grid.columns;
    // Edges as left, top, right, bottom (right and bottom exclusive).
    const int kl = x0 + col * 2 * DX, kt = y0 + row * 2 * DY, kr = kl + 2 * DX, kb = kt + 2 * DY;
    // QRect built from two points includes both of them, hence the 1 taken off each exclusive
    // edge.
    out.cell = QRect(QPoint(kl, kt), QPoint(kr - 1, kb - 1));
    // The picture area inside the cell. At 600 dpi it is inset 150 dots left and right, 60 at the
    // top and 300 at the bottom, leaving 900 x 840; the bottom strip is for the two lines of text.
    const int al = kl + DX / 4, at = kt + DY / 10, ar = kr - DX / 4, ab = kb - (2 * DY) / 4;
    const int aw = ar - al, ah = ab - at;
    // Each side is scaled by itself and capped at 48 pixels: an image 32 pixels wide takes 900 *
    // 32 / 48 = 600 of the 900 dots, and one of 48 or more takes them all.
    const int pw = aw * std::min(image.width(), 48) / 48, ph = ah * std::min(image.height(), 48) / 48;
    out.picture = QRect(al + (aw - pw) / 2, at + (ah - ph) / 2, pw, ph);
    out.frame = QRect(QPoint(kl + DX / 12, kt + DY / 24), QPoint(kr - DX / 12 - 1, kb - DY / 8 - 1));
    // Below 100 dpi the division gives 0, so one dot is the least width.
    out.penWidth = std::max(DX / 100, 1);
    const int captionTop = ab + DY / 10 - DY / 24;
    out.caption = QRect(QPoint(kl, captionTop), QPoint(kr - 1, kb - 1));
    // The name goes an eighth of an inch under the caption, in a rectangle of the same size.
    out.name = out.caption.translated(0, DY / 8);
    return out;
}

int PrintCursorDocument(QPrinter& printer, const CCursorDoc& doc, int currentImage, const CursorPrintSettings& settings) {
    const QSize page = printer.pageRect(QPrinter::DevicePixel).toRect().size();
    const QSize dpi(printer.resolution(), printer.resolution());
    // The inner max keeps the upper bound at 0 for an empty document, because std::clamp requires
    // that it is not below the lower one.
    const CCursorObject* current = doc.GetImage(std::clamp(currentImage, 0, std::max(doc.GetImageCount() - 1, 0)));
    if (!current || page.isEmpty() || dpi.width() <= 0) return 0;
    const QSize formatSize(current->m_nWidth, current->m_nHeight);

    // Pages are counted first, so nothing starts that cannot print.
    int pages = 1;
    // Poster sizes are turned into inches here: 20 centimetres become about 7.87.
    const double unit = settings.centimetres ? 2.54 : 1.0;
    const double posterWidth = settings.posterWidth / unit, posterHeight = settings.posterHeight / unit;
    ThumbnailPageLayout grid;
    if (settings.type == 1) {
        // Page 1 is computed only for its page count; the callback computes each tile again with
        // its own number.
        pages = ComputePosterPage(formatSize, page, dpi, posterWidth, posterHeight, 1).pages;
    } else if (settings.type == 2) {
        grid = GetThumbnailPageLayout(page, dpi, doc.GetImageCount());
        pages = grid.pages;
    }
    if (pages <= 0) return 0;

    // Rendered once and shared by all poster tiles. Thumbnails skip it because their page function
    // renders every image itself.
    const QImage picture = settings.type == 2 ? QImage() : FormatOnWhite(*current);
    // The callback holds references to the locals of this function, so it must not be kept or
    // called after RunPrintJob returns.
    return RunPrintJob(printer, pages, [&](QPainter& p, int n) {
        if (settings.type == 1) {
            const PosterPage tile = ComputePosterPage(formatSize, page, dpi, posterWidth, posterHeight, n);
            p.drawImage(tile.dest, picture, tile.source);
        } else if (settings.type == 2) {
            DrawCursorHeaderFooter(p, page, dpi.height(), doc, n, settings);
            PrintThumbnailPage(p, page, dpi, doc, grid, n);
        } else {
            p.drawImage(OnePageImageRect(formatSize, page, dpi), picture);
            // Drawn after the picture, so header and footer lie on top where the two overlap. The
            // number is 1 because this kind has a single page.
            DrawCursorHeaderFooter(p, page, dpi.height(), doc, 1, settings);
        }
    });
}

void SetCursorPrintHooks(CursorPrintHooks hooks) { g_cursorPrintHooks = std::move(hooks); }

const CursorPrintHooks& GetCursorPrintHooks() { return g_cursorPrintHooks; }

// ---------------------------------------------------------------------------------------------
// The view's commands

CursorPrintSettings CCursorView::CursorPrintSettingsNow() const {
    CursorPrintSettings settings;
    settings.type = m_nPrintType;
    settings.posterWidth = m_nPosterWidth;
    settings.posterHeight = m_nPosterHeight;
    // This only selects the unit; the sizes are passed on as entered and converted in
    // PrintCursorDocument.
    settings.centimetres = g_settings.AppLanguage == 2;
    settings.headerFooter = g_settings.PrintHeaderFooter != 0;
    settings.header = PrintHeaderSetting();
    settings.footer = PrintFooterSetting();
    return settings;
}

bool CCursorView::AskPrintOptions(bool preview) {
    EndHotSpotMode();
    CDialPrintOptionsCursor dialog(this);
    // Keeps the choice within the three known kinds, whatever the view holds.
    dialog.m_nPrintType = std::clamp(m_nPrintType, 0, 2);
    dialog.m_nPosterWidth = m_nPosterWidth;
    dialog.m_nPosterHeight = m_nPosterHeight;
    dialog.m_bConstrainProportions = m_bConstrainProportions;
    dialog.m_bPreview = preview ? 1 : 0;
    dialog.LoadHeaderFooterSettings();
    // Cancelling leaves the view, the globals and the header and footer settings as they were.
    if (dialog.DoModal() != IDOK) return false;
    // Each choice goes to the view, for the print that follows, and to the global, for views
    // created later.
    g_nPrintType = m_nPrintType = dialog.m_nPrintType;
    g_nPosterWidth = m_nPosterWidth = dialog.m_nPosterWidth;
    g_nPosterHeight = m_nPosterHeight = dialog.m_nPosterHeight;
    g_bConstrainProportions = m_bConstrainProportions = dialog.m_bConstrainProportions;
    dialog.StoreHeaderFooterSettings();
    return true;
}

int CCursorView::PrintTo(QPrinter& printer) {
    CCursorDoc* doc = GetDoc();
    if (!doc) return 0;
    // The settings are collected at each call, so a repeated preview paint uses the view's current
    // values.
    return PrintCursorDocument(printer, *doc, m_nCurrentImage, CursorPrintSettingsNow());
}

void CCursorView::OnFilePrint() {
    CCursorDoc* doc = GetDoc();
    if (!doc) return;
    QPrinter printer(QPrinter::HighResolution);
    StartFromAppPrinter(printer);
    printer.setDocName(doc->GetTitle());
    // An installed hook replaces the system dialog completely, and its false result cancels the
    // print just as the dialog's does.
    if (const auto& setup = g_cursorPrintHooks.printSetup) {
        if (!setup(printer)) return;
    } else if (!AskPrintSetup(printer, this)) {
        return;
    }
    PrintTo(printer);
}

void CCursorView::OnFilePrintPreview() {
    if (!AskPrintOptions(true) || !GetDoc()) return;
    QPrinter printer(QPrinter::HighResolution);
    StartFromAppPrinter(printer);
    printer.setDocName(GetDoc()->GetTitle());
    // The preview calls this with a printer of its own and may do so repeatedly. It captures the
    // view, which must therefore outlive the preview.
    const std::function<void(QPrinter*)> paint = [this](QPrinter* target) { PrintTo(*target); };
    if (const auto& preview = g_cursorPrintHooks.preview) {
        preview(printer, paint);
        return;
    }
    ShowPrintPreview(printer, this, paint);
}

void CCursorView::RegisterPrintCommands() {
    // This command asks for the options first, while 57607 below prints at once with the options
    // the view already has.
    addCommand(32900, [this] {
        if (AskPrintOptions(false)) OnFilePrint();
    });
    addCommand(57609, [this] { OnFilePrintPreview(); });
    addCommand(57607, [this] {
        // AskPrintOptions ends this mode on the other two paths; this one bypasses it and must do
        // so itself.
        EndHotSpotMode();
        OnFilePrint();
    });
    for (const int id : {32900, 57609, 57607}) addUpdate(id, [this](CCmdUI& ui) { ui.Enable(GetDoc() != nullptr); });
}
