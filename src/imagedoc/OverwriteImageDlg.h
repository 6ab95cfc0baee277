#pragma once
// "Overwrite this Image file?" (dialog 1220): Yes 6, No 7, closed 2.

#include <QString>

#include "ui/VtDialog.h"

class COverwriteImageDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit COverwriteImageDlg(QWidget* parent = nullptr);
    QString m_strPath;
    QString m_strSize;
    QString m_strDate;
    void OnCommand(int id, int code, QWidget* control) override;
    static int Ask(const QString& path, const QString& sizeLine, const QString& dateLine);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
