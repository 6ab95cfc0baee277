#pragma once
// The options of the explorer's batch creation of static cursors (dialog 1419).

#include <array>

#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "editor/NewProjectControls.h"

class CDialBatchStaticCursors : public CDialNewProjectBase {
    Q_OBJECT
public:
    explicit CDialBatchStaticCursors(QWidget* parent = nullptr);
    std::array<int, 16> m_bFormat{};  // rows of StandardFromImageFormats
    int m_bUseTransparentColor = 0;
    uint32_t m_crTransparent = 16449791;
    // The check box of row i.
    static int CheckId(int row);
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void UpdateEnabling() override;

private:
    CVtColorButton m_colorButton;
};
