/*
 * Turns mouse and key events into a current cell of a colour grid and reports it to the colour
 * button. The constructor lays the window out, shows it and takes the mouse. Events then move
 * m_nCurRow and m_nCurCol through ChangeSelection, which previews the colour on the button, until
 * EndSelection reports the final colour and schedules the deletion. Layout, painting and hit test
 * share one addressing: row and column from 0, -2 for the entry above the grid, -1 while nothing
 * is selected. Colours keep red in the low byte, so 0x0000FF is red.
 */
#include "ui/ColorPopup.h"

#include "platform/core/StringTable.h"
#include "ui/ColorButton.h"
#include "ui/DrawUtil.h"
#include "util/Colors.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <array>
#include <string>

using namespace orv::ui;

namespace orv::ui {

// The order is the layout: an entry sits at index row * 8 + column, so Orange, index 9, appears in
// row 1, column 1. Moving an entry moves its cell, and the table must keep as many entries as
// m_nColors says.
const ColorTableEntry* EnglishColorTable() {
    static const ColorTableEntry table[40] = {
        {0x000000, "Black"},        {0x2A2AA5, "Brown"},       {0x404000, "Dark Olive Green"}, {0x005500, "Dark Green"},
        {0x5E0000, "Dark Teal"},    {0x8B0000, "Dark blue"},   {0x82004B, "Indigo"},           {0x282828, "Dark grey"},
        {0x00008B, "Dark red"},     {0x2068FF, "Orange"},      {0x008B8B, "Dark yellow"},      {0x009300, "Green"},
        {0x8E8E38, "Teal"},         {0xFF0000, "Blue"},        {0xC07B7B, "Blue-grey"},        {0x666666, "Grey - 40"},
        {0x0000FF, "Red"},          {0x5BADFF, "Light orange"}, {0x32CD32, "Lime"},            {0x71B33C, "Sea green"},
        {0xD4FF7F, "Aqua"},         {0xC09E7D, "Light blue"},  {0x800080, "Violet"},           {0x7F7F7F, "Grey - 50"},
        {0xCBC0FF, "Pink"},         {0x00D7FF, "Gold"},        {0x00FFFF, "Yellow"},           {0x00FF00, "Bright green"},
        {0xD0E040, "Turquoise"},    {0xFFFFC0, "Skyblue"},     {0x480048, "Plum"},             {0xC0C0C0, "Light grey"},
        {0xE1E4FF, "Rose"},         {0x8CB4D2, "Tan"},         {0xE0FFFF, "Light yellow"},     {0x98FB98, "Pale green "},
        {0xEEEEAF, "Pale turquoise"}, {0x8B8368, "Pale blue"}, {0xFAE6E6, "Lavender"},         {0xFFFFFF, "White"},
    };
    return table;
}

// The table is more than a translation. Some cells hold another colour than the English grid:
// index 6 is 0x480048 here and 0x82004B there, so the same click can give a different colour in
// French. The names must stay UTF-8, because GetCellName decodes them as such.
const ColorTableEntry* FrenchColorTable() {
    static const ColorTableEntry table[40] = {
        {0x000000, "Noir"},          {0x2A2AA5, "Marron"},         {0x404000, "Vert Olive Foncé"}, {0x005500, "Vert Foncé"},
        {0x4E4E00, "Cyan Foncé"},    {0x6B0000, "Bleu Foncé"},     {0x480048, "Prune"},            {0x282828, "Gris Foncé"},
        {0x00008B, "Rouge Foncé"},   {0x2068FF, "Orange"},         {0x008B8B, "Jaune Foncé"},      {0x009300, "Vert"},
        {0x8E8E38, "Cyan"},          {0xFF0000, "Bleu"},           {0x800080, "Violet"},           {0x666666, "Gris - 40"},
        {0x0000FF, "Rouge"},         {0x5BADFF, "Orange Clair"},   {0x32CD32, "Tilleul"},          {0x71B33C, "Vert Océan"},
        {0xD4FF7F, "Aqua"},          {0xC09E7D, "Bleu Clair"},     {0xC07B7B, "Bleu-Gris"},        {0x7F7F7F, "Gris - 50"},
        {0xCBC0FF, "Rose"},          {0x00D7FF, "Or"},             {0x00FFFF, "Jaune"},            {0x00FF00, "Vert Clair"},
        {0xD0E040, "Turquoise"},     {0xFFDFC0, "Bleu Ciel"},      {0xF080D0, "Violet Clair"},     {0xC0C0C0, "Gris Clair"},
        {0xE1E4FF, "Rose Pale"},     {0x8CB4D2, "Marron Clair"},   {0xE0FFFF, "Jaune Pale"},       {0x98FB98, "Vert Pale"},
        {0xEEEEAF, "Turquoise Pale"}, {0xEBD3C8, "Bleu Pale"},     {0xFAC6E6, "Lavande"},          {0xFFFFFF, "Blanc"},
    };
    return table;
}

const ColorTableEntry* HueColorTable() {
    struct Table {
        std::array<std::string, 40> names;
        std::array<ColorTableEntry, 40> entries;
    };
    static const Table table = [] {
        Table t;
        for (int i = 0; i < 40; ++i) {
            double r = 0, g = 0, b = 0;
            // The 40 entries step the hue by 9 degrees, from 0 to 351, at fixed saturation and
            // lightness. Entry 10 gets hue 90 / 360 = 0.25 and the name "HUE = 90" with a degree
            // sign.
            HslToRgb(9.0 * i / 360.0, 0.8, 0.6, r, g, b);
            t.names[i] = "HUE = " + std::to_string(9 * i) + "\xC2\xB0";
            t.entries[i] = {MakeColorRef(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255)),
                            t.names[i].c_str()};
        }
        return t;
    }();
    return table.entries.data();
}

uint32_t ToHueSeries(uint32_t color) {
    double h = 0, s = 0, l = 0, r = 0, g = 0, b = 0;
    RgbToHsl((color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0, h, s, l);
    // A hue of 1.0 is the same angle as 0, so it is folded back to the start of the circle. The
    // hue is not rounded to a 9 degree step, so the result need not be one of the 40 table
    // entries.
    HslToRgb(h >= 1.0 ? 0.0 : h, 0.8, 0.6, r, g, b);
    return MakeColorRef(static_cast<int>(r * 255), static_cast<int>(g * 255), static_cast<int>(b * 255));
}

}  // namespace orv::ui

// The parent is the top-level window that holds the button, or none without a button window. A
// null customText hides the entry; the text loaded in its place is then not measured or drawn.
CVtColorPopup::CVtColorPopup(QPoint pos, uint32_t initial, CVtColorButton* parent, int, const QString* customText)
    : QWidget(parent && parent->GetWnd() ? parent->GetWnd()->window() : nullptr, Qt::Popup | Qt::FramelessWindowHint),
      m_bShowCustom(customText != nullptr),
      m_strCustomText(customText ? *customText : QString::fromStdString(orv::LoadString(55149))),
      m_font(QApplication::font()),
      m_crInitial(initial),
      m_crChosen(initial),
      m_pParent(parent) {
    // Without tracking, Qt sends move events only while a button is held, and the highlight would
    // not follow a free pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The size depends on m_font and the entry text set above, and must be known before the window
    // is shown.
    SizeWindow(pos);
    show();
    setFocus(Qt::PopupFocusReason);
    // Qt lets only a visible widget grab the mouse, so this follows show(). The grab brings
    // releases outside the window here too, which is how a click elsewhere cancels.
    grabMouse();
}

CVtColorPopup::~CVtColorPopup() = default;

// Chosen anew at each lookup. Hue mode wins over the language; if the button is gone, m_pParent is
// null and a named table is used.
const ColorTableEntry* CVtColorPopup::Table() const {
    if (m_pParent && m_pParent->m_bHueMode) return HueColorTable();
    return GetInterfaceLanguage() == 2 ? FrenchColorTable() : EnglishColorTable();
}

// Only the combined index is checked, not the column: (0, 9) gives index 9, the same as (1, 1).
// The entry (-2, -2) gives -18 and so the fallback 0, which is black.
uint32_t CVtColorPopup::GetCellColor(int row, int column) const {
    const int index = row * m_nColumns + column;
    return index >= 0 && index < m_nColors ? Table()[index].color : 0;
}

QString CVtColorPopup::GetCellName(int row, int column) const {
    const int index = row * m_nColumns + column;
    return index >= 0 && index < m_nColors ? QString::fromUtf8(Table()[index].name) : QString();
}

// With 18 pixel boxes and a margin of 2 the grid alone needs 8 * 18 + 4 + 2 = 150 by 5 * 18 + 4 +
// 2 = 96 pixels. The entry adds its text height, padding included, plus one margin. m_rcWindow
// stays in screen coordinates, while m_rcCustomText is relative to the window.
void CVtColorPopup::SizeWindow(QPoint pos) {
    QSize text(0, 0);
    if (m_bShowCustom) {
        text = QFontMetrics(m_font).size(Qt::TextSingleLine, m_strCustomText);
        text += QSize(2 * m_nMargin, 2 * m_nMargin);
    }
    m_nColumns = 8;
    m_nRows = 5;
    m_rcWindow = QRect(pos.x(), pos.y(), m_nColumns * m_nBoxSize + 2 * m_nMargin + 2,
                       m_nRows * m_nBoxSize + 2 * m_nMargin + 2);
    if (m_bShowCustom) {
        m_rcWindow.setHeight(m_rcWindow.height() + m_nMargin + text.height());
        if (m_rcWindow.width() < text.width()) m_rcWindow.setWidth(text.width());
        // Uses the final width, so it has to come after a long text has widened the window.
        m_rcCustomText = QRect(m_nMargin, m_nMargin, m_rcWindow.width() - 2 * m_nMargin, text.height())
                             .adjusted(1, 1, -1, -1);
    }
    QScreen* screen = QGuiApplication::screenAt(pos);
    if (!screen) screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // On a screen 1920 wide, a pop-up at x = 1900 and 150 wide has an excess of 130 and moves to
    // 1770. The left edge is checked afterwards, so it wins when the window is wider than the
    // screen.
    const int excess = m_rcWindow.x() + m_rcWindow.width() - (desktop.x() + desktop.width());
    if (excess > 0) m_rcWindow.translate(-excess, 0);
    if (m_rcWindow.x() < desktop.x()) m_rcWindow.moveLeft(desktop.x());
    if (m_rcWindow.y() + m_rcWindow.height() > desktop.y() + desktop.height()) {
        // Flips the pop-up upwards by its own height plus the button's. From y = 1000 with a
        // button of 22 and a height of 96 it lands at 882, its lower edge 22 above the requested
        // point.
        const int buttonHeight = m_pParent && m_pParent->GetWnd() ? m_pParent->GetWnd()->height() : 0;
        m_rcWindow.translate(0, -(buttonHeight + m_rcWindow.height()));
    }
    setGeometry(m_rcWindow);
}

// Cell (0, 0) without the entry starts at (3, 3). Shrinking the box by one pixel per side leaves
// 16 by 16 from (4, 4), and DrawCell grows it again for the highlight. The rect is left untouched
// when the cell does not exist.
bool CVtColorPopup::GetCellRect(int row, int column, QRect* rect) const {
    if (row < 0 || row >= m_nRows || column < 0 || column >= m_nColumns) return false;
    int left = column * m_nBoxSize + m_nMargin + 1;
    int top = row * m_nBoxSize + m_nMargin + 1;
    if (m_bShowCustom) top += m_rcCustomText.height() + m_nMargin;
    if (rect) *rect = QRect(left, top, m_nBoxSize, m_nBoxSize).adjusted(1, 1, -1, -1);
    return true;
}

// Without the entry, the point (25, 45) becomes (23, 43) after the margin, which is column 1, row
// 2. The entry is tested before the grid, and the outputs are written only when something is hit.
bool CVtColorPopup::HitTest(QPoint pos, int* row, int* column) const {
    const QPoint p = pos - QPoint(m_nMargin, m_nMargin);
    if (m_bShowCustom && m_rcCustomText.contains(p)) {
        *row = *column = -2;
        return true;
    }
    int y = p.y();
    if (m_bShowCustom) y -= m_rcCustomText.height();
    // Integer division truncating toward zero, as the grid has always been hit-tested.
    const int r = y / m_nBoxSize, c = p.x() / m_nBoxSize;
    if (r < 0 || r >= m_nRows || c < 0 || c >= m_nColumns) return false;
    *row = r;
    *column = c;
    return true;
}

void CVtColorPopup::ChangeSelection(int row, int column) {
    m_nCurRow = row;
    m_nCurCol = column;
    update();
    if (!m_pParent) return;
    // The entry has no colour of its own, so the button previews the initial colour again and
    // m_crChosen keeps its value.
    if (row == -2) {
        m_pParent->OnPopupColorChange(m_crInitial);
    } else if (row >= 0) {
        m_crChosen = GetCellColor(row, column);
        m_pParent->OnPopupColorChange(m_crChosen);
    }
}

void CVtColorPopup::EndSelection(bool ok) {
    // The picker or the hide() below can bring a Hide event, whose handler calls this method
    // again. The flag, set before either, keeps the button from getting two reports.
    if (m_bEnded) return;
    m_bEnded = true;
    // The grab must go before the picker runs, or the dialog would get no mouse input.
    releaseMouse();
    // Ending on the entry asks the picker for the colour. In hue mode its answer is moved onto the
    // hue series; a cancelled picker turns the whole selection into a cancel.
    if (ok && m_nCurRow == -2) {
        uint32_t picked = m_crInitial;
        if (RunColorPicker(m_crInitial, &picked, parentWidget())) {
            m_crChosen = (m_pParent && m_pParent->m_bHueMode) ? ToHueSeries(picked) : picked;
        } else {
            ok = false;
        }
    }
    if (!ok) m_crChosen = m_crInitial;
    // Tested only now because the button may have been destroyed while the picker ran; the
    // QPointer is then null.
    if (m_pParent) {
        if (ok) m_pParent->OnPopupSelEndOk(m_crChosen);
        else m_pParent->OnPopupSelEndCancel(m_crChosen);
    }
    hide();
    // This runs inside the window's own event handlers, so deletion has to wait for the event
    // loop.
    deleteLater();
}

void CVtColorPopup::DrawCell(QPainter& p, int row, int column) {
    const bool selected = row == m_nCurRow && column == m_nCurCol;
    if (row == -2) {
        QRect r = m_rcCustomText.adjusted(1, 1, -1, 1);
        FillRectColor(p, r, 0xFFFFFF);
        if (selected) Draw3dFrame(p, r, false, 1, 0xD2B496, 0xD2B496);
        p.setFont(m_font);
        p.setPen(Qt::black);
        p.drawText(m_rcCustomText.translated(0, 1), Qt::AlignCenter | Qt::TextSingleLine, m_strCustomText);
        return;
    }
    QRect cell;
    if (!GetCellRect(row, column, &cell)) return;
    const QRect outer = cell.adjusted(-1, -1, 1, 1);
    FillRectColor(p, outer, 0xFFFFFF);
    if (selected) Draw3dFrame(p, outer, false, 1, 0xD2B496, 0xD2B496);
    // The 16 pixel cell less a margin of 2 per side leaves a swatch of 12 by 12.
    const QRect swatch = cell.adjusted(m_nMargin, m_nMargin, -m_nMargin, -m_nMargin);
    FillRectColor(p, swatch, GetCellColor(row, column));
    FrameSolidRect(p, swatch, QColorToColorRef(QApplication::palette().color(QPalette::Dark)));
}

void CVtColorPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    FillRectColor(p, rect(), 0xFFFFFF);
    FrameSolidRect(p, rect(), 0xBEBEBE);
    for (int row = 0; row < m_nRows; ++row)
        for (int column = 0; column < m_nColumns; ++column) DrawCell(p, row, column);
    if (m_bShowCustom) DrawCell(p, -2, -2);
}

void CVtColorPopup::mouseMoveEvent(QMouseEvent* event) {
    int row = 0, column = 0;
    // Reports only a change of cell, so moving within one does not repeat the signal. Outside the
    // cells the last selection stays.
    if (HitTest(event->position().toPoint(), &row, &column) && (row != m_nCurRow || column != m_nCurCol))
        ChangeSelection(row, column);
}

void CVtColorPopup::mousePressEvent(QMouseEvent*) {
    // The release decides; a press outside does not close the pop-up by itself.
}

void CVtColorPopup::mouseReleaseEvent(QMouseEvent* event) {
    // m_rcWindow is in screen coordinates, hence the global position. The release point only
    // decides between accept and cancel; the colour is that of the cell selected last.
    EndSelection(m_rcWindow.contains(event->globalPosition().toPoint()));
}

void CVtColorPopup::keyPressEvent(QKeyEvent* event) {
    const bool onEntry = m_nCurRow == -2;
    // True for both -1 and -2, so Down from the entry enters the grid at the top and Up at the
    // bottom, each in column 0.
    const bool noSelection = m_nCurRow < 0;
    const int lastRow = m_nRows - 1, lastColumn = m_nColumns - 1;
    switch (event->key()) {
    case Qt::Key_Down:
        if (noSelection) ChangeSelection(0, 0);
        else if (m_nCurRow < lastRow) ChangeSelection(m_nCurRow + 1, m_nCurCol);
        else ChangeSelection(-2, -2);
        return;
    case Qt::Key_Up:
        if (noSelection) ChangeSelection(lastRow, 0);
        else if (m_nCurRow == 0) ChangeSelection(-2, -2);
        else ChangeSelection(m_nCurRow - 1, m_nCurCol);
        return;
    // Left and Right wrap within the row: Right from (2, 7) goes to (2, 0). Only Up and Down leave
    // the grid for the entry.
    case Qt::Key_Right:
        if (m_nCurCol < 0 || onEntry) ChangeSelection(0, 0);
        else if (m_nCurCol < lastColumn) ChangeSelection(m_nCurRow, m_nCurCol + 1);
        else ChangeSelection(m_nCurRow, 0);
        return;
    case Qt::Key_Left:
        if (m_nCurCol < 0 || onEntry) ChangeSelection(lastRow, lastColumn);
        else if (m_nCurCol == 0) ChangeSelection(m_nCurRow, lastColumn);
        else ChangeSelection(m_nCurRow, m_nCurCol - 1);
        return;
    case Qt::Key_Escape:
        m_crChosen = m_crInitial;
        EndSelection(false);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter: EndSelection(true); return;
    default: QWidget::keyPressEvent(event);
    }
}

bool CVtColorPopup::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        int row = 0, column = 0;
        // The entry has row -2 and so gets no tooltip, like points outside the grid.
        if (HitTest(help->pos(), &row, &column) && row >= 0) QToolTip::showText(help->globalPos(), GetCellName(row, column), this);
        else QToolTip::hideText();
        return true;
    }
    if (event->type() == QEvent::Hide && !m_bEnded) {
        // Closed from outside (another window took over): as Escape.
        QWidget::event(event);
        EndSelection(false);
        return true;
    }
    return QWidget::event(event);
}
