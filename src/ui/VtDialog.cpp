/*
 * Builds a QDialog from a dialog template and runs it by the rules of a native dialog: controls
 * have numeric ids, clicks arrive as commands, and keys are translated before the control sees
 * them. Create makes the controls, installs an application-wide event filter and calls
 * OnInitDialog, whose UpdateData(false) triggers the single pass that wraps the children in
 * toolkit objects held by m_controls. OnInitDialog then turns marker controls into separator
 * positions, which OnEraseBkgnd paints as bands. DoModal shows the dialog, fetches the result and
 * ends with DestroyWindow, after which Create can build it anew.
 */
#include "ui/VtDialog.h"

#include "ui/ContextHelpMenu.h"
#include "ui/CtrlFactory.h"
#include "ui/DialogKeys.h"
#include "ui/DrawUtil.h"
#include "ui/FocusReturn.h"
#include "ui/FilteredCast.h"
#include "ui/ScreenInfo.h"
#include "ui/TextMarkup.h"
#include "ui/UiResources.h"
#include "ui/VtButtons.h"
#include "ui/VtEditCtrls.h"
#include "ui/VtPicture.h"
#include "ui/VtStatic.h"
#include "ui/WindowPlacement.h"
#include "ui/WinStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

using namespace orv::ui;

namespace {
ContextHelpHandler g_contextHelp;
ModalDialogHook g_modalHook;
const std::vector<uint32_t>* g_uiPalette = nullptr;
}  // namespace

void SetContextHelpHandler(ContextHelpHandler handler) { g_contextHelp = std::move(handler); }

void ShowContextHelp(QWidget* control, uint32_t helpContext, bool mainWindow) {
    if (g_contextHelp) g_contextHelp(control, helpContext, mainWindow);
}

void SetModalDialogHook(ModalDialogHook hook) { g_modalHook = std::move(hook); }

// Only the pointer is kept, so the vector must stay alive until another one, or null, is set.
void SetUiPalette(const std::vector<uint32_t>* palette) { g_uiPalette = palette; }
const std::vector<uint32_t>* GetUiPalette() { return g_uiPalette; }

CVtDialog::CVtDialog(const DialogTemplate& tpl, QWidget* parent) : QDialog(parent), m_tpl(tpl) {
    // Closing may only hide the dialog, because DoModal still reads the result and calls
    // DestroyWindow afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

CVtDialog::~CVtDialog() {
    qApp->removeEventFilter(this);
    // The child widgets still exist here; the base class deletes them only after this body has
    // run.
    m_controls.Clear();
}

bool CVtDialog::Create() {
    // Lets a caller create the dialog early: the Create call in DoModal then does nothing.
    if (m_bCreated) return true;
    // Check boxes and radio buttons paint from GetDialogGraphics, which does not load by itself.
    // Without the picture they still draw their text, so the result is not tested.
    LoadDialogGraphics();
    BuildDialogControls(this, m_tpl);
    ConnectControlNotifications(this, this);
    // Freshly built controls need a new subclassing pass, also after an earlier DestroyWindow.
    m_bSubclassed = false;
    CenterWindowOnOwner(this, parentWidget());
    m_bCreated = true;
    // Installed on the application to see the keys of all child widgets before they do;
    // eventFilter narrows this down to the dialog's own window.
    qApp->installEventFilter(this);
    // As in a native dialog, true asks for the default focus on the first tab stop, while false
    // means the initialisation has placed it.
    if (OnInitDialog()) {
        if (QWidget* first = GetNextDlgTabItem(this, nullptr, false)) first->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

int CVtDialog::DoModal() {
    // Given back once the dialog's window is gone.
    const orv::ui::CFocusReturn focusReturn(parentWidget());
    Create();
    int result;
    if (g_modalHook) {
        // The hook may install another hook for a dialog this one opens.
        const ModalDialogHook hook = g_modalHook;
        // The answer when the hook returns without ending the dialog. An EndDialog call replaces
        // it and hides the dialog, which also stops the loop below.
        setResult(IDCANCEL);
        show();
        hook(*this);
        // Notifications the controls posted (a double-click's OK) arrive as in the modal loop.
        for (int k = 0; k < 5 && isVisible(); ++k) QCoreApplication::processEvents();
        result = this->result();
        hide();
    } else {
        result = exec();
    }
    // Deletes the controls, so their contents cannot be read after DoModal returns.
    DestroyWindow();
    return result;
}

void CVtDialog::DestroyWindow() {
    if (!m_bCreated) return;
    // The order matters: first no more filtered events, then the toolkit objects go while their
    // widgets still exist, and the widgets last.
    qApp->removeEventFilter(this);
    m_controls.Clear();
    // The list is a copy, so deleting does not disturb the loop. Only direct children are taken,
    // since deeper ones die with their parents and would otherwise be deleted twice.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) delete child;
    // -1 means no separator; a later Create must not paint bands at old positions.
    m_nUpperSeparator = m_nLowerSeparator = -1;
    m_bBandLogo = false;
    m_bCreated = false;
}

void CVtDialog::EndDialog(int result) { done(result); }

bool CVtDialog::UpdateData(bool saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    // A failed exchange makes OnOK keep the dialog open.
    return !dx.m_bFailed;
}

// ---------------------------------------------------------------- subclassing pass

void CVtDialog::DoDataExchange(CDataExchange* pDX) {
    // Each UpdateData may come through here, but the controls are to be wrapped only once after
    // each Create.
    if (m_bSubclassed) return;
    m_bSubclassed = true;
    // The template's caption carries markup besides the title, so it is taken apart and only the
    // plain title is put back.
    const CaptionMarkup caption = ParseCaptionMarkup(windowTitle(), m_nFooterMode);
    setWindowTitle(caption.title);
    // Logo and heading are replaced only when the caption names them; values set before Create
    // stay otherwise.
    if (!caption.logoName.isEmpty()) m_strLogoName = caption.logoName;
    if (!caption.heading.isEmpty()) m_strHeading = caption.heading;
    m_nFooterMode = caption.footerMode;

    m_pDX = pDX;
    m_nUpperSeparator = -1;
    if (m_pDX) {
        CtrlFactoryOptions options;
        options.footerMode = m_nFooterMode;
        options.host = this;
        orv::ui::SubclassChildren(this, m_controls, options, &m_nUpperSeparator);
    }
    m_pDX = nullptr;

    // Texts below the separator stand on the grey band instead of the dialog background, so their
    // objects are told.
    if (m_nUpperSeparator != -1) {
        for (QWidget* w : DialogControls(this)) {
            if (!qobject_cast<QLabel*>(w) || IsExcludedCtrl(CtrlId(w))) continue;
            const uint32_t low = CtrlStyle(w) & 0xFFFF;
            // Only SS_LEFT, SS_CENTER and SS_RIGHT (0 to 2) pass. Icons and frames are skipped,
            // and so is a text with another bit in the low word, such as SS_NOTIFY (0x100).
            if (low > SS_RIGHT) continue;
            if (w->geometry().y() <= m_nUpperSeparator) continue;
            if (auto* statik = qobject_cast<CVtStatic*>(FindCtrlObject(w))) statik->m_bLowerArea = true;
            else if (auto* url = qobject_cast<CVtUrl*>(FindCtrlObject(w))) url->m_bLowerArea = true;
        }
        // The value has served its purpose here; the separator to be painted is set later by
        // OnInitDialog from control 9998.
        m_nUpperSeparator = -1;
    }
    // Labels without a toolkit object do not colour themselves and get a palette by their font
    // role.
    for (QWidget* w : DialogControls(this))
        if (qobject_cast<QLabel*>(w) && !FindCtrlObject(w)) ApplyStaticColors(w);
}

CVtWnd* CVtDialog::CreateCtrlObject(QWidget* ctrl, int id, CtrlKind kind) {
    CtrlFactoryOptions options;
    options.page = false;
    options.footerMode = m_nFooterMode;
    options.host = this;
    return m_controls.Create(ctrl, id, kind, options, &m_nUpperSeparator);
}

// ---------------------------------------------------------------- initialisation

bool CVtDialog::OnInitDialog() {
    // Has to come first: it creates the toolkit objects that UpdateCheckStates works on, and reads
    // the logo name that LoadLogos needs.
    UpdateData(false);
    UpdateCheckStates(false);
    m_bContextHelp = (m_tpl.exStyle & WS_EX_CONTEXTHELP) != 0;
    // The caption's "?" button: a click on a control afterwards asks for its help.
    setWindowFlag(Qt::WindowContextHelpButtonHint, m_bContextHelp);
    LoadLogos();
    // These controls only mark positions: 9998 the upper separator, 9999 and 9997 the lower one.
    // 9997 comes last, so it wins over 9999, and it also asks for the logo in the band. A marker
    // at y 200 gives 201, which puts the line at 205 and the grey from 206 on.
    for (int id : {9998, 9999, 9997}) {
        QWidget* w = GetDlgItem(id);
        if (!w) continue;
        const int y = w->geometry().y() + 1;
        if (id == 9998) m_nUpperSeparator = y;
        else m_nLowerSeparator = y;
        if (id == 9997) m_bBandLogo = true;
        w->hide();
    }
    // Footer mode 2 alone loads no logo, and OnEraseBkgnd then paints its footer without one.
    if (m_bBandLogo || m_nFooterMode == 1)
        m_dibMakerLogo = LoadPngPicture(IsLargeFontScreen() ? QStringLiteral("NEWLOGOVANTRELLARGE")
                                                            : QStringLiteral("NEWLOGOVANTRELSMALL"));
    return true;
}

void CVtDialog::LoadLogos() {
    // Cleared first, so that no earlier logo remains when the name is empty or the load fails.
    m_dibLogo = QImage();
    if (m_strLogoName.isEmpty()) return;
    QImage logo = LoadPngPicture(m_strLogoName);
    // The name does not tell the type, so a JPEG of the same name is the second choice.
    if (logo.isNull()) logo = LoadJpegPicture(m_strLogoName);
    if (logo.isNull()) return;
    // Sizes are meant for 96 dpi, and adding 48 rounds to the nearest pixel: 103 pixels at 120 dpi
    // give (12360 + 48) / 96 = 129, for an exact 128.75.
    if (IsLargeFontScreen())
        logo = logo.scaled((logo.width() * g_nScreenDpiX + 48) / 96, (logo.height() * g_nScreenDpiY + 48) / 96,
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_dibLogo = logo;
}

void CVtDialog::UpdateCheckStates(bool redraw) { m_controls.UpdateCheckStates(redraw); }

// ---------------------------------------------------------------- operations

CVtWnd* CVtDialog::GetCtrlObject(int id) const { return m_controls.FindById(id); }

CVtWnd* CVtDialog::FindCtrlObject(const QWidget* ctrl) const { return m_controls.FindByWidget(ctrl); }

void CVtDialog::ExcludeCtrl(int id) { m_controls.Exclude(id); }

bool CVtDialog::IsExcludedCtrl(int id) const { return m_controls.IsExcluded(id); }

void CVtDialog::EnableCtrl(QWidget* ctrl, bool enable) { m_controls.EnableCtrl(ctrl, enable); }

void CVtDialog::EnableCtrlById(int id, bool enable) { EnableCtrl(GetDlgItem(id), enable); }

void CVtDialog::SetCtrlText(int id, const QString& text) {
    CVtWnd* object = m_controls.SetCtrlText(id, text, false);
    // For a static text the dialog also repaints its own background, bands and logo in the
    // control's area.
    if (object && object->GetKind() == CtrlKind::Static) update(object->GetWnd()->geometry());
}

void CVtDialog::SetCtrlFont(int id, UiFont font) {
    CVtWnd* object = m_controls.SetCtrlFont(id, font, false);
    if (object && object->GetKind() == CtrlKind::Static) update(object->GetWnd()->geometry());
}

void CVtDialog::ShowCtrl(int id, bool show) {
    if (QWidget* w = GetDlgItem(id)) w->setVisible(show);
}

QWidget* CVtDialog::GetDlgItem(int id) const { return orv::ui::GetDlgItem(this, id); }

QString CVtDialog::GetDlgItemText(int id) const { return WindowText(GetDlgItem(id)); }

void CVtDialog::SetDlgItemText(int id, const QString& text) { SetWindowText(GetDlgItem(id), text); }

void CVtDialog::CheckDlgButton(int id, int state) { SetButtonCheck(GetDlgItem(id), state); }

int CVtDialog::IsDlgButtonChecked(int id) const { return GetButtonCheck(GetDlgItem(id)); }

void CVtDialog::SetDefID(int id) {
    // All other push buttons lose the default state, as keyPressEvent takes the first default
    // button it meets. An id without a button leaves none, and Enter then stands for IDOK.
    for (QWidget* w : DialogControls(this))
        if (auto* button = qobject_cast<QPushButton*>(w)) button->setDefault(CtrlId(w) == id);
}

void CVtDialog::GotoDlgCtrl(QWidget* ctrl) {
    if (!ctrl) return;
    ctrl->setFocus(Qt::OtherFocusReason);
    // The whole text is selected, so that typing replaces it.
    if (auto* edit = qobject_cast<CVtEdit*>(CVtWnd::FromWidget(ctrl))) edit->SelectAll();
    else if (auto* line = qobject_cast<QLineEdit*>(ctrl)) line->selectAll();
}

void CVtDialog::SetHelpIds(const uint32_t* pairs) {
    m_helpIds.clear();
    // Reads pairs of control id and help context up to a 0, 0 pair, at most 39 of them. Null just
    // empties the list. The pairs are copied, so the array need not outlive the call.
    for (int i = 0; pairs && i < 39; ++i) {
        if (pairs[2 * i] == 0 && pairs[2 * i + 1] == 0) break;
        m_helpIds.emplace_back(pairs[2 * i], pairs[2 * i + 1]);
    }
}

uint32_t CVtDialog::HelpContextOf(int ctrlId) const {
    for (const auto& [id, context] : m_helpIds)
        if (static_cast<int>(id) == ctrlId) return context;
    // 0 stands for a control without a help context.
    return 0;
}

// ---------------------------------------------------------------- commands

void CVtDialog::OnCommand(int id, int code, QWidget*) {
    if (code != BN_CLICKED) return;
    if (id == IDOK) OnOK();
    else if (id == IDCANCEL) OnCancel();
}

void CVtDialog::OnOK() {
    if (UpdateData(true)) EndDialog(IDOK);
}

void CVtDialog::OnCancel() { EndDialog(IDCANCEL); }

// QDialog calls this when the window is closed. Going through OnCommand gives closing, Escape and
// the Cancel button one path; the dialog ends only if OnCancel calls EndDialog.
void CVtDialog::reject() { OnCommand(IDCANCEL, BN_CLICKED, nullptr); }

void CVtDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        // Enter clicks the default button. When none is default, visible and enabled at once, the
        // command is IDOK with no button.
        int id = IDOK;
        QWidget* button = nullptr;
        for (QWidget* w : DialogControls(this)) {
            auto* push = qobject_cast<QPushButton*>(w);
            if (push && push->isDefault() && push->isVisible() && push->isEnabled()) {
                id = CtrlId(w);
                button = w;
                break;
            }
        }
        OnCommand(id, BN_CLICKED, button);
        return;
    }
    case Qt::Key_Escape: OnCommand(IDCANCEL, BN_CLICKED, nullptr); return;
    default: QDialog::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------- keys

bool CVtDialog::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ContextMenu && type != QEvent::WhatsThis)
        return QDialog::eventFilter(watched, event);
    auto* widget = FilteredCast<QWidget>(watched);
    // Leaves alone the dialog itself, whose keys belong to keyPressEvent, and widgets of other
    // windows, such as an open drop-down list.
    if (!widget || widget == this || widget->window() != this) return false;
    QWidget* control = ControlOf(this, widget);
    if (!control) return false;
    if (type == QEvent::ContextMenu)
        return OfferContextHelpMenu(widget, control, HelpContextOf(CtrlId(control)), true,
                                    static_cast<QContextMenuEvent*>(event)->globalPos());
    if (type == QEvent::WhatsThis) {
        ShowContextHelp(control, HelpContextOf(CtrlId(control)), true);
        return true;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F1) {
        ShowContextHelp(control, HelpContextOf(CtrlId(control)), true);
        return true;
    }
    // Mnemonics come before the dialog keys; a key that either call has dealt with reaches neither
    // PreTranslateMessage nor the control.
    if (BeepUnmatchedMnemonic(key) || PressPlainMnemonic(this, control, key)) return true;
    return PreTranslateMessage(control, key);
}

// Returning true swallows the key; false lets the focused control have it.
bool CVtDialog::PreTranslateMessage(QWidget* focus, QKeyEvent* event) {
    CVtWnd* object = FindCtrlObject(focus);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on a focused push button means that button, not the default one.
        if (object && object->GetKind() == CtrlKind::Button) {
            const int id = CtrlId(focus);
            QPointer<QWidget> button = focus;
            // Queued, because the command may end the dialog and delete the button while its key
            // event is still being delivered. The id is read beforehand, the QPointer turns null
            // if the button goes, and Qt drops the call if the dialog does.
            QMetaObject::invokeMethod(this, [this, id, button] { OnCommand(id, BN_CLICKED, button); },
                                      Qt::QueuedConnection);
            return true;
        }
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Qt usually reports Shift+Tab as Key_Backtab, but a Tab with the Shift modifier counts as
        // well.
        const bool previous = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        TabToNextItem(DialogControls(this), focus, previous);
        return true;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!object) return false;
        if (object->GetKind() == CtrlKind::Edit) {
            // Left and Right move the caret in an edit; only Up and Down step the spin control.
            if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) return false;
            return StepEditWithSpin(focus, event->key());
        }
        if (object->GetKind() == CtrlKind::Radio) {
            // Taking the press keeps Qt's own arrow handling of radio buttons out. The release is
            // not filtered, and CVtRadioButton answers it by posting BN_CLICKED.
            MoveRadioFocus(this, focus, event->key());
            return true;
        }
        return false;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (object && object->GetKind() == CtrlKind::Edit) return StepEditWithSpin(focus, event->key());
        return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- painting

void CVtDialog::ApplyStaticColors(QWidget* label) {
    QPalette pal = label->palette();
    switch (GetWidgetUiFont(label)) {
    // Without a colour group the colour counts for all states, so a title looks the same when
    // disabled. The small font below sets each group and turns grey.
    case UiFont::Title: pal.setColor(QPalette::WindowText, ColorRefToQColor(0x993300)); break;
    case UiFont::Small:
        pal.setColor(QPalette::Active, QPalette::WindowText, ColorRefToQColor(0x966B3E));
        pal.setColor(QPalette::Inactive, QPalette::WindowText, ColorRefToQColor(0x966B3E));
        pal.setColor(QPalette::Disabled, QPalette::WindowText, ColorRefToQColor(0xCCCCCC));
        break;
    default: break;
    }
    label->setPalette(pal);
    // The label must not fill its area, or it would cover the bands the dialog paints beneath it.
    label->setAutoFillBackground(false);
}

void CVtDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    OnEraseBkgnd(p);
}

void CVtDialog::OnEraseBkgnd(QPainter& p) {
    const bool large = IsLargeFontScreen();
    const QRect client = rect();
    const int bottom = client.height();
    // Everything is painted from back to front: each band covers what lies below its top, and
    // logos and heading come after the bands.
    FillRectColor(p, client, m_crBackground);
    if (m_nUpperSeparator != -1) {
        const int y = m_nUpperSeparator;
        FillRectColor(p, QRect(0, y + 4, client.width(), 1), 0xE9E9E9);
        FillRectColor(p, QRect(0, y + 5, client.width(), bottom - (y + 5)), 0xF0F0F0);
    }
    if (m_nLowerSeparator != -1) {
        const int y = m_nLowerSeparator;
        // The height of the lower band before a two-line groove closes it: with a separator at 201
        // and small fonts, the groove lies at 249 and 250.
        const int band = large ? 54 : 44;
        FillRectColor(p, QRect(0, y + 4, client.width(), 1), 0xE9E9E9);
        FillRectColor(p, QRect(0, y + 5, client.width(), bottom - (y + 5)), 0xF0F0F0);
        FillRectColor(p, QRect(0, y + 4 + band, client.width(), 1), 0xCDCDCD);
        FillRectColor(p, QRect(0, y + 5 + band, client.width(), 1), 0xFFFFFF);
        if (m_bBandLogo && !m_dibMakerLogo.isNull())
            p.drawImage(large ? QPoint(6, y + 5) : QPoint(12, y + 8), m_dibMakerLogo);
    }
    if (!m_dibLogo.isNull()) p.drawImage(QPoint(8, 12), m_dibLogo);
    if (m_nFooterMode == 1 || m_nFooterMode == 2) {
        // With large fonts the integer division makes the top odd: client heights 400 and 401 both
        // give 347.
        const int top = large ? (bottom - 54) / 2 * 2 + 1 : bottom - 44;
        // With an upper separator the area is already grey, so the footer is set off by a dark and
        // a white line; otherwise one light line is enough.
        const bool upper = m_nUpperSeparator != -1;
        if (upper) {
            FillRectColor(p, QRect(0, top, client.width(), 1), 0xD7D7D7);
            FillRectColor(p, QRect(0, top + 1, client.width(), 1), 0xFFFFFF);
            FillRectColor(p, QRect(0, top + 2, client.width(), bottom - (top + 2)), 0xF0F0F0);
        } else {
            FillRectColor(p, QRect(0, top, client.width(), 1), 0xEBEBEB);
            FillRectColor(p, QRect(0, top + 1, client.width(), bottom - (top + 1)), 0xF0F0F0);
        }
        if (!m_dibMakerLogo.isNull()) {
            QPoint at = large ? QPoint(6, top + 2) : QPoint(12, top + 5);
            // The two-line edge takes one row more than the single line, so the logo moves down
            // with it.
            if (upper) at.ry() += 1;
            p.drawImage(at, m_dibMakerLogo);
        }
    }
    if (!m_strHeading.isEmpty()) {
        // The heading moves right to make room for a logo.
        const QPoint at = !m_dibLogo.isNull() ? (large ? QPoint(200, 18) : QPoint(150, 16))
                                              : (large ? QPoint(20, 18) : QPoint(15, 16));
        p.setFont(GetUiFont(UiFont::HeadingVista));
        p.setPen(ColorRefToQColor(0x993300));
        // The rectangle is wider than the dialog, so a long heading runs on to the window's edge.
        p.drawText(QRect(at, QSize(client.width() * 2, client.height())), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   m_strHeading);
    }
}
