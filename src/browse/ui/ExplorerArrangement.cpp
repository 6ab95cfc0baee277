/*
 * Works out the cell of one window in a banded layout and moves a view's frame into it. The cell
 * comes from counts and sizes alone; the placing step takes those from the document area and
 * shifts the result by that area's origin. Nothing is kept between calls, so a placement reflects
 * the frames present at that moment.
 */
#include "browse/ui/ExplorerArrangement.h"

#include <QMdiArea>

#include <algorithm>
#include <utility>

#include "settings/AppSettings.h"
#include "app/WindowArrangement.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"

QRect ExplorerBandCell(int n, int k, int width, int height) {
    if (n <= 1 || width <= 0 || height <= 0) return QRect(0, 0, std::max(width, 0), std::max(height, 0));
    // A landscape area is worked as its transpose.
    const bool landscape = width > height;
    int w = width, h = height;
    if (landscape) std::swap(w, h);
    int i = 0;
    while (i < n && i * i <= n) ++i;
    // f is the whole square root of n. For n = 5, f = 2 gives 3 bands; 5 < 3 * 2, so perBand = 1
    // and extra = 2, and the bands hold 1, 2 and 2 windows. For n = 7 they hold 2, 2 and 3.
    const int f = i - 1;
    int bands, perBand, extra;
    if (f * f == n) {
        bands = f, perBand = f, extra = 0;
    } else {
        bands = f + 1;
        if (n < bands * f) perBand = f - 1, extra = n - (f - 1) * bands;
        else perBand = f, extra = n - bands * f;
    }
    k = std::clamp(k, 0, n - 1);
    int band = 0, before = 0, inBand = perBand;
    for (; band < bands; ++band) {
        inBand = band < bands - extra ? perBand : perBand + 1;
        if (before + inBand > k) break;
        before += inBand;
    }
    band = std::min(band, bands - 1);
    const int j = k - before;
    const int cellW = w / inBand, cellH = h / bands;
    int x = j * cellW, y = band * cellH;
    // The last cell takes the pixels the division dropped: three cells across 100 are 33, 33 and
    // 34 wide.
    int cw = (inBand > 1 && j == inBand - 1) ? w - (inBand - 1) * cellW : cellW;
    int ch = (bands > 1 && band == bands - 1) ? h - (bands - 1) * cellH : cellH;
    if (landscape) std::swap(x, y), std::swap(cw, ch);
    return QRect(x, y, cw, ch);
}

void PlaceInBandCell(CView& view, bool activate) {
    CMDIChildWnd* frame = view.GetParentFrame();
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area || frame->isMinimized()) return;
    const Rect shared = GetChildPlacementRect(area, false);
    // With organization type 0 the count is 1, so the frame gets the whole shared rectangle.
    const int n = g_settings.WindowOrganizationType == 0 ? 1 : CountChildFrames(area);
    QRect cell = ExplorerBandCell(n, GetChildPlacementIndex(area, &view), shared.Width(), shared.Height());
    cell.translate(shared.left, shared.top);
    frame->setGeometry(cell);
    if (activate) area->setActiveSubWindow(frame);
}
