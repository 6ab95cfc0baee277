#pragma once
// Printing of an image document: on one page between a header and a footer, or as a poster over
// as many pages as its printed size needs. The layouts are plain arithmetic on dots.

#include <QRect>
#include <QSize>
#include <QString>

class CDibDoc;
class QPrinter;
class QWidget;

namespace imagedoc {

// The image fitted to the page width, or to the height between the half-inch margins when it is
// too tall; centred the other way.
QRect OnePageImageRect(QSize image, QSize pageDots, QSize dpi);

struct PosterPage {
    int pages = 0;  // pages in all; 0 when page `page` does not exist
    QRect source;   // image pixels, top row 0
    QRect dest;     // dots from the page's top-left
};
// Page `page` (from 1) of a poster `width` x `height` inches; no pages for sizes below 1.
PosterPage ComputePosterPage(QSize image, QSize pageDots, QSize dpi, double widthInches, double heightInches, int page);

struct PrintSettings {
    int type = 0;  // 0 one page, 1 poster
    int posterWidth = 30, posterHeight = 30;
    bool french = false;  // poster sizes in centimetres
    bool headerFooter = true;
    QString header = QStringLiteral("{filename}");
    QString footer = QStringLiteral("{pathname}|{date}  {time}  -  Page {page}");
};
// Prints the document's image; the number of pages printed (0 when nothing could be printed).
// Poster pages are counted before the first one prints.
int PrintImage(QPrinter& printer, const CDibDoc& doc, const PrintSettings& settings);

// Print... and Print Preview: the print options dialog (1338) filled with the view's values and
// the application's header and footer; after OK the answers are stored back (the header and
// footer into the settings). False when cancelled.
bool AskImagePrintOptions(QWidget* parent, bool preview, int& type, int& posterWidth, int& posterHeight,
                          int& constrain);

// The print preview of the document with those settings.
void PreviewImage(QWidget* parent, const CDibDoc& doc, const PrintSettings& settings);

}  // namespace imagedoc
