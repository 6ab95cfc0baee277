/*
 * Paints and runs a colour panel as one widget drawn by hand at fixed pixel positions, with a
 * small toolbar on top. The colours live in a ColorBarModel that the widget uses but does not
 * delete: mouse gestures and commands change the model, its onChanged callback brings the widget
 * up to date, and painting reads the model afresh. Commands come in by number through onCommand,
 * CommandFor swaps some of them in palette mode, and most end in a dialog followed by a model
 * change. Painting and hit testing repeat the same coordinates, so a moved element must be moved
 * in both.
 */
#include "tools/ui/ColorBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QToolBar>
#include <QToolTip>

#include <algorithm>

#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "tools/ColorBarModel.h"
#include "tools/ui/ColorBarDialogs.h"
#include "ui/AppCursors.h"
#include "ui/ClipboardFormats.h"
#include "ui/ColorButton.h"
#include "ui/DrawUtil.h"
#include "ui/FileFilter.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/UiResources.h"
#include "ui/WinStyles.h"
#include "util/Colors.h"
#include "util/Texts.h"

namespace {

// One hook shared by all bars. While it is set, AskFile calls it in place of a QFileDialog, and an
// empty string from it counts as a cancelled dialog.
CColorBar::FileDialogHook g_colorBarFileHook;

QString BarString(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

constexpr QColor kLight(244, 246, 254), kWhite(255, 255, 255), kMiddle(160, 166, 180), kDark(120, 124, 135);

// Right and bottom are exclusive, so areas that share an edge do not overlap: the upper arrow, 31
// to 41, holds y 31 to 40, and y 41 already belongs to the first grid row.
bool Inside(const QPoint& p, int l, int t, int r, int b) { return p.x() >= l && p.x() < r && p.y() >= t && p.y() < b; }

// Transparent and inverse as the bar shows them: a light checkerboard, and black over white.
void FillPseudo(QPainter& p, const QRect& r, int kind) {
    // The 4 by 4 squares may run over the right and bottom edges of r, so the clip cuts them off;
    // save and restore keep that clip and the changed pen and brush from reaching the caller.
    p.save();
    p.setClipRect(r);
    if (kind == 1) {
        // The squares are counted from the corner of r, so the pattern looks the same wherever the
        // box stands. Offset (4, 0) gives 4 / 4 = 1, odd and grey; offset (4, 4) gives 8 / 4 = 2,
        // even and white.
        for (int y = r.top(); y <= r.bottom(); y += 4)
            for (int x = r.left(); x <= r.right(); x += 4)
                p.fillRect(x, y, 4, 4, ((x - r.left() + y - r.top()) / 4) % 2 ? QColor(204, 204, 204) : kWhite);
    } else {
        // Any kind other than 1 lands here. QRect's right and bottom are the last pixels inside,
        // so the corners are moved by one to reach the true edges; the triangle then covers the
        // lower right half over the white.
        p.fillRect(r, Qt::white);
        QPolygon tri;
        tri << r.topRight() + QPoint(1, 0) << r.bottomRight() + QPoint(1, 1) << r.bottomLeft() + QPoint(0, 1);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawPolygon(tri);
    }
    p.restore();
}

// A colour with an opacity over a checkerboard, or a pseudo-colour.
void FillColor(QPainter& p, const QRect& r, ColorCode rgb, int opacity) {
    // A pseudo-colour has no RGB value to blend, so it is settled first and the opacity is ignored
    // for it.
    const int kind = ClassifyPseudoColor(rgb);
    if (kind != 0) {
        FillPseudo(p, r, kind);
        return;
    }
    // The checkerboard must lie underneath before the colour goes on with its alpha, as that is
    // what shows through. At opacity 255 it would be hidden completely and is left out.
    if (opacity < 255) FillPseudo(p, r, 1);
    QColor c = ColorRefToQColor(rgb & 0xFFFFFF);
    c.setAlpha(opacity);
    p.fillRect(r, c);
}

// Draws the outline inside r: with a one-pixel pen drawRect reaches one pixel past the width and
// height it is given, hence the -1. QRect(4, 31, 145, 145) is thus outlined from x 4 to x 148. The
// painter keeps the new pen and the empty brush, so callers set their own before they draw on.
void Frame(QPainter& p, const QRect& r, const QColor& c) {
    p.setPen(c);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

// Joins the two with exactly one slash added where the data folder lacks it: "data" and "Color
// Swatches/" give "data/Color Swatches/". With an empty data folder the result is the bare
// relative subfolder.
QString SwatchFolderDefault(const QString& dataFolder, const char* sub) {
    QString folder = dataFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder + QString::fromLatin1(sub);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// the toolbar holder

CColorToolWnd::CColorToolWnd(QWidget* parent) : QWidget(parent), m_pToolBar(new QToolBar(this)) {
    setProperty("ctrlId", 103);
    setFocusPolicy(Qt::NoFocus);
    m_pToolBar->setObjectName(QStringLiteral("ColorTools"));
    m_pToolBar->setProperty("ctrlId", 0xE800);
    m_pToolBar->setIconSize(QSize(16, 15));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setFocusPolicy(Qt::NoFocus);
    // Buttons of 23 x 22 with 16 x 15 pictures, six across the holder.
    m_pToolBar->setStyleSheet(QStringLiteral("QToolBar { background: transparent; border: 0; spacing: 0; padding: 0; }"));
}

// The background comes from the shared UI picture, or is the plain button colour when that picture
// is null. The frame is drawn last so that it lies over either one.
void CColorToolWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage& ui = GetUiGraphics();
    if (!ui.isNull())
        TileBitBlt(p, 0, 0, width(), height(), ui, 0, 0, 32, 30);
    else
        p.fillRect(rect(), palette().button());
    Frame(p, rect(), kDark);
}

// Keeps the toolbar inside the painted frame. The lower bound of 0 avoids a negative width while
// the holder is narrower than 7 pixels during layout.
void CColorToolWnd::resizeEvent(QResizeEvent*) { m_pToolBar->setGeometry(4, 1, std::max(0, width() - 7), 24); }

// ---------------------------------------------------------------------------------------------
// the bar

const int CColorBar::kNormalButtons[6] = {33007, 33140, 33019, 32840, 33162, 33317};
// Stands place for place against kNormalButtons: the first four commands differ between the modes
// and the last two are the same. SyncButtons chooses the row, so a new button belongs in both.
const int CColorBar::kPaletteButtons[6] = {33006, 33139, 32832, 32932, 33162, 33317};

// Takes effect for every bar from the next file question on; an empty hook brings the real dialog
// back.
void CColorBar::SetFileDialogHook(FileDialogHook hook) { g_colorBarFileHook = std::move(hook); }

// A null model is allowed: the bar then paints its background alone, and mouse presses and
// commands do nothing.
CColorBar::CColorBar(ColorBarModel* model, ActionFor actionFor, MenuFactory menuFactory, QWidget* parent)
    : QWidget(parent),
      m_pModel(model),
      m_actionFor(std::move(actionFor)),
      m_menuFactory(std::move(menuFactory)),
      m_pHolder(new CColorToolWnd(this)) {
    setObjectName(QStringLiteral("ColorBar"));
    setProperty("ctrlId", 1003);
    setFixedWidth(kWidth);
    setMinimumHeight(60);
    setMaximumHeight(kHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking Qt reports moves only while a button is held, and the cursor changes and
    // the hover read-out in mouseMoveEvent need them at all times.
    setMouseTracking(true);
    // Tells Qt not to erase the background first. This holds because paintEvent copies a buffer of
    // the widget's full size, which Draw fills from edge to edge.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pHolder->setGeometry(4, 4, kWidth - 9, 25);
    // The model has room for one callback, so a second bar on the same model would take the
    // updates away from the first. The lambda captures this, which is why the destructor has to
    // clear it.
    if (m_pModel) m_pModel->onChanged = [this] { ModelChanged(); };
    m_scrollTimer.setInterval(10);
    connect(&m_scrollTimer, &QTimer::timeout, this, [this] { ScrollStep(); });
    // Gives the auto-repeat of a held slider track: PressSlider starts the timer at 500 ms, and
    // the first tick shortens it to 20 ms for the ticks that follow.
    connect(&m_trackTimer, &QTimer::timeout, this, [this] {
        m_trackTimer.setInterval(20);
        TrackStep();
    });
    // The keys of the commands that carry them in the menus work wherever the frame has focus.
    if (m_actionFor) {
        const std::pair<int, const char*> keys[] = {{33019, "Ctrl+W"}, {32840, "Ctrl+D"}, {32832, "Ctrl+R"}};
        for (const auto& [id, key] : keys)
            if (QAction* a = m_actionFor(id)) {
                // A shortcut the action already has is kept. Adding the action to this widget as
                // well is what makes its key known in the window that holds the bar.
                if (a->shortcut().isEmpty()) a->setShortcut(QKeySequence(QString::fromLatin1(key)));
                addAction(a);
            }
    }
    SyncButtons();
}

CColorBar::~CColorBar() {
    // The model must outlive the bar, since it is written to here. Without this line its next
    // change would call into a destroyed widget.
    if (m_pModel) m_pModel->onChanged = nullptr;
}

bool CColorBar::IsPaletteMode() const { return m_pModel && m_pModel->IsPaletteMode(); }

void CColorBar::resizeEvent(QResizeEvent*) {
    m_pHolder->setGeometry(4, 4, width() - 9, 28);
    // Back at full height, the bar forgets its failed requests, so the next shrink may ask again
    // up to three times.
    if (height() >= kHeight) m_nUnanswered = 0;
    else if (!m_bAskQueued && m_nUnanswered < 3) {
        // The request waits for the event loop, so that the docks are not resized from inside the
        // layout pass that sent this event. The flag folds several resizes into one request, and
        // giving this as the context drops the call if the bar is deleted first.
        m_bAskQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_bAskQueued = false;
            TakeWholeHeight();
        });
    }
}

// A dock column that shrinks takes its height from all its bars alike, and a column that grows
// gives nothing back to this bar; but its picture does not shrink. So the bar takes what it lacks
// from the other bars of its column, as far as they can spare it; only a frame too small for the
// whole column leaves it cut off below.
void CColorBar::TakeWholeHeight() {
    // Works on plain lists first, the docks of the column and the heights they should get, and
    // hands both to the frame in one call at the end.
    int lacking = kHeight - height();
    auto* dock = qobject_cast<QDockWidget*>(parentWidget());
    auto* frame = dock ? qobject_cast<QMainWindow*>(dock->parentWidget()) : nullptr;
    // Nothing can be taken when the bar is whole, or when its dock floats, is hidden or is not
    // directly inside a main window; a floating dock has no neighbours to take from.
    if (lacking <= 0 || !frame || dock->isFloating() || !dock->isVisible()) return;
    const Qt::DockWidgetArea area = frame->dockWidgetArea(dock);
    const QRect mine = dock->geometry();
    std::vector<QDockWidget*> column;
    std::vector<int> heights;
    for (QDockWidget* other : frame->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) {
        const QRect r = other->geometry();
        // One dock area can hold several columns side by side, so being in the same area is not
        // enough: a dock must also overlap this one horizontally. Hidden and floating docks take
        // no height in the column.
        if (!other->isVisible() || other->isFloating() || frame->dockWidgetArea(other) != area ||
            r.right() < mine.left() || r.left() > mine.right())
            continue;
        column.push_back(other);
        heights.push_back(r.height());
    }
    int given = 0;
    // For example, with 50 lacking and two docks that can spare 30 and 40, the first pass takes 40
    // and the second takes the last 10 from the other dock. Each pass ends either with nothing
    // lacking or with one donor used up, so the loop terminates.
    while (lacking > 0) {
        // The bar with the most to spare gives first.
        size_t donor = column.size();
        int most = 0;
        for (size_t i = 0; i < column.size(); ++i) {
            if (column[i] == dock) continue;
            // The larger of the layout's minimum and the explicitly set one is the floor; asking
            // for less would give a height the dock cannot take.
            const int least = std::max(column[i]->minimumSizeHint().height(), column[i]->minimumHeight());
            if (heights[i] - least > most) {
                most = heights[i] - least;
                donor = i;
            }
        }
        if (donor == column.size()) break;
        const int take = std::min(most, lacking);
        heights[donor] -= take;
        lacking -= take;
        given += take;
    }
    if (given == 0) return;
    // The bar gets just what the others gave up, so the sum of the heights stays the same and the
    // column does not need to grow.
    for (size_t i = 0; i < column.size(); ++i)
        if (column[i] == dock) heights[i] += given;
    // The column may be laid out again before it answers; a column that keeps not answering
    // is not asked again until the bar is whole once more.
    m_nUnanswered = height() == m_nAskedAt ? m_nUnanswered + 1 : 0;
    // Remembers the height at which the question was asked. If the bar still has that height next
    // time, the last request changed nothing and the count goes up; at 3 resizeEvent stops asking.
    // Any other height starts the count at 0.
    m_nAskedAt = height();
    frame->resizeDocks(QList<QDockWidget*>(column.begin(), column.end()), QList<int>(heights.begin(), heights.end()),
                       Qt::Vertical);
}

// The model calls this through onChanged. A change may have switched the mode, so the buttons are
// brought in line before the repaint.
void CColorBar::ModelChanged() {
    SyncButtons();
    update();
}

void CColorBar::SyncButtons() {
    const int mode = IsPaletteMode() ? 1 : 0;
    // Runs on every model change, so it returns early unless the mode has really switched;
    // rebuilding the toolbar each time would be wasted work.
    if (mode == m_nButtonMode || !m_actionFor) return;
    m_nButtonMode = mode;
    QToolBar* bar = m_pHolder->ToolBar();
    // Takes the actions off the toolbar without deleting them, so the same actions can be added
    // again after the next switch.
    bar->clear();
    // Load has the program's picture; the others take the bar's own.
    static const QImage strip = orv::ui::LoadPngPicture(QStringLiteral("COLORTOOLS"));
    static const std::pair<int, int> pictures[] = {{33140, 1}, {33139, 1}, {33019, 2},
                                                   {32840, 3}, {33162, 4}, {33317, 5}, {32832, 6}, {32932, 7}};
    for (const int id : mode ? kPaletteButtons : kNormalButtons) {
        QAction* a = m_actionFor(id);
        if (!a) continue;
        // The strip is a row of pictures 16 pixels wide, so index 6 for command 32832 is cut from
        // x 96. The two load commands keep the icon they came with, and so do all the others when
        // the strip could not be loaded.
        if (id != 33007 && id != 33006 && !strip.isNull())
            for (const auto& [command, index] : pictures)
                if (command == id) a->setIcon(QIcon(QPixmap::fromImage(strip.copy(16 * index, 0, 16, 15))));
        bar->addAction(a);
        if (QWidget* button = bar->widgetForAction(a)) button->setFixedSize(23, 22);
    }
}

// Lets one button, key or menu entry serve both modes: in palette mode a swatch command becomes
// its palette counterpart, such as 33007 turning into 33006. Nothing is mapped the other way, so
// 33006 outside palette mode still reaches OnLoadPalette, which checks the mode itself.
int CColorBar::CommandFor(int id, bool paletteMode) {
    if (!paletteMode) return id;
    switch (id) {
        case 33016: return 33015;
        case 33007: return 33006;
        case 33140: return 33139;
        case 32933: return 32932;
        default: return id;
    }
}

// ---------------------------------------------------------------------------------------------
// painting

QImage CColorBar::Picture() {
    // The buffer is kept between paints and made anew only when the size changes. The returned
    // QImage shares its pixels until the next Draw, when painting detaches them, so a picture the
    // caller holds does not change later.
    if (m_buffer.size() != size()) m_buffer = QImage(size(), QImage::Format_RGB32);
    Draw(m_buffer);
    return m_buffer;
}

void CColorBar::paintEvent(QPaintEvent*) {
    if (m_buffer.size() != size()) m_buffer = QImage(size(), QImage::Format_RGB32);
    Draw(m_buffer);
    QPainter(this).drawImage(0, 0, m_buffer);
}

void CColorBar::Draw(QImage& buffer) {
    QPainter p(&buffer);
    // Covers the whole buffer, which still holds the previous picture or, when new, undefined
    // pixels. The parts below are then laid out from the top left corner at fixed positions, so a
    // bar that is too short loses its lower parts.
    p.fillRect(buffer.rect(), palette().button());
    if (!m_pModel) return;
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    p.setFont(font);
    DrawGrid(p);
    DrawSliders(p);
    DrawColorBoxes(p);
    DrawInfo(p);
    DrawHtml(p);
}

void CColorBar::DrawGrid(QPainter& p) {
    const ColorBarModel& m = *m_pModel;
    const bool scrolling = m.IsScrolling();
    // While scrolling, two of the 16 rows give way to the arrow strips. Without them the cells run
    // from y 32 for 16 * 9 = 144 pixels; with them from y 41 for 14 * 9 = 126, between the strips
    // at 31 and 166.
    const int top = scrolling ? 41 : 32, rows = scrolling ? 14 : 16;
    // The offset counts rows, not cells: at offset 2 the top left cell shows index 32.
    const int first = 16 * m.EffectiveOffset();
    for (int cell = 0; cell < rows * 16; ++cell) {
        const int x = 5 + 9 * (cell % 16), y = top + 9 * (cell / 16);
        ColorCode rgb = 0, code = 0;
        // A false result means there is no entry behind the cell, so it gets plain grey over its 9
        // pixels. That starts one pixel further left than a colour cell does.
        if (!m.IndexToColor(first + cell, rgb, code)) {
            p.fillRect(x - 1, y - (scrolling ? 0 : 0), 9, 9, kMiddle);
            continue;
        }
        const QColor c = ColorRefToQColor(rgb & 0xFFFFFF);
        // A cell is 9 pixels wide: the light outline lies on offsets 0 to 7, the colour inside it
        // on 1 to 6, and the dark lines at offset 8 close the right and lower sides. The next cell
        // begins at offset 9, so nothing overlaps.
        Frame(p, QRect(x, y, 8, 8), m.GetMode() == 1 ? kWhite : ColorRefToQColor(LightenColor(rgb & 0xFFFFFF, 3)));
        p.fillRect(x + 1, y + 1, 6, 6, c);
        p.setPen(kDark);
        p.drawLine(x + 8, y + 1, x + 8, y + 8);
        p.drawLine(x + 1, y + 8, x + 8, y + 8);
    }
    if (scrolling) {
        const int offset = m.EffectiveOffset();
        for (const bool up : {true, false}) {
            const QRect r = up ? QRect(4, 31, 145, 10) : QRect(4, 166, 145, 10);
            const bool can = up ? offset > 0 : offset < m.MaxOffset();
            const bool pressed = m_pressedArrow == (up ? ArrowUp : ArrowDown);
            Frame(p, r, kDark);
            Frame(p, r.adjusted(1, 1, -1, -1), kWhite);
            p.fillRect(r.adjusted(2, 2, -2, -2), pressed ? kDark : can ? kMiddle : kLight);
            const QColor glyph = pressed ? kWhite : can ? QColor(Qt::black) : kMiddle;
            p.setPen(glyph);
            for (int i = 0; i < 4; ++i) {
                const int w = up ? i : 3 - i;
                p.drawLine(78 - w, r.top() + 3 + i, 78 + w, r.top() + 3 + i);
            }
        }
    }
    // Must follow the cells, because an empty cell of the first column is filled from x 4, which
    // is the frame's own left column.
    Frame(p, QRect(4, 31, 145, 145), kDark);
    // In mode 32 the opacity slider takes up this place, so the two pseudo-colour boxes are left
    // out there.
    if (m.GetMode() != 32) {
        for (const int kind : {1, 2}) {
            const QRect r = kind == 1 ? QRect(4, 179, 71, 16) : QRect(79, 179, 70, 16);
            Frame(p, r, kDark);
            Frame(p, r.adjusted(1, 1, -1, -1), kLight);
            FillPseudo(p, r.adjusted(2, 2, -2, -2), kind);
        }
    }
}

void CColorBar::DrawSliders(QPainter& p) {
    const ColorBarModel& m = *m_pModel;
    const ColorCode edited = m.Rgb(static_cast<ColorBarModel::Which>(m.m_nEditedColor));
    // Row 0 is the opacity and exists in mode 32 alone; rows 1 to 3 are the colour components. At
    // 17 pixels apart the rows start at y 184, 201, 218 and 235.
    for (int row = m.GetMode() == 32 ? 0 : 1; row <= 3; ++row) {
        const int y = 184 + 17 * row;
        // The opacity row stays usable even when the component sliders are off. PressSlider and
        // mouseMoveEvent apply the same condition, so the three places must agree.
        const bool enabled = row == 0 || m.m_bSlidersEnabled;
        const int max = m.SliderRowMax(row), value = enabled ? m.SliderRowValue(row) : 0;
        // The track: the component from 0 to its maximum with the others as they are.
        const QRect track(4, y, 118, 12);
        Frame(p, track, kDark);
        const QRect inner = track.adjusted(1, 3, -1, -3);
        if (!enabled) {
            p.fillRect(inner, kLight);
        } else {
            QLinearGradient g(inner.left(), 0, inner.right(), 0);
            // Hue runs through six sectors, HSL lightness through the colour to white.
            const int steps = row == 0 || m.m_nSliderMode == 0 ? 1 : row == 1 ? 6 : row == 3 ? 2 : 1;
            // Stop s lies at s / steps along the track and carries the component value max * s /
            // steps. With six steps, stop 3 sits in the middle with half the maximum; with one
            // step there are just the two ends, and the gradient fills in between.
            for (int s = 0; s <= steps; ++s) {
                const int v = max * s / steps;
                QColor c;
                if (row == 0) {
                    // A pseudo-colour has no RGB of its own, so the opacity track fades black in
                    // its place. The alpha alone varies from stop to stop, which is why the
                    // checkerboard is put down before the gradient.
                    c = ColorRefToQColor(ClassifyPseudoColor(edited) ? 0 : edited & 0xFFFFFF);
                    c.setAlpha(v);
                } else if (m.m_nSliderMode == 1) {
                    std::array<int, 3> hsl = m.m_nSliderValues;
                    // Replaces one component in a copy of the current values, so the track shows
                    // what moving this slider alone would give.
                    hsl[row - 1] = v;
                    c = ColorRefToQColor(HslToColor(static_cast<uint16_t>(hsl[0]), static_cast<uint16_t>(hsl[1]),
                                                    static_cast<uint16_t>(hsl[2])));
                } else {
                    std::array<int, 3> rgb = m.m_nSliderValues;
                    rgb[row - 1] = v;
                    c = QColor(rgb[0], rgb[1], rgb[2]);
                }
                g.setColorAt(static_cast<double>(s) / steps, c);
            }
            if (row == 0) FillPseudo(p, inner, 1);
            p.fillRect(inner, g);
        }
        // The thumb.
        const QRect thumb = ThumbRect(row, value, max);
        p.setPen(enabled ? kDark : kMiddle);
        p.setBrush(enabled ? kWhite : kLight);
        // What is drawn is narrower than what can be grabbed: ThumbRect is 22 pixels wide, and 8
        // on the left and 9 on the right are left off here, which makes the small thumb easier to
        // catch.
        p.drawRoundedRect(thumb.adjusted(8, 0, -9, -3), 2, 2);
        // The value box.
        const QRect box(127, y, 20, 11);
        const QColor face = palette().button().color();
        Frame(p, box.adjusted(-2, -2, 2, 2), ColorRefToQColor(DarkenColor(face.rgb() & 0xFFFFFF, enabled ? 3 : 1)));
        Frame(p, box.adjusted(-1, -1, 1, 1), face);
        if (enabled) {
            p.fillRect(box, kWhite);
            p.setPen(Qt::black);
            p.drawText(box, Qt::AlignCenter, QString::number(value));
        } else {
            p.fillRect(box, face);
        }
    }
}

// Painting, pressing and hovering all use this, so the thumb is grabbed where it is drawn. The
// left edge moves over 93 pixels: value 128 of 255 gives 128 * 93 / 255 = 46 after integer
// division, so x is 52. A maximum of 0 puts the thumb at the left end instead of dividing by zero.
QRect CColorBar::ThumbRect(int row, int value, int maximum) {
    const int y = 184 + 17 * row;
    return QRect(6 + (maximum > 0 ? value * 93 / maximum : 0), y + 2, 22, 12);
}

void CColorBar::DrawColorBoxes(QPainter& outer) {
    const ColorBarModel& m = *m_pModel;
    // The boxes are composed on an image of their own in local coordinates, and its top left 48 by
    // 42 pixels are then copied to (6, 257). Local (16, 13) thus appears at (22, 270) on the bar,
    // the coordinates AreaAt works with.
    QImage box(50, 44, QImage::Format_RGB32);
    QPainter p(&box);
    p.fillRect(box.rect(), kLight);
    // Box 1 is painted before box 0, so that box 0 lies on top where the two overlap. AreaAt
    // answers for the overlap in the same way.
    for (const int w : {1, 0}) {
        const QRect r = w == 1 ? QRect(16, 13, 32, 29) : QRect(0, 0, 32, 29);
        const auto which = static_cast<ColorBarModel::Which>(w);
        Frame(p, r, kDark);
        // The dark inner ring marks the box whose colour the sliders and the HTML field are
        // editing.
        Frame(p, r.adjusted(1, 1, -1, -1), m.m_nEditedColor == w ? kDark : kLight);
        Frame(p, r.adjusted(2, 2, -2, -2), kLight);
        FillColor(p, r.adjusted(3, 3, -3, -3), m.Rgb(which), m.Opacity(which));
    }
    // Reset: black over white; swap: a bent arrow.
    Frame(p, QRect(3, 34, 10, 8), kDark);
    p.fillRect(QRect(4, 35, 8, 6), kWhite);
    Frame(p, QRect(0, 31, 10, 8), kDark);
    p.fillRect(QRect(1, 32, 8, 6), Qt::black);
    p.setPen(kDark);
    p.drawPolyline(QPolygon({QPoint(34, 2), QPoint(41, 2), QPoint(43, 4), QPoint(43, 11)}));
    p.drawLine(35, 1, 37, 1), p.drawLine(36, 0, 37, 0), p.drawLine(35, 3, 37, 3), p.drawLine(36, 4, 37, 4);
    p.drawLine(41, 8, 41, 9), p.drawLine(42, 8, 42, 10), p.drawLine(45, 8, 45, 9), p.drawLine(44, 8, 44, 10);
    // Painting on the image has to be finished before the outer painter reads it.
    p.end();
    outer.drawImage(QPoint(6, 257), box, QRect(0, 0, 48, 42));
}

void CColorBar::DrawInfo(QPainter& p) {
    const ColorBarModel& m = *m_pModel;
    // What the mouse points at goes before the model's own read-out; when m_hover is empty the
    // edited colour's values appear again.
    const Info info = m_hover ? *m_hover
                              : Info{m.m_nInfoKind, static_cast<int>(m.m_nInfoColor), m.m_nInfoAlpha, m.m_nInfoIndex};
    static const uint32_t labels[3] = {55907, 55905, 55904};
    // The kind decides the fourth line: 1 shows the alpha, 2 shows the index counted from 1, so
    // index 0 reads as 1, and 0 leaves the line blank. Kind 3 blanks all four lines, labels
    // included.
    const int values[4] = {GetRValue(info.color), GetGValue(info.color), GetBValue(info.color),
                           info.kind == 1 ? info.alpha : info.index + 1};
    for (int line = 0; line < 4; ++line) {
        const int y = 255 + 10 * line;
        const QRect label(54, y, 18, 10), value(74, y, 22, 10);
        p.fillRect(label, kLight);
        p.setPen(kDark);
        const uint32_t id = line < 3 ? labels[line] : info.kind == 1 ? 55903 : info.kind == 2 ? 55906 : 0;
        if (id && info.kind != 3 && (line < 3 || info.kind == 1 || info.kind == 2))
            p.drawText(label, Qt::AlignRight | Qt::AlignVCenter, BarString(id));
        if (info.kind == 3 || (line == 3 && info.kind == 0)) continue;
        p.setPen(ColorRefToQColor(DarkenColor(0x877C78, 3)));
        p.drawText(value, Qt::AlignCenter, QString::number(values[line]));
    }
}

void CColorBar::DrawHtml(QPainter& p) {
    const ColorBarModel& m = *m_pModel;
    const QRect label(98, 255, 50, 15), text(100, 268, 47, 11);
    p.fillRect(label, kLight);
    p.setPen(kDark);
    p.drawText(label, Qt::AlignCenter, QStringLiteral("HTML:"));
    // An empty text means that the edited colour has no code. That one condition greys the field
    // and both buttons, matching ClickArea, which refuses clicks on them for a pseudo-colour.
    const std::string html = m.EditedHtml();
    const QColor face = palette().button().color();
    Frame(p, text.adjusted(-2, -2, 2, 2), ColorRefToQColor(DarkenColor(face.rgb() & 0xFFFFFF, html.empty() ? 1 : 3)));
    Frame(p, text.adjusted(-1, -1, 1, 1), face);
    if (html.empty()) {
        p.fillRect(text, kLight);
    } else {
        p.fillRect(text, kWhite);
        p.setPen(Qt::black);
        p.drawText(text, Qt::AlignCenter, QString::fromStdString(html));
    }
    // Copy and paste: two pages, greyed for a pseudo-colour.
    p.fillRect(QRect(103, 283, 45, 20), face);
    for (const int x : {103, 127}) {
        const QColor ink = html.empty() ? kMiddle : kDark;
        p.setPen(ink);
        p.setBrush(html.empty() ? kLight : kWhite);
        p.drawRect(x + 3, x == 103 ? 285 : 287, 9, 11);
        p.drawRect(x + 7, x == 103 ? 289 : 285, 9, 11);
        if (x == 127) p.fillRect(x + 9, 287, 6, 2, ink);
    }
}

// ---------------------------------------------------------------------------------------------
// mouse

CColorBar::Area CColorBar::AreaAt(const QPoint& p) const {
    // The strips are clickable only while they are drawn. Otherwise the same points fall through
    // to the grid, whose rows then reach up there.
    if (m_pModel->IsScrolling()) {
        if (Inside(p, 4, 31, 149, 41)) return ArrowUp;
        if (Inside(p, 4, 166, 149, 176)) return ArrowDown;
    }
    if (Inside(p, 4, 286, 16, 296)) return Reset;
    if (Inside(p, 38, 255, 52, 265)) return Swap;
    if (Inside(p, 96, 255, 146, 278)) return HtmlText;
    if (Inside(p, 101, 281, 117, 297)) return CopyButton;
    if (Inside(p, 124, 282, 141, 297)) return PasteButton;
    if (Inside(p, 4, 255, 35, 283)) return FgBox;
    // The background box shows as an L below and to the right of the foreground box, hence two
    // rectangles. A point in the overlap, such as (30, 275), has already been taken by FgBox
    // above.
    if (Inside(p, 20, 284, 51, 296) || Inside(p, 36, 268, 51, 296)) return BgBox;
    return None;
}

int CColorBar::SliderRowAt(const QPoint& p) const {
    // A row answers on 14 of its 17 pixels, so y 184 to 197 is the first row and 198 to 200 belong
    // to none. Disabled rows are returned too; callers check m_bSlidersEnabled themselves.
    for (int row = m_pModel->GetMode() == 32 ? 0 : 1; row <= 3; ++row) {
        const int y = 184 + 17 * row;
        if (Inside(p, 4, y, 149, y + 14)) return row;
    }
    return -1;
}

// Handles a press on the value box, the thumb or the track, tried in that order, and returns true
// when one of them took it. On false the callers go on to the other areas and the grid.
bool CColorBar::PressSlider(const QPoint& pos, Qt::KeyboardModifiers) {
    ColorBarModel& m = *m_pModel;
    const int row = SliderRowAt(pos);
    if (row < 0 || (row > 0 && !m.m_bSlidersEnabled)) return false;
    const int y = 184 + 17 * row, max = m.SliderRowMax(row), value = m.SliderRowValue(row);
    if (Inside(pos, 127, y, 149, y + 12)) {
        static const uint32_t rgbLabels[4] = {55200, 55201, 55198, 55196};
        static const uint32_t hsbLabels[4] = {55200, 55199, 55202, 55197};
        CEnterValueDlg dlg(window());
        dlg.m_strLabel = BarString(m.m_nSliderMode == 1 ? hsbLabels[row] : rgbLabels[row]);
        dlg.m_nValue = value;
        if (dlg.DoModal() == IDOK) {
            // A value the model refuses is answered with a beep, and the dialog is not opened
            // again.
            if (!m.EnterSliderValue(row, dlg.m_nValue)) QApplication::beep();
        }
        update();
        return true;
    }
    const QRect thumb = ThumbRect(row, value, max);
    if (thumb.contains(pos)) {
        m_nDragRow = row;
        m_nDragStartX = pos.x();
        m_nDragStartValue = value;
        // During the drag the read-out must follow the colour being changed, so the hover values
        // are dropped and switched off; the release switches them on again.
        m_bHover = false;
        m_hover.reset();
        // The hold lasts for the whole gesture and is lifted in mouseReleaseEvent. The mouse grab
        // makes sure that moves and the release arrive even when the pointer leaves the bar.
        m.HoldPaletteWrites(true);
        grabMouse();
        return true;
    }
    if (pos.x() < 123) {
        m_nTrackRow = row;
        // The direction is fixed at the press: left of the thumb counts down, otherwise up. One
        // step happens at once and the timer brings the rest, until the button is released or the
        // range ends, even if the thumb passes the pointer.
        m_nTrackDelta = pos.x() < thumb.left() ? -1 : 1;
        m.HoldPaletteWrites(true);
        TrackStep();
        m_trackTimer.setInterval(500);
        m_trackTimer.start();
        return true;
    }
    return false;
}

void CColorBar::TrackStep() {
    if (m_nTrackRow < 0) return;
    ColorBarModel& m = *m_pModel;
    const int v = m.SliderRowValue(m_nTrackRow) + m_nTrackDelta;
    // A step beyond either end is dropped and the timer simply runs on without effect until the
    // release.
    if (v >= 0 && v <= m.SliderRowMax(m_nTrackRow)) m.SetSliderRowValue(m_nTrackRow, v);
}

// Steps one row from the effective offset, the one the grid is drawn with. The offset is written
// straight into the model, so the repaint is requested here. With no arrow pressed nothing moves.
void CColorBar::ScrollStep() {
    ColorBarModel& m = *m_pModel;
    const int offset = m.EffectiveOffset();
    if (m_pressedArrow == ArrowUp && offset > 0) m.m_nSwatchOffset = offset - 1;
    if (m_pressedArrow == ArrowDown && offset < m.MaxOffset()) m.m_nSwatchOffset = offset + 1;
    update();
}

bool CColorBar::ClickArea(const QPoint& pos, bool doubleClick) {
    ColorBarModel& m = *m_pModel;
    switch (AreaAt(pos)) {
        case ArrowUp:
        case ArrowDown:
            // Has to be set before ScrollStep, which reads it to find the direction. The first row
            // moves at once, and the timer repeats the step until mouseReleaseEvent stops it.
            m_pressedArrow = AreaAt(pos);
            ScrollStep();
            m_scrollTimer.start();
            return true;
        case Reset: m.SetDefaultColors(); return true;
        case Swap: m.Swap(); return true;
        case HtmlText:
            if (m.IsEditedPseudo()) return false;
            OnSpecifyHtml();
            return true;
        case CopyButton:
            if (m.IsEditedPseudo()) return false;
            OnCopyHtml();
            return true;
        case PasteButton:
            if (m.IsEditedPseudo()) return false;
            OnPasteHtml();
            return true;
        case FgBox:
        case BgBox: {
            const int w = AreaAt(pos) == FgBox ? ColorBarModel::FG : ColorBarModel::BG;
            // Qt delivers an ordinary press before the double click, and that press has already
            // made this box the edited one. The second click therefore finds it chosen and opens
            // the colour picker.
            if (doubleClick && m.m_nEditedColor == w) {
                EditColorBox(w);
            } else {
                m.m_nEditedColor = w;
                // Choosing the other box writes the field directly, so the sliders and the
                // read-out have to be loaded from the new colour here.
                m.UpdateSlidersAndInfo();
                update();
            }
            return true;
        }
        case None: break;
    }
    return false;
}

void CColorBar::mousePressEvent(QMouseEvent* event) {
    if (!m_pModel) return;
    const QPoint pos = event->position().toPoint();
    ColorBarModel& m = *m_pModel;
    // A gesture whose release never came still reaches the view.
    if (m_nDragRow < 0 && m_nTrackRow < 0) m.HoldPaletteWrites(false);
    if (event->button() == Qt::LeftButton) {
        // The sliders and buttons are asked before the grid. In the grid the left button sets the
        // foreground and the right button the background; a right press outside it opens the menu.
        if (PressSlider(pos, event->modifiers()) || ClickArea(pos, false)) return;
        const int index = m.GridHitTest(pos.x(), pos.y());
        if (index >= 0) m.SelectGridIndex(ColorBarModel::FG, index);
    } else if (event->button() == Qt::RightButton) {
        const int index = m.GridHitTest(pos.x(), pos.y());
        if (index >= 0) {
            m.SelectGridIndex(ColorBarModel::BG, index);
            return;
        }
        const QPoint global = event->globalPosition().toPoint();
        const QScreen* screen = QGuiApplication::screenAt(global);
        // On the right half of the screen the menu opens to the left of the pointer, where there
        // is more room. If no screen is found it opens to the right.
        const bool rightHalf = screen && global.x() > screen->geometry().center().x();
        ShowColorMenu(global, rightHalf);
    }
}

void CColorBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    if (m_pressedArrow != None) {
        m_pressedArrow = None;
        m_scrollTimer.stop();
        update();
    }
    if (m_nTrackRow >= 0) {
        m_nTrackRow = -1;
        m_trackTimer.stop();
        // The hold is lifted before the values are saved, here as well as at the end of a drag.
        // The model needs no null test, because PressSlider sets these rows and is reached only
        // with a model.
        m_pModel->HoldPaletteWrites(false);
        m_pModel->SaveCurrentValues();
    }
    if (m_nDragRow >= 0) {
        m_nDragRow = -1;
        releaseMouse();
        m_pModel->HoldPaletteWrites(false);
        m_bHover = true;
        m_pModel->SaveCurrentValues();
        update();
    }
}

void CColorBar::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pModel) return;
    ColorBarModel& m = *m_pModel;
    const QPoint pos = event->position().toPoint();
    if (m_nDragRow >= 0) {
        const bool coarse = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
        const int max = m.SliderRowMax(m_nDragRow);
        // The value is worked out from where the drag began and the whole distance since, not from
        // move to move, so rounding does not add up and going back to the start point means
        // distance 0 again.
        m.SetSliderRowValue(m_nDragRow,
                            ColorBarModel::SliderDragValue(m_nDragStartValue, pos.x() - m_nDragStartX, max, coarse));
        return;
    }
    // Cursor and hover read-out.
    const int index = m.GridHitTest(pos.x(), pos.y());
    const int row = SliderRowAt(pos);
    // The cursor goes by the most specific target: first the thumb, then a grid cell, then
    // whatever else can be clicked. A disabled slider row does not count.
    if (row >= 0 && (row == 0 || m.m_bSlidersEnabled) &&
        ThumbRect(row, m.SliderRowValue(row), m.SliderRowMax(row)).contains(pos))
        setCursor(GetAppCursor5200());
    else if (index >= 0)
        setCursor(GetAppCursor5222());
    else if ((row >= 0 && (row == 0 || m.m_bSlidersEnabled)) || AreaAt(pos) != None)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    if (!m_bHover) return;
    std::optional<Info> hover;
    if (index >= 0) {
        ColorCode rgb = 0, code = 0;
        const bool pseudo = index == kIndexTransparent || index == kIndexInverse;
        // The two pseudo-colours and cells without an entry have no numbers to show, so kind 3
        // blanks the read-out.
        if (pseudo || !m.IndexToColor(index, rgb, code))
            hover = Info{3, 0, 0, index};
        else
            hover = Info{m.IsPaletteMode() ? 2 : m.GetMode() == 32 ? 1 : 0, static_cast<int>(rgb), m.m_nOpacityValue,
                         index};
    }
    const bool changed = hover.has_value() != m_hover.has_value() ||
                         (hover && (hover->kind != m_hover->kind || hover->color != m_hover->color ||
                                    hover->alpha != m_hover->alpha || hover->index != m_hover->index));
    m_hover = hover;
    // Repaints only when the read-out differs from the last one, as moves arrive for every pixel.
    // The rectangle covers the labels and values of DrawInfo, x 54 to 95 and y 255 to 294, so it
    // must grow if they do.
    if (changed) update(54, 255, 44, 40);
}

void CColorBar::leaveEvent(QEvent*) {
    if (m_hover) {
        m_hover.reset();
        update();
    }
}

// Qt sends this in place of the second press, so sliders and buttons are handled here just like a
// press; otherwise every other click of a fast series would be lost.
void CColorBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!m_pModel) return;
    ColorBarModel& m = *m_pModel;
    const QPoint pos = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    if (!left && event->button() != Qt::RightButton) return;
    if (left && (PressSlider(pos, event->modifiers()) || ClickArea(pos, true))) return;
    const int index = m.GridHitTest(pos.x(), pos.y());
    if (index < 0) {
        // Outside the grid a right double click has no meaning of its own and acts as one more
        // right press, which opens the menu.
        if (!left) mousePressEvent(event);
        return;
    }
    EditGridEntry(left ? ColorBarModel::FG : ColorBarModel::BG, index, event->modifiers());
}

void CColorBar::EditGridEntry(int w, int index, Qt::KeyboardModifiers mods) {
    ColorBarModel& m = *m_pModel;
    const auto which = static_cast<ColorBarModel::Which>(w);
    // In mode 1 and for the pseudo-colours there is nothing to edit, so the double click merely
    // selects.
    if (m.GetMode() == 1 || index == kIndexTransparent || index == kIndexInverse) {
        m.SelectGridIndex(which, index);
        return;
    }
    if (m.IsPaletteMode()) {
        ColorCode rgb = 0, code = 0;
        if (!m.IndexToColor(index, rgb, code)) return;
        uint32_t chosen = rgb;
        // The entry is changed before it is selected, so the selection takes up the new colour.
        // Cancelling the picker leaves the entry alone but still selects it.
        if (RunColorPicker(rgb, &chosen, window()) && chosen != rgb) m.SetPaletteEntry(index, chosen);
        m.SelectGridIndex(which, index);
        m.SaveCurrentValues();
        return;
    }
    CColorSwatch* s = m.m_swatches.GetAt(index);
    if (!s) return;
    // With Shift or Ctrl held the swatch is renamed, and neither its colour nor the selection
    // changes.
    if (mods & (Qt::ShiftModifier | Qt::ControlModifier)) {
        OnRenameSwatch(index);
        return;
    }
    uint32_t chosen = s->GetColor();
    if (RunColorPicker(s->GetColor(), &chosen, window()) && chosen != s->GetColor()) {
        s->m_nRed = GetRValue(chosen), s->m_nGreen = GetGValue(chosen), s->m_nBlue = GetBValue(chosen);
    }
    m.SelectGridIndex(which, index);
    m.SaveCurrentValues();
}

void CColorBar::EditColorBox(int w) {
    ColorBarModel& m = *m_pModel;
    const int index = m.Index(static_cast<ColorBarModel::Which>(w));
    if (m.GetMode() == 1 || index == kIndexTransparent || index == kIndexInverse) return;
    const ColorCode rgb = m.Rgb(static_cast<ColorBarModel::Which>(w)) & 0xFFFFFF;
    uint32_t chosen = rgb;
    if (RunColorPicker(rgb, &chosen, window()) && chosen != rgb) {
        m.m_nEditedColor = w;
        // The picker chooses a colour without an opacity, so the current one is kept across
        // SetEditedColor and put back afterwards.
        const int opacity = m.m_nOpacityValue;
        m.SetEditedColor(chosen);
        m.m_nOpacityValue = opacity;
    }
    m.UpdateSlidersAndInfo();
    m.SaveCurrentValues();
    update();
}

QString CColorBar::ToolTipAt(const QPoint& pos) const {
    const ColorBarModel& m = *m_pModel;
    const bool trueColor = m.GetMode() == 32, hsb = m.m_nSliderMode == 1;
    // In mode 32 both halves belong to the one opacity slider and share a text; in the other modes
    // they are the two pseudo-colour boxes, each with its own.
    if (Inside(pos, 4, 180, 76, 197)) return BarString(trueColor ? 55894 : 55899);
    if (Inside(pos, 77, 180, 148, 197)) return BarString(trueColor ? 55894 : 55893);
    if (Inside(pos, 4, 200, 148, 215)) return BarString(hsb ? 55892 : 55895);
    if (Inside(pos, 4, 217, 148, 232)) return BarString(hsb ? 55896 : 55890);
    if (Inside(pos, 4, 234, 148, 250)) return BarString(hsb ? 55887 : 55886);
    if (Inside(pos, 60, 254, 91, 294)) return BarString(55898);
    switch (AreaAt(pos)) {
        case HtmlText: return BarString(55891);
        case CopyButton: return BarString(55902);
        case PasteButton: return BarString(55908);
        case FgBox: return BarString(55889);
        case BgBox: return BarString(55885);
        case Swap: return BarString(55897);
        case Reset: return BarString(55888);
        default: break;
    }
    const int index = m.GridHitTest(pos.x(), pos.y());
    ColorCode rgb = 0, code = 0;
    // Points outside the grid, the pseudo-colours and empty cells give an empty text, which
    // event() takes as a reason to hide the tip.
    if (index < 0 || index == kIndexTransparent || index == kIndexInverse || !m.IndexToColor(index, rgb, code))
        return {};
    if (m.GetMode() == 1) return QString::asprintf(orv::LoadString(55500).c_str(), index, index);
    // The text from the string table serves as the format, so its placeholders must match the
    // number and types of the arguments given here. The index is shown counted from 1.
    if (m.IsPaletteMode())
        return QString::asprintf(orv::LoadString(55148).c_str(), index + 1, ColorToHtml(rgb & 0xFFFFFF).c_str());
    const CColorSwatch* s = m.m_swatches.GetAt(index);
    return s ? QString::fromStdString(s->GetDisplayName()).left(80) : QString();
}

bool CColorBar::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip && m_pModel) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = ToolTipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // The event is reported as handled even without a text; a tip left from another spot has
        // been hidden by then.
        return true;
    }
    return QWidget::event(e);
}

void CColorBar::ShowColorMenu(const QPoint& global, bool rightAligned) {
    if (!m_menuFactory) return;
    // The menu is made with this bar as parent, so it can be deleted while exec() runs its own
    // event loop. QPointer turns null in that case, and the delete afterwards then does nothing.
    QPointer<QMenu> menu = m_menuFactory(IsPaletteMode() ? 29 : 28, this);
    if (!menu) return;
    const QSize size = menu->sizeHint();
    // The menu's commands open dialogs of their own (Load Swatches asks for a file, then how to
    // load it) and run inside exec(): the menu is deleted only once its command has returned.
    menu->exec(rightAligned ? global - QPoint(size.width(), 0) : global);
    delete menu;
}

// ---------------------------------------------------------------------------------------------
// commands

bool CColorBar::hasCommandHandler(int id) const {
    // Lists the swatch ids and their palette counterparts alike, because menus may send either. A
    // command added to onCommand must be listed here too, or it is turned away before the switch.
    switch (id) {
        case 33317: case 33019: case 33016: case 33122: case 32840: case 33133: case 33007: case 33140:
        case 32933: case 33135: case 32940: case 33162: case 32832: case 33318: case 33215: case 33015:
        case 33006: case 33139: case 32932:
            return m_pModel != nullptr;
        default: return false;
    }
}

bool CColorBar::onCommand(int id) {
    if (!m_pModel || !hasCommandHandler(id)) return false;
    ColorBarModel& m = *m_pModel;
    // The switch works on the translated id, so the palette cases are reached from the shared
    // buttons and keys as well as from their own ids.
    switch (CommandFor(id, m.IsPaletteMode())) {
        case 33317: {
            const QPoint global = QCursor::pos();
            const QScreen* screen = QGuiApplication::screenAt(global);
            const bool rightHalf = screen && global.x() > screen->geometry().center().x();
            ShowColorMenu(global + QPoint(rightHalf ? 10 : -10, 10), rightHalf);
            break;
        }
        case 33019: OnNewSwatch(); break;
        case 33016: OnModifySwatch(); break;
        case 33122: OnRenameSwatch(m.Index(static_cast<ColorBarModel::Which>(m.m_nEditedColor))); break;
        case 32840: OnDeleteSwatch(); break;
        case 33133: OnResetSwatches(); break;
        case 33007: OnLoadSwatches(); break;
        case 33140: OnSaveSwatches(); break;
        case 32933: OnSwatchGradient(); break;
        case 33135: m.SetSliderMode(0); break;
        case 32940: m.SetSliderMode(1); break;
        case 33162: m.SetSliderMode(m.m_nSliderMode == 1 ? 0 : 1); break;
        case 32832: OnCopyHtml(); break;
        case 33318: OnPasteHtml(); break;
        case 33215: OnSpecifyHtml(); break;
        case 33015: OnModifyPaletteEntry(); break;
        case 33006: OnLoadPalette(); break;
        case 33139: OnSavePalette(); break;
        case 32932: OnPaletteGradient(); break;
        default: return false;
    }
    // Repaints after every handled command, including one whose dialog was cancelled, so handlers
    // that change the model quietly need not do it themselves.
    update();
    return true;
}

bool CColorBar::onUpdateCommand(int id, CCmdUI& ui) {
    if (!m_pModel || !hasCommandHandler(id)) return false;
    const ColorBarModel& m = *m_pModel;
    const bool palette = m.IsPaletteMode(), mono = m.GetMode() == 1;
    const auto edited = static_cast<ColorBarModel::Which>(m.m_nEditedColor);
    const int index = m.Index(edited);
    const bool pseudoIndex = index == kIndexTransparent || index == kIndexInverse;
    switch (CommandFor(id, palette)) {
        case 33317: case 33133: case 33140: ui.Enable(true); break;
        case 33019: case 33016: case 33122: case 32933: ui.Enable(m.CanEditSwatches()); break;
        // The last swatch cannot be deleted; OnDeleteSwatch checks this again, since a command can
        // also arrive without its button.
        case 32840: ui.Enable(m.CanEditSwatches() && m.m_swatches.GetSize() != 1); break;
        case 33007: ui.Enable(!palette && !mono); break;
        case 33135: ui.Enable(true), ui.SetCheck(m.m_nSliderMode == 0 ? 1 : 0); break;
        case 32940: case 33162: ui.Enable(true), ui.SetCheck(m.m_nSliderMode == 1 ? 1 : 0); break;
        case 32832: ui.Enable(ClassifyPseudoColor(m.Rgb(edited)) == 0); break;
        // What the clipboard announced: reading it here would wait on its owner at every update.
        case 33318: ui.Enable(!m.IsEditedPseudo() && orv::ui::ClipboardOffersText()); break;
        case 33215: ui.Enable(!m.IsEditedPseudo()); break;
        case 33015: ui.Enable(palette && !pseudoIndex); break;
        case 33006: case 33139: ui.Enable(palette); break;
        case 32932:
            // A ramp needs a real palette entry at both ends, so neither the foreground nor the
            // background may be a pseudo-colour.
            ui.Enable(palette && !pseudoIndex && m.Index(ColorBarModel::FG) != kIndexTransparent &&
                      m.Index(ColorBarModel::FG) != kIndexInverse && m.Index(ColorBarModel::BG) != kIndexTransparent &&
                      m.Index(ColorBarModel::BG) != kIndexInverse);
            break;
        default: return false;
    }
    return true;
}

// Closes a command that replaced colours: the sliders are loaded from the new state first, and
// then the values are saved.
void CColorBar::Finish() {
    m_pModel->UpdateSlidersAndInfo();
    m_pModel->SaveCurrentValues();
    update();
}

void CColorBar::OnNewSwatch() {
    ColorBarModel& m = *m_pModel;
    if (!m.CanEditSwatches()) return;
    const int index = m.Index(static_cast<ColorBarModel::Which>(m.m_nEditedColor));
    // The dialog starts from the selected swatch. Where the index has no swatch, the colour and
    // name of the last time are offered; the location is always the last one confirmed.
    if (const CColorSwatch* s = m.m_swatches.GetAt(index)) {
        m_crNewColor = s->GetColor();
        m_strNewName = QString::fromStdString(s->m_strName);
    }
    CAddSwatchDlg dlg(window());
    dlg.m_crColor = m_crNewColor;
    dlg.m_strName = m_strNewName;
    dlg.m_nLocation = m_nNewLocation;
    if (dlg.DoModal() != IDOK) return;
    m_crNewColor = dlg.m_crColor, m_strNewName = dlg.m_strName, m_nNewLocation = dlg.m_nLocation;
    m.AddSwatch(dlg.m_crColor, dlg.m_strName.toStdString(), dlg.m_nLocation != 0);
}

void CColorBar::OnModifySwatch() {
    ColorBarModel& m = *m_pModel;
    if (!m.CanEditSwatches()) return;
    const int index = m.Index(static_cast<ColorBarModel::Which>(m.m_nEditedColor));
    const CColorSwatch* s = m.m_swatches.GetAt(index);
    if (!s) return;
    uint32_t chosen = s->GetColor();
    // Picking the same colour again counts as no change, just like cancelling.
    if (!RunColorPicker(s->GetColor(), &chosen, window()) || chosen == s->GetColor()) return;
    m.ModifySwatchColor(index, chosen);
}

void CColorBar::OnRenameSwatch(int index) {
    ColorBarModel& m = *m_pModel;
    if (!m.CanEditSwatches()) return;
    CColorSwatch* s = m.m_swatches.GetAt(index);
    if (!s) return;
    CSwatchNameDlg dlg(window());
    dlg.m_strName = QString::fromStdString(s->m_strName);
    if (dlg.DoModal() == IDOK) s->m_strName = dlg.m_strName.toStdString();
}

void CColorBar::OnDeleteSwatch() {
    ColorBarModel& m = *m_pModel;
    const int index = m.Index(static_cast<ColorBarModel::Which>(m.m_nEditedColor));
    const CColorSwatch* s = m.m_swatches.GetAt(index);
    if (!m.CanEditSwatches() || !s || m.m_swatches.GetSize() <= 1) return;
    const QString question =
        QString::asprintf(orv::LoadString(55134).c_str(), index + 1, s->GetDisplayName().c_str());
    if (AppMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    m.DeleteEditedSwatch();
}

void CColorBar::OnSwatchGradient() {
    ColorBarModel& m = *m_pModel;
    if (!m.CanEditSwatches()) return;
    const int fg = m.Index(ColorBarModel::FG);
    const CColorSwatch* to = m.m_swatches.GetAt(m.Index(ColorBarModel::BG));
    // Toward the transparent colour the ramp keeps the other end's colour (the background's
    // when the foreground is transparent, the foreground's when the background is).
    const CColorSwatch* from = fg == kIndexTransparent && to
                                   ? to
                                   : m.m_swatches.GetAt(fg == kIndexTransparent || fg == kIndexInverse ? 0 : fg);
    CSwatchGradientDlg dlg(window());
    dlg.m_nSteps = m_nGradientSteps;
    dlg.m_nLocation = m_nGradientLocation;
    dlg.m_crFrom = from ? from->GetColor() : 0;
    // When the background is no swatch, both ends start with the same colour, so m_crFrom must be
    // set before this line. With the foreground transparent and swatch 5 as background, both ends
    // start as swatch 5; an inverse foreground starts from swatch 0.
    dlg.m_crTo = to ? to->GetColor() : dlg.m_crFrom;
    if (dlg.DoModal() != IDOK) return;
    m_nGradientSteps = dlg.m_nSteps, m_nGradientLocation = dlg.m_nLocation;
    m.AddSwatchGradient(dlg.m_nSteps, dlg.m_crFrom, dlg.m_crTo, dlg.m_nLocation == 1);
}

// Callers read three answers: IDYES and IDNO go on and become the true or false passed to
// TakeSwatches, and anything else calls the command off.
int CColorBar::AskReplace(const QString& text) {
    CReplaceSwatchesDlg dlg(window());
    dlg.m_strText = text;
    return dlg.DoModal();
}

namespace {

// A text of the string table with its one "%s" filled.
QString WithName(uint32_t id, const QString& name) {
    return orv::ToQString(orv::FormatText(orv::LoadString(id), {orv::ToStdString(name)}));
}

}  // namespace

QString CColorBar::AskFile(bool save, const char* key, const char* fallback, const char* extension, uint32_t filterId,
                           uint32_t titleId) {
    CProfileStore& profile = GetAppProfile();
    QString folder = profile.GetProfileString(QStringLiteral("folders"), QString::fromLatin1(key));
    if (folder.isEmpty()) folder = SwatchFolderDefault(m_strDataFolder, fallback);
    const QString filter = ToQtFileFilter(BarString(filterId));
    const QString title = BarString(titleId);
    // The dialog starts in the folder; the process's current folder is left alone.
    QString ended = folder;
    // Shows the dialog once and reports whether a name was chosen. It is a lambda because the
    // overwrite question may need to run it again; ended lives outside it, so a repeated dialog
    // opens in the folder where the last one closed.
    const auto choose = [&](QString& chosen) {
        chosen.clear();
        if (g_colorBarFileHook) {
            chosen = g_colorBarFileHook(save, ended, filter, title);
        } else {
            QFileDialog dialog(window(), title, ended, filter);
            dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
            // An existing file is asked about below, where the answer is looked at again.
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
            // A name typed without an extension gets the file kind's own.
            dialog.setDefaultSuffix(QString::fromLatin1(extension));
            if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) chosen = dialog.selectedFiles().front();
            ended = dialog.directory().absolutePath();
        }
        if (!chosen.isEmpty()) ended = QFileInfo(chosen).absolutePath();
        return !chosen.isEmpty();
    };
    QString chosen;
    if (!save) {
        choose(chosen);
    } else {
        // Yes covers the file the question showed: one changed while asked is asked about again,
        // one made read-only or a folder meanwhile is refused in words.
        COverwriteTarget target;
        // A false result means that no target was settled, so the name is cleared and the callers
        // see the same empty string as after a cancel.
        if (!ChooseOverwriteTarget(target, chosen, choose, [](const QString& path) {
                return AppMessageBox(WithName(55279, QDir::toNativeSeparators(path)), MB_YESNO | MB_ICONQUESTION);
            }))
            chosen.clear();
    }
    // The folder the dialog ended in is the next one's start, whatever the answer.
    profile.WriteProfileString(QStringLiteral("folders"), QString::fromLatin1(key), ended);
    return chosen;
}

bool CColorBar::LoadColorFile(const QString& path, CSwatches& out) {
    // A file that loads but holds no colours counts as a failure. The message is shown here, so
    // callers just return.
    if (out.LoadFile(orv::QStringToPath(path).string()) && out.GetSize() > 0) return true;
    AppMessageBoxId(55231, MB_OK | MB_ICONHAND);
    return false;
}

void CColorBar::OnLoadSwatches() {
    ColorBarModel& m = *m_pModel;
    if (m.IsPaletteMode() || m.GetMode() == 1) return;
    const QString path = AskFile(false, "CurrentOpenSwatchesDirectory", "Color Swatches/", "vtco", 55837, 55548);
    if (path.isEmpty()) return;
    const int answer = AskReplace(path);
    if (answer != IDYES && answer != IDNO) return;
    // Read into a separate list, so a file that cannot be loaded leaves the model's swatches as
    // they were.
    CSwatches loaded;
    if (!LoadColorFile(path, loaded)) return;
    m.TakeSwatches(loaded, answer == IDYES);
    Finish();
}

// Returns true only when the file has been written; a cancelled dialog, an unsuitable name and a
// failed write all give false.
bool CColorBar::OnSaveSwatches() {
    const QString path = AskFile(true, "CurrentSaveSwatchesDirectory", "Color Swatches/", "vtco", 55838, 55770);
    if (path.isEmpty()) return false;
    // The file is written in the kind its name says, one Load Swatches reads back.
    const ColorFileKind kind = ColorFileKindOfName(orv::QStringToPath(path).string());
    if (kind != ColorFileKind::swatches && kind != ColorFileKind::jasc) {
        AppMessageBox(WithName(62885, path), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A failed write is told (the file is left as it was).
    if (m_pModel->m_swatches.SaveFileAs(orv::QStringToPath(path).string(), kind)) return true;
    AppMessageBox(WithName(55911, path), MB_OK | MB_ICONHAND);
    return false;
}

void CColorBar::OnResetSwatches() {
    const int answer = AskReplace(BarString(55151));
    if (answer != IDYES && answer != IDNO) return;
    CSwatches defaults;
    defaults.ResetToDefault();
    // An empty default list is treated like a failed load, so that replacing cannot leave the bar
    // without swatches.
    if (defaults.GetSize() == 0) {
        AppMessageBoxId(55231, MB_OK | MB_ICONHAND);
        return;
    }
    m_pModel->TakeSwatches(defaults, answer == IDYES);
    Finish();
}

void CColorBar::OnCopyHtml() {
    const std::string html = m_pModel->EditedHtml();
    // A pseudo-colour has no code, and the clipboard keeps what it held.
    if (html.empty()) return;
    QGuiApplication::clipboard()->setText(QString::fromStdString(html));
}

void CColorBar::OnPasteHtml() {
    if (m_pModel->IsEditedPseudo()) return;
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty()) return;
    if (m_pModel->TakeHtmlText(text.toStdString())) {
        update();
        return;
    }
    // Text that is no colour is named (cut short), so that the user sees why nothing changed.
    const QString shown = text.trimmed().size() > 40 ? text.trimmed().left(40) + QStringLiteral("...") : text.trimmed();
    AppMessageBox(WithName(62887, shown), MB_OK | MB_ICONEXCLAMATION);
}

void CColorBar::OnSpecifyHtml() {
    ColorBarModel& m = *m_pModel;
    if (m.IsEditedPseudo()) return;
    CHtmlColorDlg dlg(window());
    dlg.m_strText = QString::fromStdString(ColorToHtml(m.Code(static_cast<ColorBarModel::Which>(m.m_nEditedColor)) &
                                                       0xFFFFFF));
    // In palette mode the start text comes from the model's own HTML text instead of the colour
    // code taken above.
    if (m.IsPaletteMode()) dlg.m_strText = QString::fromStdString(m.EditedHtml());
    if (dlg.DoModal() == IDOK) m.TakeHtmlText(dlg.m_strText.toStdString());
    m.SaveCurrentValues();
    update();
}

void CColorBar::OnModifyPaletteEntry() {
    ColorBarModel& m = *m_pModel;
    const int index = m.Index(static_cast<ColorBarModel::Which>(m.m_nEditedColor));
    // The index must name one of the 256 entries, which also shuts out an index that is negative
    // or above 255.
    if (!m.IsPaletteMode() || index < 0 || index >= 256) return;
    ColorCode rgb = 0, code = 0;
    m.IndexToColor(index, rgb, code);
    uint32_t chosen = rgb;
    if (!RunColorPicker(rgb, &chosen, window()) || chosen == rgb) return;
    m.SetPaletteEntry(index, chosen);
    Finish();
}

void CColorBar::OnPaletteGradient() {
    ColorBarModel& m = *m_pModel;
    if (!m.CanPaletteGradient()) return;
    // The ramp runs from the lower to the higher entry, whichever of them is the foreground. With
    // foreground index 20 and background index 5, it goes from 5 to 20 and the dialog names them
    // as 6 and 21.
    const int low = std::min(m.Index(ColorBarModel::FG), m.Index(ColorBarModel::BG));
    const int high = std::max(m.Index(ColorBarModel::FG), m.Index(ColorBarModel::BG));
    ColorCode from = 0, to = 0, code = 0;
    m.IndexToColor(low, from, code);
    m.IndexToColor(high, to, code);
    CPaletteGradientDlg dlg(window());
    dlg.m_strFrom = QString::asprintf(orv::LoadString(55078).c_str(), low + 1);
    dlg.m_strTo = QString::asprintf(orv::LoadString(55078).c_str(), high + 1);
    dlg.m_crFrom = from, dlg.m_crTo = to;
    if (dlg.DoModal() != IDOK) return;
    m.PaletteGradient(dlg.m_crFrom, dlg.m_crTo);
    update();
}

void CColorBar::OnLoadPalette() {
    ColorBarModel& m = *m_pModel;
    if (!m.IsPaletteMode()) return;
    const QString path = AskFile(false, "CurrentOpenColorTablesDirectory", "Color Tables/", "vtct", 55082, 55546);
    if (path.isEmpty()) return;
    CSwatches loaded;
    if (!LoadColorFile(path, loaded)) return;
    // Reached only after the whole file has been read, so a failed load does not touch the
    // palette.
    m.LoadPaletteEntries(loaded);
    update();
}

void CColorBar::OnSavePalette() {
    ColorBarModel& m = *m_pModel;
    if (!m.IsPaletteMode()) return;
    const QString path = AskFile(true, "CurrentSaveColorTablesDirectory", "Color Tables/", "vtct", 55083, 55766);
    if (path.isEmpty()) return;
    // The table is written in the kind its name says, one Load Palette reads back.
    const ColorFileKind kind = ColorFileKindOfName(orv::QStringToPath(path).string());
    if (kind == ColorFileKind::unknown || kind == ColorFileKind::swatches) {
        AppMessageBox(WithName(62886, path), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The table is complete in memory before the file is touched, and the atomic write keeps a
    // failure from leaving a half-written file.
    if (!orv::WriteFileAtomically(orv::QStringToPath(path).string(), m.PaletteTableBytes(kind)))
        AppMessageBoxId(55231, MB_OK | MB_ICONHAND);
}

// ---------------------------------------------------------------------------------------------

QDockWidget* CreateColorBarDock(QMainWindow* frame, const QString& caption, ColorBarModel* model,
                                const QString& dataFolder, CColorBar::ActionFor actionFor,
                                CColorBar::MenuFactory menuFactory) {
    auto* dock = new QDockWidget(caption, frame);
    // QMainWindow's saveState and restoreState recognise a dock by its object name, so changing it
    // would lose the saved position.
    dock->setObjectName(QStringLiteral("Colors"));
    dock->setProperty("ctrlId", 1003);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    dock->setFocusPolicy(Qt::NoFocus);
    auto* bar = new CColorBar(model, std::move(actionFor), std::move(menuFactory));
    bar->SetDataFolder(dataFolder);
    // The bar is made without a parent and the dock takes ownership of it here. This also makes
    // the dock its direct parent, which TakeWholeHeight relies on to find the dock and, through
    // it, the frame.
    dock->setWidget(bar);
    return dock;
}
