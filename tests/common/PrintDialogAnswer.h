#pragma once
// Answers the system's print dialog as a user printing to a file does: the PDF printer chosen,
// the file's name typed, Return pressed.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QTest>

namespace orvtest {

// True when the dialog is still open after Return (the name was refused).
inline bool PrintToFileInDialog(QPrintDialog& dialog, const QString& path) {
    auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!printers || !name) {
        ADD_FAILURE() << "the print dialog has no printer list or file name box";
        dialog.reject();
        return false;
    }
    printers->setCurrentIndex(printers->findText(QStringLiteral("PDF"), Qt::MatchContains));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, path);
    const QPointer<QPrintDialog> shown = &dialog;
    QTest::keyClick(name, Qt::Key_Return);
    return shown && shown->isVisible();
}

}  // namespace orvtest
