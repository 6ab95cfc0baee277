#pragma once
// Template 1226: confirms the permanent removal of the current image format (IDYES or IDNO).

#include "ui/VtDialog.h"

class CDialRemoveImageFormat : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialRemoveImageFormat(QWidget* parent = nullptr);
    QString m_strFormatName;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
