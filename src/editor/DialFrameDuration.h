#pragma once
// Template 1510: one duration in jiffies for the listed frames.

#include "ui/VtDialog.h"

#include <vector>

class CCursorObject;

class CDialFrameDuration : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialFrameDuration(QWidget* parent = nullptr);
    int m_nJiffies = 10;
    std::vector<CCursorObject*> m_frames;
    std::vector<int> m_indexes;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
