#pragma once
// Status-bar progress as the readers and writers use it: each call is made only while
// g_bShowProgress is set.

#include <cstdint>
#include <string>

#include "platform/core/Progress.h"

namespace orv {

void FormatBeginProgress(const std::string& text);
void FormatBeginProgressId(uint32_t stringId);
// Counts above 32 bits (file positions) are scaled down together.
void FormatSetProgress(uint64_t done, uint64_t total);
void FormatEndProgress();

// Saves g_bShowProgress, clears it when `quiet`, and puts it back when it goes out of scope.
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
