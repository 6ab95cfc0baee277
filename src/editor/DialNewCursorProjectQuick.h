#pragma once
// The project type chooser (dialog 1504): a command link per project type.

#include "ui/VtDialog.h"

class CDialNewCursorProjectQuick : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialNewCursorProjectQuick(QWidget* parent = nullptr);
    int m_nType = 0;  // 0 static, 1 animated
    int m_bDontPrompt = 0;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
