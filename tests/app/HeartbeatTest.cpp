#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "AppTestSupport.h"
#include "app/Heartbeat.h"

namespace {

// Records on which ticks each action ran.
class Recorder : public CHeartbeatActions {
public:
    std::map<std::string, std::vector<uint32_t>> at;
    bool minimized = false;
    int updates = 0;
    CHeartbeatSchedule* schedule = nullptr;
    void Note(const std::string& what) { at[what].push_back(g_nTickCount); }
    void StartTempCacheThread() override { Note("cacheTrim"); }
    void StartNewsThread() override { Note("news"); }
    void SetNewsBalloonText(uint32_t id) override { Note("balloonText" + std::to_string(id)); }
    void CheckTransferFile() override { Note("transfer"); }
    void RetryTempFileDeletes() override { Note("deletes"); }
    bool IsFrameMinimized() const override { return minimized; }
    void SetNewsButtonImage(int image) override { Note("image" + std::to_string(image)); }
    void ShowNewsBalloon() override { Note("show"); }
    void HideNewsBalloon() override { Note("hide"); }
    void PostCommand(int id) override { Note("post" + std::to_string(id)); }
    void UpdateUiOnTimer() override {
        ++updates;
        // A modal loop inside the update that lets a timer message through must not update twice.
        if (updates == 1 && schedule) schedule->OnTimer();
    }
};

struct Fixture {
    apptest::SettingsSandbox settings;
    Recorder rec;
    time_t now = 5000;
    CHeartbeatSchedule schedule{rec, [this] { return now; }};
    Fixture() {
        ResetHeartbeatGlobals();
        g_bViewCapture = false;
        schedule.SetFrameCreated(5000);
    }
    // Runs ticks up to and including `last`, 50 ms of the clock each.
    void RunTo(uint32_t last) {
        while (g_nTickCount < last) {
            now = 5000 + static_cast<time_t>((g_nTickCount + 1) / 20);
            schedule.OnTimer();
        }
    }
};

std::vector<uint32_t> Range(uint32_t first, uint32_t last, uint32_t step) {
    std::vector<uint32_t> v;
    for (uint32_t n = first; n <= last; n += step) v.push_back(n);
    return v;
}

}  // namespace

TEST(HeartbeatTest, Schedule) {
    Fixture f;
    g_settings.ShowCoolBarRss = 1;
    g_settings.RssNewsConfigured = 1;
    f.RunTo(7000);
    // The transfer file: every 10 ticks after the first 30 (not at 30, first at 40).
    EXPECT_EQ(f.rec.at["transfer"].front(), 40u);
    EXPECT_EQ(f.rec.at["transfer"], Range(40, 7000, 10));
    EXPECT_EQ(f.rec.at["deletes"], Range(40, 7000, 40));
    // The housekeeping threads start once: the first multiple of 200 ticks more than 60 s (1200
    // ticks) resp. 300 s (6000 ticks) after the frame was created.
    EXPECT_EQ(f.rec.at["cacheTrim"], std::vector<uint32_t>{1400});
    EXPECT_EQ(f.rec.at["news"], std::vector<uint32_t>{6200});
    EXPECT_EQ(f.rec.updates, 7000) << "one update per tick, none nested";
}

TEST(HeartbeatTest, NewsBalloonAndButton) {
    Fixture f;
    g_settings.ShowCoolBarRss = 1;
    g_settings.RssNewsConfigured = 0;
    g_settings.RssNewsEnabled = 1;
    g_adwUnreadNews = {7};
    // Not configured: at the news step the balloon is requested instead of a download.
    f.rec.minimized = true;
    f.RunTo(6300);
    EXPECT_EQ(f.rec.at["balloonText56031"], std::vector<uint32_t>{6200});
    EXPECT_TRUE(f.rec.at["news"].empty());
    EXPECT_TRUE(f.rec.at["show"].empty()) << "not while minimised";
    EXPECT_EQ(g_nNewsBalloonState, 1u);
    f.rec.minimized = false;
    f.RunTo(6360);
    EXPECT_EQ(f.rec.at["show"], std::vector<uint32_t>{6360});
    // Hidden at the first multiple of 60 at least 1200 ticks later.
    f.RunTo(7600);
    EXPECT_EQ(f.rec.at["hide"], std::vector<uint32_t>{7560});
    EXPECT_EQ(g_nNewsBalloonState, 0u);
    // The button blinks with unread news: image 1 for 27 ticks, image 3 for 9.
    const auto& one = f.rec.at["image1"];
    const auto& three = f.rec.at["image3"];
    ASSERT_GE(one.size(), 2u);
    EXPECT_EQ(one[1] - one[0], 36u);
    const auto next3 = std::upper_bound(three.begin(), three.end(), one[0]);
    ASSERT_NE(next3, three.end());
    EXPECT_EQ(*next3 - one[0], 27u);
    // A balloon click: the news menu opens ten ticks later.
    g_nNewsMenuCountdown = 1;
    const uint32_t clicked = g_nTickCount;
    f.RunTo(clicked + 12);
    EXPECT_EQ(f.rec.at["post33398"], std::vector<uint32_t>{clicked + 9});
}
