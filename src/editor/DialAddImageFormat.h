#pragma once
// Template 1308: size and depth of a new image format of a static cursor, and the existing format
// it is made from.

#include "ui/VtDialog.h"

#include <vector>

class CCursorDoc;
class CCursorObject;

class CDialAddImageFormat : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialAddImageFormat(QWidget* parent = nullptr);
    // 0 32x32, 1 16x16, 2 48x48, 3 64x64, 4 96x96, 5 128x128, 6 custom.
    int m_nSize = -1;
    // 0 32 bits, 1 24, 2 8 (256 colours), 3 4, 4 1.
    int m_nColors = -1;
    int m_bSquare = 0;
    int m_nCustomHeight = 32;
    int m_nCustomWidth = 32;
    int m_bBasedOnImage = 0;
    int m_bDithering = 0;
    int m_nSourceFormat = -1;  // row of the source list
    CCursorDoc* m_pDoc = nullptr;
    std::vector<CCursorObject*> m_formats;

    void OnCommand(int id, int code, QWidget* control) override;
    // The list row the document proposes as source for the chosen size and depth (when both
    // are chosen and the list has rows).
    void PreselectSource();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void UpdateEnabling();
    bool m_bLinking = false;
};
