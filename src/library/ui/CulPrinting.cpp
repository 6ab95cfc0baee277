// Printing of the library and program-file views: the options, the print and preview
// commands and the page layout.
#include "library/ui/CulPrinting.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>

#include "app/AppPrompts.h"
#include "devices/AppPrinter.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "devices/PrintOptionsDialogs.h"
#include "devices/PrintJob.h"
#include "cursor/IconGroup.h"
#include "library/ui/FileCulDoc.h"
#include "library/ui/FileCulView.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/Document.h"
#include "platform/DocumentNaming.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "ui/PrintHeaderFooter.h"
#include "util/Texts.h"

// Divides the page into cells of dx by dy and keeps a band free at top and bottom. At 600 units
// per inch, a page of 4800 x 6600 gives 8 columns, a band of 450, (6600 - 900) / 600 = 9 rows and
// 72 cells, so 100 items need 2 pages. A cell size of zero or less returns the default grid, which
// has no pages.
CulPrintGrid GetPrintGrid(int width, int height, int dx, int dy, int items) {
    CulPrintGrid grid;
    if (dx <= 0 || dy <= 0) return grid;
    // At least one column and one row, even on a page smaller than a cell, so that the division by
    // grid.cells below never meets zero.
    grid.columns = std::max(width / dx, 1);
    const int band = (3 * (dy / 2)) / 2;
    grid.rows = std::max((height - band - band) / dy, 1);
    grid.cells = grid.columns * grid.rows;
    // Rounds up, so a part-filled last page counts; no items give 0 pages, and a negative count is
    // taken as none.
    grid.pages = (std::max(items, 0) + grid.cells - 1) / grid.cells;
    return grid;
}

// Indices into the list box, either the selection or the whole list. HasPrintItems and PrintTo
// both ask here, so m_bPrintSelection must be set before either is called.
std::vector<int> CFileCulView::PrintItems() const {
    std::vector<int> items;
    if (m_bPrintSelection) return m_wndList->GetSelectedIndices();
    for (int i = 0; i < m_wndList->GetCount(); ++i) items.push_back(i);
    return items;
}

// Draws one page, counted from 1. The grid is computed again from the same sizes and item count
// that PrintTo used, so the page count and the slice drawn here agree.
void CFileCulView::PrintPage(QPainter& p, int width, int height, int dx, int dy, int page,
                             const std::vector<int>& items) {
    const CulPrintGrid grid = GetPrintGrid(width, height, dx, dy, static_cast<int>(items.size()));
    const QString path = GetDocument() ? GetNamingPath(*GetDocument()) : QString();
    p.setPen(Qt::black);
    if (g_settings.PrintHeaderFooter) {
        // A quarter of a cell: 150 at dy = 600. Header and count line together take 300 units and
        // the footer the lowest 300, both inside the 450 that GetPrintGrid keeps free.
        const int half = (dy / 2) / 2;
        p.setFont(PrintFont(14, dy, 700));
        DrawHeaderFooterBand(p, QRect(0, 0, width, half), ExpandHeaderFooterBand(PrintHeaderSetting(), page, path));
        const int n = static_cast<int>(items.size());
        if (n > 0) {
            p.setFont(PrintFont(9, dy, 700));
            // The window's own words for what it holds (its status bar's), not "icons".
            const QString count = AppFormat(m_bPrintSelection ? 55469 : 55468, {QString::number(n)});
            p.drawText(QRect(0, half, width, half), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, count);
        }
        p.setFont(PrintFont(9, dy, 400, true));
        DrawHeaderFooterBand(p, QRect(dx / 4, height - dy / 2, width - dx / 2, dy / 2),
                             ExpandHeaderFooterBand(PrintFooterSetting(), page, path));
    }
    // The space left over is shared equally between opposite edges, which centres the grid: 9 rows
    // of 600 on 6600 start at y = 600.
    const int x0 = (width - grid.columns * dx) / 2, y0 = (height - grid.rows * dy) / 2;
    // With 72 cells a page, page 2 starts at item 72; the loop ends early when the last page runs
    // out of items.
    const int first = (page - 1) * grid.cells;
    for (int k = 0; k < grid.cells; ++k) {
        const int i = first + k;
        if (i >= static_cast<int>(items.size())) break;
        CIconGroup* group = m_wndList->GetGroup(items[static_cast<size_t>(i)]);
        if (!group) break;
        // A display image outside the group's range falls back to the best match for the list's
        // size and colour choice. View mode 3 (all formats) names no single size, so it is capped
        // at 2.
        int format = group->m_nDisplayImage;
        if (format < 0 || format >= group->GetImageCount())
            format = group->FindBestFormat(std::min(m_wndList->m_nViewMode, 2), m_wndList->m_nColorClass);
        CIconImage* image = group->GetImage(format);
        if (!image) break;
        const QRect cell(x0 + (k % grid.columns) * dx, y0 + (k / grid.columns) * dy, dx, dy);
        // The picture area leaves a sixth of the cell free at each side and a third below for the
        // captions: 400 x 400 in a cell of 600.
        const QRect r(cell.left() + dx / 6, cell.top(), dx - 2 * (dx / 6), dy - (2 * dy) / 6);
        // The cursor is first drawn at its own pixel size on opaque white; only drawImage scales
        // it to the cell.
        QImage white(image->m_nWidth, image->m_nHeight, QImage::Format_RGB32);
        white.fill(Qt::white);
        CIconListBox::DrawIconImage(white, *image, 0, 0, image->m_nWidth, image->m_nHeight);
        // The middle half of the picture area, used for 16 x 16 images so that they print smaller
        // than the larger sizes.
        const QRect s(r.left() + r.width() / 4, r.top() + r.height() / 4, r.width() / 2, r.height() / 2);
        p.drawImage(image->m_nWidth == 16 && image->m_nHeight == 16 ? s : r, white);
        // QRect::bottom() is the last row inside, hence the + 1. At dy = 600 the name starts 400 +
        // 60 - 50 = 410 below the cell's top and the description 75 lower.
        QRect t(cell.left(), r.bottom() + 1 + dy / 10, dx, cell.bottom() + 1 - (r.bottom() + 1 + dy / 10));
        t.translate(0, -dy / 12);
        const QString name = m_bProgram ? AppFormat(55473, {QString::number(i + 1)}) : orv::ToQString(group->GetName());
        p.setFont(PrintFont(8, dy, 700));
        p.drawText(QRect(t.left(), t.top(), t.width(), dy), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, name);
        t.translate(0, dy / 8);
        p.setFont(PrintFont(7, dy, 400));
        p.drawText(QRect(t.left(), t.top(), t.width(), dy), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   orv::ToQString(group->GetDescription(m_bProgram ? 0 : i + 1)));
    }
}

// The resolution serves as cell width and height, which makes the cells one inch square. The items
// are gathered once, so that every page is cut from the same list.
int CFileCulView::PrintTo(QPrinter& printer) {
    const std::vector<int> items = PrintItems();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    const int dx = printer.resolution(), dy = printer.resolution();
    const CulPrintGrid grid = GetPrintGrid(page.width(), page.height(), dx, dy, static_cast<int>(items.size()));
    return RunPrintJob(printer, std::max(grid.pages, 1), [&](QPainter& painter, int p) {
        PrintPage(painter, page.width(), page.height(), dx, dy, p, items);
    });
}

// The dialog works on local copies, so cancelling leaves the settings and m_bPrintSelection
// untouched. False means cancelled or nothing to print; callers go on only with true.
bool CFileCulView::PrintOptions(bool preview) {
    bool selection = m_wndList->GetSelCount() > 1;
    bool headerFooter = g_settings.PrintHeaderFooter != 0;
    QString header = PrintHeaderSetting();
    QString footer = PrintFooterSetting();
    if (!LibraryPrompts().PrintOptions(preview, selection, headerFooter, header, footer)) return false;
    m_bPrintSelection = selection;
    g_settings.PrintHeaderFooter = headerFooter ? 1 : 0;
    g_settings.HeaderString = header;
    g_settings.FooterString = footer;
    return HasPrintItems();
}

bool CFileCulView::HasPrintItems() const {
    if (!PrintItems().empty()) return true;
    // Nothing to print (an empty selection, or a library without cursors): a page of header and
    // footer alone prints nothing asked for.
    Prompts().Message(AppText(55618), 0);
    return false;
}

// Shows the printer dialog and prints with the options as they stand. It does not test for an
// empty list itself: the commands below call HasPrintItems or PrintOptions first.
void CFileCulView::OnFilePrint() {
    QPrinter printer(QPrinter::HighResolution);
    StartFromAppPrinter(printer);
    if (!LibraryPrompts().PrintSetup(printer)) return;
    PrintTo(printer);
}

void CFileCulView::AddPrintCommands() {
    addCommand(32900, [this] {
        if (m_bPrintOnly) {
            // The librarian asked already; the window closes after the print dialog either way.
            m_bPrintSelection = g_bPrintSelection;
            if (HasPrintItems()) OnFilePrint();
            // The modified mark is cleared before close(), so that the closing window finds no
            // changes to ask about.
            if (CFileCulDoc* doc = GetCulDocument()) doc->SetModifiedFlag(false);
            if (CMDIChildWnd* frame = GetParentFrame()) frame->close();
            return;
        }
        if (PrintOptions()) OnFilePrint();
    });
    // Prints without the options dialog, with the selection choice and header settings last in
    // force.
    addCommand(57607, [this] {
        if (HasPrintItems()) OnFilePrint();
    });
    addCommand(57609, [this] {
        if (!PrintOptions(true)) return;
        QPrinter printer(QPrinter::HighResolution);
        StartFromAppPrinter(printer);
        LibraryPrompts().PrintPreview(printer, [this](QPrinter* target) { PrintTo(*target); });
    });
}
