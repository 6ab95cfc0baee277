#pragma once
// A job that runs an event loop of its own while it works (a batch over files, a copy, a
// download, a search) holds a CRunningJob for as long as it runs. A close of the window it works
// in, or of any window around that one (its document's frame, the main window), is put off: the
// job is asked to stop, and once the job has ended and the command that ran it has returned to
// the event loop it started from (after any question or notice it shows about the stopped job)
// the close is made again, with the questions it asks. So nothing the job still uses is closed
// or deleted under it.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <vector>

class CRunningJob : public QObject {
public:
    // `owner`: the widget the job works for. `stop`: asks the job to end soon (at most once, on
    // the interface thread, while the job's loop runs); jobs that poll may read StopAsked instead.
    explicit CRunningJob(QWidget* owner, std::function<void()> stop = {});
    ~CRunningJob() override;
    CRunningJob(const CRunningJob&) = delete;
    CRunningJob& operator=(const CRunningJob&) = delete;

    // A close asked the job to stop (any thread may read it).
    bool StopAsked() const { return m_bStopAsked.load(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QPointer<QWidget>> m_watched;
    std::vector<QPointer<QWidget>> m_closeAfter;
    std::function<void()> m_fnStop;
    std::atomic<bool> m_bStopAsked{false};
    int m_nLoopLevel = 0;  // the nesting of event loops the job's command runs in
};

// While a job's own loop runs: Esc anywhere asks it to stop (sets `stop`), and other input is
// dropped, since a command it started would run in the middle of the job. Input to a widget
// `reachable` accepts (the job's own progress window, a question it asks) goes through.
class CJobInputGuard : public QObject {
public:
    explicit CJobInputGuard(std::atomic<bool>& stop, std::function<bool(const QWidget*)> reachable = {});
    ~CJobInputGuard() override;
    CJobInputGuard(const CJobInputGuard&) = delete;
    CJobInputGuard& operator=(const CJobInputGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::atomic<bool>& m_stop;
    std::function<bool(const QWidget*)> m_fnReachable;
};
