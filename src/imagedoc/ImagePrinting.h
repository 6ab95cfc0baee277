#pragma once
// Printing of an image document: on one page between a header and a footer, or as a poster over
// as many pages as its printed size needs. The layouts are plain arithmetic on dots.

#include <QString>

#include "ui/PrintLayouts.h"

class CDibDoc;
class QPrinter;
class QWidget;

namespace imagedoc {

struct PrintSettings {
    int type = 0;  // 0 one page, 1 poster
    int posterWidth = 30, posterHeight = 30;
    bool french = false;  // poster sizes in centimetres
    bool headerFooter = true;
    QString header = QStringLiteral("{filename}");
    QString footer = QStringLiteral("{pathname}|{date}  {time}  -  Page {page}");
};
// Prints the document's image; the number of pages printed (0 when nothing could be printed; a
// print that failed has been told to the user).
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
