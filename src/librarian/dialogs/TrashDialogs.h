#pragma once
// The questions and the notice of Deleted Items: Empty Trash (1238), deleting selected items for
// good (1239), Restore (1241) and the notice after items went into Deleted Items (1284); and the
// removal of a library's cursors (1270). Each returns the button pressed; the opener does the work.

#include "ui/VtDialog.h"

class CDialEmptyTrash : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialEmptyTrash(QWidget* parent = nullptr);
};

class CDialDeleteItems : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialDeleteItems(QWidget* parent = nullptr);
};

// "Permanently remove the selected cursors?" of a library: IDOK removes.
class CDialRemoveCursors : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialRemoveCursors(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};

class CDialRestoreDeleted : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialRestoreDeleted(QWidget* parent = nullptr);
};

class CDialDeletedItems : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialDeletedItems(QWidget* parent = nullptr);
    int m_bDoNotPrompt = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
