#pragma once
// A writer that comes to a named pipe only after the event wait is over, and closes it at once: a
// program that opens the pipe to read it (instead of refusing it) is let go with nothing read, so
// that its test fails instead of hanging. Waited() tells whether anyone was waiting by then.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "common/EventWait.h"

namespace orvtest {

class LatePipeWriter {
public:
    explicit LatePipeWriter(std::string pipe) : m_pipe(std::move(pipe)), m_thread([this] { Run(); }) {}
    ~LatePipeWriter() { Stop(); }
    LatePipeWriter(const LatePipeWriter&) = delete;
    LatePipeWriter& operator=(const LatePipeWriter&) = delete;
    void Stop() {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_finished = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }
    bool Waited() const { return m_waited; }

private:
    void Run() {
        std::unique_lock<std::mutex> hold(m_lock);
        const auto done = [this] { return m_finished; };
        if (m_wake.wait_for(hold, std::chrono::milliseconds(kEventWaitMs), done)) return;
        // Opening for writing without waiting succeeds only while a reader holds the pipe open.
        while (!m_wake.wait_for(hold, std::chrono::milliseconds(20), done)) {
            const int fd = ::open(m_pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0) continue;
            m_waited = true;
            ::close(fd);
        }
    }

    std::string m_pipe;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_finished = false;
    std::atomic<bool> m_waited = false;
    std::thread m_thread;
};

}  // namespace orvtest
