#pragma once
// The page layout of printed cursor lists: one-inch cells under a header band, above a footer.

struct CulPrintGrid {
    int columns = 1;
    int rows = 1;
    int cells = 1;
    int pages = 0;
};

// Columns, rows and pages for a page of W x H device units at dx x dy units per inch.
CulPrintGrid GetPrintGrid(int width, int height, int dx, int dy, int items);

