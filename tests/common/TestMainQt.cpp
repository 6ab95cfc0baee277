// Widget tests need one QApplication for the whole run; they use the offscreen platform so that
// they run without a display.
#include <gtest/gtest.h>

#include "common/SanitizerDefaults.h"
#include "platform/ThreadMisuse.h"
#include "platform/core/AtomicSave.h"

#include <QApplication>
#include <cstdlib>

namespace {
// The program forgets a refused file's cause once its loop waits for input; one test after
// another in this process never waits in between, so each starts as a new command does.
class ForgetFileErrorsBetweenTests : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { orv::ClearFileError(); }
};
}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    // A window, message box or timer used from a worker ends the test with its stack.
    MakeThreadMisuseFatal();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetFileErrorsBetweenTests);
    return RUN_ALL_TESTS();
}
