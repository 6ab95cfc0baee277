#include "platform/core/BusyCursor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Records what the interface would have done to the mouse cursor.
class CountingHook : public orv::BusyCursorHook {
public:
    void Begin(bool appStarting) override { m_log += appStarting ? "A" : "H"; }
    void Restore() override { m_log += "R"; }
    std::string m_log;
};

class BusyCursorTest : public ::testing::Test {
protected:
    void SetUp() override { orv::SetBusyCursorHook(&m_hook); }
    void TearDown() override { orv::SetBusyCursorHook(nullptr); }
    CountingHook m_hook;
};

TEST_F(BusyCursorTest, CallsDoNotNest) {
    BeginBusyCursor(true);
    BeginBusyCursor(false);  // already shown: nothing
    EndBusyCursor();         // restores the cursor of before the first call
    EndBusyCursor();         // nothing saved any more
    EXPECT_EQ(m_hook.m_log, "AR");

    BeginBusyCursor(false);
    EndBusyCursor();
    EXPECT_EQ(m_hook.m_log, "ARHR");
}

TEST_F(BusyCursorTest, EndWithoutBeginDoesNothing) {
    EndBusyCursor();
    EXPECT_EQ(m_hook.m_log, "");
}

TEST_F(BusyCursorTest, ReplacingTheHookTakesDownItsCursor) {
    BeginBusyCursor(false);
    CountingHook other;
    orv::SetBusyCursorHook(&other);
    EndBusyCursor();  // the saved cursor was already restored through the first hook
    EXPECT_EQ(m_hook.m_log, "HR");
    EXPECT_EQ(other.m_log, "");
    orv::SetBusyCursorHook(&m_hook);
}

}  // namespace
