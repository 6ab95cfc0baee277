#pragma once
// Printing of a cursor project: the current image on one page (with header and footer), as a
// poster over as many pages as its printed size needs, or every image as labelled 2-inch
// thumbnails. The layouts are pure functions of the device values (printable size in dots and
// dots per inch), so they are tested without a printer.

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

#include "ui/PrintLayouts.h"

class CCursorDoc;
class QPrinter;
class QWidget;

// The grid of 2-inch cells (three quarters of an inch kept at each end for the header and the
// footer): at least one column and one row; pages for `images` images.
struct ThumbnailPageLayout {
    int columns = 1;
    int rows = 1;
    int pages = 0;
};
ThumbnailPageLayout GetThumbnailPageLayout(QSize pageDots, QSize dpi, int images);

// Cell `index` of a page (0 .. columns x rows - 1) showing an image of `image` pixels.
struct ThumbnailCell {
    QRect cell;     // the 2-inch cell
    QRect picture;  // the picture: the area scaled by min(side, 48) / 48, centred in it
    QRect frame;    // the frame drawn around the picture and its captions
    int penWidth = 1;
    QRect caption;  // "Image n of m"
    QRect name;     // the format's name
};
ThumbnailCell GetThumbnailCell(QSize pageDots, QSize dpi, const ThumbnailPageLayout& grid, int index, QSize image);

struct CursorPrintSettings {
    int type = 0;  // 0 current image on one page, 1 poster, 2 all images as thumbnails
    int posterWidth = 20, posterHeight = 20;
    bool centimetres = false;
    bool headerFooter = true;
    QString header, footer;  // not yet expanded
};

// Prints (or previews) the document on the printer; the number of pages printed, 0 when there
// was nothing to print or the print failed (the user has been told why). Poster and thumbnail
// pages are counted before the first one prints.
int PrintCursorDocument(QPrinter& printer, const CCursorDoc& doc, int currentImage, const CursorPrintSettings& settings);

// Stand-ins for the system's print dialog and the print preview window (tests answer them).
struct CursorPrintHooks {
    std::function<bool(QPrinter& printer)> printSetup;
    std::function<void(QPrinter& printer, const std::function<void(QPrinter*)>& paint)> preview;
};
void SetCursorPrintHooks(CursorPrintHooks hooks);
const CursorPrintHooks& GetCursorPrintHooks();

// The kind of print and the poster size chosen last in the run: every new cursor view starts
// from them (the poster size is g_nPosterWidth / g_nPosterHeight of the view).
extern int g_nPrintType;
extern int g_bConstrainProportions;
