#pragma once
// Page layouts shared by the views that print one picture: on one page between half-inch bands,
// or as a poster over as many pages as its printed size needs. Plain arithmetic on dots.

#include <QRect>
#include <QSize>

// The picture fitted to the page width (physical proportions kept), or to the height between the
// half-inch margins when it is too tall; centred the other way. Empty for an empty picture.
QRect OnePageImageRect(QSize image, QSize pageDots, QSize dpi);

struct PosterPage {
    int pages = 0;  // pages in all; 0 when page `page` does not exist
    QRect source;   // image pixels, top row 0
    QRect dest;     // dots from the page's top-left
};
// Page `page` (from 1) of a poster `widthInches` x `heightInches`; no pages for sizes below 1.
// A page always holds at least one image pixel each way, however large the poster.
PosterPage ComputePosterPage(QSize image, QSize pageDots, QSize dpi, double widthInches, double heightInches, int page);
