#pragma once
// Answers the system's print dialog as the user does: the file printer chosen, the file's name
// given, and optionally a range of pages typed, grey chosen, copies typed and Reverse ticked, then
// OK.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

struct PrintDialogAnswer {
    QString file;
    int from = 0, to = 0;  // 0: all pages
    bool grey = false;
    int copies = 0;  // 0: as the dialog has it
    bool collate = true;
    bool reverse = false;  // last page first
};

namespace printtest {

// Types `text` into a spin box as the user does: its text selected, the digits typed.
inline void TypeInto(QSpinBox* box, int value) {
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::number(value));
    box->interpretText();
}

// Fills an open print dialog with `answer` and presses OK.
inline void Answer(QPrintDialog* dialog, const PrintDialogAnswer& answer) {
    if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"))) {
        const int pdf = printers->findText(QStringLiteral("PDF"), Qt::MatchContains);
        if (pdf >= 0) printers->setCurrentIndex(pdf);
    }
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!name) {
        ADD_FAILURE() << "the print dialog has no file name box";
        return dialog->reject();
    }
    name->setText(answer.file);
    if (answer.from > 0) {
        auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
        auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
        auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
        if (!range || !from || !to || !range->isEnabled()) {
            ADD_FAILURE() << "the print dialog offers no range of pages";
            return dialog->reject();
        }
        range->click();
        TypeInto(from, answer.from);
        TypeInto(to, answer.to);
    }
    if (answer.grey) {
        auto* grey = dialog->findChild<QRadioButton*>(QStringLiteral("grayscale"));
        if (!grey || !grey->isEnabled()) {
            ADD_FAILURE() << "the print dialog offers no grey";
            return dialog->reject();
        }
        grey->click();
    }
    if (answer.copies > 0) {
        auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
        auto* collate = dialog->findChild<QCheckBox*>(QStringLiteral("collate"));
        if (!copies || !collate) {
            ADD_FAILURE() << "the print dialog offers no copies";
            return dialog->reject();
        }
        TypeInto(copies, answer.copies);
        if (collate->isChecked() != answer.collate) collate->click();
    }
    if (answer.reverse) {
        auto* reverse = dialog->findChild<QCheckBox*>(QStringLiteral("reverse"));
        if (!reverse || !reverse->isEnabled()) {
            ADD_FAILURE() << "the print dialog offers no Reverse";
            return dialog->reject();
        }
        if (!reverse->isChecked()) reverse->click();
    }
    dialog->accept();
}

// Answers the next print dialogs with `answers`, one each, as they come up; `asked` counts them.
inline void AnswerPrintDialogs(QList<PrintDialogAnswer> answers, int* asked) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answers, asked]() mutable {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || answers.isEmpty()) return;
        ++*asked;
        const PrintDialogAnswer answer = answers.takeFirst();
        if (answers.isEmpty()) {
            poll->stop();
            poll->deleteLater();
        }
        Answer(dialog, answer);
    });
    poll->start(20);
}

}  // namespace printtest
