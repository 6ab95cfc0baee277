#include "platform/DialogGuard.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

namespace {

int LoopLevel() { return QThread::currentThread()->loopLevel(); }

bool IsPartOf(const QObject* object, const QObject* ancestor) {
    for (const QObject* o = object; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The window a source works in: a pop-up counts as part of the window that opened it.
const QWidget* WorkingWindow(const QObject* source) {
    const QObject* o = source;
    while (o && !o->isWidgetType()) o = o->parent();
    for (auto* w = static_cast<const QWidget*>(o); w; w = w->parentWidget())
        if (w->isWindow() && w->windowType() != Qt::Popup) return w;
    return nullptr;
}

// Whether a modal window blocks input to `window`: an application-modal one every other window, a
// window-modal one the windows it was opened over.
bool Blocks(const QWidget* modal, const QWidget* window) {
    if (modal->windowModality() != Qt::WindowModal) return true;
    for (const QWidget* w = modal->parentWidget(); w; w = w->parentWidget())
        if (w->window() == window) return true;
    return false;
}

struct PutOffDeletion {
    QPointer<QObject> object;
    int level;
};

QList<PutOffDeletion>& PutOffDeletions() {
    static QList<PutOffDeletion> list;
    return list;
}

void RetryPutOffDeletions();

QTimer* RetryTimer() {
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(qApp);
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, timer, [] { RetryPutOffDeletions(); });
    }
    return timer;
}

void RetryPutOffDeletions() {
    QList<PutOffDeletion>& list = PutOffDeletions();
    for (qsizetype i = 0; i < list.size();) {
        if (list[i].object && LoopLevel() > list[i].level) {
            ++i;
            continue;
        }
        // Posted from this loop, the deletion comes when it next handles its events.
        if (list[i].object) list[i].object->deleteLater();
        list.removeAt(i);
    }
    if (list.isEmpty()) RetryTimer()->stop();
}

class CDeletionGuard : public QObject {
public:
    CDeletionGuard(QObject* target, std::function<void()> putOff)
        : QObject(target), m_nLevel(LoopLevel()), m_putOff(std::move(putOff)) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::DeferredDelete || watched != parent() || LoopLevel() <= m_nLevel) return false;
        PutOffDeletions().append({watched, m_nLevel});
        RetryTimer()->start();
        if (m_putOff) m_putOff();
        return true;
    }

private:
    int m_nLevel;
    std::function<void()> m_putOff;
};

}  // namespace

bool IsBeneathRunningDialog(const QObject* source) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !source || IsPartOf(source, modal)) return false;
    const QWidget* window = WorkingWindow(source);
    return !window || Blocks(modal, window);
}

bool IsActionBeneathRunningDialog(const QAction* action) {
    if (!action || !QApplication::activeModalWidget()) return false;
    const QList<QObject*> shownIn = action->associatedObjects();
    for (const QObject* o : shownIn)
        if (!IsBeneathRunningDialog(o)) return false;
    // An action shown nowhere is the program's own (a shortcut of a window beneath).
    return true;
}

void PostPutOffDeletions() { RetryPutOffDeletions(); }

void KeepAliveInNestedLoops(QObject* object, std::function<void()> putOff) {
    if (object) new CDeletionGuard(object, std::move(putOff));
}
