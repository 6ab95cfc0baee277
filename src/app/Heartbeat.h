#pragma once
// The 50 ms heartbeat: the one periodic driver of the interface thread. Each tick counts and,
// on fixed multiples of the count, starts the two housekeeping threads once, looks for the
// transfer file of the host plug-ins, retries pending deletions of temporary files, animates the
// news button and shows or hides the news balloon; then it runs the per-tick interface update
// (unless a tick arrives while the update itself is running).

#include <cstdint>
#include <ctime>
#include <functional>

// Tick counter (never reset while the program runs), news button phase, news balloon state
// (0 hidden, 1 requested, else the tick it was shown at) and news menu countdown.
extern uint32_t g_nTickCount;
extern int g_nNewsBlinkPhase;
extern uint32_t g_nNewsBalloonState;
extern int g_nNewsMenuCountdown;

// What the ticks do; the main frame carries them out, tests record them.
class CHeartbeatActions {
public:
    virtual ~CHeartbeatActions() = default;
    virtual void StartTempCacheThread() {}
    virtual void StartNewsThread() {}
    // The news balloon text (string id) for the balloon that is then requested.
    virtual void SetNewsBalloonText(uint32_t /*textId*/) {}
    virtual bool IsNewsConfigDialogOpen() const { return false; }
    virtual void CheckTransferFile() {}
    virtual void RetryTempFileDeletes() {}
    virtual bool IsFullScreenActive() const { return false; }
    virtual bool IsFrameMinimized() const { return false; }
    virtual void SetNewsButtonImage(int /*image*/) {}
    virtual void ShowNewsBalloon() {}
    virtual void HideNewsBalloon() {}
    virtual void PostCommand(int /*id*/) {}
    virtual void UpdateUiOnTimer() {}
};

class CHeartbeatSchedule {
public:
    using Clock = std::function<time_t()>;
    static constexpr int kPeriodMs = 50;

    CHeartbeatSchedule(CHeartbeatActions& actions, Clock clock);

    // The moment the main frame was created; the housekeeping delays count from it.
    void SetFrameCreated(time_t t) { m_frameCreated = t; }

    // One timer message.
    void OnTimer();

    // The per-tick update run by hand (at start, before the timer runs), guarded like a tick.
    void RunUpdate();

    bool CacheTrimStarted() const { return m_cacheTrimStarted; }
    bool NewsStepDone() const { return m_newsStarted; }
    // A news update started by hand: no automatic one follows.
    void NoteNewsStarted() { m_newsStarted = true; }

private:
    void StartTempCacheTrim();
    void StartNewsDownload();

    CHeartbeatActions& m_actions;
    Clock m_clock;
    time_t m_frameCreated = 0;
    bool m_cacheTrimStarted = false;
    bool m_newsStarted = false;
    bool m_inTick = false;
};

// Back to a fresh start (tests).
void ResetHeartbeatGlobals();
