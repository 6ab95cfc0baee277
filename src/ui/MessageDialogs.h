#pragma once
// Two message dialogs on the toolkit base dialog that show a text's title (before its first
// "|") in bold above the text: one with an OK button (template 1300), one with Yes and No
// (template 1301). The message-box functions do not use them; they are offered to callers.

#include "ui/VtDialog.h"

class CVtMessageDialogBase : public CVtDialog {
    Q_OBJECT
public:
    using CVtDialog::CVtDialog;
    QString m_strTitle;
    QString m_strText;
    // The title and text areas as last laid out (client coordinates).
    QRect TitleRect() const;
    QRect TextRect() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnEraseBkgnd(QPainter& p) override;

private:
    int m_nTitleHeight = 0;
    bool m_bTitleSplit = false;
};

class CVtOkMessageDialog : public CVtMessageDialogBase {
    Q_OBJECT
public:
    explicit CVtOkMessageDialog(QWidget* parent = nullptr);
};

class CVtYesNoMessageDialog : public CVtMessageDialogBase {
    Q_OBJECT
public:
    explicit CVtYesNoMessageDialog(QWidget* parent = nullptr);
};
