#pragma once
// The toolkit's buttons: push buttons keep the standard look; check boxes and radio buttons draw
// themselves from the dialog graphics on white and keep their own checked and pressed states;
// group boxes draw thin separators themselves and leave real group frames to the standard look.

#include "ui/VtWnd.h"

class CVtButton : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    CtrlKind GetKind() const override { return CtrlKind::Button; }
};

class CVtRectButton : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    CtrlKind GetKind() const override { return CtrlKind::Group; }

protected:
    bool WindowProc(QEvent* event) override;
};

// Common part of the check box and the radio button.
class CVtStateButton : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    // BM_SETCHECK / BM_GETCHECK.
    virtual void SetCheck(int state);
    int GetCheck() const { return m_bChecked ? 1 : 0; }

    bool m_bChecked = false;
    bool m_bPressed = false;

protected:
    void PreSubclassWindow() override;
    void DrawItem(bool isRadio);
    bool m_bCapture = false;
};

class CVtCheckButton : public CVtStateButton {
    Q_OBJECT
public:
    using CVtStateButton::CVtStateButton;
    CtrlKind GetKind() const override { return CtrlKind::Check; }

protected:
    bool WindowProc(QEvent* event) override;

private:
    void ToggleAndNotify();
};

class CVtRadioButton : public CVtStateButton {
    Q_OBJECT
public:
    using CVtStateButton::CVtStateButton;
    CtrlKind GetKind() const override { return CtrlKind::Radio; }

    // Checks this button and posts the others of its group an unchecking (BM_SETCHECK 1).
    void SetCheck(int state) override;
    // Checks this button as a click does and clears the others of its group.
    void SelectInGroup();
    // VTM_UNCHECKRADIO: another member of the group became checked.
    void OnUncheckRadio();
    // Makes the checked button of the group its only tab stop (the first one while none is
    // checked, when the template made it one).
    void UpdateGroupTabStops();

protected:
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;

private:
    bool m_bTemplateTabStop = false;
};

// BM_SETCHECK / BM_GETCHECK on any button widget: through its toolkit object when it has one.
void SetButtonCheck(QWidget* button, int state);
int GetButtonCheck(const QWidget* button);
