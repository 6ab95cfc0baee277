#pragma once
// "Rotate Image": direction (0 left, 1 right), angle (0 90°, 1 180°, 2 270°, 3 free) and the
// free angle 1..359.

#include "ui/VtDialog.h"

class CDialRotateImage : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialRotateImage(QWidget* parent = nullptr);
    int m_nDirection = -1;
    int m_nAngle = -1;
    int m_nFreeAngle = 0;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void UpdateFreeAngleState();
};
