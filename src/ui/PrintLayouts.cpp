/*
 * Computes where a picture goes on paper, either fitted to one page or cut into the pages of a
 * poster. Both layouts work in printer dots, with separate resolutions across and down, so that
 * proportions hold on printers where the two differ. Input that cannot be laid out gives an empty
 * result.
 */
#include "ui/PrintLayouts.h"

#include <algorithm>
#include <limits>

namespace {

// A dot count as an int, truncated; far beyond any page it saturates instead of overflowing.
int TruncatedDots(double value) {
    // The clamp comes before the cast because converting a double outside the range of int is
    // undefined.
    return static_cast<int>(std::clamp(value, 0.0, static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

QRect OnePageImageRect(QSize image, QSize page, QSize dpi) {
    const double w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || dpi.width() <= 0 || dpi.height() <= 0) return {};
    const int W = page.width(), V = page.height(), dx = dpi.width(), dy = dpi.height();
    const int margin = dy / 2;
    const int usable = V - 2 * margin;
    // The height that goes with the full page width. A 3000 x 2000 picture on 4800 x 6600 dots at
    // 600 dpi gets 3200 rows; 6000 are usable, so it starts at 1400 + 300 = 1700.
    const int ph = TruncatedDots(h * W * dy / (w * dx));
    if (ph < usable) return {0, (usable - ph) / 2 + margin, W, ph};
    const int pw = TruncatedDots(w * usable * dx / (h * dy));
    return {(W - pw) / 2, margin, pw, usable};
}

PosterPage ComputePosterPage(QSize image, QSize page, QSize dpi, double widthInches, double heightInches, int p) {
    PosterPage out;
    const int w = image.width(), h = image.height();
    // Written as a negated comparison so that NaN is refused too.
    if (w <= 0 || h <= 0 || !(widthInches > 0) || !(heightInches > 0) || p < 1) return out;
    if (dpi.width() <= 0 || dpi.height() <= 0 || page.width() <= 0 || page.height() <= 0) return out;
    // Printed dots per image pixel, each way.
    const double sx = dpi.width() * widthInches / w, sy = dpi.height() * heightInches / h;
    // A pixel wider or higher than the page still gets a page of its own.
    const int cols = static_cast<int>(std::clamp(page.width() / sx, 1.0, static_cast<double>(w)));
    const int rows = static_cast<int>(std::clamp(page.height() / sy, 1.0, static_cast<double>(h)));
    // Rounded up: 1000 pixels at 300 a page take 4 pages, the last holding 100.
    const int across = (w + cols - 1) / cols;
    const int down = (h + rows - 1) / rows;
    // Multiplied in 64 bits, as the product may not fit an int.
    if (static_cast<int64_t>(across) * down > std::numeric_limits<int>::max()) return out;
    const int pages = across * down;
    if (p > pages) return out;
    out.pages = pages;
    // Pages run left to right, then down: with 3 across, page 5 is column 1, row 1.
    const int c = (p - 1) % across, r = (p - 1) / across;
    const int x0 = cols * c, x1 = std::min(x0 + cols, w);
    const int y0 = rows * r, y1 = std::min(y0 + rows, h);
    out.source = QRect(x0, y0, x1 - x0, y1 - y0);
    out.dest = QRect(0, 0, TruncatedDots(sx * out.source.width()), TruncatedDots(sy * out.source.height()));
    return out;
}
