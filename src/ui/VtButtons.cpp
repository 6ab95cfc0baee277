#include "ui/VtButtons.h"

#include "ui/DialogTemplate.h"
#include "ui/DrawUtil.h"
#include "ui/ScreenInfo.h"
#include "ui/UiFonts.h"
#include "ui/UiResources.h"
#include "ui/WinStyles.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QGroupBox>
#include <QPainter>
#include <QRadioButton>

#include <algorithm>
#include <vector>

using namespace orv::ui;

namespace {

// Where the image of a state lies in the dialog graphics.
QPoint CellOrigin(bool radio, bool checked, bool pressed, bool disabled, bool large) {
    const int size = large ? 16 : 13;
    const int x0 = large ? 60 : 0;
    const int rowBase = radio ? (large ? 32 : 26) : 0;
    if (disabled) return QPoint(x0 + (checked ? 2 : 3) * size, rowBase);
    return QPoint(x0 + (checked ? 0 : 1) * size, rowBase + (pressed ? size : 0));
}

// A press that the platform marks as the second one of a double-click.
bool IsDoubleClickPress(QEvent* event) {
    return static_cast<QMouseEvent*>(event)->flags().testFlag(Qt::MouseEventCreatedDoubleClick);
}

}  // namespace

bool CVtRectButton::WindowProc(QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    QWidget* w = GetWnd();
    QPainter p(w);
    if (w->height() < 20) {
        FillRectColor(p, QRect(0, 4, w->width(), 1), 0xBAAA96);
        return true;
    }
    // A real group: the system's thin rounded frame with its title, but nothing filled, so the
    // dialog's white shows through as it does behind the texts inside the group.
    auto* group = qobject_cast<QGroupBox*>(w);
    const QString title = group ? group->title() : QString();
    const QFontMetrics fm(w->font());
    const int top = fm.height() / 2;
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(ColorRefToQColor(0xE5DFD5));
    p.drawRoundedRect(QRectF(0.5, top + 0.5, w->width() - 1, w->height() - top - 1), 3, 3);
    if (!title.isEmpty()) {
        const QRect text(7, 0, fm.horizontalAdvance(title) + 4, fm.height());
        FillRectColor(p, text, 0xFFFFFF);
        p.setPen(w->isEnabled() ? QColor(Qt::black) : QColor(0xA0, 0xA0, 0xA0));
        p.drawText(text.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
    }
    return true;
}

void CVtStateButton::PreSubclassWindow() {
    auto* button = qobject_cast<QAbstractButton*>(GetWnd());
    if (!button) return;
    m_bChecked = button->isChecked();
    // The widget's own checked state follows the object's, so that code reading the widget
    // sees the same value.
    connect(button, &QAbstractButton::toggled, this, [this](bool on) { m_bChecked = on; });
    ModifyCtrlStyle(button, 0, BS_OWNERDRAW);
}

namespace {

// The radio buttons of the dialog group that holds `radio`: from the nearest control with
// WS_GROUP (this one or an earlier one of any kind) up to the next one with WS_GROUP.
std::vector<CVtRadioButton*> RadiosOfGroup(CVtRadioButton* radio) {
    std::vector<CVtRadioButton*> radios;
    QWidget* w = radio->GetWnd();
    const std::vector<QWidget*> controls = DialogControls(w->parentWidget());
    const auto self = std::find(controls.begin(), controls.end(), w);
    if (self == controls.end()) return radios;
    auto head = self;
    while (head != controls.begin() && !(CtrlStyle(*head) & WS_GROUP)) --head;
    for (auto it = head; it != controls.end(); ++it) {
        if (it != head && (CtrlStyle(*it) & WS_GROUP)) break;
        // While it is being subclassed the button is not yet found from its widget.
        if (*it == w) radios.push_back(radio);
        else if (auto* other = qobject_cast<CVtRadioButton*>(CVtWnd::FromWidget(*it))) radios.push_back(other);
    }
    return radios;
}

}  // namespace

void CVtRadioButton::PreSubclassWindow() {
    m_bTemplateTabStop = CtrlStyle(GetWnd()) & WS_TABSTOP;
    CVtStateButton::PreSubclassWindow();
    UpdateGroupTabStops();
}

void CVtRadioButton::UpdateGroupTabStops() {
    const std::vector<CVtRadioButton*> radios = RadiosOfGroup(this);
    const bool anyChecked =
        std::any_of(radios.begin(), radios.end(), [](const CVtRadioButton* r) { return r->m_bChecked; });
    bool first = true;
    for (CVtRadioButton* radio : radios) {
        // Tab reaches a group at its checked button; a group with none checked at its first
        // button, when the template made it a tab stop.
        const bool stop = anyChecked ? radio->m_bChecked : first && radio->m_bTemplateTabStop;
        ModifyCtrlStyle(radio->GetWnd(), stop ? 0 : WS_TABSTOP, stop ? WS_TABSTOP : 0);
        first = false;
    }
}

void CVtStateButton::SetCheck(int state) {
    m_bChecked = state != 0;
    if (auto* button = qobject_cast<QAbstractButton*>(GetWnd())) {
        if (button->isChecked() != m_bChecked) button->setChecked(m_bChecked);
        button->update();
    }
}

void CVtStateButton::DrawItem(bool isRadio) {
    QWidget* w = GetWnd();
    if (!w || CtrlId(w) == -1) return;
    QPainter p(w);
    const QRect item = w->rect();
    FillRectColor(p, item, 0xFFFFFF);
    const bool disabled = !w->isEnabled();
    const uint32_t textColor = disabled ? 0xA0A0A0 : 0x000000;
    const bool large = IsLargeFontScreen();
    const int size = large ? 16 : 13;
    const QImage& graphics = GetDialogGraphics();
    if (!graphics.isNull())
        p.drawImage(QPoint(item.x(), item.y() + 2), graphics,
                    QRect(CellOrigin(isRadio, m_bChecked, m_bPressed, disabled, large), QSize(size, size)));
    const int textLeft = item.x() + (large ? 20 : 16);
    const QRect textArea(textLeft, item.y() + 1, item.right() + 1 - textLeft, item.height() - 1);
    FillRectColor(p, textArea, 0xFFFFFF);
    const QFont font = isRadio ? w->font() : GetUiFont(UiFont::Dialog);
    const QString text = WindowText(w);
    const int flags = Qt::TextSingleLine | Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignTop;
    const int textWidth = QFontMetrics(font).boundingRect(QRect(0, 0, 100, 16), flags, text).width();
    p.setFont(font);
    p.setPen(ColorRefToQColor(textColor));
    p.drawText(textArea.translated(2, 0), flags, text);
    if (w->hasFocus()) {
        const QRect focus(textArea.x(), item.y() + 1, textWidth + 4, large ? 20 : 15);
        if (focus.width() > 20) DrawFocusRect(p, focus);
    }
}

void CVtCheckButton::ToggleAndNotify() {
    m_bPressed = false;
    QWidget* w = GetWnd();
    w->setUpdatesEnabled(false);
    SetCheck(m_bChecked ? 0 : 1);
    w->setUpdatesEnabled(true);
    Redraw();
    PostCommandToParent(BN_CLICKED);
}

bool CVtCheckButton::WindowProc(QEvent* event) {
    QWidget* w = GetWnd();
    switch (event->type()) {
    case QEvent::Paint: DrawItem(false); return true;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        w->setFocus(Qt::MouseFocusReason);
        // The second press of a double-click only takes the focus, as a double-click does.
        if (IsDoubleClickPress(event)) return true;
        m_bPressed = true;
        Redraw();
        m_bCapture = true;
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        // The release point is not tested: releasing outside still toggles.
        if (m_bCapture) {
            m_bCapture = false;
            ToggleAndNotify();
        }
        return true;
    case QEvent::MouseMove: return true;
    case QEvent::MouseButtonDblClick: w->setFocus(Qt::MouseFocusReason); return true;
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Space) return false;
        m_bPressed = true;
        Redraw();
        return true;
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Space) return false;
        if (!key->isAutoRepeat()) ToggleAndNotify();
        return true;
    }
    case QEvent::Shortcut:
        w->setFocus(Qt::ShortcutFocusReason);  // a mnemonic moves the focus to its control
        ToggleAndNotify();
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut: w->update(); return true;
    default: return false;
    }
}

void CVtRadioButton::SetCheck(int state) {
    m_bChecked = state != 0;
    QWidget* w = GetWnd();
    if (state) {
        QWidget* dialog = w->parentWidget();
        for (QWidget* other = GetNextDlgGroupItem(dialog, w, false); other && other != w;
             other = GetNextDlgGroupItem(dialog, other, false)) {
            QPointer<QWidget> target = other;
            QMetaObject::invokeMethod(
                other,
                [target] {
                    if (auto* radio = qobject_cast<CVtRadioButton*>(CVtWnd::FromWidget(target)))
                        radio->OnUncheckRadio();
                },
                Qt::QueuedConnection);
        }
    }
    CVtStateButton::SetCheck(state);
    UpdateGroupTabStops();
}

void CVtRadioButton::OnUncheckRadio() {
    if (!m_bChecked) return;
    CVtStateButton::SetCheck(0);
    UpdateGroupTabStops();
    GetWnd()->update();
}

void CVtRadioButton::SelectInGroup() {
    QWidget* w = GetWnd();
    if (GetCheck()) return;
    QWidget* dialog = w->parentWidget();
    const std::vector<QWidget*> controls = DialogControls(dialog);
    int self = -1;
    for (int i = 0; i < static_cast<int>(controls.size()); ++i)
        if (controls[i] == w) self = i;
    if (self < 0) return;
    // As the dialog manager groups controls: from the nearest control with WS_GROUP (this one or
    // an earlier one of any kind) up to the next one with WS_GROUP.
    int head = self;
    while (head > 0 && !(CtrlStyle(controls[head]) & WS_GROUP)) --head;
    for (int i = head; i < static_cast<int>(controls.size()); ++i) {
        QWidget* other = controls[i];
        if (i > head && (CtrlStyle(other) & WS_GROUP)) break;
        if (other == w || !qobject_cast<QRadioButton*>(other)) continue;
        SetButtonCheck(other, 0);
        if (CVtWnd* object = CVtWnd::FromWidget(other)) object->Redraw();
    }
    SetCheck(1);
    m_bChecked = true;
    Redraw();
}

bool CVtRadioButton::WindowProc(QEvent* event) {
    QWidget* w = GetWnd();
    switch (event->type()) {
    case QEvent::Paint: DrawItem(true); return true;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        w->setFocus(Qt::MouseFocusReason);
        // The second press of a double-click: the double-click event that follows handles it.
        if (IsDoubleClickPress(event)) return true;
        m_bCapture = true;
        m_bPressed = true;
        Redraw();
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        if (m_bCapture) {
            m_bCapture = false;
            m_bPressed = false;
            SelectInGroup();
            Redraw();
            PostCommandToParent(BN_CLICKED);
        }
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
        // The standard owner-drawn button reports the double-click and takes the mouse as a
        // press does, so the release that follows selects the button again.
        w->setFocus(Qt::MouseFocusReason);
        SendCommandToParent(BN_DOUBLECLICKED);
        m_bCapture = true;
        return true;
    case QEvent::KeyPress: return static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            if (!key->isAutoRepeat()) {
                m_bPressed = false;
                SelectInGroup();
                Redraw();
                PostCommandToParent(BN_CLICKED);
            }
            return true;
        }
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Up || key->key() == Qt::Key_Right ||
            key->key() == Qt::Key_Down)
            PostCommandToParent(BN_CLICKED);
        return false;
    }
    case QEvent::Shortcut:
        // The focus follows the mnemonic, so the next arrow key starts from this button.
        w->setFocus(Qt::ShortcutFocusReason);
        SelectInGroup();
        Redraw();
        PostCommandToParent(BN_CLICKED);
        return true;
    case QEvent::FocusIn:
    case QEvent::FocusOut: w->update(); return true;
    default: return false;
    }
}

void SetButtonCheck(QWidget* button, int state) {
    if (auto* object = qobject_cast<CVtStateButton*>(CVtWnd::FromWidget(button))) {
        object->SetCheck(state);
        return;
    }
    if (auto* box = qobject_cast<QCheckBox*>(button)) {
        box->setCheckState(state == 2 ? Qt::PartiallyChecked : state ? Qt::Checked : Qt::Unchecked);
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(button)) b->setChecked(state != 0);
}

int GetButtonCheck(const QWidget* button) {
    if (auto* object = qobject_cast<CVtStateButton*>(CVtWnd::FromWidget(button))) return object->GetCheck();
    if (auto* box = qobject_cast<const QCheckBox*>(button))
        return box->checkState() == Qt::PartiallyChecked ? 2 : box->isChecked() ? 1 : 0;
    if (auto* b = qobject_cast<const QAbstractButton*>(button)) return b->isChecked() ? 1 : 0;
    return 0;
}
