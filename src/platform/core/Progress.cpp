#include "platform/core/Progress.h"

#include <thread>

// Per thread: worker threads (thumbnails, copies) switch it for themselves only.
thread_local bool g_bShowProgress = true;

namespace {
orv::ProgressSink* g_progressSink = nullptr;
thread_local const std::atomic<bool>* t_readStop = nullptr;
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

ReadStopGuard::ReadStopGuard(const std::atomic<bool>* stop) : m_saved(t_readStop) { t_readStop = stop; }
ReadStopGuard::~ReadStopGuard() { t_readStop = m_saved; }

bool ReadStopped() { return t_readStop && t_readStop->load(std::memory_order_relaxed); }

}  // namespace orv

void BeginProgress(const std::string& text) {
    if (orv::ProgressSink* sink = SinkOfThisThread()) sink->Begin(text);
}

void SetProgress(uint32_t done, uint32_t total) {
    if (orv::ProgressSink* sink = SinkOfThisThread()) sink->Set(done, total);
}

void EndProgress() {
    if (orv::ProgressSink* sink = SinkOfThisThread()) sink->End();
}
