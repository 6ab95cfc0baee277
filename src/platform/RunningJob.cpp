#include "platform/RunningJob.h"

#include <QCloseEvent>
#include <QMetaObject>

#include <algorithm>

CRunningJob::CRunningJob(QWidget* owner, std::function<void()> stop) : m_fnStop(std::move(stop)) {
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
        if (w) QMetaObject::invokeMethod(w.data(), "close", Qt::QueuedConnection);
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
