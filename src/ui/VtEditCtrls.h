#pragma once
// Thin toolkit wrappers of edits, combo boxes, list boxes, sliders and up-down controls: the
// standard behaviour, with the toolkit's soft edit border and disabled look and the slider's
// white background.

#include "ui/VtWnd.h"

#include <QPointer>

class CVtEdit : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    CtrlKind GetKind() const override { return CtrlKind::Edit; }
    void Enable() override;
    void Disable() override;
    // Selects the whole text (EM_SETSEL 0, -1).
    void SelectAll();
    void SetText(const QString& text);
    QString GetText() const;
    bool IsMultiLine() const;

    bool m_bMouseDown = false;
    bool m_bEnabledLook = true;

protected:
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool HasDisabledLook() const;
    void PaintFrame(QWidget* on, const QRect& r);
    // The text as the field shows it: a password as its mask characters.
    QString ShownText() const;
    QPointer<QWidget> m_viewport;
};

class CVtComboBox : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    CtrlKind GetKind() const override { return CtrlKind::ComboBox; }
};

class CVtListBox : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    CtrlKind GetKind() const override { return CtrlKind::ListBox; }
};

class CVtSliderCtrl : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    CtrlKind GetKind() const override { return CtrlKind::Slider; }

protected:
    bool WindowProc(QEvent* event) override;
};

class CVtSpinCtrl : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    CtrlKind GetKind() const override { return CtrlKind::Spin; }
    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int GetPos() const;
    void SetPos(int pos);
};
