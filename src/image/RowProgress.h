#pragma once
// The status-bar progress of one long pass over a picture's rows: begun when the caller asks for
// it (and the application shows progress), advanced row by row, ended when it goes out of scope.
// Add answers whether the work goes on: a long command stopped by the user (Esc, a close) sees it
// there and gives up, leaving its copy of the picture unfinished.

#include <cstdint>

#include "platform/core/Progress.h"

// Work on more pixels than this shows the progress when the caller asks for it.
inline constexpr int64_t kPictureProgressPixels = 4'000'000;

class RowProgress {
public:
    RowProgress(bool show, uint32_t total) : m_show(show && g_bShowProgress), m_total(total) {
        if (m_show) BeginProgress({});
    }
    ~RowProgress() {
        if (m_show) EndProgress();
    }
    RowProgress(const RowProgress&) = delete;
    RowProgress& operator=(const RowProgress&) = delete;
    bool Add(uint32_t rows = 1) {
        if (m_show) {
            m_done += rows;
            SetProgress(m_done, m_total);
        }
        return !orv::ReadStopped();
    }

private:
    bool m_show;
    uint32_t m_total;
    uint32_t m_done = 0;
};
