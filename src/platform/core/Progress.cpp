#include "platform/core/Progress.h"

bool g_bShowProgress = true;

namespace {
orv::ProgressSink* g_progressSink = nullptr;
}

namespace orv {

void SetProgressSink(ProgressSink* sink) { g_progressSink = sink; }

QuietProgress::QuietProgress() : m_saved(g_bShowProgress) { g_bShowProgress = false; }
QuietProgress::~QuietProgress() { g_bShowProgress = m_saved; }

}  // namespace orv

void BeginProgress(const std::string& text) {
    if (g_progressSink) g_progressSink->Begin(text);
}

void SetProgress(uint32_t done, uint32_t total) {
    if (g_progressSink) g_progressSink->Set(done, total);
}

void EndProgress() {
    if (g_progressSink) g_progressSink->End();
}
