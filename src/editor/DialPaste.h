#pragma once
// Template 1323: how a picture from the clipboard is pasted into the current format.

#include "ui/VtDialog.h"

class CDialPaste : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialPaste(QWidget* parent = nullptr);
    // 0 1:1 in the editor area, 1 fitted to it, 2 1:1 in the selection, 3 fitted to it.
    int m_nPasteMode = -1;
    int m_bDithering = 0;
    int m_bDontPrompt = 0;
    bool m_bHasSelection = true;  // the selection modes need one
    bool m_bTrueColor = false;    // no dithering for true colour formats

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
