#pragma once
// The colour bar's small dialogs: a swatch name, an HTML colour text, a slider value, the
// replace-or-append prompt for swatches, a new swatch, a palette gradient and a swatch gradient.

#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/VtDialog.h"

// Template 1381: the name of a swatch (at most 80 characters).
class CSwatchNameDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CSwatchNameDlg(QWidget* parent = nullptr);
    QString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Template 1277: an HTML colour text (at most 20 characters).
class CHtmlColorDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CHtmlColorDlg(QWidget* parent = nullptr);
    QString m_strText;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Template 1374: a slider's value with its label; the caller checks the range.
class CEnterValueDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CEnterValueDlg(QWidget* parent = nullptr);
    int m_nValue = 0;
    QString m_strLabel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Template 1227: replace (IDYES) or append (IDNO, the default button) the swatches, or cancel.
class CReplaceSwatchesDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CReplaceSwatchesDlg(QWidget* parent = nullptr);
    QString m_strText;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

// Template 1204: a new swatch's colour, name and location (0 insert, 1 append).
class CAddSwatchDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CAddSwatchDlg(QWidget* parent = nullptr);
    QString m_strName;
    int m_nLocation = -1;
    uint32_t m_crColor = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CVtColorButton m_btnColor;
};

// Template 1321: the two end colours of a palette gradient, with their index labels.
class CPaletteGradientDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CPaletteGradientDlg(QWidget* parent = nullptr);
    QString m_strFrom, m_strTo;
    uint32_t m_crFrom = 0, m_crTo = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CVtColorButton m_btnFrom, m_btnTo;
};

// Template 1203: a swatch gradient: steps (2..256), location and the two end colours.
class CSwatchGradientDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CSwatchGradientDlg(QWidget* parent = nullptr);
    int m_nSteps = 10;
    int m_nLocation = -1;
    uint32_t m_crFrom = 0, m_crTo = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CVtColorButton m_btnFrom, m_btnTo;
};
