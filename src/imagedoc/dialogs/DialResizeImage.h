#pragma once
// "Resize Image": the new width and height (1..256 each), optionally kept in the aspect ratio of
// the size the caller set.

#include "ui/VtDialog.h"

class CDialResizeImage : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialResizeImage(QWidget* parent = nullptr);
    int m_nWidth = 1;
    int m_nHeight = 1;
    int m_bKeepAspectRatio = 1;
    double m_dAspectRatio = 1.0;  // width / height when the dialog opened

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    // Sets the other edit from this one's text when the ratio is kept.
    void FollowAspect(bool fromWidth);
    bool m_bUpdating = false;
};
