/*
 * Checks that progress calls reach a sink only while a recorder is installed, and that nested
 * QuietProgress objects switch g_bShowProgress off and put the earlier value back.
 */
#include <gtest/gtest.h>

#include "image/ProgressRecorder.h"
#include "platform/core/Progress.h"

namespace {

TEST(Progress, CallsReachTheInstalledSinkOnly) {
    BeginProgress("nobody listens");  // no sink: nothing happens
    {
        orvtest::ProgressRecorder rec;
        BeginProgress("Working...");
        SetProgress(3, 10);
        EndProgress();
        EXPECT_EQ(rec.log, (std::vector<std::string>{"begin Working...", "set 3/10", "end"}));
    }
    SetProgress(1, 2);  // sink removed again
}

TEST(Progress, QuietProgressRestoresTheSwitch) {
    // The switch must start on, since the last check expects that value restored.
    ASSERT_TRUE(g_bShowProgress);
    {
        orv::QuietProgress outer;
        EXPECT_FALSE(g_bShowProgress);
        {
            orv::QuietProgress inner;
            EXPECT_FALSE(g_bShowProgress);
        }
        EXPECT_FALSE(g_bShowProgress);  // the inner one restores what it found
    }
    EXPECT_TRUE(g_bShowProgress);
}

}  // namespace
