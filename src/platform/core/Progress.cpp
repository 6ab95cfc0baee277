/*
 * Routes each progress call to the relay set on the calling thread if there is one, otherwise to
 * the sink, which only the thread that installed it reaches; elsewhere the call is dropped. The
 * guards save their thread's previous value and put it back, so nested ones must end in reverse
 * order. A relay gathers passes under its mutex until Take copies them out.
 */
#include "platform/core/Progress.h"

#include <thread>

// Per thread: worker threads (thumbnails, copies) switch it for themselves only.
thread_local bool g_bShowProgress = true;

namespace {
orv::ProgressSink* g_progressSink = nullptr;
thread_local const std::atomic<bool>* t_readStop = nullptr;
thread_local bool* t_stopSeen = nullptr;
thread_local orv::ProgressRelay* t_relay = nullptr;
std::thread::id g_sinkThread;

// The sink draws: only the thread that installed it reaches it (workers report nothing).
orv::ProgressSink* SinkOfThisThread() {
    return g_progressSink && std::this_thread::get_id() == g_sinkThread ? g_progressSink : nullptr;
}
}

namespace orv {

void SetProgressSink(ProgressSink* sink) {
    g_progressSink = sink;
    g_sinkThread = std::this_thread::get_id();
}

QuietProgress::QuietProgress() : m_saved(g_bShowProgress) { g_bShowProgress = false; }
QuietProgress::~QuietProgress() { g_bShowProgress = m_saved; }

ReadStopGuard::ReadStopGuard(const std::atomic<bool>* stop, bool* seen) : m_saved(t_readStop), m_savedSeen(t_stopSeen) {
    t_readStop = stop;
    t_stopSeen = seen;
}
ReadStopGuard::~ReadStopGuard() {
    t_readStop = m_saved;
    t_stopSeen = m_savedSeen;
}

bool ReadStopped() {
    if (!t_readStop || !t_readStop->load(std::memory_order_relaxed)) return false;
    if (t_stopSeen) *t_stopSeen = true;
    return true;
}

void ProgressRelay::Begin(const std::string& text) {
    const std::lock_guard lock(m_mutex);
    // A second Begin takes over the first, as on the interface thread.
    if (m_state.active) m_state.ended.push_back(m_state.current);
    m_state.active = true;
    // Numbers start at 1, so a current pass numbered 0 means that none has begun yet.
    m_state.current = Pass{++m_begun, text, 0, 0};
}

void ProgressRelay::Set(uint32_t done, uint32_t total) {
    const std::lock_guard lock(m_mutex);
    m_state.current.done = done;
    m_state.current.total = total;
}

void ProgressRelay::End() {
    const std::lock_guard lock(m_mutex);
    // Begin closes a pass still running, so one End can be left over: Begin A, Begin B, End, End
    // leaves A and B in the ended list, and the second End adds nothing.
    if (!m_state.active) return;
    m_state.ended.push_back(m_state.current);
    m_state.active = false;
}

ProgressRelay::Taken ProgressRelay::Take() {
    const std::lock_guard lock(m_mutex);
    // Ended passes are handed out once, but the current one stays: a pass still running is
    // reported again by the next Take, with its newer counts.
    Taken taken = m_state;
    m_state.ended.clear();
    return taken;
}

ProgressRelayGuard::ProgressRelayGuard(ProgressRelay* relay) : m_saved(t_relay) { t_relay = relay; }
ProgressRelayGuard::~ProgressRelayGuard() { t_relay = m_saved; }

}  // namespace orv

void BeginProgress(const std::string& text) {
    if (t_relay) return t_relay->Begin(text);
    if (orv::ProgressSink* sink = SinkOfThisThread()) sink->Begin(text);
}

void SetProgress(uint32_t done, uint32_t total) {
    if (t_relay) return t_relay->Set(done, total);
    if (orv::ProgressSink* sink = SinkOfThisThread()) sink->Set(done, total);
}

void EndProgress() {
    if (t_relay) return t_relay->End();
    if (orv::ProgressSink* sink = SinkOfThisThread()) sink->End();
}
