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

class QWidget;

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

// Held while a loop of its own runs whose caller waits for an answer before it goes on: a job's
// loop (each CJobInputGuard holds one), a page's dialog whose script waits on this thread. What
// comes from outside meanwhile (a file a later start hands over, what waits by WhenNoJobRuns)
// waits for the last one's end: a window it opened inside would take the keys meant for the
// question, and the loop could not return before that window's own loop did. Input is not held.
class CAnswerLoop {
public:
    CAnswerLoop();
    ~CAnswerLoop();
    CAnswerLoop(const CAnswerLoop&) = delete;
    CAnswerLoop& operator=(const CAnswerLoop&) = delete;
};

// True while a CAnswerLoop lives (a job's loop among them).
bool AnswerLoopRuns();

// While a job's own loop runs: Esc anywhere asks it to stop (sets `stop`), and other input is
// dropped, since a command it started would run in the middle of the job: keys, clicks, the
// wheel, shortcuts, the context-menu event (a menu's own loop could never end, its input dropped
// too), touches, drags and drops. Input to a widget `reachable` accepts (the job's own progress
// window, a question it asks), or to a pop-up opened from one, goes through; so do the drags of a
// target that lets its drops wait (LetDropsWaitForJobs).
class CJobInputGuard : public QObject {
public:
    explicit CJobInputGuard(std::atomic<bool>& stop, std::function<bool(const QWidget*)> reachable = {});
    ~CJobInputGuard() override;
    CJobInputGuard(const CJobInputGuard&) = delete;
    CJobInputGuard& operator=(const CJobInputGuard&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Reachable(const QWidget* widget) const;

    const CAnswerLoop m_answerLoop;
    std::atomic<bool>& m_stop;
    std::function<bool(const QWidget*)> m_fnReachable;
    Qt::MouseButtons m_droppedPresses;  // whose releases are dropped too
};

// True while a job's own loop runs under a CJobInputGuard: a question opened inside that loop
// could not be answered, and the job's command could not go on until it was.
bool JobLoopRuns();

// Drags over `target` and drops on it pass the guard: it takes what is dropped and opens it only
// once no job runs (as files a later start hands over). Drags over other widgets reach it as
// they would when those refuse them.
void LetDropsWaitForJobs(QWidget* target);

// What comes while a job's loop runs without being the job's own (a notice of a timer, the answer
// of a program that ran on its own) waits for the job's end, as files handed over do: a window it
// opened inside the loop would get no input, and the job could not end before it did. So does
// what comes while a page's dialog waits (AnswerLoopRuns). `fn` runs at once when no such loop
// runs, else from the event loop once the last one has ended, in the order they came; not at all
// when `context` is gone by then.
void WhenNoJobRuns(QObject* context, std::function<void()> fn);

// Input reaches `window` (and its pop-ups) while a job's loop runs: a question whose asker waits
// for the answer on this thread (a page's script) cannot wait for the job's end. The job's loop
// returns once it has been answered.
void LetInputReachDuringJobs(QWidget* window);

// Tests: what waits for the running jobs' end (WhenNoJobRuns); the hook runs on this thread as
// each job's loop begins, its guard standing (the moment of something that comes while work runs).
size_t WaitingForJobs();
void SetJobLoopHook(std::function<void()> hook);

// What a long piece of work run by RunWhileTheLoopRuns is for, and how it is stopped.
struct CLoopJob {
    QWidget* owner = nullptr;  // the window it works for (see CRunningJob)
    // Set by Esc, by a close of the windows around the owner and by whatever `poll` decides; the
    // work reads it, and the image code on its thread sees it as orv::ReadStopped.
    std::atomic<bool>* stop = nullptr;
    std::function<void()> poll;                     // on this thread, every 20 ms while it runs
    std::function<bool(const QWidget*)> reachable;  // input that still goes through (its own window)
    bool statusProgress = false;  // the progress the work reports is drawn in the status bar
    // The passes of progress the work reports (a conversion, then a reduction): drawn as one
    // bar from 0 to 100 % when more than 1, each pass its share.
    int passes = 1;
    // Puts what the work made in place, on this thread, once it has completed: input is still
    // held, and what was given while it ran is dropped after it, so no key pressed meanwhile acts
    // on the window before or after the change. It shows no question (its input would be held).
    std::function<void()> apply;
};

// The one runner of long work: `work` runs on a worker thread while an event loop of its own
// runs here, so the windows keep painting, Esc stops it, other input is dropped (never replayed
// as a command afterwards), and a close of the windows (a signal's too) stops it and is made
// again once it has ended. The work touches no widget. Without an application of widgets (core
// tests) it runs on this thread. True when the work completed: it never found the stop asked
// (orv::ReadStopped) and gave up there. A stop asked after its last look (Esc once a file it
// wrote is in place) changes nothing: the work is done.
bool RunWhileTheLoopRuns(const CLoopJob& task, const std::function<void()>& work);

// The long work of a command for the window `owner`: run as above with the busy cursor and the
// status-bar progress (`passes` and `apply` as CLoopJob's). The work sees a stop as
// orv::ReadStopped. False when it gave up for a stop; `apply` then does not run.
bool RunStoppableWork(QWidget* owner, const std::function<void()>& work, int passes = 1,
                      const std::function<void()>& apply = {});

// Held by a command that runs the long work of several windows one after the other (Save All):
// while it lives, RunStoppableWork hands every job the command's one stop, so an Esc or a close
// during one job stops the command, and the jobs after it give up at their first look. The
// command asks Asked() before each step. The innermost one counts.
class CCommandStop {
public:
    CCommandStop();
    ~CCommandStop();
    CCommandStop(const CCommandStop&) = delete;
    CCommandStop& operator=(const CCommandStop&) = delete;
    bool Asked() const { return m_stop.load(); }

private:
    friend bool RunStoppableWork(QWidget*, const std::function<void()>&, int, const std::function<void()>&);
    std::atomic<bool> m_stop{false};
    CCommandStop* m_outer;
};

// Tests: called on this thread each time a job's work has ended, before its result is applied
// and while input is still held: the moment of a key pressed as the bar shows 100 %.
void SetWorkEndedHook(std::function<void()> hook);
