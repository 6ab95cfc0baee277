#pragma once
// Tabbed property sheets with the toolkit's look: each page turns its children into toolkit
// control objects as the base dialog does; the sheet turns its own push buttons (OK, Cancel,
// Apply) into toolkit buttons, and applies the toolkit's key rules to the controls of its pages.

#include "ui/DataExchange.h"
#include "ui/DialogTemplate.h"
#include "ui/ToolkitControls.h"
#include "ui/VtWnd.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <utility>
#include <vector>

class QKeyEvent;
class QTabBar;
class QTabWidget;

inline constexpr int ID_APPLY_NOW = 12321;

class CVtPropertySheet;

class CVtPropertyPage : public QWidget, public CCommandTarget {
    Q_OBJECT
public:
    explicit CVtPropertyPage(const orv::ui::DialogTemplate& tpl, QWidget* parent = nullptr);
    ~CVtPropertyPage() override;

    // Builds the page's controls and initialises them (the sheet does this when the page is
    // first shown); DestroyWindow deletes the objects and controls again.
    bool Create();
    void DestroyWindow();
    bool IsCreated() const { return m_bCreated; }
    bool UpdateData(bool saveAndValidate = true);
    QString GetTitle() const;
    CVtPropertySheet* GetSheet() const { return m_pSheet; }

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

    void SetHelpIds(const uint32_t* pairs);
    uint32_t HelpContextOf(int ctrlId) const;
    // Marks the page as changed, which enables the sheet's Apply button.
    void SetModified(bool modified = true);
    bool IsModified() const { return m_bModified; }

    void OnCommand(int id, int code, QWidget* control) override;

    // The page's life in its sheet.
    virtual bool OnSetActive();
    // Validates the page (the data exchange that saves); false keeps it active.
    virtual bool OnKillActive();
    virtual void OnOK();
    virtual void OnCancel();
    virtual bool OnApply();

    bool m_bSubclassed = false;
    uint32_t m_crBackground = 0xFFFFFF;
    std::vector<std::pair<uint32_t, uint32_t>> m_helpIds;

protected:
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual bool OnInitDialog();
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CVtPropertySheet;
    void ApplyStaticColors(QWidget* label);
    orv::ui::DialogTemplate m_tpl;
    orv::ui::ToolkitControls m_controls;
    CDataExchange* m_pDX = nullptr;
    CVtPropertySheet* m_pSheet = nullptr;
    bool m_bCreated = false;
    bool m_bModified = false;
};

class CVtPropertySheet : public QDialog, public CCommandTarget {
    Q_OBJECT
public:
    CVtPropertySheet(uint32_t captionId, QWidget* parent = nullptr, int firstPage = 0);
    CVtPropertySheet(const QString& caption, QWidget* parent = nullptr, int firstPage = 0);
    ~CVtPropertySheet() override;

    // The sheet does not own its pages (derived sheets hold them as members).
    void AddPage(CVtPropertyPage* page);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CVtPropertyPage* GetPage(int index) const;
    CVtPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    bool SetActivePage(int index);

    // Builds the sheet, runs it modally and tears it down; IDOK or IDCANCEL.
    int DoModal();
    // Builds the sheet without a modal loop (modeless use and tests).
    bool Create();
    void DestroyWindow();
    void EndDialog(int result);
    QWidget* GetDlgItem(int id) const;
    CVtWnd* GetCtrlObject(int id) const { return m_controls.FindById(id); }
    QTabWidget* GetTabControl() const { return m_tabs; }

    void OnCommand(int id, int code, QWidget* control) override;

    uint32_t m_dwContextHelpStyle = 0;
    bool m_bSubclassed = false;
    uint32_t m_crBackground = 0xFFFFFF;

protected:
    virtual bool OnInitDialog();
    // Keys before the control that has the focus sees them; true when consumed. Tab walks the
    // tabs, the page's controls and the sheet's buttons; keys with Ctrl and the arrows on the
    // tabs go to the standard sheet.
    virtual bool PreTranslateMessage(QWidget* focus, QKeyEvent* event);
    // The standard sheet's keys: Ctrl+PageDown and Ctrl+Tab turn to the next page,
    // Ctrl+PageUp and Ctrl+Shift+Tab to the one before, round; true when consumed.
    bool StandardSheetKey(QWidget* focus, QKeyEvent* event);
    // Whether the sheet turns its push buttons into toolkit buttons.
    virtual bool SubclassesButtons() const { return true; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void BuildSheet();
    void OnTabChanged(int index);
    void PageModified();
    bool ApplyPages();
    std::vector<QWidget*> TabOrder() const;
    QTabBar* TabBar() const;

    QString m_strCaption;
    int m_nFirstPage = 0;
    std::vector<QPointer<CVtPropertyPage>> m_pages;
    QTabWidget* m_tabs = nullptr;
    int m_nActive = -1;
    bool m_bBuilt = false;
    bool m_bSwitching = false;
    orv::ui::ToolkitControls m_controls;

    friend class CVtPropertyPage;
};

// A sheet shown without a modal loop; OK, Cancel and closing destroy it (and delete the object).
class CVtModelessPropertySheet : public CVtPropertySheet {
    Q_OBJECT
public:
    explicit CVtModelessPropertySheet(QWidget* parent = nullptr);
    // Creates and shows the sheet.
    virtual bool CreateModeless();
    void OnCommand(int id, int code, QWidget* control) override;

protected:
    bool SubclassesButtons() const override { return false; }
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};
