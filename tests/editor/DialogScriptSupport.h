#pragma once
// Answers the program's modal dialogs in a test by their template ids, and records the order in
// which they came. What a dialog posted while it opened is delivered first, as the modal loop
// would before the user acts.

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>

#include <functional>
#include <map>
#include <vector>

#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace editortest {

class DialogAnswers {
public:
    std::vector<int> shown;
    std::map<int, std::function<void(CVtDialog&)>> answers;
    DialogAnswers() {
        SetModalDialogHook([this](CVtDialog& dlg) {
            shown.push_back(dlg.GetTemplateId());
            QCoreApplication::processEvents();
            auto it = answers.find(dlg.GetTemplateId());
            if (it != answers.end()) it->second(dlg);
        });
    }
    ~DialogAnswers() { SetModalDialogHook({}); }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;
};

// Clicks a button of the dialog as the user does; the toolkit's buttons post their clicks.
inline void PressButton(CVtDialog& dlg, int id) {
    auto* button = qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id));
    if (!button) return;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    QCoreApplication::processEvents();
}

// Ctrl+V in `view` (its window active), the Paste dialog answered with "Resize image to fit the
// editor area" and OK; the dialogs that came, in order.
inline std::vector<int> PasteFittedToTheEditorArea(QWidget& frame, QWidget& view) {
    DialogAnswers paste;
    paste.answers[1323] = [](CVtDialog& dlg) {
        QTest::mouseClick(dlg.GetDlgItem(5594), Qt::LeftButton, {}, QPoint(4, 4));  // Resize image to fit
        PressButton(dlg, IDOK);
    };
    frame.activateWindow();
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    return paste.shown;
}

}  // namespace editortest
