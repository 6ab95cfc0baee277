#pragma once
// The options of the explorer's batch creation of images from cursors (dialog 1420).

#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/VtDialog.h"

class CDialBatchImagesFromCursors : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialBatchImagesFromCursors(QWidget* parent = nullptr);
    int m_nColors = 0;        // 0 32 bits .. 4 monochrome
    int m_nSize = 0;          // 32, 16, 48, 64, 72, 96, 128
    int m_nFormat = 0;        // PNG, PSD, BMP, GIF, JP2
    int m_nTransparency = 0;  // 0 preserve, 1 remove
    uint32_t m_crBackground = 0xFFFFFF;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void UpdateEnabling();
    CVtColorButton m_colorButton;
};
