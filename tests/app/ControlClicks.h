#pragma once
// A user's click on a dialog's button, check box or radio button, and typing into an edit: the event loop runs first, as
// it would between two clicks, and press and release go straight to the control so that clicks
// on several controls in quick succession never count as double-clicks.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace apptest {

inline void ClickControl(QWidget* w) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    ASSERT_NE(button, nullptr);
    QApplication::processEvents();
    const QPointF at(4, 4), global = button->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &release);
    QApplication::processEvents();
}

// Replaces an edit's text by typing, as the user does after selecting it, then presses Enter.
inline void TypeAndEnter(QWidget* w, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(w);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

}  // namespace apptest
