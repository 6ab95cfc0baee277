/*
 * Decides when a delayed reload is due and keeps the visited paths with a current position, where
 * Back and Forward set a mark that the next Record consumes instead of adding an entry.
 */
#include "librarian/core/LibrarianIdle.h"

namespace orv::librarian {

void CReloadRequest::Arm(uint32_t now) {
    if (m_state == State::now) {
        // Keeps "at once": stamped far enough back to be due already.
        m_stamp = now - (kDelayMs + 100);
    } else {
        m_stamp = now;
    }
    m_state = State::timed;
}

bool CReloadRequest::IsDue(uint32_t now) const {
    switch (m_state) {
        case State::none: return false;
        case State::now: return true;
        // Unsigned subtraction survives the wrap: stamp 0xFFFFFFF0 and now 0xC0 give 208 ms, which
        // is due.
        case State::timed: return static_cast<uint32_t>(now - m_stamp) >= kDelayMs;
    }
    return false;
}

void CLibrarianHistory::Record(const std::string& path) {
    if (!m_bNavigating && (m_index < 0 || m_entries[m_index] != path)) {
        // With A, B, C and index 0, recording D moves the index to 1, cuts the list to A and
        // appends D.
        ++m_index;
        m_entries.resize(static_cast<size_t>(m_index));
        m_entries.push_back(path);
    }
    m_bNavigating = false;
}

std::optional<std::string> CLibrarianHistory::Back() {
    if (!CanGoBack()) return std::nullopt;
    m_bNavigating = true;
    return m_entries[--m_index];
}

std::optional<std::string> CLibrarianHistory::Forward() {
    if (!CanGoForward()) return std::nullopt;
    m_bNavigating = true;
    return m_entries[++m_index];
}

std::string CLibrarianHistory::Current() const { return m_index >= 0 ? m_entries[m_index] : std::string(); }

}  // namespace orv::librarian
