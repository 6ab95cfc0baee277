#pragma once
// The base of every dialog of the program. A derived dialog names its template and handles its
// own commands; the base builds the controls, turns them into the toolkit's control objects,
// reads the template's markup (caption options, font prefixes, link/picture/progress fields,
// separators), paints the white client area with its grey lower areas, header logo, heading
// and footer band, colours static texts and handles Enter, Tab, arrow and page keys.

#include "ui/DataExchange.h"
#include "ui/DialogTemplate.h"
#include "ui/ToolkitControls.h"
#include "ui/UiFonts.h"
#include "ui/VtWnd.h"

#include <QDialog>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QKeyEvent;
class QPainter;

// Asked for context help: the control, its help context id, and whether the help window is
// the main one (dialogs) or the file's default (property pages).
using ContextHelpHandler = std::function<void(QWidget* control, uint32_t helpContext, bool mainWindow)>;
void SetContextHelpHandler(ContextHelpHandler handler);
void ShowContextHelp(QWidget* control, uint32_t helpContext, bool mainWindow);

// Stands in for the modal loop of every dialog (tests, and the dialog viewer): called with the
// dialog built, initialised and shown; it drives the controls and ends the dialog, whose result
// DoModal then answers. A dialog left open ends with IDCANCEL.
class CVtDialog;
using ModalDialogHook = std::function<void(CVtDialog& dialog)>;
void SetModalDialogHook(ModalDialogHook hook);

// The palette toolkit windows realise on palette screens. Screens here are true colour, so it is
// only kept for the parts of the program that ask for it.
void SetUiPalette(const std::vector<uint32_t>* palette);
const std::vector<uint32_t>* GetUiPalette();

class CVtDialog : public QDialog, public CCommandTarget {
    Q_OBJECT
public:
    explicit CVtDialog(const orv::ui::DialogTemplate& tpl, QWidget* parent = nullptr);
    ~CVtDialog() override;

    // Builds and initialises the dialog, runs it modally and destroys its controls; returns the
    // code it ended with (IDOK, IDCANCEL, or a button id).
    int DoModal();
    // Builds and initialises the dialog without a modal loop (modeless use and tests).
    bool Create();
    // Deletes the control objects and the controls, as the window's destruction does.
    void DestroyWindow();
    bool IsCreated() const { return m_bCreated; }
    void EndDialog(int result);
    bool UpdateData(bool saveAndValidate = true);
    int GetTemplateId() const { return m_tpl.id; }

    // Operations on the dialog's own children.
    void EnableCtrl(QWidget* ctrl, bool enable);
    void EnableCtrlById(int id, bool enable);
    void SetCtrlText(int id, const QString& text);
    void SetCtrlFont(int id, UiFont font);
    void ShowCtrl(int id, bool show);
    void UpdateCheckStates(bool redraw);
    CVtWnd* GetCtrlObject(int id) const;
    CVtWnd* FindCtrlObject(const QWidget* ctrl) const;
    void ExcludeCtrl(int id);
    bool IsExcludedCtrl(int id) const;
    CVtWnd* CreateCtrlObject(QWidget* ctrl, int id, CtrlKind kind);

    QWidget* GetDlgItem(int id) const;
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    void CheckDlgButton(int id, int state);
    int IsDlgButtonChecked(int id) const;
    // Makes the push button with that id the default one (Enter presses it).
    void SetDefID(int id);
    // Gives the control the focus; an edit gets its whole text selected.
    void GotoDlgCtrl(QWidget* ctrl);

    // Copies a context-help table: pairs (control id, help context id) ended by (0, 0).
    void SetHelpIds(const uint32_t* pairs);
    uint32_t HelpContextOf(int ctrlId) const;

    // The commands of the controls (WM_COMMAND): IDOK and IDCANCEL end the dialog.
    void OnCommand(int id, int code, QWidget* control) override;

    // State a derived dialog or a test may read.
    int m_nUpperSeparator = -1;
    int m_nLowerSeparator = -1;
    bool m_bBandLogo = false;
    uint32_t m_crBackground = 0xFFFFFF;
    QString m_strLogoName;
    QImage m_dibLogo;
    QImage m_dibMakerLogo;
    int m_nFooterMode = 0;
    bool m_bSubclassed = false;
    QString m_strHeading;
    bool m_bContextHelp = false;
    std::vector<std::pair<uint32_t, uint32_t>> m_helpIds;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Keys before they reach the control that has the focus; true when consumed.
    virtual bool PreTranslateMessage(QWidget* focus, QKeyEvent* event);
    // Paints the background (client area, separators, logos, heading).
    virtual void OnEraseBkgnd(QPainter& p);

    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyStaticColors(QWidget* label);
    void LoadLogos();

    orv::ui::DialogTemplate m_tpl;
    bool m_bCreated = false;
    orv::ui::ToolkitControls m_controls;
    CDataExchange* m_pDX = nullptr;
};
