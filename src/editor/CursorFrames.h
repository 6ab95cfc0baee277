#pragma once
// The frame windows of the two cursor templates: CCursorDocMDI (static cursors: local toolbar
// with the format combo box, the format list on the left or right of the view) and CAniDocMDI
// (animated cursors: local toolbar, the frame list below the view). Both paint a thin border
// around the view and build their captions from the document.

#include <QString>

#include "app/VantrelMDI.h"

class CAniFrameListBox;
class CIconFormatListBox;
class QBoxLayout;
class QComboBox;

// The caption of a cursor frame for the document (the view's document when null: no caption).
QString CursorFrameTitle(const CDocument* doc, bool animated);

class CCursorDocMDI : public CVantrelMDI {
public:
    CCursorDocMDI();
    void OnCreateFrame() override;
    void UpdateTitle() override;

    CIconFormatListBox* FormatList() const { return m_pFormatList; }
    QComboBox* FormatCombo() const { return m_pFormatCombo; }
    QWidget* FormatBar() const { return m_pFormatBar; }
    bool IsFormatBarLeft() const { return m_bFormatBarLeft; }
    bool IsFormatBarVisible() const;
    void ShowFormatBar(bool show);
    void SetFormatBarSide(bool left);
    void ShowLocalToolBar(bool show);

private:
    QComboBox* m_pFormatCombo = nullptr;
    QWidget* m_pFormatBar = nullptr;
    CIconFormatListBox* m_pFormatList = nullptr;
    QBoxLayout* m_pRow = nullptr;
    bool m_bFormatBarLeft = true;
};

class CAniDocMDI : public CVantrelMDI {
public:
    CAniDocMDI();
    void OnCreateFrame() override;
    void UpdateTitle() override;

    CAniFrameListBox* FrameList() const { return m_pFrameList; }
    QWidget* FrameBar() const { return m_pFrameBar; }
    // Row size from frame 0's larger side: up to 32, up to 48, above.
    void FitToFrameSize();
    void ShowLocalToolBar(bool show);

private:
    QWidget* m_pFrameBar = nullptr;
    CAniFrameListBox* m_pFrameList = nullptr;
};

// The frame size mode of a frame's larger side: 0 up to 32, 1 up to 48, else 2.
int FrameSizeMode(int largerSide);
