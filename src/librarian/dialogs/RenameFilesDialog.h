#pragma once
// The base name of a numbered series of files or folders, and whether the numbers get leading
// zeros; the opener numbers and renames.

#include "ui/VtDialog.h"

// Template 1356.
class CDialRenameFiles : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialRenameFiles(QWidget* parent = nullptr);
    QString m_strName;
    int m_bAddZeros = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
