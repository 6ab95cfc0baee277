#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

int g_pipe[2] = {-1, -1};
std::array<int, 4> g_signals{};
size_t g_signalCount = 0;
std::atomic<int> g_received{0};
std::atomic<void (*)()> g_endCleanup{nullptr};

void SetAction(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < g_signalCount; ++i) ::sigaction(g_signals[i], &action, nullptr);
}

void OnSignal(int number) {
    const int saved = errno;
    if (g_received.fetch_add(1) > 0) {
        // A second signal ends the process here, whatever the event loop is doing: files that
        // would be left half written go first, then the signal's own action ends it (it is
        // blocked until this handler returns).
        if (void (*cleanup)() = g_endCleanup.load()) cleanup();
        SetAction(SIG_DFL);
        ::raise(number);
        errno = saved;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);  // a full pipe has one waiting already
    errno = saved;
}

}  // namespace

void SetSignalEndCleanup(void (*cleanup)()) { g_endCleanup = cleanup; }

CTerminationSignals::CTerminationSignals(QObject* parent, std::initializer_list<int> signalNumbers) : QObject(parent) {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_signalCount = 0;
    for (const int number : signalNumbers) {
        struct sigaction current {};
        if (g_signalCount == g_signals.size()) break;
        // What the one who started the program ignores stays ignored.
        if (::sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        g_signals[g_signalCount++] = number;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CTerminationSignals::onReadable);
    g_received = 0;
    SetAction(OnSignal);
    m_bInstalled = true;
}

CTerminationSignals::~CTerminationSignals() {
    if (!m_bInstalled) return;
    SetAction(SIG_DFL);
    m_notifier.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void CTerminationSignals::onReadable() {
    unsigned char byte = 0;
    int first = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        if (first == 0) first = byte;
    if (first == 0) return;
    // Told once: a second signal ends the process in the handler.
    m_notifier->setEnabled(false);
    emit received(first);
}
