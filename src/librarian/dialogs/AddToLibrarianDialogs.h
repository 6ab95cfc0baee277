#pragma once
// The name questions of Add to the Librarian: a cursor (dialog 1206), an image object with its
// file format (dialog 1501) and a media document (dialog 1209).

#include "ui/VtDialog.h"

inline constexpr int kMaxLibrarianNameChars = 120;

class CDialAddCursorToLibrarian : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialAddCursorToLibrarian(QWidget* parent = nullptr);
    QString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CDialAddImageObject : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialAddImageObject(QWidget* parent = nullptr);
    QString m_strName;
    int m_nFormat = 0;  // 0 PNG, 1 JPEG 2000, 2 BMP

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

class CDialAddMediaFile : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialAddMediaFile(QWidget* parent = nullptr);
    QString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
