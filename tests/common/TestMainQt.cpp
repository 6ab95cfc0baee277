// Widget tests need one QApplication for the whole run; they use the offscreen platform so that
// they run without a display.
#include <gtest/gtest.h>

#include "common/SanitizerDefaults.h"
#include "platform/ThreadMisuse.h"

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // A window, message box or timer used from a worker ends the test with its stack.
    MakeThreadMisuseFatal();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
