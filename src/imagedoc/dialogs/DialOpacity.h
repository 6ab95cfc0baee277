#pragma once
// "Adjust Opacity": the opacity of the alpha channel, -100..100, previewed live.

#include "imagedoc/dialogs/LivePreviewDialog.h"

class CDialOpacity : public CLivePreviewDialog {
    Q_OBJECT
public:
    explicit CDialOpacity(QWidget* parent = nullptr);
    int m_nOpacity = 0;
};
