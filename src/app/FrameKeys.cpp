#include "app/FrameKeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <map>

#include "bars/MenuResource.h"
#include "platform/CommandRouter.h"
#include "platform/DialogGuard.h"
#include "ui/FilteredCast.h"

namespace {

QKeyCombination KeyOf(const QKeyEvent& e) {
    return QKeyCombination(e.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier), Qt::Key(e.key()));
}

bool IsModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_unknown || key == 0;
}

bool SequenceIs(const QKeySequence& sequence, QKeyCombination key) {
    return sequence.count() == 1 && sequence[0] == key;
}

}  // namespace

CFrameKeys::CFrameKeys(QWidget* frame, std::function<void(int, bool)> run) : QObject(frame), m_pFrame(frame), m_run(std::move(run)) {
    qApp->installEventFilter(this);
}

CFrameKeys::~CFrameKeys() { qApp->removeEventFilter(this); }

std::vector<std::pair<QString, int>> CFrameKeys::FrameOnlyKeys() {
    // Close the active document window; Ctrl+Tab and its reverse are the window switcher's.
    return {{QStringLiteral("Ctrl+F4"), 32822}, {QStringLiteral("Ctrl+W"), 32822}};
}

namespace {

std::map<int, std::vector<std::pair<QString, int>>>& WindowKeyTables() {
    static std::map<int, std::vector<std::pair<QString, int>>> tables;
    return tables;
}

}  // namespace

void CFrameKeys::SetWindowOnlyKeys(int menuId, std::vector<std::pair<QString, int>> keys) {
    WindowKeyTables()[menuId] = std::move(keys);
}

std::vector<std::pair<QString, int>> CFrameKeys::WindowOnlyKeys(int menuId) {
    const auto& tables = WindowKeyTables();
    const auto it = tables.find(menuId);
    return it == tables.end() ? std::vector<std::pair<QString, int>>{} : it->second;
}

void CFrameKeys::SetTables(const std::vector<Table>& tables) {
    m_bindings.clear();
    for (const Table& table : tables)
        for (const auto& [text, id] : table.keys) {
            if (IsViewKey(text)) continue;
            const QKeySequence sequence = MenuKeySequence(text);
            if (sequence.count() != 1 || Lookup(sequence[0])) continue;
            // A main-menu key with Ctrl or Alt is an accelerator all the same; a plain one
            // (F6 in a list that renames) goes to the focused window first.
            const bool accelerator = sequence[0].keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier);
            m_bindings.push_back({sequence[0], id, table.early || accelerator});
        }
}

const CFrameKeys::Binding* CFrameKeys::Lookup(QKeyCombination key) const {
    for (const Binding& b : m_bindings)
        if (b.key == key) return &b;
    return nullptr;
}

bool CFrameKeys::ClaimedBeforeFrame(QWidget* focus, const QKeyEvent& event, QKeyCombination key) {
    // The control itself (an edit takes its editing keys in this way).
    QKeyEvent probe(QEvent::ShortcutOverride, event.key(), event.modifiers(), event.text(), event.isAutoRepeat(),
                    static_cast<quint16>(event.count()));
    probe.ignore();
    m_bProbing = true;
    QCoreApplication::sendEvent(focus, &probe);
    m_bProbing = false;
    if (probe.isAccepted()) return true;
    // The keys of the windows the focus is in (a view's own keys), the frame's command actions
    // excepted: they show the tables' keys in the menus.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        for (QShortcut* s : w->findChildren<QShortcut*>(Qt::FindDirectChildrenOnly)) {
            if (!s->isEnabled() || (s->context() == Qt::WidgetShortcut && w != focus)) continue;
            for (const QKeySequence& k : s->keys())
                if (SequenceIs(k, key)) return true;
        }
        for (QAction* a : w->actions()) {
            if (!a->isEnabled() || a->property(CCommandRouter::kCommandIdProperty).isValid()) continue;
            if (a->shortcutContext() == Qt::WidgetShortcut && w != focus) continue;
            for (const QKeySequence& k : a->shortcuts())
                if (SequenceIs(k, key)) return true;
        }
        if (w == m_pFrame) break;
    }
    return false;
}

bool CFrameKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) || m_bProbing) return false;
    auto* widget = FilteredCast<QWidget>(watched);
    if (!widget || widget->window() != m_pFrame || IsBeneathRunningDialog(widget)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeyCombination combination = KeyOf(*key);
    if (type == QEvent::KeyPress) {
        // The press that follows a key the frame took.
        if (m_nPendingId && combination == m_pendingKey) {
            const int id = m_nPendingId;
            m_nPendingId = 0;
            m_run(id, false);
            return true;
        }
        // A main-menu key that came back to the frame unused.
        const Binding* late = widget == m_pFrame ? Lookup(combination) : nullptr;
        if (!late || late->early || QApplication::activePopupWidget()) return false;
        m_run(late->id, true);
        return true;
    }
    m_nPendingId = 0;
    if (IsModifierKey(key->key()) || QApplication::activePopupWidget()) return false;
    const Binding* binding = Lookup(combination);
    if (!binding || !binding->early || ClaimedBeforeFrame(widget, *key, combination)) return false;
    // Taking the override keeps the key from every other shortcut; its press then comes here.
    m_pendingKey = combination;
    m_nPendingId = binding->id;
    event->accept();
    return true;
}
