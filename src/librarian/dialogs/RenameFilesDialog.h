#pragma once
// The rename questions: the base name of a numbered series of files or folders (1356) or of
// cursors (1354) with the zero-padding choice, and the new name of one cursor (1353); the
// opener numbers and renames.

#include "ui/VtDialog.h"

// The base name of a numbered series and the zero-padding choice.
class CDialSeriesRename : public CVtDialog {
    Q_OBJECT
public:
    QString m_strName;
    int m_bAddZeros = 0;

protected:
    CDialSeriesRename(const orv::ui::DialogTemplate& tpl, QWidget* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

// Template 1356: files or folders.
class CDialRenameFiles : public CDialSeriesRename {
    Q_OBJECT
public:
    explicit CDialRenameFiles(QWidget* parent = nullptr);
};

// Template 1354: cursors.
class CDialRenameCursors : public CDialSeriesRename {
    Q_OBJECT
public:
    explicit CDialRenameCursors(QWidget* parent = nullptr);
};

// Template 1353.
class CDialRenameCursor : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialRenameCursor(QWidget* parent = nullptr);
    QString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
