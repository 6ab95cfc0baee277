#pragma once
// The default project type of the chooser (dialog 1505).

#include "ui/VtDialog.h"

class CDialDefaultProjectType : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialDefaultProjectType(QWidget* parent = nullptr);
    int m_nType = 0;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
};
