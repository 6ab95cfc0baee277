#pragma once
// Progress of long operations (reading and writing images, batch work). Core code reports
// through BeginProgress / SetProgress / EndProgress, and only while g_bShowProgress is set; the
// main frame installs the sink that draws the status-bar progress. Without a sink the calls do
// nothing, so core code and tests run without a window.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace orv {

// What the interface provides (the main frame's status-bar progress).
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // An empty text stands for the default "please wait" text; the sink chooses it.
    virtual void Begin(const std::string& text) = 0;
    virtual void Set(uint32_t done, uint32_t total) = 0;
    virtual void End() = 0;
};

// Installs the sink (null removes it). The caller keeps ownership; the sink must outlive its
// installation. User-interface thread only, as the progress calls themselves.
void SetProgressSink(ProgressSink* sink);

// Clears g_bShowProgress for its lifetime and restores the previous value afterwards: for work
// that loads or saves silently inside another operation.
class QuietProgress {
public:
    QuietProgress();
    ~QuietProgress();
    QuietProgress(const QuietProgress&) = delete;
    QuietProgress& operator=(const QuietProgress&) = delete;

private:
    bool m_saved;
};

// A read that is no longer wanted (a thumbnail of a folder the user has left) stops between rows:
// while a ReadStopGuard is alive on a thread, the readers on that thread and the scaling after
// them check its flag and, once it is set, fail as they fail on bad data.
class ReadStopGuard {
public:
    // `seen` (may be null) is set once a check on this thread finds the stop asked: the work gave
    // up there. A stop asked after its last check leaves it clear, and the work whole.
    explicit ReadStopGuard(const std::atomic<bool>* stop, bool* seen = nullptr);
    ~ReadStopGuard();
    ReadStopGuard(const ReadStopGuard&) = delete;
    ReadStopGuard& operator=(const ReadStopGuard&) = delete;

private:
    const std::atomic<bool>* m_saved;
    bool* m_savedSeen;
};

// True when the read on this thread has been asked to stop.
bool ReadStopped();

// The progress of work on a worker thread, for the interface thread to draw: while a
// ProgressRelayGuard is alive on the worker, that thread's Begin/Set/End land here, and the
// thread that runs the sink takes them (Take) and draws them, every pass however short.
class ProgressRelay {
public:
    struct Pass {
        uint32_t number = 0;  // counts the Begins
        std::string text;
        uint32_t done = 0, total = 0;
    };
    struct Taken {
        std::vector<Pass> ended;  // passes ended since the last Take, in order
        bool active = false;
        Pass current;
    };
    void Begin(const std::string& text);
    void Set(uint32_t done, uint32_t total);
    void End();
    Taken Take();

private:
    std::mutex m_mutex;
    Taken m_state;
    uint32_t m_begun = 0;
};

class ProgressRelayGuard {
public:
    explicit ProgressRelayGuard(ProgressRelay* relay);
    ~ProgressRelayGuard();
    ProgressRelayGuard(const ProgressRelayGuard&) = delete;
    ProgressRelayGuard& operator=(const ProgressRelayGuard&) = delete;

private:
    ProgressRelay* m_saved;
};

}  // namespace orv

// The application's switch: progress is shown only while it is set. Set from the start; the
// application clears it while the splash window is up. One value per thread: a worker thread
// switches only its own, and reaches no sink (only the thread that installed it does).
extern thread_local bool g_bShowProgress;

// Callers test g_bShowProgress before each call. A Begin while a progress shows nests in the
// status bar (its End shows the outer one again); work that loads or saves inside another
// operation stays quiet instead (QuietProgress).
void BeginProgress(const std::string& text);
void SetProgress(uint32_t done, uint32_t total);
void EndProgress();
