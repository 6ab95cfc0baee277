#pragma once
// The format and frames of a new animated cursor (dialog 1488).

#include "editor/NewProjectControls.h"

class CDialNewAnimatedCursorProject : public CDialNewProjectBase {
    Q_OBJECT
public:
    explicit CDialNewAnimatedCursorProject(QWidget* parent = nullptr);
    void OnCommand(int id, int code, QWidget* control) override;
};
