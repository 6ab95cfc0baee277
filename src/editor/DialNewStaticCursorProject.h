#pragma once
// The format of a new static cursor (dialog 1489).

#include "editor/NewProjectControls.h"

class CDialNewStaticCursorProject : public CDialNewProjectBase {
    Q_OBJECT
public:
    explicit CDialNewStaticCursorProject(QWidget* parent = nullptr);
    void OnCommand(int id, int code, QWidget* control) override;
};
