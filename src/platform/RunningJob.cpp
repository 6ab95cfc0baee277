#include "platform/RunningJob.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcutEvent>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <thread>
#include <utility>

#include "platform/core/AtomicSave.h"
#include "platform/core/Progress.h"

namespace {

// Closes the window once the event loop that ran the job's command has it again: a question or a
// notice the command shows after its job (each running a loop of its own) is answered first, so
// the close never runs inside it.
void CloseWhenBackAt(const QPointer<QWidget>& window, int loopLevel) {
    QTimer::singleShot(0, qApp, [window, loopLevel] {
        if (!window) return;
        if (QThread::currentThread()->loopLevel() > loopLevel) {
            QTimer::singleShot(50, qApp, [window, loopLevel] { CloseWhenBackAt(window, loopLevel); });
            return;
        }
        window->close();
    });
}

// The guards standing: one per job loop, nested loops counted each.
int g_nJobLoops = 0;
// The loops that wait for an answer (CAnswerLoop), the job loops among them.
int g_nAnswerLoops = 0;

// Marks a drop target that lets its drops wait (LetDropsWaitForJobs).
constexpr const char* kDropsWait = "orvDropsWaitForJobs";
// Marks a window whose input goes through while jobs run (LetInputReachDuringJobs).
constexpr const char* kAnsweredDuringJobs = "orvAnsweredDuringJobs";

std::function<void()> g_workEndedHook;
std::function<void()> g_jobLoopHook;

// What waits for the end of the running jobs, in the order it came.
std::deque<std::pair<QPointer<QObject>, std::function<void()>>> g_waitingForJobs;
bool g_bRunningWaiters = false;

// Runs what waits, once no job's loop runs. One run at a time: a window one of them opens runs a
// loop of its own, in which the next would otherwise open above it.
void RunWaitingForJobs() {
    if (g_bRunningWaiters) return;
    g_bRunningWaiters = true;
    while (!g_waitingForJobs.empty() && g_nAnswerLoops == 0) {
        auto [context, fn] = std::move(g_waitingForJobs.front());
        g_waitingForJobs.pop_front();
        if (context) fn();
    }
    g_bRunningWaiters = false;
}

void RunWaitingForJobsLater() {
    if (!g_waitingForJobs.empty()) QTimer::singleShot(0, qApp, RunWaitingForJobs);
}

}  // namespace

bool JobLoopRuns() { return g_nJobLoops > 0; }

CAnswerLoop::CAnswerLoop() { ++g_nAnswerLoops; }

CAnswerLoop::~CAnswerLoop() {
    if (--g_nAnswerLoops == 0) RunWaitingForJobsLater();
}

bool AnswerLoopRuns() { return g_nAnswerLoops > 0; }

CRunningJob::CRunningJob(QWidget* owner, std::function<void()> stop)
    : m_fnStop(std::move(stop)), m_nLoopLevel(QThread::currentThread()->loopLevel()) {
    // Only windows (the main window, a document's frame, a dialog) receive closes; watching every
    // widget up the chain finds them all.
    for (QWidget* w = owner; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.emplace_back(w);
    }
}

CRunningJob::~CRunningJob() {
    for (const QPointer<QWidget>& w : m_watched)
        if (w) w->removeEventFilter(this);
    // Made again from the event loop, once the code that ran the job has returned.
    for (const QPointer<QWidget>& w : m_closeAfter)
        if (w) CloseWhenBackAt(w, m_nLoopLevel);
}

bool CRunningJob::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Close) return QObject::eventFilter(watched, event);
    event->ignore();
    auto* window = static_cast<QWidget*>(watched);
    if (std::find(m_closeAfter.begin(), m_closeAfter.end(), window) == m_closeAfter.end())
        m_closeAfter.emplace_back(window);
    if (!m_bStopAsked.exchange(true) && m_fnStop) m_fnStop();
    return true;
}

CJobInputGuard::CJobInputGuard(std::atomic<bool>& stop, std::function<bool(const QWidget*)> reachable)
    : m_stop(stop), m_fnReachable(std::move(reachable)) {
    qApp->installEventFilter(this);
    ++g_nJobLoops;
    // A copy: the hook may put another in its place.
    if (const std::function<void()> hook = g_jobLoopHook) hook();
}

CJobInputGuard::~CJobInputGuard() {
    --g_nJobLoops;
    qApp->removeEventFilter(this);
}

bool CJobInputGuard::Reachable(const QWidget* widget) const {
    // A pop-up (a drop-down list, an edit's menu) opened from a reachable widget is its part.
    for (const QWidget* w = widget; w; w = w->window()->parentWidget()) {
        if (w->window()->property(kAnsweredDuringJobs).toBool()) return true;
        if (m_fnReachable && m_fnReachable(w)) return true;
        if (w->window()->windowType() != Qt::Popup) return false;
    }
    return false;
}

bool CJobInputGuard::eventFilter(QObject* watched, QEvent* event) {
    bool escape = false;
    switch (event->type()) {
    case QEvent::KeyPress:
        escape = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
        break;
    // Shortcuts too: a command they start (a close that asks about unsaved work) would wait for
    // input dropped here.
    case QEvent::Shortcut:
        escape = static_cast<QShortcutEvent*>(event)->key() == QKeySequence(Qt::Key_Escape);
        break;
    case QEvent::MouseButtonRelease:
        // The release of a press made before the job (the drag of a slider that started it)
        // ends that gesture, or the widget would stay held.
        if (!(m_droppedPresses & static_cast<QMouseEvent*>(event)->button())) return false;
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (const auto* widget = qobject_cast<const QWidget*>(watched); widget && widget->property(kDropsWait).toBool())
            return false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    // Sent after a right press (or by the menu key) even when the press was dropped.
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        break;
    default:
        return false;
    }
    // A window's or menu's shortcut goes to its action, never reachable; input to a system
    // window is judged once it reaches the widget.
    if (const auto* widget = qobject_cast<const QWidget*>(watched)) {
        if (Reachable(widget)) return false;
    } else if (event->type() != QEvent::Shortcut) {
        return false;
    }
    if (escape) m_stop = true;
    // A press dropped here drops its release too.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        m_droppedPresses |= static_cast<QMouseEvent*>(event)->button();
    else if (event->type() == QEvent::MouseButtonRelease)
        m_droppedPresses &= ~static_cast<QMouseEvent*>(event)->button();
    return true;
}

void LetDropsWaitForJobs(QWidget* target) { target->setProperty(kDropsWait, true); }

void WhenNoJobRuns(QObject* context, std::function<void()> fn) {
    if (g_nAnswerLoops == 0 && g_waitingForJobs.empty()) {
        fn();
        return;
    }
    g_waitingForJobs.emplace_back(context, std::move(fn));
    if (g_nAnswerLoops == 0) RunWaitingForJobsLater();
}

void LetInputReachDuringJobs(QWidget* window) { window->setProperty(kAnsweredDuringJobs, true); }

size_t WaitingForJobs() { return g_waitingForJobs.size(); }

void SetJobLoopHook(std::function<void()> hook) { g_jobLoopHook = std::move(hook); }

void SetWorkEndedHook(std::function<void()> hook) { g_workEndedHook = std::move(hook); }

namespace {

// Draws on this thread the progress a worker reports into `relay`: each pass from its start to
// its end, also one that began and ended between two looks. A job of several passes (`passes`
// above 1) is drawn as one bar that never goes back: pass i fills the i-th part of it, and the
// bar ends with the job.
class RelayedProgress {
public:
    RelayedProgress(orv::ProgressRelay& relay, int passes) : m_relay(relay), m_passes(std::max(1, passes)) {}
    ~RelayedProgress() {
        if (m_shown) EndProgress();
    }
    RelayedProgress(const RelayedProgress&) = delete;
    RelayedProgress& operator=(const RelayedProgress&) = delete;
    void Draw() {
        const orv::ProgressRelay::Taken taken = m_relay.Take();
        for (const orv::ProgressRelay::Pass& pass : taken.ended) {
            Show(pass);
            if (m_passes > 1) continue;
            EndProgress();
            m_shown = false;
        }
        if (taken.active) Show(taken.current);
    }

private:
    // Parts of the bar one pass's progress is spread over, when a job has several.
    static constexpr uint32_t kPassSteps = 1000;

    void Show(const orv::ProgressRelay::Pass& pass) {
        if (m_passes > 1) return ShowAsPartOfOne(pass);
        if (!m_shown || pass.number != m_number) {
            if (m_shown) EndProgress();
            BeginProgress(pass.text);
            m_shown = true;
            m_number = pass.number;
            m_done = m_total = 0;
        }
        if (pass.total != 0 && (pass.done != m_done || pass.total != m_total)) {
            m_done = pass.done;
            m_total = pass.total;
            SetProgress(m_done, m_total);
        }
    }
    void ShowAsPartOfOne(const orv::ProgressRelay::Pass& pass) {
        if (!m_shown) {
            BeginProgress(pass.text);
            m_shown = true;
            m_first = pass.number;
        }
        // A pass beyond those announced shares the last part.
        const uint32_t index = std::min<uint32_t>(pass.number - m_first, static_cast<uint32_t>(m_passes) - 1);
        const uint32_t within = pass.total == 0 ? 0 : static_cast<uint32_t>(uint64_t{std::min(pass.done, pass.total)} * kPassSteps / pass.total);
        const uint32_t done = std::max(m_done, index * kPassSteps + within);
        if (done == m_done && m_total != 0) return;
        m_done = done;
        m_total = static_cast<uint32_t>(m_passes) * kPassSteps;
        SetProgress(m_done, m_total);
    }
    orv::ProgressRelay& m_relay;
    const int m_passes;
    bool m_shown = false;
    uint32_t m_number = 0, m_first = 0, m_done = 0, m_total = 0;
};

}  // namespace

namespace {
CCommandStop* g_commandStop = nullptr;
}  // namespace

CCommandStop::CCommandStop() : m_outer(std::exchange(g_commandStop, this)) {}

CCommandStop::~CCommandStop() { g_commandStop = m_outer; }

bool RunStoppableWork(QWidget* owner, const std::function<void()>& work, int passes, const std::function<void()>& apply) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::atomic<bool> ownStop{false};
    CLoopJob job;
    job.owner = owner;
    job.stop = g_commandStop ? &g_commandStop->m_stop : &ownStop;
    job.statusProgress = true;
    job.passes = passes;
    job.apply = apply;
    const bool completed = RunWhileTheLoopRuns(job, work);
    QApplication::restoreOverrideCursor();
    return completed;
}

bool RunWhileTheLoopRuns(const CLoopJob& task, const std::function<void()>& work) {
    std::atomic<bool> ownStop{false};
    std::atomic<bool>& stop = task.stop ? *task.stop : ownStop;
    // Set by the work's own look at the stop: the answer comes from the work, not from the flag,
    // which a late Esc sets after the work is whole.
    bool gaveUp = false;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        {
            const orv::ReadStopGuard stopGuard(&stop, &gaveUp);
            work();
        }
        if (!gaveUp && task.apply) task.apply();
        return !gaveUp;
    }
    const CRunningJob job(task.owner, [&stop] { stop = true; });
    const CJobInputGuard guard(stop, task.reachable);
    orv::ProgressRelay relay;
    RelayedProgress drawn(relay, task.passes);
    std::atomic<bool> finished{false};
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (task.poll) task.poll();
        if (task.statusProgress) drawn.Draw();
        if (finished) loop.quit();
    });
    poll.start(20);
    // Progress is shown on the worker as it would be here (not while the splash is up, nor in
    // work that loads or saves quietly).
    const bool showProgress = g_bShowProgress;
    // The work sees, and leaves behind, the error number and the note of a refused file as if it
    // ran here: the message about its failure names the cause.
    orv::FileErrorNote fileError = orv::LastFileError();
    int error = errno;
    std::thread worker([&] {
        g_bShowProgress = showProgress;
        orv::SetFileErrorNote(fileError);
        errno = error;
        {
            const orv::ReadStopGuard stopGuard(&stop, &gaveUp);
            const orv::ProgressRelayGuard relayGuard(task.statusProgress ? &relay : nullptr);
            work();
        }
        error = errno;
        fileError = orv::LastFileError();
        finished = true;
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // A loop of its own (not bare processEvents): windows deleted meanwhile wait for its end. The
    // end of the program ends every loop: this one runs again until the work is done.
    while (!finished) loop.exec();
    worker.join();
    poll.stop();
    orv::SetFileErrorNote(fileError);
    errno = error;
    if (task.statusProgress) drawn.Draw();
    if (g_workEndedHook) g_workEndedHook();
    if (!gaveUp && task.apply) task.apply();
    // What was given as the work ended, or while its result was applied, waits in the queue: it
    // meets the guard still standing, never the changed window.
    QCoreApplication::processEvents();
    return !gaveUp;
}
