#include "ui/ClosingKeyGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <map>

#include "ui/FilteredCast.h"

namespace orv::ui {

namespace {

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0;
}

class CClosingKeyGuard : public QObject {
public:
    explicit CClosingKeyGuard(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
        auto* widget = FilteredCast<QWidget>(watched);
        if (!widget) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsModifierKey(key->key())) return false;
        QWidget* window = widget->window();
        bool repeat = key->isAutoRepeat();
        if (!repeat && type != QEvent::KeyRelease && key->timestamp() != 0) {
            // A program busy when a held key repeats is told of each repeat as a release and a
            // press of one time stamp, neither marked as a repeat: the key is still down.
            const auto released = m_releasedFrom.find(key->key());
            if (released != m_releasedFrom.end() && released->second.time == key->timestamp()) {
                repeat = true;
                m_pressedIn[key->key()] = released->second.window;
            }
        }
        if (type != QEvent::KeyRelease && !repeat) {
            // A new press (its shortcut check comes first): the key is this window's now.
            m_pressedIn[key->key()] = window;
            m_releasedFrom.erase(key->key());
            return false;
        }
        const auto it = m_pressedIn.find(key->key());
        if (it == m_pressedIn.end()) return false;
        const bool foreign = it->second != window;
        if (type == QEvent::KeyRelease && !repeat) {
            m_releasedFrom[key->key()] = {it->second, key->timestamp()};
            m_pressedIn.erase(it);
        }
        if (!foreign) return false;
        // Accepting the shortcut check keeps a repeat from every shortcut; its press stops here.
        if (type == QEvent::ShortcutOverride) event->accept();
        return true;
    }

private:
    struct Released {
        QPointer<QWidget> window;  // where its press went
        ulong time = 0;
    };
    std::map<int, QPointer<QWidget>> m_pressedIn;  // key code: the window its press went to
    std::map<int, Released> m_releasedFrom;        // key code: its last release
};

}  // namespace

void InstallClosingKeyGuard() {
    static QPointer<CClosingKeyGuard> guard;
    if (!guard && qApp) guard = new CClosingKeyGuard(qApp);
}

}  // namespace orv::ui
