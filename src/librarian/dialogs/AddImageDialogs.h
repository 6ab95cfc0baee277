#pragma once
// The dialogs that name an image added to the librarian: 1208 asks only the name (a downloaded
// image is copied as it is; "Convert to..." ends it with 5176), 1207 asks the name and the file
// format it is written in. Both only ask; the caller writes the file.

#include <QString>

#include "ui/VtDialog.h"

// The button of 1208 that switches to writing the image in a chosen format.
inline constexpr int kIdConvertTo = 5176;

class CDialAddImageToLibrarian : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialAddImageToLibrarian(QWidget* parent = nullptr);
    QString m_strName;

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CDialAddNewImage : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialAddNewImage(QWidget* parent = nullptr);
    QString m_strName;
    int m_nFormat = -1;  // 0 BMP, 1 JPEG, 2 PNG, 3 GIF, 4 JPEG 2000

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};
