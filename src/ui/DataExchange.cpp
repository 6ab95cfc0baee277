/*
 * Moves values between dialog controls and variables, in the direction given by
 * m_bSaveAndValidate: true reads the controls, false fills them. The calls share one
 * CDataExchange: PrepareCtrl remembers the control in m_pLastCtrl, and a refused value sets
 * m_bFailed, after which the later DDX and DDV value calls do nothing. A DDV check must directly
 * follow the DDX call of its control, because the failure puts the focus on the control remembered
 * last. An id without a control leaves the variable unchanged.
 */
#include "ui/DataExchange.h"

#include "platform/core/StringTable.h"
#include "ui/DialogTemplate.h"
#include "ui/MessageBox.h"
#include "ui/VtButtons.h"
#include "ui/VtWnd.h"
#include "ui/WinStyles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSlider>

using namespace orv::ui;

namespace {

QString LoadQString(uint32_t id) { return QString::fromStdString(orv::LoadString(id)); }

// The message comes first, so the focus that Fail sets is not taken away again by the message box.
void Refuse(CDataExchange* pDX, const QString& message) {
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

}  // namespace

QWidget* CDataExchange::PrepareCtrl(int id) {
    m_pLastCtrl = GetDlgItem(m_pDlgWnd, id);
    return m_pLastCtrl;
}

void CDataExchange::Fail() {
    m_bFailed = true;
    if (m_pLastCtrl) {
        m_pLastCtrl->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(m_pLastCtrl)) edit->selectAll();
    }
}

void DDX_Text(CDataExchange* pDX, int id, QString& value) {
    if (pDX->m_bFailed) return;
    QWidget* w = pDX->PrepareCtrl(id);
    if (!w) return;
    if (pDX->m_bSaveAndValidate) value = WindowText(w);
    else SetWindowText(w, value);
}

void DDX_Text(CDataExchange* pDX, int id, int& value) {
    if (pDX->m_bFailed) return;
    QWidget* w = pDX->PrepareCtrl(id);
    if (!w) return;
    if (!pDX->m_bSaveAndValidate) {
        SetWindowText(w, QString::number(value));
        return;
    }
    static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\d+\\s*$"));
    const QString text = WindowText(w);
    // The pattern refuses empty text and trailing letters. Digits beyond the int range, such as
    // 3000000000, pass it but fail in toInt and are refused too. The variable changes only on
    // success.
    bool ok = number.match(text).hasMatch();
    const int parsed = ok ? text.trimmed().toInt(&ok) : 0;
    if (!ok) {
        Refuse(pDX, LoadQString(61712));
        return;
    }
    value = parsed;
}

void DDX_Check(CDataExchange* pDX, int id, int& value) {
    if (pDX->m_bFailed) return;
    QWidget* w = pDX->PrepareCtrl(id);
    if (!w) return;
    if (pDX->m_bSaveAndValidate) value = GetButtonCheck(w);
    else SetButtonCheck(w, value);
}

// Goes through the int version, so a third state of 2 reads as true. After a failure the value
// comes back unchanged.
void DDX_Check(CDataExchange* pDX, int id, bool& value) {
    int state = value ? 1 : 0;
    DDX_Check(pDX, id, state);
    value = state != 0;
}

// Starts at the given control and ends before the next one with WS_GROUP. Only radio buttons
// count: with the second of three checked the value is 1, even if a label stands between them.
// Without a checked button it is -1, and filling with -1 clears the group.
void DDX_Radio(CDataExchange* pDX, int id, int& value) {
    if (pDX->m_bFailed) return;
    QWidget* first = pDX->PrepareCtrl(id);
    if (!first) return;
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    bool started = false;
    for (QWidget* w : DialogControls(pDX->m_pDlgWnd)) {
        if (w == first) started = true;
        else if (!started) continue;
        else if (CtrlStyle(w) & WS_GROUP) break;
        if (!qobject_cast<QRadioButton*>(w)) continue;
        if (pDX->m_bSaveAndValidate) {
            if (GetButtonCheck(w)) value = index;
        } else {
            SetButtonCheck(w, index == value ? 1 : 0);
        }
        ++index;
    }
}

void DDX_CBIndex(CDataExchange* pDX, int id, int& index) {
    if (pDX->m_bFailed) return;
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (!combo) return;
    if (pDX->m_bSaveAndValidate) index = combo->currentIndex();
    else combo->setCurrentIndex(index);
}

void DDX_Slider(CDataExchange* pDX, int id, int& value) {
    if (pDX->m_bFailed) return;
    auto* slider = qobject_cast<QSlider*>(pDX->PrepareCtrl(id));
    if (!slider) return;
    if (pDX->m_bSaveAndValidate) value = slider->value();
    else slider->setValue(value);
}

void DDX_CBString(CDataExchange* pDX, int id, QString& value) {
    if (pDX->m_bFailed) return;
    auto* combo = qobject_cast<QComboBox*>(pDX->PrepareCtrl(id));
    if (!combo) return;
    if (pDX->m_bSaveAndValidate) {
        value = combo->currentText();
    } else if (combo->isEditable()) {
        combo->setEditText(value);
    } else {
        // A fixed list takes the first item that begins with the value, so "Ari" selects "Arial".
        // Without a match the current item stays.
        const int found = combo->findText(value, Qt::MatchStartsWith);
        if (found >= 0) combo->setCurrentIndex(found);
    }
}

void DDX_LBIndex(CDataExchange* pDX, int id, int& index) {
    if (pDX->m_bFailed) return;
    auto* list = qobject_cast<QListWidget*>(pDX->PrepareCtrl(id));
    if (!list) return;
    if (pDX->m_bSaveAndValidate) index = list->currentRow();
    else list->setCurrentRow(index);
}

void DDX_Control(CDataExchange* pDX, int id, CVtWnd& control) {
    // Attaches on the first exchange only, in either direction, since later ones find the window
    // already set.
    if (control.GetWnd()) return;
    if (QWidget* w = pDX->PrepareCtrl(id)) control.SubclassWindow(w);
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate) return;
    // Both limits are allowed: with 1 to 10, 10 passes and 11 is refused.
    if (value < minValue || value > maxValue)
        Refuse(pDX, LoadQString(61714).arg(minValue).arg(maxValue));
}

void DDV_MaxChars(CDataExchange* pDX, const QString& value, int maxChars) {
    if (pDX->m_bFailed) return;
    if (!pDX->m_bSaveAndValidate) {
        // Filling sets the limit on the line edit, and Qt cuts a longer text already in it. The
        // length check when saving covers other controls, such as a plain text edit.
        if (auto* edit = qobject_cast<QLineEdit*>(pDX->m_pLastCtrl)) edit->setMaxLength(maxChars);
        return;
    }
    if (value.size() > maxChars) Refuse(pDX, LoadQString(61716).arg(maxChars));
}
