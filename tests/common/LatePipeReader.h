#pragma once
// A reader that comes to a named pipe only after the event wait is over: a program that waits
// for a reader (instead of refusing the pipe) makes its test fail instead of hanging. Gone, with
// the reader stopped, with the object.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "common/EventWait.h"

namespace orvtest {

class LatePipeReader {
public:
    explicit LatePipeReader(std::string pipe) : m_pipe(std::move(pipe)), m_thread([this] { Run(); }) {}
    ~LatePipeReader() { Stop(); }
    LatePipeReader(const LatePipeReader&) = delete;
    LatePipeReader& operator=(const LatePipeReader&) = delete;
    void Stop() {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_finished = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
    }

private:
    void Run() {
        std::unique_lock<std::mutex> hold(m_lock);
        const auto done = [this] { return m_finished; };
        if (m_wake.wait_for(hold, std::chrono::milliseconds(kEventWaitMs), done)) return;
        const int fd = ::open(m_pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        char buffer[4096];
        while (fd >= 0 && !m_wake.wait_for(hold, std::chrono::milliseconds(20), done))
            while (::read(fd, buffer, sizeof buffer) > 0) {
            }
        if (fd >= 0) ::close(fd);
    }

    std::string m_pipe;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_finished = false;
    std::thread m_thread;
};

}  // namespace orvtest
