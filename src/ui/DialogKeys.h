#pragma once
// The keyboard rules shared by the toolkit dialog and property sheet: Tab between controls, the
// arrow and page keys on an edit that a spin control follows, and the arrow keys on radio buttons.

#include <vector>

class QKeyEvent;
class QWidget;

namespace orv::ui {

// The new position of a spin control for Up, Down, Page Up or Page Down (Qt key codes): one
// step, or to the next multiple of ten, inside the range.
int StepSpinPosition(int pos, int lower, int upper, int key);

// Up, Down, Page Up, Page Down on a toolkit edit followed in z-order by a toolkit spin control:
// steps the spin, writes the position into the edit and selects it. False when no spin control
// follows (the key then gets its default handling).
bool StepEditWithSpin(QWidget* edit, int key);

// Moves the focus to the next (or previous) control of the list with a tab stop that can take
// the focus (shown, enabled, not a no-focus control), wrapping; an edit that receives it gets
// its whole text selected.
void TabToNextItem(const std::vector<QWidget*>& controls, QWidget* focus, bool previous);

// Arrow key on a toolkit radio button: the next (Right, Down) or previous (Left, Up) control of
// its group gets the focus and, when it is a toolkit radio button, the check mark and a click
// notification.
void MoveRadioFocus(QWidget* host, QWidget* radio, int key);

// A letter or digit typed without Alt while the focus is on a control that takes no characters
// (a button, a list of pictures without text): the push button of the host whose mnemonic it is
// is pressed, as with Alt (Y and N answer a Yes / No question). False when none matches.
bool PressPlainMnemonic(QWidget* host, QWidget* focus, const QKeyEvent* event);

// A letter or digit typed with Alt that reached a control: no mnemonic of the dialog matched it
// (a match would have become a shortcut), so it beeps and is consumed rather than typed.
bool BeepUnmatchedMnemonic(const QKeyEvent* event);

}  // namespace orv::ui
