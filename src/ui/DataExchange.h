#pragma once
// Moving values between a dialog's members and its controls ("data exchange"). A dialog's
// DoDataExchange calls these for each control; with m_bSaveAndValidate the controls are read
// into the members (and checked), otherwise the members are shown in the controls. A refused
// value shows the framework's message, puts the focus on the control and fails the exchange.

#include <QString>
#include <cstdint>

class QWidget;
class CVtWnd;

class CDataExchange {
public:
    CDataExchange(QWidget* dialog, bool saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    // The control with that id, remembered as the one the next check refers to; null when the
    // dialog has no such control.
    QWidget* PrepareCtrl(int id);
    // Marks the exchange as failed and gives the last control the focus.
    void Fail();

    QWidget* m_pDlgWnd;
    bool m_bSaveAndValidate;
    bool m_bFailed = false;
    QWidget* m_pLastCtrl = nullptr;
};

void DDX_Text(CDataExchange* pDX, int id, QString& value);
// Integers: a text that is not one is refused with "Please enter an integer.".
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Check(CDataExchange* pDX, int id, bool& value);
// The index of the checked radio button of the group that starts with the control `id`
// (-1: none).
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, QString& value);
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
// A slider's position.
void DDX_Slider(CDataExchange* pDX, int id, int& value);
// Attaches a control object to the control with that id (once).
void DDX_Control(CDataExchange* pDX, int id, CVtWnd& control);

// Checks of the value just exchanged.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);
// Loading limits the edit to that many characters; saving refuses a longer text.
void DDV_MaxChars(CDataExchange* pDX, const QString& value, int maxChars);
