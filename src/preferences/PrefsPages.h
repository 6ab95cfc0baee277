#pragma once
// The pages of the Preferences sheet. Each page edits member copies of the settings; the
// Preferences command fills the members before the sheet runs and reads them back on OK.

#include "desktop/TempCacheTrim.h"
#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/VtPropertySheet.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>

class QComboBox;

class CPropPageGeneral : public CVtPropertyPage {
    Q_OBJECT
public:
    CPropPageGeneral();

    int m_bNewExplorerAtStartup = 0, m_bShowWelcome = 0, m_bShowWarnTypes = 0, m_bShowWarnComponents = 0;
    int m_bBrowseExternally = 0, m_bShowSplashScreen = 0, m_bChooseInitialCursorType = 0;
    int m_bChooseInitialStaticCursorFormat = 0, m_bChooseInitialAnimatedCursorFormat = 0;
    int m_bNewProjectAtStartup = 0;
    int m_nLanguage = -1;
    int m_bUseGlobalSaveDir = 0, m_bMaximizeOnOpen = 0;
    int m_nIconOverlayType = 0;
    int m_bShowTransferOptions = 0;
    // The language list: "<Automatic>", English, then each installed pack, with their codes.
    QStringList m_arrLanguageNames;
    int m_nLanguageCodes[27] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPropPageInterface : public CVtPropertyPage {
    Q_OBJECT
public:
    CPropPageInterface();

    CVtColorButton m_btnFullScreenColor;
    uint32_t m_crFullScreenColor = 0;
    CVtColorButton m_btnBackgroundColor;
    uint32_t m_crBackgroundColor = 0;
    CVtColorButton m_btnPreviewColor;
    uint32_t m_crPreviewColor = 0;
    int m_nCoolBarText = 0;
    int m_bShowCoolBarRecents = 0, m_bShowCoolBarRss = 0, m_bShowCoolBarToolbar = 0;
    int m_bShowExplorerToolBar = 0, m_bShowImageToolBar = 0, m_bShowIcoToolBar = 0;
    int m_bShowCulToolBar = 0, m_bShowExeToolBar = 0, m_bShowSearchToolBar = 0;

    void UpdateControls();
    void OnEmptyRecents();
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// A transparency colour scheme of the Editor page (first colour on second colour).
struct TransparencyScheme {
    const char* text;  // empty: a separator
    uint32_t first, second;
};
inline constexpr int kTransparencySchemeCount = 14;
const TransparencyScheme& GetTransparencyScheme(int index);

class CPropPageEditor : public CVtPropertyPage {
    Q_OBJECT
public:
    CPropPageEditor();

    CVtColorButton m_btnTransparentColor1;
    uint32_t m_crTransparentColor1 = 0;
    CVtColorButton m_btnTransparentColor2;
    uint32_t m_crTransparentColor2 = 0;
    CVtColorButton m_btnGridColor;
    uint32_t m_crGridColor = 0;
    int m_nTransparencyStyle = 0;
    int m_nTransparencyColorScheme = 0;
    int m_nGridStyle = 0;
    int m_bGridStrongerLine = 0;
    int m_nGridStrongerPixelCount = 1;
    int m_bShowPasteOptions = 0, m_bShowPaletteOptions = 0, m_bShowWarnColor = 0;
    QImage m_bmpPreview;

    void EnableIntervalCtrls();
    void OnSelchangeStyle();
    void OnSelchangeScheme();
    void OnColorChanged(uint32_t color, int id);
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RebuildPreview();
    void FillSchemeList(QComboBox* list);
    void DrawPreview(QWidget* button);
    bool m_bConnected = false;
};

class CPropPageLibrarian : public CVtPropertyPage {
    Q_OBJECT
public:
    CPropPageLibrarian();

    QString m_strLibrarianPath;
    int m_bLibrarianAskDeletion = 0, m_bLibrarianConfirmSave = 0, m_bLibrarianItemInformation = 0;

    void OnBrowse();
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPropPageImage : public CVtPropertyPage {
    Q_OBJECT
public:
    CPropPageImage();

    int m_nImageDisplayMode = 0;
    int m_nJpegQuality = 80;
    int m_nPhotoCDSize = 2;
    int m_nWmfHeight = 512;
    int m_nWmfWidth = 512;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPropPageTemporary : public CVtPropertyPage {
    Q_OBJECT
public:
    CPropPageTemporary();

    int m_bUseTempFiles = 0, m_bExcludeTempFilesRemovable = 0, m_bExcludeTempFilesNetwork = 0;
    int m_nCacheSizePos = 0;  // 0..20: TempSpace - 1

    void EnableCacheCtrls();
    void OnDeleteFiles();
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

class CPropPageInternet : public CVtPropertyPage {
    Q_OBJECT
public:
    CPropPageInternet();

    int m_bUseProxyAuthentication = 0;
    QString m_strProxyLogin;
    QString m_strProxyPassword;

    void EnableProxyCtrls();
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// Empties the preview cache: the regular files in its 37 one-character sub-folders ('0'..'9',
// '@', 'A'..'Z'); files directly in the folder, deeper folders and anything reached through a
// link stay. Returns how many were removed and which could not be, with why.
[[nodiscard]] TempCacheEmptied EmptyTempPreviewFolder(const QString& folder);
