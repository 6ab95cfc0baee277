#pragma once
// "Adjust Brightness - Contrast": brightness and contrast, -100..100 each, previewed live.

#include "imagedoc/dialogs/LivePreviewDialog.h"

class CDialBrightnessContrast : public CLivePreviewDialog {
    Q_OBJECT
public:
    explicit CDialBrightnessContrast(QWidget* parent = nullptr);
    int m_nBrightness = 0;
    int m_nContrast = 0;
};
