#pragma once
// Edit > Preferences (F2): the sheet of the preference pages, and the command that copies the
// settings into it, runs it and, on OK, copies them back and applies what changed.

#include "desktop/MediaTypes.h"
#include "preferences/PrefsMediaFiles.h"
#include "preferences/PrefsPages.h"

#include <functional>

struct CAppSettings;
class CMainFrame;

class CPrefsPropertySheet : public CVtPropertySheet {
    Q_OBJECT
public:
    explicit CPrefsPropertySheet(QWidget* parent = nullptr);
    ~CPrefsPropertySheet() override;

    CPropPageGeneral m_pageGeneral;
    CPropPageEditor m_pageEditor;
    CPropPageInterface m_pageInterface;
    CPropPageMediaFiles m_pageMediaFiles;
    CPropPageLibrarian m_pageLibrarian;
    CPropPageImage m_pageImage;
    CPropPageTemporary m_pageTemporary;
    CPropPageInternet m_pageInternet;
    // Copies of the program's media types, edited by the file-association page.
    std::vector<CMediaType>& m_arrMediaTypes = m_pageMediaFiles.m_arrMediaTypes;

    void OnCommand(int id, int code, QWidget* control) override;

    // The page that was active at the last OK (for the process only).
    static int s_nLastPrefsPage;

protected:
    bool OnInitDialog() override;
};

// What a finished sheet changed that needs more than the new value.
struct PrefsChanges {
    bool librarianLocation = false, iconOverlay = false, editorPatterns = false;
    bool backgroundColor = false, previewColor = false;
    bool coolBarToolbar = false, coolBarRecents = false, coolBarRss = false, coolBarText = false;
    bool tempSpaceLowered = false, language = false, proxyPassword = false;
};

// The settings into the pages (the proxy password from the secret store's copy).
void LoadPrefsSheet(CPrefsPropertySheet& sheet, const CAppSettings& settings);
// The pages back into the settings, with what changed.
PrefsChanges StorePrefsSheet(const CPrefsPropertySheet& sheet, CAppSettings& settings);

// What applying the changes does to the program's windows; the main frame's by default, tests
// record them.
class CPrefsApplyTarget {
public:
    virtual ~CPrefsApplyTarget() = default;
    virtual void RedrawViews() {}
    virtual void RedrawColorBar() {}
    virtual void RedrawPreviewBar() {}
    // Bands 1001 (main toolbar), 1002 (Recently used) and 1005 (RSS news).
    virtual void ShowBand(int /*band*/, bool /*show*/) {}
    virtual void ApplyCoolBarTextMode() {}
    virtual void StartTempCacheThread() {}
};
void ApplyPrefsChanges(const PrefsChanges& changes, CPrefsApplyTarget& target);

// The command (33046): runs the sheet on g_settings and applies the changes through the target.
// Returns the sheet's result.
int RunPreferencesCommand(CPrefsApplyTarget& target, QWidget* parent = nullptr);
// The command on the main frame.
void OnEditPreferences(CMainFrame* frame);
// Puts the command behind the main frame's Edit > Preferences (33046).
void RegisterPreferencesCommand();

// Stands in for the sheet's modal loop (tests drive the real sheet and end it); returns the
// result the loop would have.
using PrefsSheetRunner = std::function<int(CPrefsPropertySheet& sheet)>;
void SetPrefsSheetRunner(PrefsSheetRunner runner);
