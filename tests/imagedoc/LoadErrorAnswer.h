#pragma once
// Answers the program's "Load Error" dialog as a user does.

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include "ui/VtDialog.h"

namespace imagedoctest {

// The next Load Error dialog gets `typed` in place of its path and is closed with Retry; any
// other dialog is left to end as it would.
inline void RetryLoadWith(const QString& typed) {
    SetModalDialogHook([typed](CVtDialog& dlg) {
        if (dlg.GetTemplateId() != 1296) return;
        SetModalDialogHook({});
        auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(5513));
        if (!edit) return;
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::mouseClick(qobject_cast<QAbstractButton*>(dlg.GetDlgItem(1)), Qt::LeftButton);
    });
}

}  // namespace imagedoctest
