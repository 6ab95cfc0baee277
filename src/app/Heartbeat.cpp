/*
 * Counts timer ticks and, from the count alone, decides which action of CHeartbeatActions is due.
 * OnTimer raises the shared counter first and tests every step against that one value, so the
 * steps of a tick agree; the interface update runs last. The news globals carry state from tick to
 * tick, while the two start-once flags belong to the schedule object. Delays in seconds come from
 * the injected clock, counted from SetFrameCreated.
 */
#include "app/Heartbeat.h"

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"

uint32_t g_nTickCount = 0;
int g_nNewsBlinkPhase = 0;
uint32_t g_nNewsBalloonState = 0;
int g_nNewsMenuCountdown = 0;

namespace {
constexpr int kOpenNewsMenuCommand = 33398;
}

void ResetHeartbeatGlobals() {
    g_nTickCount = 0;
    g_nNewsBlinkPhase = 0;
    g_nNewsBalloonState = 0;
    g_nNewsMenuCountdown = 0;
}

CHeartbeatSchedule::CHeartbeatSchedule(CHeartbeatActions& actions, Clock clock)
    : m_actions(actions), m_clock(std::move(clock)) {}

void CHeartbeatSchedule::StartTempCacheTrim() {
    // Asked every 200 ticks (10 s), so the trim starts at the first check more than 60 s after the
    // frame was created.
    if (m_cacheTrimStarted || m_clock() - m_frameCreated <= 60) return;
    m_cacheTrimStarted = true;
    m_actions.StartTempCacheThread();
}

void CHeartbeatSchedule::StartNewsDownload() {
    // Returning before the flag is set keeps the step open: it is tried again 200 ticks later.
    if (!g_settings.ShowCoolBarRss || m_actions.IsNewsConfigDialogOpen()) return;
    if (m_newsStarted || m_clock() - m_frameCreated <= 300) return;
    m_newsStarted = true;
    if (g_settings.RssNewsConfigured) {
        m_actions.StartNewsThread();
    } else {
        m_actions.SetNewsBalloonText(56031);
        g_nNewsBalloonState = 1;
    }
}

void CHeartbeatSchedule::RunUpdate() {
    // The flag covers the update alone: a tick arriving inside it still counts and does its other
    // steps.
    if (m_inTick) return;
    m_inTick = true;
    m_actions.UpdateUiOnTimer();
    m_inTick = false;
}

void CHeartbeatSchedule::OnTimer() {
    const uint32_t n = ++g_nTickCount;
    if (n % 200 == 0) StartTempCacheTrim();
    if (n > 30 && n % 10 == 0) m_actions.CheckTransferFile();
    if (n % 200 == 0) StartNewsDownload();
    if (n % 40 == 0) m_actions.RetryTempFileDeletes();

    if (!m_actions.IsFullScreenActive() && g_settings.ShowCoolBarRss && !g_bViewCapture && n % 3 == 0) {
        // Twelve phases of 3 ticks make a 36-tick cycle: image 1 for 27 ticks, then image 3 for 9.
        g_nNewsBlinkPhase = (g_nNewsBlinkPhase + 1) % 12;
        if (g_settings.RssNewsEnabled && !g_adwUnreadNews.isEmpty()) {
            if (g_nNewsBlinkPhase == 0) m_actions.SetNewsButtonImage(1);
            if (g_nNewsBlinkPhase == 9) m_actions.SetNewsButtonImage(3);
        }
    }

    if (n % 60 == 0) {
        if (g_nNewsBalloonState == 1 && (!m_actions.IsFrameMinimized() || m_actions.IsFullScreenActive())) {
            // The tick doubles as the "shown" state; as a multiple of 60 it is not mistaken for 0
            // or 1, short of the counter wrapping.
            g_nNewsBalloonState = n;
            m_actions.ShowNewsBalloon();
        } else if (g_nNewsBalloonState > 1 &&
                   uint64_t{n} >= uint64_t{g_nNewsBalloonState} + (g_settings.RssNewsConfigured ? 100u : 1200u)) {
            m_actions.HideNewsBalloon();
            g_nNewsBalloonState = 0;
        }
    }

    // Zero means idle. Set to 1, the countdown reaches 10 on the ninth tick, which posts the
    // command.
    if (g_nNewsMenuCountdown >= 1 && ++g_nNewsMenuCountdown >= 10) {
        m_actions.PostCommand(kOpenNewsMenuCommand);
        g_nNewsMenuCountdown = 0;
    }

    RunUpdate();
}
