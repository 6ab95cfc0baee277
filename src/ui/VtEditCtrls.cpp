/*
 * Gives standard Qt edits, sliders and up-down controls the toolkit's look and calls. An edit lets
 * the standard control paint first and then draws its own border over it, or, in the disabled
 * look, its own field and grey text as well. A multi-line edit receives paint and mouse events on
 * its viewport, so these pass through an event filter that mirrors the window procedure and shares
 * its mouse state. The up-down calls forward to the control object and fall back to zeros or no
 * action if the window is of another type.
 */
#include "ui/VtEditCtrls.h"

#include "ui/DialogTemplate.h"
#include "ui/DrawUtil.h"
#include "ui/UiFonts.h"
#include "ui/UpDownControl.h"
#include "ui/WinStyles.h"

#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>

using namespace orv::ui;

void CVtEdit::PreSubclassWindow() {
    QWidget* w = GetWnd();
    w->setCursor(Qt::IBeamCursor);
    if (auto* multi = qobject_cast<QPlainTextEdit*>(w)) {
        // Room for the two-pixel border the toolkit paints around the text area.
        if (multi->frameShape() != QFrame::NoFrame) {
            multi->setFrameStyle(QFrame::Box | QFrame::Plain);
            multi->setLineWidth(2);
        }
        // The scroll area draws its text and takes the mouse on the viewport, a separate child
        // widget, so without this filter the disabled look and mouse tracking would miss the text
        // area.
        m_viewport = multi->viewport();
        m_viewport->installEventFilter(this);
    }
}

bool CVtEdit::IsMultiLine() const { return qobject_cast<QPlainTextEdit*>(GetWnd()) != nullptr; }

void CVtEdit::Enable() {
    m_bEnabledLook = true;
    CVtWnd::Enable();
}

void CVtEdit::Disable() {
    m_bEnabledLook = false;
    CVtWnd::Disable();
}

void CVtEdit::SelectAll() {
    if (auto* line = qobject_cast<QLineEdit*>(GetWnd())) line->selectAll();
    else if (auto* multi = qobject_cast<QPlainTextEdit*>(GetWnd())) multi->selectAll();
}

void CVtEdit::SetText(const QString& text) { SetWindowText(GetWnd(), text); }

QString CVtEdit::GetText() const { return WindowText(GetWnd()); }

// Either cause is enough: a widget that Qt reports as disabled, or Disable() having cleared the
// flag.
bool CVtEdit::HasDisabledLook() const { return !GetWnd()->isEnabled() || !m_bEnabledLook; }

QString CVtEdit::ShownText() const {
    // A password field shows its mask characters only, enabled or not.
    if (auto* line = qobject_cast<QLineEdit*>(GetWnd())) return line->displayText();
    return GetText();
}

void CVtEdit::PaintFrame(QWidget* on, const QRect& r) {
    QPainter p(on);
    // Enabled, only the two outermost pixel rings are drawn, so the text painted by the control
    // stays visible.
    if (!HasDisabledLook()) {
        FrameSolidRect(p, r.adjusted(1, 1, -1, -1), 0xFFFFFF);
        DrawSoftFrame(p, r, 0xD2AA7D, 0xE6C8B4);
        return;
    }
    // The fill covers the text the control has just drawn, which is then drawn again in grey. For
    // a 100 x 20 field the fill is 96 x 16 at (2, 2) and the text rectangle 91 x 14 at (6, 3).
    FillRectColor(p, r.adjusted(2, 2, -2, -2), 0xFAFAFA);
    const QRect textRect = r.adjusted(3 + 3, 3, -3, -3);
    p.setFont(GetUiFont(UiFont::Dialog));
    p.setPen(ColorRefToQColor(0x808080));
    const int flags = IsMultiLine() ? (Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap)
                                    : (Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine);
    p.drawText(textRect, flags, ShownText());
    FrameSolidRect(p, r.adjusted(1, 1, -1, -1), 0xFFFFFF);
    DrawSoftFrame(p, r, 0xCDCDCD, 0xCDCDCD);
}

bool CVtEdit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_viewport || !m_viewport) return CVtWnd::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_bMouseDown = true;
        return false;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_bMouseDown = false;
        return false;
    // Moves reach the control only while the left button is down, so dragging a selection works
    // and plain hovering is swallowed.
    case QEvent::MouseMove: return !m_bMouseDown;
    case QEvent::Paint:
        if (!HasDisabledLook()) return false;
        {
            // The text area of a multi-line edit in the disabled look: the field colour and
            // the text, wrapped, in grey.
            QPainter p(m_viewport);
            FillRectColor(p, m_viewport->rect(), 0xFAFAFA);
            p.setFont(GetUiFont(UiFont::Dialog));
            p.setPen(ColorRefToQColor(0x808080));
            // Inside the two-pixel frame, the offset (4, 1) puts the text at (6, 3) of the whole
            // control, the same place PaintFrame uses.
            p.drawText(m_viewport->rect().adjusted(1 + 3, 1, -1, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                       ShownText());
        }
        return true;
    default: return false;
    }
}

bool CVtEdit::WindowProc(QEvent* event) {
    QWidget* w = GetWnd();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_bMouseDown = true;
        return false;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) m_bMouseDown = false;
        return false;
    case QEvent::MouseMove: return !m_bMouseDown;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        // The control handles the focus change first; the full update then makes the border be
        // painted again too.
        Default(event);
        w->update();
        return true;
    case QEvent::Paint:
        Default(event);
        PaintFrame(w, w->rect());
        return true;
    default: return false;
    }
}

bool CVtSliderCtrl::WindowProc(QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    {
        // The inner scope ends this painter before the slider paints, as a widget can have only
        // one active painter. The white must come first, or it would cover the slider.
        QPainter p(GetWnd());
        FillRectColor(p, GetWnd()->rect(), 0xFFFFFF);
    }
    Default(event);
    return true;
}

void CVtSpinCtrl::SetRange(int lower, int upper) {
    if (auto* spin = qobject_cast<UpDownControl*>(GetWnd())) spin->SetRange(lower, upper);
}

void CVtSpinCtrl::GetRange(int& lower, int& upper) const {
    // Both outputs are set first, so a caller gets 0, 0 if the window is no UpDownControl.
    lower = upper = 0;
    if (auto* spin = qobject_cast<UpDownControl*>(GetWnd())) spin->GetRange(lower, upper);
}

int CVtSpinCtrl::GetPos() const {
    auto* spin = qobject_cast<UpDownControl*>(GetWnd());
    return spin ? spin->GetPos() : 0;
}

void CVtSpinCtrl::SetPos(int pos) {
    if (auto* spin = qobject_cast<UpDownControl*>(GetWnd())) spin->SetPos(pos);
}
