#pragma once
// The page layout of printed cursor lists: one-inch cells under a header band, above a footer.

#include <QString>

struct CulPrintGrid {
    int columns = 1;
    int rows = 1;
    int cells = 1;
    int pages = 0;
};

// Columns, rows and pages for a page of W x H device units at dx x dy units per inch.
CulPrintGrid GetPrintGrid(int width, int height, int dx, int dy, int items);

// Replaces {date}, {time}, {filename}, {pathname} and {page} (names compared lower-cased) of a
// header or footer text; "(untitled)" for a document without a path, "##UNKNOWN MACRO##" for
// other names.
QString ExpandHeaderFooterMacros(const QString& text, int page, const QString& path);
