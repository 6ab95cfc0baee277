#pragma once
// Template 1491: how many frames to add to an animated cursor, where, with which duration, and
// whether they copy the current frame (shown in the preview).

#include "ui/VtDialog.h"

#include <vector>

class CCursorObject;

class CDialAddFrames : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialAddFrames(QWidget* parent = nullptr);
    int m_nFrames = 1;
    int m_nLocation = 0;  // 0 after the current frame, 1 before it
    int m_nJiffies = 10;
    int m_bDuplicate = 1;
    std::vector<CCursorObject*> m_frames;
    int m_nCurrentFrame = 0;

    void OnCommand(int id, int code, QWidget* control) override;
    // The frame the preview shows (null when there is none).
    const CCursorObject* PreviewFrame() const;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
