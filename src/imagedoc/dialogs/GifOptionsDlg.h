#pragma once
// "CompuServe GIF Optimizer...": colours, palette, dither, transparency, threshold and matte of
// a GIF write, with the image as it comes back from a GIF written with them beside the original
// (of a large picture, its centre: what the boxes show).
// The caller sets the members and the source picture; IDOK gives the options, IDCANCEL no write.

#include <QString>
#include <cstdint>

#include "image/Cdib.h"
#include "imagedoc/dialogs/ImageSaveOptions.h"
#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/DibButtons.h"
#include "ui/VtDialog.h"

class CGifOptionsDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CGifOptionsDlg(QWidget* parent = nullptr);
    ~CGifOptionsDlg() override;

    int m_nColors = -1;
    int m_nPalette = -1;
    int m_nDither = -1;
    int m_nTransparency = -1;
    int m_nThreshold = 50;
    CVtColorButton m_btnMatte;
    uint32_t m_clrMatte = 0xFFFFFF;
    CDibButton m_btnSource;     // the image to write (filled by the caller)
    CDibButton m_btnOptimized;  // the image read back from the preview file
    QString m_strTempFile;
    uint32_t m_nSourceSize = 0;
    bool m_bInitialized = false;
    CDIB m_dibSample;  // the part of the image that the preview writes

    GifSaveOptions Options() const;
    void SetOptions(const GifSaveOptions& options);

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void OnOptionsChanged();
    void EnableThreshold();
    void UpdatePreview();
};
