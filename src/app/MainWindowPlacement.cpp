/*
 * Turns the position text into a rectangle and back, and fits a stored rectangle to the desktop.
 * Parsing assigns its output only once four integers have converted, so a failure leaves it
 * untouched.
 */
#include "app/MainWindowPlacement.h"

#include <QStringList>

#include <algorithm>

bool ParseWindowPos(const QString& text, Rect& out) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() < 4) return false;
    int v[4];
    for (int k = 0; k < 4; ++k) {
        bool ok = false;
        v[k] = parts[k].trimmed().toInt(&ok);
        if (!ok) return false;
    }
    out = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

QString FormatWindowPos(const Rect& r) {
    return QString::asprintf("%04d %04d %04d %04d", r.left, r.top, r.right, r.bottom);
}

MainWindowPlacement ComputeMainWindowPlacement(const QString& pos, int maximized, const Rect& desktop) {
    MainWindowPlacement p;
    Rect r;
    if (pos.isEmpty() || !ParseWindowPos(pos, r)) {
        r = Rect(desktop.left + 5, desktop.top + 5, desktop.right, desktop.bottom);
    } else {
        // Each edge is limited on its own: on a desktop spanning 0 to 1920, a left of 3000 becomes
        // 1915.
        r.bottom = std::max(r.bottom, desktop.top + 5);
        r.right = std::max(r.right, desktop.left + 5);
        r.top = std::min(r.top, desktop.bottom - 5);
        r.left = std::min(r.left, desktop.right - 5);
    }
    p.maximized = maximized != 0;
    // The subtraction is done in 64 bits because extreme stored coordinates could overflow int.
    if (p.maximized && int64_t{r.bottom} - r.top < 460) r.bottom = r.top + 460;
    p.normal = r;
    return p;
}
