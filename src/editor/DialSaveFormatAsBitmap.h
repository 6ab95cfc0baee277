#pragma once
// "Save Icon Format As Bitmap": keep the transparency (32 bits with alpha, 0) or replace it by
// a background colour (1).

#include <cstdint>

#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/VtDialog.h"

class CDialSaveFormatAsBitmap : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialSaveFormatAsBitmap(QWidget* parent = nullptr);
    int m_nMode = 0;
    uint32_t m_clrBackground = 0xFFFFFF;
    CVtColorButton m_btnBackground;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void UpdateColorState();
};
