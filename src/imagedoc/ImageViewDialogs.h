#pragma once
// The modal dialogs of the image view's commands: Convert to 32 bits with alpha (1264), the
// background colour of conversions from 32 bits (1263), Resize Image (1362), Create a Rotating
// Filmstrip (1538) and the Image Properties sheet (1339). The caller fills the members, runs
// DoModal and reads them back after IDOK.

#include <QString>

#include <cstdint>

#include "image/PackedDib.h"
#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/VtDialog.h"
#include "ui/VtPropertySheet.h"

class CConvertTo32BppDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CConvertTo32BppDlg(QWidget* parent = nullptr);
    int m_bUseTransparentColor = 0;
    uint32_t m_clrTransparent = 0xFF0000;
    CVtColorButton m_btnColor;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnCommand(int id, int code, QWidget* control) override;

private:
    void EnableColor();
};

class CBackgroundColorDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CBackgroundColorDlg(QWidget* parent = nullptr);
    uint32_t m_clrBackground = 0xFFFFFF;
    CVtColorButton m_btnColor;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Sides of a resized image: 1 to as many pixels as a picture that opens may have.
inline constexpr int kMaxResizeSide = kMaxDibSide;

class CResizeImageDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CResizeImageDlg(QWidget* parent = nullptr);
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_bConstrain = 1;
    int m_nOrgWidth = 0, m_nOrgHeight = 0;
    int m_nFocusEdit = 0;  // the side typed in since a rule last ran: 1 width, 2 height

    // The proportion rules, also run by the focus changes and by OK.
    void OnWidthChanged();
    void OnHeightChanged();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_bSettingSide = false;  // a rule is writing the other side: no typing of the user
};

class CRotatingFilmstripDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CRotatingFilmstripDlg(QWidget* parent = nullptr);
    // The sides a frame may have.
    static constexpr int kMinSide = 8, kMaxSide = 1024;
    int m_nAngle = 360;
    int m_nDirection = 1;
    int m_nFrames = 12;
    int m_nWidth = 32, m_nHeight = 32;
    int m_bKeepAspect = 1;
    int m_bUpdating = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnCommand(int id, int code, QWidget* control) override;

private:
    void CopySize(int from, int to);
};

class CPropPageDib : public CVtPropertyPage {
    Q_OBJECT
public:
    explicit CPropPageDib(QWidget* parent = nullptr);
    QString m_strFileName, m_strLocation, m_strFileType, m_strDimensions, m_strPixelDepth, m_strColors,
        m_strMemoryRam, m_strMemoryDisk;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CDibPropertySheet : public CVtPropertySheet {
    Q_OBJECT
public:
    explicit CDibPropertySheet(QWidget* parent = nullptr);
    CPropPageDib m_page;

protected:
    bool OnInitDialog() override;
};
