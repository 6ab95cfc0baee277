#pragma once
// Template 1218: what becomes of a 256-colour format's palette when a picture comes in.

#include "ui/VtDialog.h"

class CDialPastePalette : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialPastePalette(QWidget* parent = nullptr);
    // 0 recalculate, 1 keep the palette, 2 take the incoming picture's (indexed pictures only).
    int m_nPaletteChoice = 0;
    int m_bDontPrompt = 0;
    bool m_bIndexedImage = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
