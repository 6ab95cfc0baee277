// Widget tests need one QApplication for the whole run; they use the offscreen platform so that
// they run without a display.
#include <gtest/gtest.h>

#include "common/SanitizerDefaults.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
