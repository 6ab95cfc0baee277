#pragma once
// The dialogs that write selected cursors somewhere: 1205 into the librarian, 1213 into another
// folder. Each asks whether the cursors go as separate files (mode 0) or grouped in one library
// (mode 1, with its name); the caller writes them.

#include <QString>

#include "ui/VtDialog.h"

class CDialCursorsDestination : public CVtDialog {
    Q_OBJECT
public:
    QString m_strName;
    int m_nMode = -1;  // 0 separate files, 1 one library

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    CDialCursorsDestination(const orv::ui::DialogTemplate& tpl, QWidget* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void EnableNameControls();
};

class CDialAddCursors : public CDialCursorsDestination {
    Q_OBJECT
public:
    explicit CDialAddCursors(QWidget* parent = nullptr);
};

class CDialExportCursors : public CDialCursorsDestination {
    Q_OBJECT
public:
    explicit CDialExportCursors(QWidget* parent = nullptr);
};
