/*
 * Draws the main window's status bar as one stretching pane followed by a row of panes that
 * SetPanes rebuilds for each layout. Texts arrive by index, and those for a pane the layout lacks
 * are dropped. A pane stores its raw text, and ParsePaneMarkup splits it anew for measuring and
 * for painting, so TextWidthNeeded and paintEvent have to agree on the margins. An active progress
 * takes over the whole pane but leaves the stored text alone.
 */
#include "bars/StatusBarEx.h"

#include <QPainter>

#include <algorithm>

#include "settings/AppGlobals.h"
#include "bars/StatusProgress.h"
#include "ui/DrawUtil.h"

namespace {

// The 13 x 13 status symbols: 0 a position mark, 1 a size frame, 2 a hot spot, others a dot.
void DrawSymbol(QPainter& p, int symbol, QPoint at) {
    // The save and restore keep the antialiasing, pen and brush set here away from the text that
    // paintEvent draws next.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 66, 82), 1));
    // The half pixel puts one-pixel lines on pixel centres, so antialiasing does not smear them
    // over two pixels.
    const QRectF cell(at.x() + 0.5, at.y() + 0.5, 12, 12);
    switch (symbol) {
        case 0:
            p.drawLine(QPointF(cell.center().x(), cell.top()), QPointF(cell.center().x(), cell.bottom()));
            p.drawLine(QPointF(cell.left(), cell.center().y()), QPointF(cell.right(), cell.center().y()));
            break;
        case 1: p.drawRect(cell.adjusted(1, 2, -1, -2)); break;
        case 2:
            p.drawEllipse(cell.center(), 4, 4);
            p.drawPoint(cell.center());
            break;
        default:
            p.setBrush(QColor(58, 110, 190));
            p.drawEllipse(cell.center(), 3, 3);
            break;
    }
    p.restore();
}

}  // namespace

// Leading blanks are dropped for every kind, plain text included. "@1 32x32" gives symbol 1 and
// the text "32x32"; the character after the digit is skipped whatever it is. "@2" gives an empty
// text, and a lone "@" stays plain.
PaneMarkup ParsePaneMarkup(const QString& paneText) {
    PaneMarkup m;
    qsizetype first = 0;
    while (first < paneText.size() && paneText[first] == QLatin1Char(' ')) ++first;
    const QString t = paneText.mid(first);
    if (t.startsWith(QLatin1Char('@')) && t.size() >= 2) {
        m.kind = PaneMarkup::symbolCell;
        m.symbol = t[1].unicode() - '0';
        m.text = t.mid(3);
        return m;
    }
    if (t.startsWith(QLatin1Char('%'))) {
        int p = 0;
        // The bound on p ends the loop before a long run of digits can overflow the int. "%45"
        // becomes a gauge, while "%0", "%100" and a "%" without digits become blank.
        for (qsizetype k = 1; k < t.size() && t[k].unicode() >= '0' && t[k].unicode() <= '9' && p < 100000; ++k)
            p = p * 10 + (t[k].unicode() - '0');
        m.kind = (p <= 0 || p >= 100) ? PaneMarkup::blank : PaneMarkup::gaugeBar;
        m.percent = p;
        return m;
    }
    m.text = t;
    return m;
}

CStatusPane::CStatusPane(int width, bool ownerDraw, QWidget* parent)
    : QWidget(parent), m_bOwnerDraw(ownerDraw), m_nWidth(width) {
    if (width > 0) setFixedWidth(width);
    setMinimumHeight(18);
}

QSize CStatusPane::sizeHint() const { return QSize(m_nWidth > 0 ? m_nWidth : 100, 18); }

// The layout widths suit the old 8-point system font; a wider font widens a pane rather than
// cutting its text off.
void CStatusPane::SetText(const QString& text) {
    if (text == m_strText) return;
    m_strText = text;
    // The present width() takes part in the maximum, so the pane only grows here: at a width of
    // 60, a text needing 78 widens it to 78, and a later short text leaves it there.
    if (m_nWidth > 0) setFixedWidth(std::max({m_nWidth, width(), TextWidthNeeded()}));
    update();
}

int CStatusPane::TextWidthNeeded() const {
    if (m_nWidth <= 0) return 0;
    const QFontMetrics fm = fontMetrics();
    if (!m_bOwnerDraw) return 4 + fm.horizontalAdvance(m_strText) + 4;
    const PaneMarkup m = ParsePaneMarkup(m_strText);
    switch (m.kind) {
        // 18 is where paintEvent starts the text beside a symbol. A gauge or a blank asks for 0,
        // so the pane keeps its width.
        case PaneMarkup::symbolCell: return 18 + fm.horizontalAdvance(m.text) + 4;
        case PaneMarkup::plain: return 4 + fm.horizontalAdvance(m.text) + 4;
        default: return 0;
    }
}

void CStatusPane::SetOwnerDraw(bool on) {
    m_bOwnerDraw = on;
    update();
}

void CStatusPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor face = ColorRefToQColor(g_clrFrameBorder);
    p.fillRect(rect(), face);
    p.setPen(QColor(160, 160, 160));
    if (m_nWidth > 0) p.drawLine(0, 2, 0, height() - 3);  // the pane's left edge
    p.setPen(Qt::black);
    const QRect textRect = rect().adjusted(4, 0, -2, 0);
    // The pane does not own m_pProgress and reads it at each paint, so the object must stay alive
    // as long as it is set here.
    if (m_pProgress && m_pProgress->IsActive()) {
        PaintProgress(p);
        return;
    }
    if (!m_bOwnerDraw) {
        p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m_strText);
        return;
    }
    const PaneMarkup m = ParsePaneMarkup(m_strText);
    switch (m.kind) {
        case PaneMarkup::symbolCell:
            DrawSymbol(p, m.symbol, QPoint(2 + 2, (height() - 13) / 2));
            p.drawText(rect().adjusted(18, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, m.text);
            break;
        case PaneMarkup::gaugeBar: {
            const QRect r = rect().adjusted(3, 3, -3, -3);
            // A pane 50 wide leaves 44 for the gauge, so 45 percent fills 44 * 45 / 100 = 19
            // pixels.
            const int w = r.width() * m.percent / 100;
            p.fillRect(QRect(r.left(), r.top(), w, r.height()), palette().highlight());
            break;
        }
        case PaneMarkup::blank: break;
        case PaneMarkup::plain: p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, m.text); break;
    }
}

void CStatusPane::PaintProgress(QPainter& p) {
    const CStatusProgress& pr = *m_pProgress;
    const QRect pane = rect();
    p.drawText(pane.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, pr.Text());
    // With a text room of 90 and a bar of 100 units, the bar starts at 94 and is 400 wide, and the
    // percentage follows at 504.
    const int left = pane.left() + pr.TextRoom() + 4;
    const QRect bar(left, pane.top() + 1, pr.BarLength() * CStatusProgress::kUnitPixels, pane.height() - 3);
    if (bar.width() > 0) {
        p.setPen(QColor(160, 160, 160));
        p.drawLine(bar.topLeft(), bar.topRight());
        p.drawLine(bar.topLeft(), bar.bottomLeft());
        p.setPen(Qt::white);
        p.drawLine(bar.bottomLeft(), bar.bottomRight());
        p.drawLine(bar.topRight(), bar.bottomRight());
        const QRect inner = bar.adjusted(3, 3, -2, -2);
        const QColor face = ColorRefToQColor(g_clrFace);
        p.fillRect(inner, face);
        // The frame takes 5 pixels of the bar's width, so a full 400 is cut to the 395 inside it.
        const int fill = std::min(pr.Filled() * CStatusProgress::kUnitPixels, inner.width());
        if (fill > 0) p.fillRect(QRect(inner.left(), inner.top(), fill, inner.height()), QColor(150, 180, 210));
    }
    p.setPen(Qt::black);
    const QRect text(left + bar.width() + 10, pane.top() + 1, pane.width(), pane.height() - 1);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, pr.PercentText());
}

CStatusBarEx::CStatusBarEx(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    setObjectName(QStringLiteral("StatusBar"));
    setProperty("ctrlId", 59393);
    m_pPane0 = new CStatusPane(0, false, this);
    addWidget(m_pPane0, 1);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorRefToQColor(g_clrFrameBorder));
    setPalette(pal);
    setAutoFillBackground(true);
}

void CStatusBarEx::SetPanes(const std::vector<StatusPaneSpec>& panes) {
    for (CStatusPane* pane : m_panes) {
        // removeWidget only takes the pane out of the bar and hides it, so the delete is needed as
        // well. Pointers got earlier from Pane for index 1 and up are dead after this.
        removeWidget(pane);
        delete pane;
    }
    m_panes.clear();
    for (const StatusPaneSpec& paneDef : panes) {
        auto* pane = new CStatusPane(paneDef.width, paneDef.ownerDraw, this);
        addPermanentWidget(pane);
        pane->show();
        m_panes.push_back(pane);
    }
}

CStatusPane* CStatusBarEx::Pane(int index) const {
    if (index == 0) return m_pPane0;
    if (index < 1 || index > static_cast<int>(m_panes.size())) return nullptr;
    return m_panes[static_cast<size_t>(index - 1)];
}

void CStatusBarEx::SetPaneText(int index, const QString& text) {
    if (CStatusPane* pane = Pane(index)) pane->SetText(text);
}

QString CStatusBarEx::PaneText(int index) const {
    const CStatusPane* pane = Pane(index);
    return pane ? pane->Text() : QString();
}

void CStatusBarEx::SetPaneOwnerDraw(int index) {
    if (CStatusPane* pane = Pane(index)) pane->SetOwnerDraw(true);
}
