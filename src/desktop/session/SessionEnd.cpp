#include "desktop/session/SessionEnd.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QSessionManager>
#include <QWidget>

#include "platform/TerminationSignals.h"

namespace {
bool g_bEndingUnattended = false;
constexpr int kStepMs = 20;
}  // namespace

bool IsEndingUnattended() { return g_bEndingUnattended; }

CSessionEnd::CSessionEnd(std::function<bool()> askEveryDocument, std::function<QWidget*()> mainWindow,
                         std::function<void()> stopJobs)
    : m_fnAsk(std::move(askEveryDocument)), m_fnMainWindow(std::move(mainWindow)), m_fnStopJobs(std::move(stopJobs)),
      m_signals(std::make_unique<CTerminationSignals>()) {
    connect(m_signals.get(), &CTerminationSignals::received, this, &CSessionEnd::OnSignal);
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, &CSessionEnd::OnCommitData, Qt::DirectConnection);
    m_steps.setInterval(kStepMs);
    connect(&m_steps, &QTimer::timeout, this, &CSessionEnd::Step);
}

CSessionEnd::~CSessionEnd() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    g_bEndingUnattended = false;
}

void CSessionEnd::OnSignal(int) {
    if (m_bEnding) return;
    m_bEnding = true;
    g_bEndingUnattended = true;
    // Nobody waits for the prints: they stop after the page they paint, their files go.
    if (m_fnStopJobs) m_fnStopJobs();
    // One step at a time from the event loop, whichever loop runs (a question's, a job's, the
    // main one): each step removes what holds the end up, until the main loop ends.
    m_steps.start();
    Step();
}

void CSessionEnd::Step() {
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        // The question's own event loop ends with Cancel; its caller goes on as after a Cancel.
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->done(QDialog::Rejected);
        else modal->close();
        return;
    }
    QWidget* main = m_fnMainWindow ? m_fnMainWindow() : nullptr;
    if (main && main->isVisible()) {
        // A running job puts the close off until it has stopped; the next step closes again.
        main->close();
        return;
    }
    // Only the main loop ends the program; inside a start-up question's loop this does nothing
    // and the next step tries again.
    QCoreApplication::quit();
}

void CSessionEnd::OnCommitData(QSessionManager& manager) {
    // Without leave to ask, the session's end closes the documents as a signal's end does.
    if (!manager.allowsInteraction() || m_bEnding) return;
    const bool answered = m_fnAsk ? m_fnAsk() : true;
    manager.release();
    if (!answered) {
        manager.cancel();
        return;
    }
    // The session manager ends the program next; a logout cancelled elsewhere brings the user
    // back, and the first key or click in the program makes File > Exit ask again.
    m_bAnswered = true;
    QCoreApplication::instance()->installEventFilter(this);
}

bool CSessionEnd::eventFilter(QObject*, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::Wheel:
            m_bAnswered = false;
            QCoreApplication::instance()->removeEventFilter(this);
            break;
        default: break;
    }
    return false;
}
