#pragma once
// SIGTERM, SIGHUP, SIGINT and SIGQUIT (what a logout, a service manager, a closed terminal, or
// Ctrl+C and Ctrl+\ in it send) reach the interface thread's event loop as received() instead of
// ending the process on the spot: the handler only writes the signal's number into a pipe that the
// loop watches. A signal ignored when the program started (nohup, a shell's background job) stays
// ignored. The first one is
// told; a second one ends the process at once in the handler, even while the loop is held up,
// after the cleanup set by SetSignalEndCleanup. One object at a time; it puts the default
// actions back when it goes.

#include <QObject>

#include <csignal>
#include <initializer_list>
#include <memory>

class QSocketNotifier;

class CTerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit CTerminationSignals(QObject* parent = nullptr, std::initializer_list<int> signalNumbers = {SIGTERM, SIGHUP, SIGINT, SIGQUIT});
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

    // The handlers are in place.
    bool IsInstalled() const { return m_bInstalled; }

signals:
    void received(int signalNumber);

private:
    void onReadable();
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_bInstalled = false;
};

// What a second signal does before it ends the process: only calls that are safe in a signal
// handler (removing files by name). Null: nothing.
void SetSignalEndCleanup(void (*cleanup)());
