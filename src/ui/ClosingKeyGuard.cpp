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
        const bool fresh = type != QEvent::KeyRelease && !key->isAutoRepeat();
        if (fresh) {
            // A new press (its shortcut check comes first): the key is this window's now.
            m_pressedIn[key->key()] = window;
            return false;
        }
        const auto it = m_pressedIn.find(key->key());
        if (it == m_pressedIn.end()) return false;
        const bool foreign = it->second != window;
        if (type == QEvent::KeyRelease && !key->isAutoRepeat()) m_pressedIn.erase(it);
        if (!foreign) return false;
        // Accepting the shortcut check keeps a repeat from every shortcut; its press stops here.
        if (type == QEvent::ShortcutOverride) event->accept();
        return true;
    }

private:
    std::map<int, QPointer<QWidget>> m_pressedIn;  // key code: the window its press went to
};

}  // namespace

void InstallClosingKeyGuard() {
    static QPointer<CClosingKeyGuard> guard;
    if (!guard && qApp) guard = new CClosingKeyGuard(qApp);
}

}  // namespace orv::ui
