/*
 * Paints a model's two current colours and a 12 by 4 grid of its colours, and turns a press on a
 * cell into a selection in that model. Painting and hit testing compute cells from the same
 * constants. The model's onChanged callback drives the repaint, so the model must outlive the box,
 * whose destructor clears that callback.
 */
#include "tools/ui/ColorStateBox.h"

#include <QMouseEvent>
#include <QPainter>

#include "tools/ColorBarModel.h"
#include "ui/DrawUtil.h"

namespace {
constexpr int kCell = 12, kStep = 14, kColumns = 12, kRows = 4, kLeft = 40, kTop = 4;

void PaintColor(QPainter& p, const QRect& r, ColorCode rgb) {
    if (ClassifyPseudoColor(rgb) != 0) {
        // Transparent and inverse: a small checkerboard, white and grey or white and black.
        const QColor dark = ClassifyPseudoColor(rgb) == 1 ? QColor(192, 192, 192) : Qt::black;
        for (int y = r.top(); y <= r.bottom(); y += 4)
            for (int x = r.left(); x <= r.right(); x += 4)
                p.fillRect(QRect(x, y, 4, 4).intersected(r), ((x - r.left() + y - r.top()) / 4) % 2 ? dark : Qt::white);
    } else {
        p.fillRect(r, ColorRefToQColor(rgb));
    }
    p.setPen(Qt::black);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's size, so it is
    // shrunk to keep the outline inside.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}
}  // namespace

CColorStateBox::CColorStateBox(ColorBarModel* model, QWidget* parent) : QWidget(parent), m_pModel(model) {
    setObjectName(QStringLiteral("ColorStateBox"));
    if (m_pModel) m_pModel->onChanged = [this] { update(); };
}

CColorStateBox::~CColorStateBox() {
    if (m_pModel) m_pModel->onChanged = nullptr;
}

QSize CColorStateBox::sizeHint() const { return {kLeft + kColumns * kStep + 4, kTop + kRows * kStep + 4}; }

int CColorStateBox::CellAt(const QPoint& p) const {
    const int col = (p.x() - kLeft) / kStep, row = (p.y() - kTop) / kStep;
    // The left and top tests are needed because division truncates towards zero: x = 30 gives
    // column 0. The point (69, 20) gives column 2, row 1, index 14. The two-pixel gap after a cell
    // counts as that cell.
    if (p.x() < kLeft || p.y() < kTop || col >= kColumns || row >= kRows) return -1;
    return row * kColumns + col;
}

void CColorStateBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().button());
    if (!m_pModel) return;
    // The background square goes first because the foreground square overlaps it.
    PaintColor(p, QRect(14, 18, 20, 20), m_pModel->Rgb(ColorBarModel::BG));
    PaintColor(p, QRect(4, 6, 20, 20), m_pModel->Rgb(ColorBarModel::FG));
    for (int k = 0; k < kColumns * kRows; ++k) {
        ColorCode rgb = 0, code = 0;
        if (!m_pModel->IndexToColor(k, rgb, code)) continue;
        PaintColor(p, QRect(kLeft + (k % kColumns) * kStep, kTop + (k / kColumns) * kStep, kCell, kCell), rgb);
    }
}

void CColorStateBox::mousePressEvent(QMouseEvent* event) {
    const int cell = CellAt(event->position().toPoint());
    if (!m_pModel || cell < 0) return;
    ColorCode rgb = 0, code = 0;
    if (!m_pModel->IndexToColor(cell, rgb, code)) return;
    const ColorBarModel::Which w = event->button() == Qt::RightButton ? ColorBarModel::BG : ColorBarModel::FG;
    m_pModel->SelectIndex(w, cell);
    update();
}
