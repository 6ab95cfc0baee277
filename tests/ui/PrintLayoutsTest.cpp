#include <gtest/gtest.h>

#include "ui/PrintLayouts.h"

TEST(PrintLayouts, OnePage) {
    struct Case {
        QSize image, page, dpi;
        QRect expected;
    };
    const Case cases[] = {
        // Fitted to the width, centred between the half-inch margins: (6000 - 4800) / 2 + 300.
        {{100, 100}, {4800, 6600}, {600, 600}, {0, 900, 4800, 4800}},
        // Too tall for the width: fitted to the printable height, centred across.
        {{100, 400}, {4800, 6600}, {600, 600}, {1650, 300, 1500, 6000}},
        // Physical proportions: twice the dots across keeps a square square on paper.
        {{32, 32}, {4800, 3300}, {600, 300}, {0, 450, 4800, 2400}},
        {{0, 0}, {4800, 6600}, {600, 600}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(OnePageImageRect(c.image, c.page, c.dpi), c.expected) << c.image.width();
}

TEST(PrintLayouts, PosterPages) {
    struct Case {
        QSize image;
        double width, height;
        int page;
        int pages;
        QRect source, dest;
    };
    const QSize page(4800, 6600), dpi(600, 600);
    const Case cases[] = {
        // 30 inches over 300 pixels: 60 dots a pixel, 80 pixels a page, 4 pages across.
        {{300, 150}, 30, 15, 1, 8, {0, 0, 80, 110}, {0, 0, 4800, 6600}},
        {{300, 150}, 30, 15, 8, 8, {240, 110, 60, 40}, {0, 0, 3600, 2400}},
        {{300, 150}, 30, 15, 9, 0, {}, {}},
        // 32 x 32 as a 20-inch poster: 375 dots a pixel, 12 x 17 pixels a page.
        {{32, 32}, 20, 20, 1, 3 * 2, {0, 0, 12, 17}, {0, 0, 4500, 6375}},
        // A pixel larger than the page: one pixel a page, never zero.
        {{4, 2}, 100, 100, 1, 8, {0, 0, 1, 1}, {0, 0, 15000, 30000}},
        {{4, 2}, 100, 100, 8, 8, {3, 1, 1, 1}, {0, 0, 15000, 30000}},
        // The poster fits one page: the whole image once.
        {{10, 10}, 2, 2, 1, 1, {0, 0, 10, 10}, {0, 0, 1200, 1200}},
        {{10, 10}, 0, 2, 1, 0, {}, {}},
    };
    for (const Case& c : cases) {
        const PosterPage p = ComputePosterPage(c.image, page, dpi, c.width, c.height, c.page);
        EXPECT_EQ(p.pages, c.pages) << c.image.width() << " page " << c.page;
        EXPECT_EQ(p.source, c.source) << c.image.width() << " page " << c.page;
        EXPECT_EQ(p.dest, c.dest) << c.image.width() << " page " << c.page;
    }
}
