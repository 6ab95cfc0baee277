#pragma once
// The options of the explorer's batch creation of animated cursors (dialog 1519).

#include "editor/NewProjectControls.h"

class CDialBatchAnimatedCursors : public CDialNewProjectBase {
    Q_OBJECT
public:
    explicit CDialBatchAnimatedCursors(QWidget* parent = nullptr);
    QString m_strAuthor;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
