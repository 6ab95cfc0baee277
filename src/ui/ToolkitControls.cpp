/*
 * Turns the plain child widgets of a dialog or page into toolkit controls and routes their signals
 * to a command target. SubclassChildren sets fonts, creates one object per suitable child through
 * ToolkitControls, and then enlarges controls whose text does not fit. Later changes of text, font
 * or enabled state look up the object by id or widget and act through it. ToolkitControls owns the
 * objects but not the widgets, and exclusions must be registered before the subclassing pass to
 * have an effect.
 */
#include "ui/ToolkitControls.h"

#include "ui/DialogTemplate.h"
#include "ui/VtButtons.h"
#include "ui/VtEditCtrls.h"
#include "ui/VtStatic.h"

#include "ui/WinStyles.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <algorithm>

namespace orv::ui {

CVtWnd* ToolkitControls::Create(QWidget* child, int id, CtrlKind kind, const CtrlFactoryOptions& options,
                                int* separatorTop) {
    CVtWnd* object = CreateControlObject(child, id, kind, options, separatorTop);
    // The list takes ownership; the returned pointer is valid only until Clear.
    if (object) m_objects.emplace_back(object);
    return object;
}

void ToolkitControls::Clear() {
    // Each object is detached before the first is deleted. The exclusion list is kept, so a new
    // subclassing pass skips the same ids.
    for (auto& object : m_objects) object->UnsubclassWindow();
    m_objects.clear();
}

CVtWnd* ToolkitControls::FindByWidget(const QWidget* widget) const {
    // Without this test a null argument would match an object that has no window.
    if (!widget) return nullptr;
    for (const auto& object : m_objects)
        if (object->GetWnd() == widget) return object.get();
    return nullptr;
}

// With duplicate ids the object created first is returned.
CVtWnd* ToolkitControls::FindById(int id) const {
    for (const auto& object : m_objects)
        if (object->GetWnd() && object->GetDlgCtrlID() == id) return object.get();
    return nullptr;
}

void ToolkitControls::Exclude(int id) {
    if (!IsExcluded(id)) m_excluded.push_back(id);
}

bool ToolkitControls::IsExcluded(int id) const {
    return std::find(m_excluded.begin(), m_excluded.end(), id) != m_excluded.end();
}

void ToolkitControls::EnableCtrl(QWidget* ctrl, bool enable) const {
    if (!ctrl) return;
    if (CVtWnd* object = FindByWidget(ctrl)) {
        switch (object->GetKind()) {
        case CtrlKind::Button:
        case CtrlKind::Group:
        case CtrlKind::Check:
        case CtrlKind::Radio:
        case CtrlKind::Static:
        case CtrlKind::Progress:
        case CtrlKind::Slider:
        case CtrlKind::Edit:
        case CtrlKind::ComboBox:
        case CtrlKind::ListBox:
            // Only the kinds listed here go through their object; other kinds, and widgets without
            // an object, continue to the plain Qt path below.
            if (enable) object->Enable();
            else object->Disable();
            return;
        default: break;
        }
    }
    // The state must be read before setEnabled changes it. The visibility test below matters too:
    // the hide and show pair would otherwise reveal a control that was hidden on purpose.
    const bool wasEnabled = ctrl->isEnabled();
    ctrl->setEnabled(enable);
    if (wasEnabled && !enable && ctrl->isVisible()) {
        ctrl->hide();
        ctrl->show();
        ctrl->repaint();
    }
}

CVtWnd* ToolkitControls::TextTarget(int id, bool withEdits) const {
    CVtWnd* object = FindById(id);
    if (!object) return nullptr;
    switch (object->GetKind()) {
    case CtrlKind::Button:
    case CtrlKind::Group:
    case CtrlKind::Check:
    case CtrlKind::Radio:
    case CtrlKind::Static: return object;
    case CtrlKind::Edit: return withEdits ? object : nullptr;
    default: return nullptr;
    }
}

CVtWnd* ToolkitControls::SetCtrlText(int id, const QString& text, bool withEdits) const {
    CVtWnd* object = TextTarget(id, withEdits);
    if (!object) return nullptr;
    // The text lives in the widget; the object is only told to redraw with it.
    SetWindowText(object->GetWnd(), text);
    object->Redraw();
    return object;
}

CVtWnd* ToolkitControls::SetCtrlFont(int id, UiFont font, bool withEdits) const {
    CVtWnd* object = TextTarget(id, withEdits);
    if (!object) return nullptr;
    SetWidgetUiFont(object->GetWnd(), font);
    object->Redraw();
    return object;
}

void ToolkitControls::UpdateCheckStates(bool redraw) const {
    for (const auto& object : m_objects) {
        auto* state = qobject_cast<CVtStateButton*>(object.get());
        auto* button = qobject_cast<QAbstractButton*>(object->GetWnd());
        if (!state || !button) continue;
        state->m_bChecked = button->isChecked();
        if (redraw) state->Redraw();
    }
    // A second pass, so that tab stops are updated only after the states of the whole list have
    // been copied.
    for (const auto& object : m_objects)
        if (auto* radio = qobject_cast<CVtRadioButton*>(object.get())) radio->UpdateGroupTabStops();
}

namespace {

// True when `r` overlaps no other visible control of the host but the group boxes around it.
bool IsFreeFor(const QWidget* host, const QWidget* self, const QRect& r) {
    // Only the right and bottom edges are tested, since the callers grow a control in those
    // directions alone. In a host 300 wide, 299 is the last allowed right edge.
    if (r.right() >= host->width() || r.bottom() >= host->height()) return false;
    for (QWidget* other : DialogControls(host)) {
        // isHidden rather than !isVisible: before the host is shown its children are not visible
        // yet, but they still take up their place.
        if (other == self || other->isHidden() || !other->geometry().intersects(r)) continue;
        if (qobject_cast<QGroupBox*>(other) && other->geometry().contains(r)) continue;
        if (qobject_cast<QGroupBox*>(other) && other->geometry().height() <= 4) continue;  // a separator line
        return false;
    }
    return true;
}

// Where a text does not fit the control its template gave it at the dialog's fonts, the control
// grows into the free space to its right (up to the dialog's margin), else below it.
void FitTextToControl(QWidget* host, QWidget* w, CtrlKind kind) {
    const QString text = WindowText(w);
    if (text.isEmpty()) return;
    const QRect g = w->geometry();
    // The right margin mirrors the left one, up to 10 pixels. In a host 300 wide, a control at x
    // 20 may grow to 300 - 10 - 20 = 270.
    const int margin = std::min(g.x(), 10);
    const int widest = host->width() - margin - g.x();
    if (kind == CtrlKind::Check || kind == CtrlKind::Radio) {
        // The cell and its gap, then one line; a check box's text is drawn in the dialog font.
        const QFont font = kind == CtrlKind::Radio ? w->font() : GetUiFont(UiFont::Dialog);
        const int need = 18 + QFontMetrics(font).boundingRect(QRect(0, 0, 100, 16),
                                                             Qt::TextSingleLine | Qt::TextShowMnemonic, text).width();
        // The text is a single line, so if even the widest size is too narrow the control keeps
        // its size. A text 90 wide needs 108: a control of 100 grows by 8 if that space is free.
        if (need <= g.width() || need > widest) return;
        const QRect wider(g.x(), g.y(), need, g.height());
        if (IsFreeFor(host, w, wider)) w->setGeometry(wider);
        return;
    }
    const QFontMetrics fm(w->font());
    const int flags = StaticTextFlags(CtrlStyle(w));
    // The huge height leaves the text unrestricted downward, so the result is the size it really
    // takes at that width.
    auto used = [&](int width) { return fm.boundingRect(QRect(0, 0, width, 100000), flags, text); };
    const QRect now = used(g.width());
    if (now.width() <= g.width() && now.height() <= g.height()) return;
    // Growing to the right would move the text of a centred or right-aligned control.
    if (!(flags & Qt::AlignLeft) || widest <= g.width()) return;
    const QRect atWidest = used(widest);
    // First checks that the full free width is enough, then steps down pixel by pixel from the
    // width the text took there. If a text takes 130 there and would wrap beyond the template's
    // height at 129, the search ends at 130.
    if (atWidest.height() <= g.height() && atWidest.width() <= widest) {
        // The narrowest width that holds the text in the template's height.
        int width = std::max(g.width(), atWidest.width());
        while (width > g.width() && used(width - 1).height() <= g.height() && used(width - 1).width() < width) --width;
        const QRect wider(g.x(), g.y(), width, g.height());
        if (IsFreeFor(host, w, wider)) {
            w->setGeometry(wider);
            return;
        }
    }
    // Growing downward keeps the width, so it helps only when no single word is wider than the
    // control.
    const QRect taller(g.x(), g.y(), g.width(), now.height());
    if (now.width() <= g.width() && IsFreeFor(host, w, taller)) w->setGeometry(taller);
}

}  // namespace

void SubclassChildren(QWidget* host, ToolkitControls& controls, const CtrlFactoryOptions& options,
                      int* separatorTop) {
    const QList<QWidget*> descendants = host->findChildren<QWidget*>();
    // The dialog font goes on first; in the opposite order it would overwrite the fonts chosen by
    // prefixes. Both must precede the fitting, which measures with the final fonts.
    for (QWidget* w : descendants) SetWidgetUiFont(w, UiFont::Dialog);
    for (QWidget* w : descendants) ApplyFontPrefix(w);
    for (QWidget* w : DialogControls(host)) {
        const int id = CtrlId(w);
        if (controls.IsExcluded(id)) continue;
        controls.Create(w, id, ClassifyControl(w), options, separatorTop);
    }
    // Texts with and without an id (the latter stay plain labels) fit at their fonts.
    for (QWidget* w : DialogControls(host)) {
        if (controls.IsExcluded(CtrlId(w))) continue;
        const CtrlKind kind = ClassifyControl(w);
        // This is null for a static without an object, which then counts as plain text. Statics
        // that shorten a path themselves are not enlarged.
        auto* statik = qobject_cast<CVtStatic*>(controls.FindByWidget(w));
        const bool plainText = kind == CtrlKind::Static && !(statik && statik->m_bPathEllipsis) &&
                               !WindowText(w).contains(QStringLiteral("<pathname>"));
        if (kind == CtrlKind::Check || kind == CtrlKind::Radio || plainText) FitTextToControl(host, w, kind);
    }
}

// The host is the context of each connection, so they end with it; the target is held as a bare
// pointer and must live as long as they do. A second call for the same host would deliver each
// notification twice.
void ConnectControlNotifications(QWidget* host, CCommandTarget* target) {
    for (QWidget* w : DialogControls(host)) {
        const int id = CtrlId(w);
        auto send = [target, id, w](int code) { target->OnCommand(id, code, w); };
        if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            QObject::connect(button, &QAbstractButton::clicked, host, [send] { send(BN_CLICKED); });
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            // textChanged also fires when the program sets the text, so the target receives
            // EN_CHANGE while a dialog fills its fields; the combo's activated signal below comes
            // only from the user.
            QObject::connect(edit, &QLineEdit::textChanged, host, [send] { send(EN_CHANGE); });
        } else if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
            QObject::connect(multi, &QPlainTextEdit::textChanged, host, [send] { send(EN_CHANGE); });
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QObject::connect(combo, &QComboBox::activated, host, [send] { send(CBN_SELCHANGE); });
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            QObject::connect(list, &QListWidget::itemSelectionChanged, host, [send] { send(LBN_SELCHANGE); });
            QObject::connect(list, &QListWidget::itemDoubleClicked, host, [send] { send(LBN_DBLCLK); });
        }
    }
}

}  // namespace orv::ui
