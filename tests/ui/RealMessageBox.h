#pragma once
// Answers the real message box the program opens next, as the user would: a key sent to the
// widget that has the focus in the box, or a click on one of its buttons.

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

#include "common/EventWait.h"
#include "ui/DialogTemplate.h"
#include "ui/VtDialog.h"

namespace uitest {

struct SeenBox {
    bool shown = false;
    QString text;
    QStringList buttons;     // the texts of its buttons, in their order
    QString defaultButton;   // the text of the button Enter presses
    QSize size;              // of the box as shown
    bool textFits = false;   // its text, wrapped, is nowhere wider than its label
};

// Arms a poll that waits for a message box and answers it with `key` (a click on the button with
// `clickText` when given); the box's contents go to `seen`. Call before the action that opens it.
inline void AnswerNextMessageBox(int key, SeenBox* seen = nullptr, const QString& clickText = {}) {
    auto* timer = new QTimer(qApp);
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, tries, key, seen, clickText] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            if (++*tries > orvtest::kEventWaitMs / 10) timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        // A box the answer did not close is closed later, so that the test fails instead of hanging.
        QTimer::singleShot(orvtest::kEventWaitMs, box, [box] { box->done(-1); });
        if (seen) {
            seen->shown = true;
            seen->text = box->text().remove(QChar(0x200B));  // the break chances a long run gets
            seen->size = box->size();
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (label->text() == box->text())
                    seen->textFits = label->minimumSizeHint().width() <= label->width();
            seen->buttons.clear();
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) seen->buttons << b->text();
            seen->defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
        }
        if (!clickText.isEmpty()) {
            for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->text() == clickText) QTest::mouseClick(b, Qt::LeftButton);
            return;
        }
        // Before the box is active its focus child is only noted, not given: the key goes there, as
        // it will for the user (Space presses the focused button; the box itself ignores it).
        QWidget* focus = QApplication::focusWidget();
        QWidget* target = focus && focus->window() == box ? focus : box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(target, Qt::Key(key));
    });
    timer->start();
}

// Runs the events until `done` holds (a long ceiling: only what never comes fails).
template <typename Done>
bool WaitFor(Done done) {
    return QTest::qWaitFor(done, orvtest::kEventWaitMs);
}

// What a user saw who typed a refused value into an edit of a dialog, confirmed it by Enter or by
// a click on OK, answered the refusal with `answer`, typed `good` and ended with `last`.
struct RefusalRun {
    QString message;     // the refusal's text
    QString focusAfter;  // the control id with the keyboard after the refusal, or "none"
    QString textAfter;   // of the edit once `good` was typed
    int result = 0;      // DoModal's
};

inline RefusalRun RefuseThenType(CVtDialog& dlg, int editId, const QString& bad, const QString& good, bool byClick,
                                 int answer = Qt::Key_Return, int last = Qt::Key_Return) {
    RefusalRun run;
    SeenBox seen;
    QTimer::singleShot(orvtest::kEventWaitMs, &dlg, [&dlg] { dlg.done(-1); });  // a deaf dialog fails, not hangs
    QTimer::singleShot(0, &dlg, [&] {
        QApplication::setActiveWindow(&dlg);
        QApplication::processEvents();
        QWidget* edit = dlg.GetDlgItem(editId);
        edit->setFocus(Qt::TabFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(edit)) line->selectAll();
        QTest::keyClicks(edit, bad);
        AnswerNextMessageBox(answer, &seen);
        if (byClick) QTest::mouseClick(dlg.GetDlgItem(1), Qt::LeftButton, {}, QPoint(4, 4));
        else QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        WaitFor([&] { return seen.shown && QApplication::activeModalWidget() == &dlg && QApplication::focusWidget(); });
        QWidget* focus = QApplication::focusWidget();
        run.focusAfter = focus ? QString::number(orv::ui::CtrlId(focus)) : QStringLiteral("none");
        if (!focus) return;
        QTest::keyClicks(focus, good);
        run.textAfter = dlg.GetDlgItemText(editId);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(last));
    });
    run.result = dlg.DoModal();
    run.message = seen.text;
    return run;
}

}  // namespace uitest
