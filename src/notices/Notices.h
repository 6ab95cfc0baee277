#pragma once
// The small notices of the start and of opening files: the file-associations warning and its
// start-up check, the missing-components warning, the program-file notices, the What's New page,
// and Customize Windows Cursors with the image notices the main frame shows.

#include "ui/VtDialog.h"

#include <QString>
#include <QStringList>

#include <functional>

// ----- the hosted web page (What's New)

// What shows a local page: the web view when the program is built with it, installed by main().
struct WebPageHost {
    std::function<QWidget*(QWidget* parent)> create;
    std::function<void(QWidget* page, const QString& path)> navigate;
    std::function<void(QWidget* page)> print;
    // Hears whether the page came on screen: `told` with true once it is shown, with false and
    // the cause in words when the view cannot show it. Without it a page counts as shown.
    std::function<void(QWidget* page, std::function<void(bool shown, const QString& cause)> told)> watch;
};
void SetWebPageHost(WebPageHost host);
// "Internet Explorer 4 or later": the program is built with the web view.
bool IsInternetExplorer4OrLater();

// A notice whose one box is "Do not prompt in the future" (33028).
class CDialNoPromptNotice : public CVtDialog {
    Q_OBJECT
public:
    using CVtDialog::CVtDialog;
    int m_bDontPrompt = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
};

// ----- 1384: file associations

class CDialFileAssociations : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialFileAssociations(QWidget* parent = nullptr);
    int m_bDontPrompt = 0, m_bRepairAutomatically = 0, m_bAssociateCur = 0, m_bAssociateAni = 0, m_bAssociateCul = 0;
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnEraseBkgnd(QPainter& p) override;

private:
    // Around the box, picture, heading and note of a type's row, in the gaps between controls.
    QRect TypeRowFrame(int box) const;
};

// At start: when a covered cursor type is not the program's, repairs at once (TypesAutoCorrect)
// or asks with 1384 (unless ShowWarnTypes is off); the dialog's boxes go back to the settings.
void CheckFileAssociationsAtStartup(QWidget* parent = nullptr);

// ----- 1387: missing components

class CDialMissingComponents : public CDialNoPromptNotice {
    Q_OBJECT
public:
    explicit CDialMissingComponents(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
// At start, when ShowWarnComponents is on and the program is built without the web view.
void ShowMissingComponentsWarning(QWidget* parent = nullptr);

// ----- 1388 and 1539: program files

class CDialProgramFileInfo : public CDialNoPromptNotice {
    Q_OBJECT
public:
    explicit CDialProgramFileInfo(QWidget* parent = nullptr);
};

// Ends with IDOK (restricted mode: its button, Escape and the close box) or IDCANCEL (full mode,
// only from its button).
class CDialProgramFileExtraData : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialProgramFileExtraData(QWidget* parent = nullptr);
    void OnCommand(int id, int code, QWidget* control) override;
};

// Notice 1388 unless ShowWarnExeType is off; the box turns it off.
void ShowProgramFileInfo(QWidget* parent = nullptr);
// Notice 1539: 1 restricted mode, 0 full mode.
int AskProgramFileExtraDataMode(QWidget* parent = nullptr);

// ----- 1393: What's New

class CDialWhatsNew : public CVtDialog {
    Q_OBJECT
public:
    // The page shown: "vtwn-fr.htm" of the data folder for a French interface when it exists,
    // else "vtwn.htm".
    CDialWhatsNew(QString dataFolder, QWidget* parent = nullptr);
    QWidget* Page() const { return m_pPage; }
    QString PagePath() const { return m_strPage; }
    // Whether the page came on screen, and why not.
    bool PageShown() const { return m_bShown; }
    QString NotShownCause() const { return m_strNotShown; }
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    bool OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePage();
    QString m_strDataFolder, m_strPage;
    QWidget* m_pPage = nullptr;
    bool m_bHosted = false;  // the web view's, else a text browser
    bool m_bShown = false;
    QString m_strNotShown;
};
// At the end of the start: when the data folder holds "vtwn.htm" the page is shown, then every
// "vtwn*.htm" there is deleted (shown once). A page the view could not show is kept for the next
// start and the cause is said. Returns whether the dialog was shown.
bool ShowWhatsNewAtStartup(const QString& dataFolder, QWidget* parent = nullptr);

// ----- 1514, 1372, 1373

// A desktop settings program for the pointers: its command line, found on PATH.
struct PointerSettingsTool {
    const char* desktop;  // XDG_CURRENT_DESKTOP name it belongs to
    const char* program;
    QStringList arguments;
};
// The command that opens the pointer theme (pointers) or the mouse settings (options): the
// current desktop's tool first, then any known one on PATH; empty when none is there.
QStringList FindPointerSettingsCommand(bool pointerOptions);

class CDialCustomizeWindowsCursors : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialCustomizeWindowsCursors(QWidget* parent = nullptr);
    void OnCommand(int id, int code, QWidget* control) override;
    // Starts the settings program; a missing or failing one is reported.
    void OpenSettings(bool pointerOptions);
};

class CDialImportImageInfo : public CDialNoPromptNotice {
    Q_OBJECT
public:
    explicit CDialImportImageInfo(QWidget* parent = nullptr);
};

class CDialNewFromImageInfo : public CDialNoPromptNotice {
    Q_OBJECT
public:
    explicit CDialNewFromImageInfo(QWidget* parent = nullptr);
};

// ----- 1348, 1215, 1515: opening files this system cannot show as they are

// QuickTime pictures (PICT, FlashPix, QuickTime images): the player they need is not there.
class CDialQuickTimeNotice : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialQuickTimeNotice(QWidget* parent = nullptr);
    // A beep, then the notice, modal.
    static void Show(QWidget* parent);
};

// How an icon file opens: 0 in the sibling icon editor, 1 as an image.
class CDialIconFileSupport : public CVtDialog {
    Q_OBJECT
public:
    explicit CDialIconFileSupport(QWidget* parent = nullptr);
    int m_nOpenChoice = 0;
    int m_bDontPrompt = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
};

// Icon libraries need the sibling icon editor: Yes (IDOK) looks for it.
class CDialIconLibrarySupport : public CDialNoPromptNotice {
    Q_OBJECT
public:
    explicit CDialIconLibrarySupport(QWidget* parent = nullptr);
};

// The frame's commands 33251 (F7), 33184 and 33185.
void OnCustomizeWindowsCursors(QWidget* parent);
void ShowImportImageInfo(QWidget* parent);
void ShowNewFromImageInfo(QWidget* parent);

// Starts a program detached (no shell); tests record the command instead.
using DetachedStarter = std::function<bool(const QString& program, const QStringList& arguments)>;
void SetDetachedStarter(DetachedStarter starter);
