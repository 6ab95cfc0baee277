/*
 * Draws the picker's four child windows and turns mouse and key input into colours or values. The
 * field and the slider share a base class that runs the drag and leaves hit testing, tracking and
 * key steps to them. Both hold a colour model, but the field's is the leading one: it computes the
 * colour from x, y and the slider's z, and the slider copies its state through OnFieldChange. The
 * preview and the recent colours only show what they are given and signal clicks. Signals go out
 * after the model has changed, so a receiver can read the new state at once.
 */
#include "tools/ui/ColorPickerWnds.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "image/ColorCodes.h"
#include "ui/AppCursors.h"
#include "ui/DrawUtil.h"

using orv::color::ColorFieldModel;
using orv::BlueOf;
using orv::GreenOf;
using orv::RedOf;

namespace {

constexpr uint32_t kPickerFrameBlue = orv::MakeColorRef(150, 180, 210);

// The two-line frame of the picker's children around an inner rectangle.
void DrawPickerFrame(QPainter& p, const QRect& inner) {
    // A one-pixel outline covers one pixel more than its rectangle's width and height, so these
    // offsets put white one pixel and blue two pixels outside the inner rectangle. Callers must
    // leave a margin of two. The painter keeps the empty brush and the blue pen afterwards.
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::white);
    p.drawRect(inner.adjusted(-1, -1, 0, 0));
    p.setPen(ColorRefToQColor(kPickerFrameBlue));
    p.drawRect(inner.adjusted(-2, -2, 1, 1));
}

}  // namespace

// ---------------------------------------------------------------- field and slider

CColorTrackWnd::CColorTrackWnd(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background, so each paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorTrackWnd::mousePressEvent(QMouseEvent* event) {
    // The derived class decides which button and place begin a drag; another press changes
    // nothing, not even the focus.
    if (!StartsDrag(event->button(), event->position().toPoint())) return;
    setFocus(Qt::MouseFocusReason);
    m_bDragging = true;
    // The press counts as the first move, so a plain click already sets the value.
    TrackPoint(event->position().toPoint());
}

void CColorTrackWnd::mouseMoveEvent(QMouseEvent* event) {
    // Qt sends moves here while the button is held even outside the widget, so TrackPoint clamps
    // its point.
    if (m_bDragging) TrackPoint(event->position().toPoint());
}

void CColorTrackWnd::mouseReleaseEvent(QMouseEvent*) {
    if (!m_bDragging) return;
    m_bDragging = false;
    DragEnded();
}

// Does not start a drag. The first press of the double click has already set the colour, so
// accepting the dialog on this signal takes the colour under the pointer.
void CColorTrackWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit doubleClicked();
}

void CColorTrackWnd::keyPressEvent(QKeyEvent* event) {
    // Keys are dropped during a drag, so that mouse and keyboard don't move the value against each
    // other.
    if (!m_bDragging) StepKey(event);
}

// ---------------------------------------------------------------- colour field

CColorClickWnd::CColorClickWnd(QWidget* parent) : CColorTrackWnd(parent) { setCursor(GetAppCursor1442()); }

void CColorClickWnd::SetColor(uint32_t color) {
    // No change means no signal; a caller that needs a refresh anyway must do it itself.
    if (!m_model.SetColor(color)) return;
    emit colorChanged();
    update();
}

// Gives no signal. The caller sets the colour again afterwards to place it on the new axes.
void CColorClickWnd::SetMode(int mode) {
    m_model.SetMode(mode);
    update();
}

void CColorClickWnd::OnSliderValue(int value) {
    // A value outside the range is ignored, not clamped. Setting z and recomputing, in place of
    // SetColor, leaves the marker's x and y where they are.
    if (value < 0 || value > m_model.zmax) return;
    m_model.z = value;
    m_model.color = m_model.ComputeColor();
    emit colorChanged();
    update();
}

void CColorClickWnd::paintEvent(QPaintEvent*) {
    const QRect area = ColorArea();
    if (area.width() <= 0 || area.height() <= 0) return;
    // The image is kept between paints and made anew only when the size changes; its rows are
    // rendered again each time.
    if (m_buffer.size() != area.size()) m_buffer = QImage(area.size(), QImage::Format_RGB32);
    const int h = area.height();
    for (int j = 0; j < h; ++j) {
        // Maps the top row to ymax and the bottom row to 0. With 101 rows and ymax 255, row 50
        // gives 127.5, cut to 127. The 20 extra bits need 64-bit arithmetic, and a single row is
        // handled apart because h - 1 would be a zero divisor.
        const int fieldY = h > 1 ? static_cast<int>(((int64_t{h - 1 - j} * m_model.ymax << 20) / (h - 1)) >> 20) : 0;
        m_model.RenderFieldRow(reinterpret_cast<uint32_t*>(m_buffer.scanLine(j)), area.width(), fieldY);
    }
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    p.drawImage(area.topLeft(), m_buffer);
    DrawPickerFrame(p, area);
    // The marker: black on light colours, white on dark ones.
    const int left = area.left(), right = area.left() + area.width(), top = area.top(), bottom = area.top() + area.height();
    // Uses the same edges as TrackPoint, with right and bottom one past the last pixel, so that
    // the marker lands where the user clicked.
    const int cx = left + (right - left) * m_model.x / std::max(1, m_model.xmax);
    const int cy = bottom - (bottom - top) * m_model.y / std::max(1, m_model.ymax);
    const uint32_t c = m_model.color;
    // Judged by the strongest channel, not by perceived brightness: pure blue counts as light and
    // gets a black marker.
    const bool light = std::max({RedOf(c), GreenOf(c), BlueOf(c)}) >= 128;
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(light ? Qt::black : Qt::white);
    // The circle is hollow because DrawPickerFrame left the painter without a brush; the clip
    // keeps it off the frame at the edges.
    p.drawEllipse(QPointF(cx, cy), 5.5, 5.5);
}

void CColorClickWnd::TrackPoint(QPoint p) {
    const QRect area = ColorArea();
    const int left = area.left(), right = area.left() + area.width(), top = area.top(), bottom = area.top() + area.height();
    const int px = std::clamp(p.x(), left, right), py = std::clamp(p.y(), top, bottom);
    // Rounding up undoes the cut in paintEvent: with a width of 200 and xmax 255, pixel 100 gives
    // 127.5, so x is 128, and 128 is drawn at pixel 100 again.
    const int x = static_cast<int>(std::ceil(double(px - left) * m_model.xmax / std::max(1, right - left)));
    const int y = static_cast<int>(std::ceil(double(bottom - py) * m_model.ymax / std::max(1, bottom - top)));
    MoveTo(x, y);
}

void CColorClickWnd::MoveTo(int x, int y) {
    // Clamping here lets StepKey pass x - 1 or y + 1 without checking the edges. A step against an
    // edge then changes nothing and sends no signal.
    x = std::clamp(x, 0, m_model.xmax);
    y = std::clamp(y, 0, m_model.ymax);
    if (x == m_model.x && y == m_model.y) return;
    m_model.x = x;
    m_model.y = y;
    m_model.color = m_model.ComputeColor();
    emit colorChanged();
    update();
}

bool CColorClickWnd::StartsDrag(Qt::MouseButton button, QPoint p) const {
    return (button == Qt::LeftButton || button == Qt::MiddleButton) && ColorArea().contains(p);
}

// Repeats the signal once at the end of a drag, even if the last move changed nothing.
void CColorClickWnd::DragEnded() { emit colorChanged(); }

void CColorClickWnd::StepKey(QKeyEvent* event) {
    const int x = m_model.x, y = m_model.y, xmax = m_model.xmax, ymax = m_model.ymax;
    switch (event->key()) {
    // These four keys jump to the corners: Home top left, End bottom left, Page Up top right, Page
    // Down bottom right.
    case Qt::Key_Home: MoveTo(0, ymax); break;
    case Qt::Key_End: MoveTo(0, 0); break;
    case Qt::Key_PageUp: MoveTo(xmax, ymax); break;
    case Qt::Key_PageDown: MoveTo(xmax, 0); break;
    case Qt::Key_Left: MoveTo(x - 1, y); break;
    case Qt::Key_Right: MoveTo(x + 1, y); break;
    case Qt::Key_Up: MoveTo(x, y + 1); break;
    case Qt::Key_Down: MoveTo(x, y - 1); break;
    default: QWidget::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------- slider

CColorScrollWnd::CColorScrollWnd(QWidget* parent) : CColorTrackWnd(parent) {}

// The side margin holds the frame and the markers, which reach 7 pixels out; the 5 above and below
// match half a marker's height.
QRect CColorScrollWnd::Strip() const { return rect().adjusted(2 + 7, 2 + 3, -(2 + 7), -(2 + 3)); }

void CColorScrollWnd::SetMode(int mode) {
    m_model.SetMode(mode);
    update();
}

// Takes over the ranges along with the position, so that SetValue clamps to the field's current
// mode. It sends no valueChanged, which would go back to the field.
void CColorScrollWnd::OnFieldChange(const ColorFieldModel& field) {
    m_model.mode = field.mode;
    m_model.xmax = field.xmax, m_model.ymax = field.ymax, m_model.zmax = field.zmax;
    m_model.x = field.x, m_model.y = field.y, m_model.z = field.z;
    update();
}

void CColorScrollWnd::SetValue(int value) {
    value = std::clamp(value, 0, m_model.zmax);
    if (value == m_model.z) return;
    // Stored before the signal, because the receiver may call back into OnFieldChange while the
    // signal is still running.
    m_model.z = value;
    update();
    emit valueChanged(value);
}

void CColorScrollWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QRect strip = Strip();
    if (strip.width() <= 0 || strip.height() <= 0) return;
    if (m_buffer.size() != strip.size()) m_buffer = QImage(strip.size(), QImage::Format_RGB32);
    std::vector<uint32_t> column(static_cast<size_t>(strip.height()));
    // One colour is computed for each row and then spread across the strip's width.
    m_model.RenderSliderColumn(column.data(), strip.height());
    for (int j = 0; j < strip.height(); ++j) {
        auto* row = reinterpret_cast<uint32_t*>(m_buffer.scanLine(j));
        std::fill(row, row + strip.width(), column[static_cast<size_t>(j)]);
    }
    p.drawImage(strip.topLeft(), m_buffer);
    DrawPickerFrame(p, strip);
    // The markers at the value, tips on the strip's edges.
    const int top = strip.top(), bottom = strip.top() + strip.height();
    // The largest value is at the top. With zmax 100, a height of 200 and z 75, the position is 25
    // and the markers stand 50 pixels down.
    const int position = m_model.zmax - m_model.z;
    const int y = top + position * (bottom - top) / std::max(1, m_model.zmax);
    const int left = strip.left(), right = strip.left() + strip.width();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setBrush(ColorRefToQColor(LightenColor(kPickerFrameBlue, 5)));
    p.setPen(ColorRefToQColor(DarkenColor(kPickerFrameBlue, 2)));
    const QPoint leftMarker[3] = {{left - 1, y}, {left - 7, y - 5}, {left - 7, y + 5}};
    const QPoint rightMarker[3] = {{right, y}, {right + 6, y - 5}, {right + 6, y + 5}};
    p.drawPolygon(leftMarker, 3);
    p.drawPolygon(rightMarker, 3);
}

void CColorScrollWnd::TrackPoint(QPoint p) {
    const QRect strip = Strip();
    const int top = strip.top(), bottom = strip.top() + strip.height();
    const int py = std::clamp(p.y(), top, bottom);
    // Rounds to the nearest step: 50 pixels down a strip of 200 with zmax 100 gives position 25,
    // so the value is 75.
    const int position = static_cast<int>(std::floor(double(m_model.zmax) * (py - top) / std::max(1, bottom - top) + 0.5));
    SetValue(m_model.zmax - position);
}

bool CColorScrollWnd::StartsDrag(Qt::MouseButton button, QPoint p) const {
    // Wider than the strip itself, so the markers at its sides can be grabbed too.
    return button == Qt::LeftButton && rect().adjusted(2, 2, -2, -2).contains(p);
}

void CColorScrollWnd::DragEnded() { emit valueChanged(m_model.z); }

void CColorScrollWnd::StepKey(QKeyEvent* event) {
    const int z = m_model.z;
    switch (event->key()) {
    // Steps may overshoot, as SetValue clamps them to 0..zmax.
    case Qt::Key_PageUp: SetValue(z + m_model.PageStep()); break;
    case Qt::Key_PageDown: SetValue(z - m_model.PageStep()); break;
    case Qt::Key_Up:
    case Qt::Key_Left: SetValue(z + m_model.SmallStep()); break;
    case Qt::Key_Down:
    case Qt::Key_Right: SetValue(z - m_model.SmallStep()); break;
    case Qt::Key_Home: SetValue(m_model.zmax); break;
    case Qt::Key_End: SetValue(0); break;
    default: QWidget::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------- preview

CColorPreviewWnd::CColorPreviewWnd(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void CColorPreviewWnd::SetColors(uint32_t current, uint32_t start) {
    m_crCurrent = current;
    m_crStart = start;
    update();
}

void CColorPreviewWnd::SetCurrent(uint32_t current) {
    m_crCurrent = current;
    update();
}

void CColorPreviewWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Button));
    const QRect inner = rect().adjusted(3, 3, -3, -3);
    // With an odd height the extra row goes to the lower half: 45 rows split into 22 and 23.
    const int half = inner.height() / 2;
    p.fillRect(QRect(inner.left(), inner.top(), inner.width(), half), ColorRefToQColor(m_crCurrent));
    p.fillRect(QRect(inner.left(), inner.top() + half, inner.width(), inner.height() - half), ColorRefToQColor(m_crStart));
    DrawPickerFrame(p, inner);
}

void CColorPreviewWnd::mouseMoveEvent(QMouseEvent* event) {
    // The border at height() / 2 matches the painted one, because 3 + (height - 6) / 2 is the same
    // row.
    setCursor(event->position().y() >= height() / 2 ? GetHandCursor() : QCursor(Qt::ArrowCursor));
}

void CColorPreviewWnd::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() >= height() / 2) emit startColorClicked(m_crStart);
}

// ---------------------------------------------------------------- recent colours

CColorRecentWnd::CColorRecentWnd(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void CColorRecentWnd::SetColors(const std::vector<uint32_t>& colors) {
    m_colors = colors;
    update();
}

QRect CColorRecentWnd::CellRect(int index) const {
    const int c = CellSize();
    // Rows hold 24 cells, so index 30 is column 6 of the second row. Two rows take the 48 colours
    // of CRecentColorList::kMax; a larger limit needs more rows here and in paintEvent.
    return QRect(4 + (index % 24) * c, 4 + (index / 24) * c, c, c);
}

int CColorRecentWnd::HitTest(QPoint p) const {
    // Only cells that hold a colour are tested, so an empty place gives -1 like a point outside.
    for (int i = 0; i < static_cast<int>(m_colors.size()); ++i)
        if (CellRect(i).contains(p)) return i;
    return -1;
}

void CColorRecentWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const int c = CellSize();
    const QRect area(2, 2, 24 * c + 3, 2 * c + 3);
    p.fillRect(area, QColor(192, 192, 192));
    DrawPickerFrame(p, area.adjusted(2, 2, -2, -2));
    if (m_colors.empty()) {
        p.setPen(QColor(220, 220, 220));
        p.drawText(area, Qt::AlignCenter, QStringLiteral("No recently selected colors"));
        return;
    }
    for (int i = 0; i < static_cast<int>(m_colors.size()); ++i) {
        const QRect cell = CellRect(i).adjusted(1, 1, -1, -1);
        p.fillRect(cell, ColorRefToQColor(m_colors[static_cast<size_t>(i)]));
        p.setPen(Qt::white);
        p.setBrush(Qt::NoBrush);
        // One less in width and height, since the outline would otherwise spill over the cell's
        // right and bottom edges.
        p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
}

void CColorRecentWnd::mouseMoveEvent(QMouseEvent* event) {
    setCursor(HitTest(event->position().toPoint()) >= 0 ? GetHandCursor() : QCursor(Qt::ArrowCursor));
}

void CColorRecentWnd::mousePressEvent(QMouseEvent* event) {
    const int i = HitTest(event->position().toPoint());
    // The index is checked before use, since HitTest gives -1 beside the cells.
    if (event->button() == Qt::LeftButton && i >= 0) emit colorClicked(m_colors[static_cast<size_t>(i)]);
}

void CColorRecentWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    // The first press has already sent colorClicked for the cell, so the colour is set before the
    // dialog is accepted.
    if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint()) >= 0) emit doubleClicked();
}
