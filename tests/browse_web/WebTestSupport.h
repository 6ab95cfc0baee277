#pragma once
// Waiting for the web engine, which loads and answers on its own processes.

#include <QElapsedTimer>
#include <QTest>

// Runs the events until the condition holds; false after the time-out.
template <class F>
bool WaitUntil(F condition, int ms = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}
