#include "platform/RunningJob.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShortcutEvent>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>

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

}  // namespace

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
}

CJobInputGuard::~CJobInputGuard() { qApp->removeEventFilter(this); }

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
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    // A window's or menu's shortcut goes to its action, never reachable; input to a system
    // window is judged once it reaches the widget.
    if (const auto* widget = qobject_cast<const QWidget*>(watched)) {
        if (m_fnReachable && m_fnReachable(widget)) return false;
    } else if (event->type() != QEvent::Shortcut) {
        return false;
    }
    if (escape) m_stop = true;
    return true;
}
