#pragma once
// "Adjust Hue - Saturation - Brightness": hue -180..180, saturation and brightness -100..100,
// and Colorize, previewed live.

#include "imagedoc/dialogs/LivePreviewDialog.h"

class CDialHueSaturation : public CLivePreviewDialog {
    Q_OBJECT
public:
    explicit CDialHueSaturation(QWidget* parent = nullptr);
    int m_nHue = 0;
    int m_nSaturation = 0;
    int m_nBrightness = 0;
    int m_bColorize = 0;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    bool HasColorize() const override { return true; }
    int ColorizeState() const override;
    void DoDataExchange(CDataExchange* pDX) override;
};
