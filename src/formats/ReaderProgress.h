#pragma once
// Status-bar progress as the readers and writers use it: every call does nothing while
// g_bShowProgress is off. The interface installs the sink that draws it.

#include <cstdint>
#include <functional>
#include <string>

// The application's progress switch: 1 normally, 0 while an operation must stay quiet.
extern bool g_bShowProgress;

namespace orv {

struct ProgressSink {
    std::function<void(const std::string& text)> begin;
    std::function<void(uint32_t done, uint32_t total)> set;
    std::function<void()> end;
};

// Installs (or, with an empty sink, removes) what the three calls below reach.
void SetFormatProgressSink(ProgressSink sink);

void FormatBeginProgress(const std::string& text);
void FormatBeginProgressId(uint32_t stringId);
void FormatSetProgress(uint64_t done, uint64_t total);
void FormatEndProgress();

// Saves g_bShowProgress, optionally clears it, and puts it back when it goes out of scope.
class ShowProgressGuard {
public:
    explicit ShowProgressGuard(bool quiet) : m_saved(g_bShowProgress) {
        if (quiet) g_bShowProgress = false;
    }
    ~ShowProgressGuard() { g_bShowProgress = m_saved; }
    ShowProgressGuard(const ShowProgressGuard&) = delete;
    ShowProgressGuard& operator=(const ShowProgressGuard&) = delete;

private:
    bool m_saved;
};

}  // namespace orv
