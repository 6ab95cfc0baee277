#pragma once
// Template 1509: confirms the permanent removal of the listed frames (IDYES or IDNO).

#include "ui/VtDialog.h"

#include <vector>

class CCursorObject;

class CDialRemoveFrames : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialRemoveFrames(QWidget* parent = nullptr);
    // The frames and, in the same order, their indexes in the cursor.
    std::vector<CCursorObject*> m_frames;
    std::vector<int> m_indexes;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
};
