/*
 * Shows a number or a time as glyphs cut from the interface graphics, in a box at the right with
 * the caption to its left. The setters store state, Glyphs turns the value into codes and offsets,
 * and GlyphCell finds the source cell of each code while Draw paints.
 */
#include "ui/DigitButton.h"

#include "ui/DialogTemplate.h"
#include "ui/DrawUtil.h"
#include "ui/UiFonts.h"
#include "ui/UiResources.h"

#include <QEvent>
#include <QPainter>

namespace {

QRect GlyphCell(int code, bool active) {
    // Lit digits stand 11 pixels apart, so 3 is at x = 129. When inactive, every digit takes the
    // unlit cell.
    if (code <= 9) return active ? QRect(96 + 11 * code, 92, 9, 15) : QRect(206, 92, 9, 15);
    if (code == 10) return QRect(206, 92, 9, 15);
    if (code == 11) return active ? QRect(217, 92, 2, 15) : QRect(245, 92, 2, 15);
    return active ? QRect(221, 92, 2, 15) : QRect(245, 92, 2, 15);
}

}  // namespace

CDigitButton::CDigitButton(QObject* parent) : CVtWnd(parent) {}

void CDigitButton::SetActive(bool active) {
    if (m_bActive == active) return;
    m_bActive = active;
    // Without a widget yet, the state is just kept for the first paint.
    if (GetWnd()) GetWnd()->update();
}

void CDigitButton::SetValue(int value) {
    m_nValue = value;
    if (GetWnd()) GetWnd()->update();
}

// Requests no repaint, unlike the other setters; the mode shows at the next paint.
void CDigitButton::SetTimeMode(bool timeMode) { m_bTimeMode = timeMode; }

std::vector<DigitGlyph> CDigitButton::Glyphs(int value, bool timeMode, bool active) {
    std::vector<DigitGlyph> glyphs;
    if (!timeMode) {
        if (!active) {
            for (int i = 0; i < 5; ++i) glyphs.push_back({11 * i, 11});
            return glyphs;
        }
        if (value < 0) {
            for (int i = 0; i < 5; ++i) glyphs.push_back({11 * i, 10});
            return glyphs;
        }
        // Only the last five digits are shown: 123456 appears as 23456. For 4070 the first place
        // stays unlit and the inner zero is lit.
        const int v = value % 100000;
        int divisor = 10000;
        bool leading = true;
        for (int i = 0; i < 5; ++i, divisor /= 10) {
            const int digit = v / divisor % 10;
            // Leading zeros are unlit; the last digit always shows.
            if (digit != 0 || i == 4) leading = false;
            glyphs.push_back({11 * i, leading ? 10 : digit});
        }
        return glyphs;
    }
    if (value < 0) return {{0, 10}, {11, 11}, {15, 10}, {26, 10}, {37, 11}, {41, 10}, {52, 10}};
    // Hours stop at 9 while minutes and seconds run on: 40000 seconds show as 9:06:40.
    const int hours = std::min(value / 3600, 9);
    const int minutes = value / 60 % 60;
    const int seconds = value % 60;
    // Below one hour the hour, its colon and a zero tens-of-minutes digit are not lit: 75 seconds
    // show as 1:15, but 3675 as 1:01:15.
    const bool hourUnlit = hours == 0;
    glyphs.push_back({0, hourUnlit ? 10 : hours});
    glyphs.push_back(hourUnlit ? DigitGlyph{11, 11} : DigitGlyph{12, 12});
    glyphs.push_back({15, (minutes / 10 == 0 && hourUnlit) ? 10 : minutes / 10});
    glyphs.push_back({26, minutes % 10});
    glyphs.push_back({37, 12});
    glyphs.push_back({41, seconds / 10});
    glyphs.push_back({52, seconds % 10});
    return glyphs;
}

void CDigitButton::Draw(QPainter& p) {
    QWidget* w = GetWnd();
    const QImage& ui = GetUiGraphics();
    const QRect client = w->rect();
    // Room for the 7-pixel inset and the last 9-pixel digit: it ends at 68 for the clock and 60
    // for the counter.
    const int boxWidth = m_bTimeMode ? 74 : 64;
    const QRect box(client.x() + client.width() - boxWidth, client.y(), boxWidth, 21);
    if (!ui.isNull()) {
        TileBitBlt(p, client.x(), client.y(), box.x() - client.x(), client.height(), ui, 1, 5, 16, client.height());
        TileBitBlt(p, box.x(), box.y() + 21, boxWidth, client.height() - 21, ui, 1, 25, 16, client.height());
        // Start of the active or inactive box skin: a 4-pixel cap, a 16-pixel middle tiled to the
        // width, and another cap.
        const int x0 = m_bActive ? 41 : 67;
        p.drawImage(box.topLeft(), ui, QRect(x0, 89, 4, 21));
        TileBitBlt(p, box.x() + 4, box.y(), boxWidth - 8, 21, ui, x0 + 4, 89, 16, 21);
        p.drawImage(QPoint(box.x() + boxWidth - 4, box.y()), ui, QRect(x0 + 20, 89, 4, 21));
    }
    p.setFont(GetUiFont(UiFont::Dialog));
    p.setPen(ColorRefToQColor(m_bActive ? 0x000000 : 0x808080));
    p.drawText(QRect(client.x(), client.y() + 4, box.x() - 6 - client.x(), client.height() - 4),
               Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, m_strCaption);
    // Without the graphics the caption alone is shown.
    if (ui.isNull()) return;
    for (const DigitGlyph& g : Glyphs(m_nValue, m_bTimeMode, m_bActive)) {
        const QRect cell = GlyphCell(g.code, m_bActive);
        p.drawImage(QPoint(box.x() + 7 + g.x, client.y() + 3), ui, cell);
    }
}

bool CDigitButton::WindowProc(QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    QPainter p(GetWnd());
    Draw(p);
    return true;
}
