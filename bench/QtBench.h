#pragma once
// What the benchmarks of widgets share: one offscreen QApplication for the whole program, and
// the wall time of n calls.

#include <QApplication>

#include <chrono>

namespace qtbench {

inline QApplication& App() {
    static int argc = 1;
    static char name[] = "orv_bench";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);  // lives to the end of the program
    }
    return *static_cast<QApplication*>(QApplication::instance());
}

template <class F>
double Seconds(int n, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) f(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace qtbench
