#pragma once
// Waiting for the web engine, which loads and answers on its own processes.

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWebEngineView>

#include "common/EventWait.h"

// Runs the events until the condition holds; false only when it never comes.
template <class F>
bool WaitUntil(F condition, int ms = orvtest::kEventWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// The widget of the page that takes the mouse, once it shows `colour` at `at`: the engine drops
// the clicks that come before it has the page's first picture, so a click waits for the picture.
// Null when the picture never comes.
inline QWidget* PaintedPage(QWebEngineView* view, QPoint at, QColor colour) {
    QWidget* page = nullptr;
    const bool painted = WaitUntil([&] {
        page = view->focusProxy();
        return page && page->grab().toImage().pixelColor(at) == colour;
    });
    return painted ? page : nullptr;
}
