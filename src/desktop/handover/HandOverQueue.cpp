#include "desktop/handover/HandOverQueue.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include "desktop/handover/CommandLine.h"
#include "platform/RunningJob.h"
#include "settings/AppGlobals.h"

namespace {
constexpr int kModalPollMs = 100;

// A modal dialog works on the document that was active when it opened; an open menu, submenu,
// drop-down list or toolbar drop-down on the window it belongs to: nothing opens under either,
// so the next key or command never lands on a window the user did not choose. Long work drops
// the input a question opened in its loop needs, and a drag (a widget holding the mouse, or a
// button held down) takes the clicks: what waits opens after them. What another start hands over
// waits for a page's dialog too (its keys meant for the page); files the user dropped on a window
// do not, as the program's other windows keep working beside that dialog.
bool SomethingOpenHolds(bool dropped) {
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() ||
           (dropped ? JobLoopRuns() : AnswerLoopRuns()) || QWidget::mouseGrabber() ||
           QGuiApplication::mouseButtons() != Qt::NoButton;
}
}  // namespace

CHandOverQueue::CHandOverQueue(Actions actions, QObject* parent) : QObject(parent), m_actions(std::move(actions)) {}

void CHandOverQueue::Add(const QString& folder, const QStringList& args, bool exactNames) {
    m_pending.push_back({folder, args, exactNames});
    if (m_nHolds > 0) return;  // the end's close opens them once it has been answered
    if (SomethingOpenHolds(false)) {
        OpenLater(kModalPollMs);
        return;
    }
    if (!m_bScheduled) OpenPending();
}

void CHandOverQueue::AddDropped(const QStringList& paths) {
    m_pending.push_back({QString(), paths, true, true});
    if (m_nHolds == 0) OpenLater(0);
}

void CHandOverQueue::Release() {
    if (m_nHolds > 0) --m_nHolds;
    if (m_nHolds == 0 && !m_pending.empty()) OpenLater(0);
}

void CHandOverQueue::OpenLater(int delayMs) {
    if (m_bScheduled) return;
    m_bScheduled = true;
    QTimer::singleShot(delayMs, this, [this] {
        m_bScheduled = false;
        OpenPending();
    });
}

void CHandOverQueue::OpenPending() {
    while (!m_pending.empty()) {
        // Nothing opens between the questions of the end: the end decides first.
        if (m_nHolds > 0) return;
        if (SomethingOpenHolds(m_pending.front().paths)) {
            OpenLater(kModalPollMs);
            return;
        }
        const Pending handOver = m_pending.front();
        m_pending.pop_front();
        for (const QString& arg : handOver.args) {
            if (handOver.paths) {
                if (m_actions.open) m_actions.open(arg);
                continue;
            }
            const InstanceLine line = ParseInstanceLine(arg, handOver.folder, handOver.exactNames);
            if (line.action == InstanceLine::librarian) {
                if (m_actions.showLibrarianFolder) m_actions.showLibrarianFolder(line.text);
                QString readme = g_strLibrarianRoot + line.text;
                if (!readme.endsWith(QLatin1Char('/'))) readme += QLatin1Char('/');
                readme += QStringLiteral("_Readme.html");
                if (QFileInfo::exists(readme) && m_actions.open) m_actions.open(readme);
            } else if (line.action == InstanceLine::open && m_actions.open) {
                m_actions.open(line.text);
            }
        }
    }
}
