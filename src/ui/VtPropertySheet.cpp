/*
 * Builds a tabbed dialog, shows its pages one at a time and runs OK, Cancel and Apply over them.
 * The sheet collects pages first; Create lays out the tabs and buttons, then turns to the first
 * page, and a page's controls are made only when it is first shown. Tab changes by mouse, keyboard
 * or SetActivePage end in OnTabChanged, where the page being left validates and can hold its
 * place. m_nActive is the page last accepted, and m_bSwitching mutes changes the sheet makes
 * itself. An application-wide event filter sees keys before the focused control does. Teardown
 * hands the pages back undeleted.
 */
#include "ui/VtPropertySheet.h"

#include "platform/DialogGuard.h"
#include "platform/core/StringTable.h"
#include "ui/ContextHelpMenu.h"
#include "ui/DialogKeys.h"
#include "ui/DrawUtil.h"
#include "ui/FilteredCast.h"
#include "ui/ScreenInfo.h"
#include "ui/UiResources.h"
#include "ui/VtButtons.h"
#include "ui/VtDialog.h"
#include "ui/VtEditCtrls.h"
#include "ui/WindowPlacement.h"
#include "ui/WinStyles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

using namespace orv::ui;

namespace {

// The input is a flat array of id and context values that ends at a pair of two zeros, or after 39
// pairs. A pair with only one zero is kept, and a null array just empties the table.
void CopyHelpIds(std::vector<std::pair<uint32_t, uint32_t>>& table, const uint32_t* pairs) {
    table.clear();
    for (int i = 0; pairs && i < 39; ++i) {
        if (pairs[2 * i] == 0 && pairs[2 * i + 1] == 0) break;
        table.emplace_back(pairs[2 * i], pairs[2 * i + 1]);
    }
}

}  // namespace

// ---------------------------------------------------------------- page

CVtPropertyPage::CVtPropertyPage(const DialogTemplate& tpl, QWidget* parent) : QWidget(parent), m_tpl(tpl) {}

CVtPropertyPage::~CVtPropertyPage() { m_controls.Clear(); }

QString CVtPropertyPage::GetTitle() const { return QString::fromUtf8(m_tpl.caption ? m_tpl.caption : ""); }

// Runs once until DestroyWindow clears m_bCreated. OnInitDialog comes last because it exchanges
// data with controls that must already exist.
bool CVtPropertyPage::Create() {
    if (m_bCreated) return true;
    BuildDialogControls(this, m_tpl);
    // The template's size is the least a page takes: the page fills the sheet's page area, which
    // a larger page or a wider row of tabs makes larger.
    setMinimumSize(size());
    // Lifts any upper limit, so that the tab widget can stretch a small page to the common page
    // area.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setWindowTitle(GetTitle());
    ConnectControlNotifications(this, this);
    // Cleared so that the first data exchange in OnInitDialog wraps the controls just built.
    // DestroyWindow leaves this flag alone, so a page created again relies on the reset here.
    m_bSubclassed = false;
    m_bCreated = true;
    OnInitDialog();
    return true;
}

// Drops the control objects first, while the widgets they stand for still exist, then the widgets.
// The page object and its members survive and Create can build it again.
void CVtPropertyPage::DestroyWindow() {
    if (!m_bCreated) return;
    m_controls.Clear();
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) delete child;
    m_bCreated = false;
    m_bModified = false;
}

// False loads the controls from the page, true saves and validates. The result is false when the
// exchange marked itself as failed, which is how OnKillActive refuses to let a page go.
bool CVtPropertyPage::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.m_bFailed;
}

// The first exchange wraps the page's children in control objects; later calls return at once. An
// override has to call this one, or the page's controls stay unwrapped.
void CVtPropertyPage::DoDataExchange(CDataExchange* pDX) {
    if (m_bSubclassed) return;
    m_bSubclassed = true;
    // Held only while the children are being wrapped: pDX points at a local of UpdateData and must
    // not outlive the call.
    m_pDX = pDX;
    CtrlFactoryOptions options;
    options.page = true;
    options.host = this;
    SubclassChildren(this, m_controls, options, nullptr);
    m_pDX = nullptr;
    // Labels that got a control object are left alone; the plain ones get their text colour
    // through the palette.
    for (QWidget* w : DialogControls(this))
        if (qobject_cast<QLabel*>(w) && !FindCtrlObject(w)) ApplyStaticColors(w);
}

// The exchange has to come first: it creates the control objects whose check states are then
// updated.
bool CVtPropertyPage::OnInitDialog() {
    UpdateData(false);
    UpdateCheckStates(false);
    return true;
}

// Colours are COLORREF values with blue in the high byte, so 0x993300 means red 0x00, green 0x33,
// blue 0x99.
void CVtPropertyPage::ApplyStaticColors(QWidget* label) {
    QPalette pal = label->palette();
    uint32_t color = 0x333333;
    if (GetWidgetUiFont(label) == UiFont::Title) color = 0x993300;
    else if (GetWidgetUiFont(label) == UiFont::Small) color = 0x966B3E;
    // Pages have no separate colour for disabled statics.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::WindowText, ColorRefToQColor(color));
    label->setPalette(pal);
}

void CVtPropertyPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    FillRectColor(p, rect(), 0xFFFFFF);
}

void CVtPropertyPage::EnableCtrl(QWidget* ctrl, bool enable) { m_controls.EnableCtrl(ctrl, enable); }
void CVtPropertyPage::EnableCtrlById(int id, bool enable) { EnableCtrl(GetDlgItem(id), enable); }

// A static also needs the page area it covers repainted, because the page paints the background
// there.
void CVtPropertyPage::SetCtrlText(int id, const QString& text) {
    CVtWnd* object = m_controls.SetCtrlText(id, text, true);
    if (object && object->GetKind() == CtrlKind::Static) update(object->GetWnd()->geometry());
}

void CVtPropertyPage::SetCtrlFont(int id, UiFont font) {
    CVtWnd* object = m_controls.SetCtrlFont(id, font, true);
    if (object && object->GetKind() == CtrlKind::Static) update(object->GetWnd()->geometry());
}

void CVtPropertyPage::ShowCtrl(int id, bool show) {
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

void CVtPropertyPage::UpdateCheckStates(bool redraw) { m_controls.UpdateCheckStates(redraw); }
CVtWnd* CVtPropertyPage::GetCtrlObject(int id) const { return m_controls.FindById(id); }
CVtWnd* CVtPropertyPage::FindCtrlObject(const QWidget* ctrl) const { return m_controls.FindByWidget(ctrl); }
void CVtPropertyPage::ExcludeCtrl(int id) { m_controls.Exclude(id); }
bool CVtPropertyPage::IsExcludedCtrl(int id) const { return m_controls.IsExcluded(id); }

CVtWnd* CVtPropertyPage::CreateCtrlObject(QWidget* ctrl, int id, CtrlKind kind) {
    CtrlFactoryOptions options;
    options.page = true;
    options.host = this;
    return m_controls.Create(ctrl, id, kind, options, nullptr);
}

QWidget* CVtPropertyPage::GetDlgItem(int id) const { return orv::ui::GetDlgItem(this, id); }
QString CVtPropertyPage::GetDlgItemText(int id) const { return WindowText(GetDlgItem(id)); }
void CVtPropertyPage::SetDlgItemText(int id, const QString& text) { SetWindowText(GetDlgItem(id), text); }
void CVtPropertyPage::CheckDlgButton(int id, int state) { SetButtonCheck(GetDlgItem(id), state); }
int CVtPropertyPage::IsDlgButtonChecked(int id) const { return GetButtonCheck(GetDlgItem(id)); }

void CVtPropertyPage::SetHelpIds(const uint32_t* pairs) { CopyHelpIds(m_helpIds, pairs); }

// The first entry for an id wins, and 0 means that the control has no help context.
uint32_t CVtPropertyPage::HelpContextOf(int ctrlId) const {
    for (const auto& [id, context] : m_helpIds)
        if (static_cast<int>(id) == ctrlId) return context;
    return 0;
}

// Only setting the flag reaches the sheet. Clearing it leaves the Apply button as it is;
// ApplyPages disables that.
void CVtPropertyPage::SetModified(bool modified) {
    m_bModified = modified;
    if (modified && m_pSheet) m_pSheet->PageModified();
}

void CVtPropertyPage::OnCommand(int, int, QWidget*) {}
bool CVtPropertyPage::OnSetActive() { return true; }
bool CVtPropertyPage::OnKillActive() { return UpdateData(true); }
void CVtPropertyPage::OnOK() { m_bModified = false; }
void CVtPropertyPage::OnCancel() {}

// OnOK does the storing for both OK and Apply, since the sheet calls OnApply in either case. An
// override of OnOK is therefore run on each Apply too, not just once at the end.
bool CVtPropertyPage::OnApply() {
    OnOK();
    return true;
}

// ---------------------------------------------------------------- sheet

CVtPropertySheet::CVtPropertySheet(uint32_t captionId, QWidget* parent, int firstPage)
    : CVtPropertySheet(QString::fromStdString(orv::LoadString(captionId)), parent, firstPage) {}

CVtPropertySheet::CVtPropertySheet(const QString& caption, QWidget* parent, int firstPage)
    : QDialog(parent), m_strCaption(caption), m_nFirstPage(firstPage) {}

// Pages that a derived sheet holds as members are destroyed before this body runs; their QPointer
// entries then read null and are skipped.
CVtPropertySheet::~CVtPropertySheet() {
    qApp->removeEventFilter(this);
    // Taking the pages out of the tabs switches pages: a teardown runs no page's enter or leave
    // code (a cancelled sheet with a bad value must not validate it).
    if (m_tabs) disconnect(m_tabs, nullptr, this, nullptr);
    m_controls.Clear();
    // Pages belong to whoever made them: take them out before the tab control goes.
    for (CVtPropertyPage* page : m_pages)
        if (page) page->setParent(nullptr);
}

// Before the sheet is built the page is only remembered and BuildSheet makes its tab; afterwards
// the tab is added at once. The position in m_pages is used as the tab index too, so both must
// keep the same order.
void CVtPropertySheet::AddPage(CVtPropertyPage* page) {
    if (!page) return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    if (m_tabs) m_tabs->addTab(page, page->GetTitle());
}

CVtPropertyPage* CVtPropertySheet::GetPage(int index) const {
    return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

CVtPropertyPage* CVtPropertySheet::GetActivePage() const { return GetPage(m_nActive); }
int CVtPropertySheet::GetActiveIndex() const { return m_nActive; }

QWidget* CVtPropertySheet::GetDlgItem(int id) const { return orv::ui::GetDlgItem(this, id); }

void CVtPropertySheet::BuildSheet() {
    setWindowTitle(m_strCaption);
    SetWidgetUiFont(this, UiFont::Dialog);
    // Width and height grow separately: pages of 300x200 and 250x260 pixels give an area of
    // 300x260, in which both fit.
    QSize pageSize(0, 0);
    for (CVtPropertyPage* page : m_pages)
        if (page) pageSize = pageSize.expandedTo(MapDialogRect(QRect(0, 0, page->m_tpl.cx, page->m_tpl.cy)).size());
    m_tabs = new QTabWidget(this);
    // The sheet is as wide as its tabs need: every tab's name shows whole, none behind arrows.
    m_tabs->setUsesScrollButtons(false);
    for (CVtPropertyPage* page : m_pages) {
        if (!page) continue;
        page->setMinimumSize(pageSize);
        m_tabs->addTab(page, page->GetTitle());
    }
    const int margin = DialogUnitsToPixelsX(7);
    m_tabs->move(margin, margin);
    // The tab widget holds the tab bar above the pages' area and a frame around it.
    const int barHeight = m_tabs->tabBar()->sizeHint().height();
    m_tabs->resize(m_tabs->sizeHint().expandedTo(pageSize + QSize(4, barHeight + 4)));
    const QSize button = MapDialogRect(QRect(0, 0, 50, 14)).size();
    const int gap = DialogUnitsToPixelsX(6);
    // QRect::bottom() is the last row inside the rectangle, hence the 1 added to reach the first
    // row below the tabs.
    const int top = m_tabs->geometry().bottom() + 1 + DialogUnitsToPixelsY(7);
    // A sheet with narrow pages must still hold three buttons, two gaps and both margins.
    const int width = std::max(m_tabs->width() + 2 * margin, 3 * button.width() + 2 * gap + 2 * margin);
    struct SheetButton {
        int id;
        const char* text;
        uint32_t style;
    } const buttons[] = {{IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP},
                         {IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP},
                         {ID_APPLY_NOW, "&Apply", BS_PUSHBUTTON | WS_TABSTOP}};
    // Sets the buttons against the right margin. With width 400, margin 10, buttons of 75 and gaps
    // of 9, x starts at 147, then 231 and 315, and the last button ends at 390.
    int x = width - margin - 3 * button.width() - 2 * gap;
    for (const SheetButton& entry : buttons) {
        auto* b = new QPushButton(QString::fromUtf8(entry.text), this);
        b->setProperty("ctrlId", entry.id);
        b->setProperty("ctrlStyle", static_cast<uint>(entry.style));
        b->setProperty("templateText", QString::fromUtf8(entry.text));
        // An auto-default button would become the default when it gets the focus; switched off, OK
        // stays the default.
        b->setAutoDefault(false);
        b->setDefault(entry.id == IDOK);
        b->setGeometry(x, top, button.width(), button.height());
        x += button.width() + gap;
    }
    // Apply is enabled when a page reports a change through PageModified and disabled again by
    // ApplyPages.
    GetDlgItem(ID_APPLY_NOW)->setEnabled(false);
    // The tabs are one of the sheet's own controls: Tab reaches them.
    m_tabs->tabBar()->setProperty("ctrlStyle", static_cast<uint>(WS_TABSTOP));
    setFixedSize(width, top + button.height() + DialogUnitsToPixelsY(7));
    ConnectControlNotifications(this, this);
    // Connected last: adding the first tab already makes it current and emits currentChanged,
    // which would create that page in the middle of the layout.
    connect(m_tabs, &QTabWidget::currentChanged, this, &CVtPropertySheet::OnTabChanged);
}

bool CVtPropertySheet::Create() {
    if (m_bBuilt) return true;
    LoadDialogGraphics();
    BuildSheet();
    m_bBuilt = true;
    CenterWindowOnOwner(this, parentWidget());
    qApp->installEventFilter(this);
    OnInitDialog();
    // Out-of-range requests land on the nearest page: 5 with three pages gives 2. The inner max
    // keeps the upper bound at 0 for a sheet without pages.
    const int first = std::clamp(m_nFirstPage, 0, std::max(0, GetPageCount() - 1));
    // With no active page, the first switch asks no page for permission to leave.
    m_nActive = -1;
    if (GetPageCount() > 0) {
        // Tab 0 is already current after the build, so setCurrentIndex(0) emits nothing. The
        // signal is muted for other indexes and OnTabChanged is called by hand, so the first page
        // is created exactly once either way.
        m_bSwitching = true;
        m_tabs->setCurrentIndex(first);
        m_bSwitching = false;
        OnTabChanged(first);
    }
    return true;
}

// Runs before the first page is created, so an override finds the sheet's buttons but no page
// controls yet. Only push buttons are wrapped, and only if SubclassesButtons allows it.
bool CVtPropertySheet::OnInitDialog() {
    if (!m_bSubclassed && SubclassesButtons()) {
        m_bSubclassed = true;
        CtrlFactoryOptions options;
        options.sheet = true;
        options.host = this;
        for (QWidget* w : DialogControls(this)) {
            const int id = CtrlId(w);
            if (ClassifyControl(w) == CtrlKind::Button) m_controls.Create(w, id, CtrlKind::Button, options, nullptr);
        }
    }
    m_dwContextHelpStyle = 0;
    return true;
}

// By the time this returns the controls are gone. Callers read results from the page objects,
// which survive, and not from their controls.
int CVtPropertySheet::DoModal() {
    Create();
    const int result = exec();
    DestroyWindow();
    return result;
}

// The pages must leave the tab widget before the children are deleted, or they would be deleted
// with it. A second call does nothing.
void CVtPropertySheet::DestroyWindow() {
    if (!m_bBuilt) return;
    qApp->removeEventFilter(this);
    // Taking the pages out of the tabs switches pages: a teardown runs no page's enter or leave
    // code (a cancelled sheet with a bad value must not validate it).
    if (m_tabs) disconnect(m_tabs, nullptr, this, nullptr);
    m_controls.Clear();
    for (CVtPropertyPage* page : m_pages) {
        if (!page) continue;
        page->DestroyWindow();
        page->setParent(nullptr);
    }
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) delete child;
    m_tabs = nullptr;
    m_nActive = -1;
    m_bBuilt = false;
    // A sheet object shown again subclasses its new buttons.
    m_bSubclassed = false;
}

// The tab change runs OnTabChanged before setCurrentIndex returns, so comparing m_nActive tells
// whether the old page let go. Asking for the page already active gives true.
bool CVtPropertySheet::SetActivePage(int index) {
    if (!m_tabs || index < 0 || index >= GetPageCount()) return false;
    m_tabs->setCurrentIndex(index);
    return m_nActive == index;
}

// The tab widget has already moved when this runs, while m_nActive still names the page being
// left. If that page fails to validate, the tab is put back under m_bSwitching, so the way back
// does not ask it again.
void CVtPropertySheet::OnTabChanged(int index) {
    if (m_bSwitching || index == m_nActive) return;
    if (CVtPropertyPage* old = GetActivePage()) {
        if (old->IsCreated() && !old->OnKillActive()) {
            m_bSwitching = true;
            m_tabs->setCurrentIndex(m_nActive);
            m_bSwitching = false;
            return;
        }
    }
    // Set before Create and OnSetActive, so code in the new page that asks for the active page
    // gets itself.
    m_nActive = index;
    if (CVtPropertyPage* page = GetActivePage()) {
        page->Create();
        page->OnSetActive();
    }
}

void CVtPropertySheet::PageModified() {
    if (QWidget* apply = GetDlgItem(ID_APPLY_NOW)) apply->setEnabled(true);
}

// Only the active page needs validating here, because the others did so when they were left. On
// failure no page is applied and Apply keeps its state. Pages never shown have no controls and are
// skipped.
bool CVtPropertySheet::ApplyPages() {
    CVtPropertyPage* active = GetActivePage();
    if (active && active->IsCreated() && !active->OnKillActive()) return false;
    for (CVtPropertyPage* page : m_pages)
        if (page && page->IsCreated()) page->OnApply();
    if (QWidget* apply = GetDlgItem(ID_APPLY_NOW)) apply->setEnabled(false);
    return true;
}

void CVtPropertySheet::EndDialog(int result) { done(result); }

// OK closes the sheet only if the active page validates. Cancel validates nothing and just tells
// the created pages; what an earlier Apply stored is not undone here.
void CVtPropertySheet::OnCommand(int id, int code, QWidget*) {
    if (code != BN_CLICKED) return;
    switch (id) {
    case IDOK:
        if (ApplyPages()) EndDialog(IDOK);
        break;
    case IDCANCEL:
        for (CVtPropertyPage* page : m_pages)
            if (page && page->IsCreated()) page->OnCancel();
        EndDialog(IDCANCEL);
        break;
    case ID_APPLY_NOW: ApplyPages(); break;
    default: break;
    }
}

// Escape and the window's close button reach QDialog::reject; sending them through OnCommand gives
// the pages their OnCancel as the Cancel button does.
void CVtPropertySheet::reject() { OnCommand(IDCANCEL, BN_CLICKED, nullptr); }

std::vector<QWidget*> CVtPropertySheet::TabOrder() const {
    // The tabs, the active page's controls, then the sheet's buttons.
    std::vector<QWidget*> order;
    if (m_tabs) order.push_back(m_tabs->tabBar());
    if (CVtPropertyPage* page = GetActivePage())
        for (QWidget* w : DialogControls(page)) order.push_back(w);
    for (QWidget* w : DialogControls(this)) order.push_back(w);
    return order;
}

// Installed on the application, so it sees events for widgets of other windows as well and must
// let them pass. Returning true keeps the event from the widget.
bool CVtPropertySheet::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ContextMenu) return QDialog::eventFilter(watched, event);
    auto* widget = FilteredCast<QWidget>(watched);
    if (!widget || widget == this || widget->window() != this) return false;
    // The control that holds the widget: a child of a page, or one of the sheet's own.
    QWidget* control = widget;
    CVtPropertyPage* page = nullptr;
    // Climbs from an inner widget to the control that owns it. For the edit field inside a combo
    // box on a page, the first step reaches the combo box, whose parent is the page, and the loop
    // ends with both known. The tab bar stops the climb itself, since its parent is the tab widget
    // and not the sheet.
    while (control && control != TabBar() && control->parentWidget() && control->parentWidget() != this) {
        if ((page = qobject_cast<CVtPropertyPage*>(control->parentWidget()))) break;
        control = control->parentWidget();
    }
    if (!control) return false;
    if (type == QEvent::ContextMenu)
        return page && OfferContextHelpMenu(widget, control, page->HelpContextOf(CtrlId(control)), false,
                                            static_cast<QContextMenuEvent*>(event)->globalPos());
    auto* key = static_cast<QKeyEvent*>(event);
    // F1 is consumed even on the sheet's own buttons and tabs, which have no help context to show.
    if (key->key() == Qt::Key_F1) {
        if (page) ShowContextHelp(control, page->HelpContextOf(CtrlId(control)), false);
        return true;
    }
    if (BeepUnmatchedMnemonic(key)) return true;
    return PreTranslateMessage(control, key);
}

QTabBar* CVtPropertySheet::TabBar() const { return m_tabs ? m_tabs->tabBar() : nullptr; }

// True swallows the key and false lets the control have it. An arrow on the tab bar without Ctrl
// gets false from StandardSheetKey, so the bar moves by itself.
bool CVtPropertySheet::PreTranslateMessage(QWidget* focus, QKeyEvent* event) {
    // The toolkit's rules name the keys without Ctrl on the sheet's controls; the tabs keep their
    // own arrows; every other key is the standard sheet's.
    if ((event->modifiers() & Qt::ControlModifier) ||
        (focus == TabBar() && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab))
        return StandardSheetKey(focus, event);
    CVtWnd* object = CVtWnd::FromWidget(focus);
    const CtrlKind kind = object ? object->GetKind() : CtrlKind::None;
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Qt normally reports Shift+Tab as Key_Backtab; a plain Key_Tab with Shift held is taken
        // as backwards too.
        TabToNextItem(TabOrder(), focus, event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Left and Right move the caret. Up and Down go to a spin control, and the helper's result
        // decides whether the edit still sees the key.
        if (kind == CtrlKind::Edit) {
            if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) return false;
            return StepEditWithSpin(focus, event->key());
        }
        if (kind == CtrlKind::Radio) {
            MoveRadioFocus(focus->parentWidget(), focus, event->key());
            return true;
        }
        // A list and a drop-down list move their choice (Alt+Down opens the drop-down).
        if (kind == CtrlKind::ListBox || kind == CtrlKind::ComboBox) return false;
        // Swallowed because Qt buttons would otherwise move the focus on arrow keys. Controls
        // without a toolkit object have kind None and end here too.
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (kind == CtrlKind::Edit) return StepEditWithSpin(focus, event->key());
        return true;
    // Ctrl is not held at this point, so this returns false, and keys such as Enter and Escape go
    // on to the control and the dialog.
    default: return StandardSheetKey(focus, event);
    }
}

bool CVtPropertySheet::StandardSheetKey(QWidget* focus, QKeyEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier) || !m_tabs) return false;
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Tab: step = (event->modifiers() & Qt::ShiftModifier) ? -1 : 1; break;
    case Qt::Key_Backtab:
    case Qt::Key_PageUp: step = -1; break;
    case Qt::Key_PageDown: step = 1; break;
    default: return false;
    }
    const int count = GetPageCount();
    // With a single page there is nowhere to turn, but the key is still consumed.
    if (count < 2) return true;
    // The remainder of a negative number is negative in C++, hence the added count: from page 0 of
    // 3, step -1 gives -1, then 2; from page 2, step 1 gives 3, then 0.
    const int from = m_nActive;
    // Round the pages; the page left validates first (and may keep its place).
    m_tabs->setCurrentIndex(((from + step) % count + count) % count);
    // Unchanged means that the page refused to be left, so the focus stays where the user has to
    // correct something.
    if (m_nActive == from) return true;
    // The focus goes with the page: to its first control, or stays on the tabs.
    if (focus == TabBar()) TabBar()->setFocus(Qt::TabFocusReason);
    else TabToNextItem(TabOrder(), TabBar(), false);
    return true;
}

// ---------------------------------------------------------------- modeless sheet

CVtModelessPropertySheet::CVtModelessPropertySheet(QWidget* parent) : CVtPropertySheet(55685u, parent, 0) {
    KeepAliveInNestedLoops(this);
}

bool CVtModelessPropertySheet::CreateModeless() {
    Create();
    show();
    return true;
}

// OK and Cancel both just take the sheet down, without ApplyPages or the pages' OnCancel; Apply
// goes to the base. deleteLater keeps the object alive while its own methods are still on the call
// stack, and it requires a sheet made with new.
void CVtModelessPropertySheet::OnCommand(int id, int code, QWidget* control) {
    if (code == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
        DestroyWindow();
        hide();
        deleteLater();
        return;
    }
    CVtPropertySheet::OnCommand(id, code, control);
}

void CVtModelessPropertySheet::reject() { OnCommand(IDCANCEL, BN_CLICKED, nullptr); }

// Takes the Cancel path directly instead of calling QDialog::closeEvent, so closing the window
// also deletes the sheet.
void CVtModelessPropertySheet::closeEvent(QCloseEvent* event) {
    event->accept();
    OnCommand(IDCANCEL, BN_CLICKED, nullptr);
}
