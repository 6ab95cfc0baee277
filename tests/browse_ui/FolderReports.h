#pragma once
// What the system reports of one folder while a test runs: each listing of the folder itself and
// each file in it written and closed. A list that stays idle lists its folder no more.

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace browsetest {

// "open" for each opening of the folder itself (a listing), "wrote NAME" for a file in it written
// and closed.
class FolderReports {
public:
    explicit FolderReports(const std::filesystem::path& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) m_watch = ::inotify_add_watch(m_fd, folder.c_str(), IN_OPEN | IN_CLOSE_WRITE);
    }
    ~FolderReports() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FolderReports(const FolderReports&) = delete;
    FolderReports& operator=(const FolderReports&) = delete;
    bool Watching() const { return m_watch >= 0; }
    // The reports so far, in the order they came.
    const std::vector<std::string>& Read() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len ? std::string(event->name) : std::string();
                if ((event->mask & IN_OPEN) && name.empty()) m_reports.push_back("open");
                if (event->mask & IN_CLOSE_WRITE) m_reports.push_back("wrote " + name);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return m_reports;
    }
    // The reports so far as one line.
    std::string Joined() {
        std::string text;
        for (const std::string& line : Read()) text += line + "; ";
        return text;
    }

private:
    int m_fd;
    int m_watch = -1;
    std::vector<std::string> m_reports;
};

}  // namespace browsetest
