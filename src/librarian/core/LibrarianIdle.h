#pragma once
// The librarian's idle bookkeeping: the delayed reload that follows the tree selection, and the
// Back/Forward history of shown paths. Times are milliseconds of a wrapping 32-bit clock that the
// caller supplies, so tests drive them directly.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv::librarian {

// A reload request: none, due at once, or due a fixed delay after the last selection change.
class CReloadRequest {
public:
    static constexpr uint32_t kDelayMs = 200;

    // The selection changed at `now`: a request due at once stays due at once (and is moved back
    // past the delay), any other is re-armed so that a burst of changes gives one reload.
    void Arm(uint32_t now);
    // Due at the next idle call whatever the time.
    void RequestNow() { m_state = State::now; }
    void Clear() { m_state = State::none; }
    bool IsPending() const { return m_state != State::none; }
    // Wrap-safe: the elapsed time is taken modulo 2^32.
    bool IsDue(uint32_t now) const;

private:
    enum class State { none, now, timed };
    State m_state = State::none;
    uint32_t m_stamp = 0;
};

// Paths the item pane has shown, in order, and the entry now shown.
class CLibrarianHistory {
public:
    // After a fill: unless the fill came from Back/Forward, appends the path when the history is
    // empty or its current entry differs, dropping every entry after the current one. Clears the
    // navigation mark either way.
    void Record(const std::string& path);
    bool CanGoBack() const { return m_index > 0; }
    bool CanGoForward() const { return m_index >= 0 && m_index + 1 < static_cast<int>(m_entries.size()); }
    // The entry to show (the navigation mark is set); nothing at the ends.
    std::optional<std::string> Back();
    std::optional<std::string> Forward();
    // The entry now shown, empty when there is none.
    std::string Current() const;
    int Index() const { return m_index; }
    const std::vector<std::string>& Entries() const { return m_entries; }
    bool IsNavigating() const { return m_bNavigating; }

private:
    std::vector<std::string> m_entries;
    int m_index = -1;
    bool m_bNavigating = false;
};

}  // namespace orv::librarian
