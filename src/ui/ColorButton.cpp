/*
 * Turns a push button into a colour button with two zones: a swatch that opens the full colour
 * picker and an arrow at the right edge that opens a popup of colours. A mouse release is recorded
 * first, and the click that follows uses its position to choose the zone. The popup's results come
 * back through the OnPopup methods, which update m_crColor and emit the signals. DDX_ColorButton
 * moves the colour between a dialog's variable and the button.
 */
#include "ui/ColorButton.h"

#include "platform/core/StringTable.h"
#include "ui/AppCursors.h"
#include "ui/ColorPopup.h"
#include "ui/DialogTemplate.h"
#include "ui/DrawUtil.h"
#include "ui/ScreenInfo.h"
#include "ui/UiResources.h"
#include "ui/WinStyles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

using namespace orv::ui;

namespace {
// When set, this replaces the standard colour dialog in RunColorPicker.
ColorPickerHandler g_picker;
int g_language = 0;
}  // namespace

namespace orv::ui {
void SetInterfaceLanguage(int language) { g_language = language; }
int GetInterfaceLanguage() { return g_language; }
}  // namespace orv::ui

void SetColorPickerHandler(ColorPickerHandler handler) { g_picker = std::move(handler); }

bool RunColorPicker(uint32_t initial, uint32_t* chosen, QWidget* parent) {
    if (g_picker) return g_picker(initial, chosen, parent);
    const QColor color = QColorDialog::getColor(ColorRefToQColor(initial), parent);
    // A cancelled dialog yields an invalid colour; *chosen is then left untouched.
    if (!color.isValid()) return false;
    if (chosen) *chosen = QColorToColorRef(color);
    return true;
}

CVtColorButton::CVtColorButton(QObject* parent)
    : CVtWnd(parent), m_crColor(QColorToColorRef(QApplication::palette().color(QPalette::Button))) {
    LoadDialogGraphics();
}

void CVtColorButton::PreSubclassWindow() {
    QWidget* w = GetWnd();
    ModifyCtrlStyle(w, 0, BS_OWNERDRAW);
    w->setCursor(GetHandCursor());
    FitSize();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        connect(button, &QAbstractButton::clicked, this, [this] {
            QWidget* wnd = GetWnd();
            if (!wnd) return;
            // With no recorded release, as after a click from the keyboard, the mouse cursor's
            // position decides the zone.
            const QPoint pos = m_lastRelease.x() >= 0 ? m_lastRelease : wnd->mapFromGlobal(QCursor::pos());
            // Cleared so that a later keyboard click does not reuse this position.
            m_lastRelease = QPoint(-1, -1);
            OnClicked(pos);
        });
    }
}

void CVtColorButton::FitSize() {
    QWidget* w = GetWnd();
    if (!w) return;
    // The arrow size: the larger of 10 and the scroll-bar thumb (17 pixels at 96 dpi).
    const int e = std::max(10, 17 * g_nScreenDpiX / 96);
    w->setGeometry(w->x(), w->y(), std::max(w->width(), 4 + 2 * (e + 1)), (e + 1) + 4);
}

void CVtColorButton::SetColor(uint32_t color) {
    m_crColor = color;
    if (GetWnd()) GetWnd()->repaint();
}

void CVtColorButton::OnClicked(QPoint pos) {
    QWidget* w = GetWnd();
    if (!w) return;
    const int id = GetDlgCtrlID();
    // The rightmost 20 pixels count as the arrow.
    if (pos.x() >= w->width() - 20) {
        const QString text = QString::fromStdString(orv::LoadString(55149));
        m_popup = new CVtColorPopup(w->mapToGlobal(QPoint(0, w->height())), m_crColor, this, 10, &text);
    } else {
        uint32_t chosen = m_crColor;
        // Cancelling leaves before the signal below, so nothing is emitted and the colour stays.
        if (!RunColorPicker(m_crColor, &chosen, w->window())) return;
        if (m_bHueMode) chosen = ToHueSeries(chosen);
        m_crColor = chosen;
        w->update();
    }
    emit colorDropDown(m_crColor, id);
}

// Previews a colour in the button while the popup is open, if tracking is on.
void CVtColorButton::OnPopupColorChange(uint32_t color) {
    if (m_bTrackSelection) SetColor(color);
}

void CVtColorButton::OnPopupSelEndOk(uint32_t color) {
    const int id = GetDlgCtrlID();
    // These two signals go out while m_crColor still holds the earlier colour, so receivers should
    // use the argument.
    emit colorCloseUp(color, id);
    emit colorSelEndOk(color, id);
    // The comparison has to come before SetColor, which would make both values equal and suppress
    // every colorChange.
    if (color == m_crColor) return;
    SetColor(color);
    emit colorChange(color, id);
}

void CVtColorButton::OnPopupSelEndCancel(uint32_t color) {
    const int id = GetDlgCtrlID();
    // Replaces any previewed colour before the signals go out, so receivers find the button
    // already reset.
    SetColor(color);
    emit colorCloseUp(color, id);
    emit colorSelEndCancel(color, id);
}

bool CVtColorButton::WindowProc(QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint: DrawItem(); return true;
    case QEvent::MouseButtonRelease:
        m_lastRelease = static_cast<QMouseEvent*>(event)->position().toPoint();
        return false;
    default: return false;
    }
}

void CVtColorButton::DrawItem() {
    QWidget* w = GetWnd();
    QPainter p(w);
    const QImage& ui = GetUiGraphics();
    const bool tall = g_nScreenDpiX == 120;
    const int boxHeight = tall ? 24 : 21;
    const bool enabled = w->isEnabled();
    struct Cells {
        int left, middle, right, arrow;
    };
    // Source columns of the four pieces in the graphics strip, chosen by dpi and enabled state;
    // they share row 112.
    const Cells cells = tall ? (enabled ? Cells{139, 148, 160, 165} : Cells{192, 200, 213, 218})
                             : (enabled ? Cells{41, 50, 62, 67} : Cells{90, 98, 111, 116});
    const int width = w->width();
    if (!ui.isNull()) {
        p.drawImage(QPoint(0, 0), ui, QRect(cells.left, 112, 5, boxHeight));
        // The pieces meet without gaps: at width 100 and 96 dpi the middle covers 5 to 74, the
        // right cap 74 to 79 and the arrow 79 to 100.
        TileBitBlt(p, 5, 0, width - (tall ? 34 : 31), boxHeight, ui, cells.middle, 112, 8, boxHeight);
        p.drawImage(QPoint(width - (tall ? 29 : 26), 0), ui, QRect(cells.right, 112, 5, boxHeight));
        p.drawImage(QPoint(width - (tall ? 24 : 21), 0), ui, QRect(cells.arrow, 112, boxHeight, boxHeight));
    }
    // At width 100 and 96 dpi this is 72 x 13 pixels at (4, 4).
    const QRect swatch = QRect(0, 0, width - (tall ? 23 : 20), boxHeight).adjusted(4, 4, -4, -4);
    // A disabled button shows no colour, only the strip's graphics.
    if (enabled) FillRectColor(p, swatch, m_crColor);
    if (w->hasFocus()) DrawFocusRect(p, swatch.adjusted(-2, -2, 2, 2));
}

void DDX_ColorButton(CDataExchange* pDX, int id, uint32_t& color) {
    if (pDX->m_bFailed) return;
    QWidget* w = pDX->PrepareCtrl(id);
    auto* button = qobject_cast<CVtColorButton*>(CVtWnd::FromWidget(w));
    // If the control is not wrapped by a colour button, the variable keeps its value.
    if (!button) return;
    if (pDX->m_bSaveAndValidate) color = button->GetColor();
    else button->SetColor(color);
}
