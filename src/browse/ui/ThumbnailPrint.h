#pragma once
// Thumbnail sheets of file lists (the File Browser and the search results): a grid of cells per
// page, each with the file's picture and three lines under it, an optional header and footer.
// Print preview draws the list's thumbnails; printing reads pictures, icons and cursors at full
// size. The print dialog and the preview can be answered by tests through the hooks.

#include <QString>

#include <functional>
#include <vector>

class CExplorerElement;
class CExplorerListCtrl;
class QPainter;
class QPrinter;
class QSize;
class QWidget;

struct ThumbnailPrintJob {
    std::vector<const CExplorerElement*> items;  // file items, in list order
    int itemSize = 1;                            // 0 very small .. 3 large
    bool headerFooter = true;
    QString header, footer;                      // with their macros
    // The macros of a part of a header or footer (split at its bar first) filled in for a page.
    std::function<QString(const QString& text, int page)> expand;
    // The third line of a cell (empty: none).
    std::function<QString(const CExplorerElement& item)> lineThree;
    bool preview = false;
};

// Prints every page that holds items; the number of pages (0 when there is nothing to print).
int PrintThumbnailSheets(QPrinter& printer, const ThumbnailPrintJob& job);
// One page painted on a printable area of `page` device units at `dpi`.
void PaintThumbnailPage(QPainter& painter, QSize page, int dpi, const ThumbnailPrintJob& job, int pageNumber);

// The rows about to print, looked at again after a question that may have stayed open long (the
// print dialog): those whose file is no longer there leave the list (`dropped` runs then) and are
// named in one message; files rewritten meanwhile are read again, so that the sheet shows them as
// they are now. `rows` gives the rows to print as the list holds them. True while any is left;
// with none left and none named, "No item to print." is said.
bool PrintRowsStillThere(CExplorerListCtrl& list, const std::function<std::vector<const CExplorerElement*>()>& rows,
                         const std::function<void()>& dropped = {});

// The File Browser's third line: load error, picture size and depth, format or frame count.
QString ExplorerThumbnailLineThree(const CExplorerElement& item);

struct ThumbnailPrintHooks {
    std::function<bool(QPrinter& printer)> printSetup;
    std::function<void(QPrinter& printer, const std::function<void(QPrinter*)>& paint)> preview;
};
void SetThumbnailPrintHooks(ThumbnailPrintHooks hooks);

// The print dialog (or its hook); false when cancelled.
bool AskThumbnailPrinter(QPrinter& printer, QWidget* parent);
// The preview window (or its hook) painting with `paint`.
void ShowThumbnailPreview(QPrinter& printer, QWidget* parent, const std::function<void(QPrinter*)>& paint);
