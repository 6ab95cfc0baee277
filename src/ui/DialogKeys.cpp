/*
 * Carries out dialog keys on the controls that DialogControls lists, in their order in the dialog.
 * The functions returning bool tell the caller whether the key was used up; on false it still
 * needs its default handling. Tab and arrow keys walk the list by the WS_TABSTOP and WS_GROUP bits
 * kept with the controls, while the mnemonic functions look at the key event's modifiers first.
 */
#include "ui/DialogKeys.h"

#include "ui/DialogTemplate.h"
#include "ui/VtButtons.h"
#include "ui/VtEditCtrls.h"
#include "ui/WinStyles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <cstdint>

namespace orv::ui {

// Page Up adds ten and cuts to a multiple of ten: 13 gives 23 / 10 * 10 = 20, and 20 gives 30,
// capped at upper. A position already at the limit in the key's direction stays as it is.
int StepSpinPosition(int pos, int lower, int upper, int key) {
    switch (key) {
    case Qt::Key_Up: return pos < upper ? pos + 1 : pos;
    case Qt::Key_Down: return pos > lower ? pos - 1 : pos;
    case Qt::Key_PageUp: return pos < upper ? std::min((pos + 10) / 10 * 10, upper) : pos;
    case Qt::Key_PageDown: return pos > lower ? std::max((pos - 10) / 10 * 10, lower) : pos;
    default: return pos;
    }
}

bool StepEditWithSpin(QWidget* edit, int key) {
    auto* editObject = qobject_cast<CVtEdit*>(CVtWnd::FromWidget(edit));
    if (!editObject || !edit->parentWidget()) return false;
    const std::vector<QWidget*> controls = DialogControls(edit->parentWidget());
    auto it = std::find(controls.begin(), controls.end(), edit);
    // Only the control directly after the edit counts; a spin further on belongs to something
    // else.
    if (it == controls.end() || ++it == controls.end()) return false;
    auto* spin = qobject_cast<CVtSpinCtrl*>(CVtWnd::FromWidget(*it));
    if (!spin) return false;
    int lower = 0, upper = 0;
    spin->GetRange(lower, upper);
    // The control keeps 16-bit values.
    lower = static_cast<int16_t>(lower);
    upper = static_cast<int16_t>(upper);
    const int pos = StepSpinPosition(static_cast<int16_t>(spin->GetPos()), lower, upper, key);
    editObject->SetText(QString::number(pos));
    editObject->SelectAll();
    spin->SetPos(pos);
    // Also true when the position was already at its limit, so the key does not go on to the edit.
    return true;
}

namespace {

// A tab stop that is hidden, disabled or never takes the focus (a picture drawn by its dialog)
// would hold the focus with nothing to show for it.
bool CanTakeFocus(const QWidget* w) {
    // The focus policy that counts is that of the widget at the end of the proxy chain, but shown
    // and enabled are asked of the control itself.
    const QWidget* target = w;
    while (target->focusProxy()) target = target->focusProxy();
    return target->focusPolicy() != Qt::NoFocus && w->isVisibleTo(w->parentWidget()) && w->isEnabled();
}

}  // namespace

void TabToNextItem(const std::vector<QWidget*>& controls, QWidget* focus, bool previous) {
    const int n = static_cast<int>(controls.size());
    if (n == 0) return;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (controls[i] == focus) start = i;
    // With the focus outside the list, the first step lands on the last control going back and on
    // the first going forward.
    if (start < 0) start = previous ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // The second % keeps the index positive going back: with n = 5 and start 0, -1 % 5 is -1,
        // and (-1 + 5) % 5 is 4. The last step, n, comes back to the start, so a lone tab stop
        // gets the focus again.
        QWidget* w = controls[((start + (previous ? -step : step)) % n + n) % n];
        if (!(CtrlStyle(w) & WS_TABSTOP) || !CanTakeFocus(w)) continue;
        w->setFocus(previous ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        if (auto* edit = qobject_cast<CVtEdit*>(CVtWnd::FromWidget(w))) edit->SelectAll();
        return;
    }
}

void MoveRadioFocus(QWidget* host, QWidget* radio, int key) {
    const bool previous = key == Qt::Key_Left || key == Qt::Key_Up;
    // Texts and pictures between the radio buttons of a group are stepped over.
    QWidget* next = GetNextDlgGroupItem(host, radio, previous);
    // The walk normally ends at the starting button at the latest. If that one is hidden or
    // disabled it is never returned, and the guard ends the loop.
    for (int guard = 0; guard < 256 && next && next != radio && !qobject_cast<CVtRadioButton*>(CVtWnd::FromWidget(next));
         ++guard)
        next = GetNextDlgGroupItem(host, next, previous);
    if (!next) return;
    next->setFocus(Qt::OtherFocusReason);
    if (auto* object = qobject_cast<CVtRadioButton*>(CVtWnd::FromWidget(next))) {
        object->SelectInGroup();
        object->Redraw();
        QWidget* parent = next->parentWidget();
        const int id = CtrlId(next);
        QPointer<QWidget> target = next;
        // Queued, so the command handler runs after this key has been handled. The call is dropped
        // if the parent is destroyed first, and a button deleted meanwhile arrives as null.
        QMetaObject::invokeMethod(
            parent,
            [parent, id, target] {
                if (auto* t = dynamic_cast<CCommandTarget*>(parent)) t->OnCommand(id, BN_CLICKED, target);
            },
            Qt::QueuedConnection);
    }
}

namespace {

// A control for which a typed character means nothing: a button, or a list of pictures with no
// text that a letter could find.
bool TakesNoCharacters(const QWidget* control) {
    if (qobject_cast<const QAbstractButton*>(control)) return true;
    const auto* list = qobject_cast<const QAbstractItemView*>(control);
    const QAbstractItemModel* model = list ? list->model() : nullptr;
    if (!model) return false;
    // One row with a text in its first column is enough to let the list have the letter; an empty
    // list takes none.
    for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
        if (!model->index(row, 0, list->rootIndex()).data(Qt::DisplayRole).toString().isEmpty()) return false;
    return true;
}

}  // namespace

bool PressPlainMnemonic(QWidget* host, QWidget* focus, const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const int key = event->key();
    if (mods != Qt::NoModifier || !TakesNoCharacters(focus)) return false;
    if (!((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))) return false;
    // A push button with the text "&Yes" has the shortcut Alt+Y, so a plain Y is compared as
    // Alt+Y.
    const QKeySequence withAlt(Qt::ALT | Qt::Key(key));
    for (QWidget* w : DialogControls(host)) {
        auto* button = qobject_cast<QPushButton*>(w);
        if (!button || button->shortcut() != withAlt || !button->isVisible() || !button->isEnabled()) continue;
        button->setFocus(Qt::ShortcutFocusReason);
        button->click();
        // Leave right after the click: its handler may close the dialog.
        return true;
    }
    return false;
}

bool BeepUnmatchedMnemonic(const QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Exactly Alt: with Ctrl+Alt, which some keyboards use to type characters, the key goes on to
    // the control.
    if (mods != Qt::AltModifier) return false;
    const int key = event->key();
    if (!((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))) return false;
    QApplication::beep();
    return true;
}

}  // namespace orv::ui
