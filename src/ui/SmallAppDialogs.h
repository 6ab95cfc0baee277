#pragma once
// Three small dialogs of the application: the language module's version warning, and the two
// questions about an image that a host plug-in has just handed over.

#include "ui/VtDialog.h"

// Template 1431: the language module is older than the program; the interface falls back to
// English.
class CDialLanguageDllVersion : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialLanguageDllVersion(QWidget* parent = nullptr);
    QString m_strModuleName;
    QString m_strVersion;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Template 1421: what to do with a transferred image (0 new cursor, 1 new image document,
// 2 paste into the active cursor editor).
class CDialTransferOptions : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialTransferOptions(QWidget* parent = nullptr);
    int m_nAction = -1;
    int m_bDontPrompt = 0;
    bool m_bCursorEditorActive = false;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

// Template 1492: static (0) or animated (1) cursor project from a transferred image.
class CDialTransferCursorType : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialTransferCursorType(QWidget* parent = nullptr);
    int m_nCursorType = -1;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};
