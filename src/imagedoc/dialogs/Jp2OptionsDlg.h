#pragma once
// "Jpeg 2000 Optimizer...": lossless or lossy JPEG 2000 with a quality, previewed on the centre
// (at most 360 x 360 pixels) of the image as it comes back from a file written with them. The
// caller sets the members and the source picture; IDOK gives the options, IDCANCEL no write.

#include <QString>
#include <cstdint>

#include "image/Cdib.h"
#include "imagedoc/dialogs/ImageSaveOptions.h"
#include "ui/DibButtons.h"
#include "ui/VtDialog.h"

class CJp2OptionsDlg : public CVtDialog {
    Q_OBJECT
public:
    explicit CJp2OptionsDlg(QWidget* parent = nullptr);
    ~CJp2OptionsDlg() override;

    int m_nLossy = -1;
    int m_nCompression = 10;
    CDibButton m_btnSource;   // the image to write (filled by the caller)
    CDibButton m_btnPreview;  // the sample read back from the preview file
    QString m_strTempFile;
    uint32_t m_nSourceSize = 0;
    bool m_bInitialized = false;
    CDIB m_dibSample;  // the part of the image the preview encodes

    Jp2SaveOptions Options() const { return {m_nLossy, m_nCompression}; }
    void SetOptions(const Jp2SaveOptions& options);

    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    void OnOptionsChanged();
    void EnableQuality();
    void UpdatePreview();
};
