/*
 * Paints toolbars and supplies their command pictures. A command number is looked up in a table
 * for its cell in the image strip; the icon built from that cell is deferred, so the strip is
 * decoded only when a picture is needed. The bars fill their own background from the interface
 * graphics and fall back to plain colours without them. Strips, colours and the pop-up handler are
 * shared by the whole process, so colours should be set before bars are constructed and before the
 * strip is loaded.
 */
#include "ui/ToolBarEx.h"

#include "ui/DeferredIcon.h"
#include "ui/DrawUtil.h"
#include "ui/UiResources.h"
#include "util/Colors.h"

#include <QAction>
#include <QActionEvent>
#include <QContextMenuEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <span>

QImage g_dibToolbarImages;
QImage g_dibToolbarImagesFaded;

namespace {

struct CommandImage {
    int image;
    int command;
};

// Sorted by image index; a command that stood twice would take its first pair.
constexpr CommandImage kCommandImages[] = {
#include "ui/CommandImageTable.inc"
};

ToolbarColors g_colors;

// Toolbar buttons draw their hot and pressed frames from the interface graphics.
class CToolBarExButtonStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_PanelButtonTool) {
            const bool enabled = option->state & State_Enabled;
            const bool pressed = (option->state & (State_Sunken | State_On)) != 0;
            const bool hot = enabled && (option->state & State_MouseOver);
            if (!pressed && !hot) return;
            // When the graphics are missing nothing has been drawn, and the base style below still
            // shows the pressed or hot state.
            if (DrawToolbarButtonFrame(*painter, option->rect, pressed, hot)) return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
};

// One style object serves the buttons of these bars, because setStyle does not take ownership. The
// application owns it; the QPointer turns null when the application deletes it, and a later call
// would make a new one.
QStyle* ToolBarExButtonStyle() {
    static QPointer<CToolBarExButtonStyle> style;
    if (!style) {
        style = new CToolBarExButtonStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

bool IsPaletteScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->depth() <= 8;
}

// The strip's pixels are already B, G, R, A bytes: they are recoloured in place in a copy.
QImage Faded(const QImage& strip) {
    // The conversion may share its pixels with the strip; the non-const bits() below detaches
    // them, so the strip itself stays unchanged.
    QImage faded = strip.convertToFormat(QImage::Format_ARGB32);
    if (faded.isNull()) return {};
    TintPixels32WithButtonFace(std::span<uint8_t>(faded.bits(), static_cast<size_t>(faded.sizeInBytes())), false,
                               g_colors.face);
    return faded;
}

}  // namespace

// The faded copy uses the face colour of this moment, so a later colour change reaches it only
// through a forced load. Both strips are emptied first: after a failed load neither holds old
// pictures, and the next unforced call tries again.
void LoadToolbarImages(bool force) {
    if (!force && !g_dibToolbarImages.isNull()) return;
    g_dibToolbarImages = QImage();
    g_dibToolbarImagesFaded = QImage();
    if (IsPaletteScreen()) return;
    g_dibToolbarImages = orv::ui::LoadPngPicture(QStringLiteral("SMALL_TOOLBAR")).convertToFormat(QImage::Format_ARGB32);
    if (!g_dibToolbarImages.isNull()) g_dibToolbarImagesFaded = Faded(g_dibToolbarImages);
}

int GetCommandImageIndex(uint32_t command) {
    for (const CommandImage& pair : kCommandImages)
        if (static_cast<uint32_t>(pair.command) == command) return pair.image;
    return -1;
}

QImage GetToolbarImage(int index, bool faded) {
    LoadToolbarImages(false);
    const QImage& strip = faded ? g_dibToolbarImagesFaded : g_dibToolbarImages;
    const int columns = strip.width() / kToolbarCellWidth;
    const int rows = strip.height() / kToolbarCellHeight;
    // A null strip has 0 columns and leaves here, before the division below. With 10 columns,
    // index 25 is column 5 of row 2, so its cell starts at x 95, y 36.
    if (index < 0 || columns == 0 || index >= columns * rows) return {};
    return strip.copy((index % columns) * kToolbarCellWidth, (index / columns) * kToolbarCellHeight,
                      kToolbarCellWidth, kToolbarCellHeight);
}

QIcon CommandImageIcon(uint32_t command) {
    const int index = GetCommandImageIndex(command);
    // Whether the strip has the picture, from its header: the strip is decoded when the first
    // command picture is drawn.
    static const QSize stripSize = orv::ui::PngPictureSize(QStringLiteral("SMALL_TOOLBAR"));
    // A strip of 190 x 414 pixels gives 10 x 23 = 230 cells, so indexes 0 to 229 pass.
    const int cells = (stripSize.width() / kToolbarCellWidth) * (stripSize.height() / kToolbarCellHeight);
    if (index < 0 || index >= cells || IsPaletteScreen()) return {};
    return orv::ui::DeferredIcon([index] {
        const QImage image = GetToolbarImage(index, false);
        if (image.isNull()) return QIcon();
        QIcon icon;
        icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
        const QImage faded = GetToolbarImage(index, true);
        if (!faded.isNull()) icon.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled);
        return icon;
    });
}

void SetToolbarColors(const ToolbarColors& colors) { g_colors = colors; }

namespace {
// The local static is constructed on first use, so a handler can be installed at any point of
// start-up.
ToolbarPopupHandler& PopupHandler() {
    static ToolbarPopupHandler handler;
    return handler;
}
}  // namespace

void SetToolbarPopupHandler(ToolbarPopupHandler handler) { PopupHandler() = std::move(handler); }

void CToolBarEx::contextMenuEvent(QContextMenuEvent* event) {
    // Taken here, so that the main window's own list of bars never shows.
    event->accept();
    if (!PopupHandler()) return;
    const QPoint global = event->globalPos();
    QScreen* screen = QGuiApplication::screenAt(global);
    // On a screen spanning x 0 to 1919 the centre is 959, and clicks from there on count as the
    // right half. A point on no screen opens the menu left-aligned.
    const bool rightHalf = screen && global.x() >= screen->geometry().center().x();
    PopupHandler()(ContextPopup(), global, AlignsContextMenuRight() && rightHalf, this);
}
const ToolbarColors& GetToolbarColors() { return g_colors; }

// The colours are copied here; a later SetToolbarColors does not change the face, highlight or
// shadow of an existing bar.
CToolBarEx::CToolBarEx(QWidget* parent)
    : QToolBar(parent),
      m_clrFace(g_colors.face),
      m_clrHighlight(g_colors.highlight),
      m_clrShadow(g_colors.shadow),
      m_clrChecked(g_colors.face) {
    if (m_clrFace == m_clrChecked) m_clrChecked = m_clrHighlight;
    setIconSize(QSize(kToolbarCellWidth, kToolbarCellHeight));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setContentsMargins(0, 0, 0, 0);
}

// The action must carry its command number in the "commandId" property; without it the lookup uses
// 0. An icon already set is kept, and the bar does not become the action's owner.
QAction* CToolBarEx::AddCommand(QAction* action) {
    if (!action) return nullptr;
    if (action->icon().isNull()) {
        const QIcon icon = CommandImageIcon(action->property("commandId").toUInt());
        if (!icon.isNull()) action->setIcon(icon);
    }
    addAction(action);
    return action;
}

// The base class is not called, so the style draws no bar panel or handle over the texture.
void CToolBarEx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    EraseBackground(p, rect());
}

void CToolBarEx::actionEvent(QActionEvent* event) {
    // The base class creates the button for the new action, so it must run before widgetForAction
    // can find it. The plain flag is tested only at this moment: set it before adding actions if
    // their buttons are to keep the ordinary style.
    QToolBar::actionEvent(event);
    if (event->type() != QEvent::ActionAdded || m_bPlainBackground) return;
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(event->action())))
        if (button->style() != ToolBarExButtonStyle()) button->setStyle(ToolBarExButtonStyle());
}

bool DrawToolbarButtonFrame(QPainter& p, const QRect& button, bool pressed, bool hot) {
    if (!pressed && !hot) return false;
    const QImage& graphics = GetUiGraphics();
    if (graphics.isNull()) return false;
    // Pressed wins over hot. A pressed button 23 pixels wide takes the cell at x 56, y 23; any
    // other width takes the one at x 56, y 0.
    const int x = pressed ? 56 : 32;
    const QRect cell = button.width() == 23 ? QRect(x, 23, 23, 22) : QRect(x, 0, 24, 23);
    if (!graphics.rect().contains(cell)) return false;
    if (button.size() == cell.size()) p.drawImage(button.topLeft(), graphics, cell);
    else p.drawImage(button, graphics, cell);
    return true;
}

void CToolBarEx::EraseBackground(QPainter& p, const QRect& area) {
    if (m_bPlainBackground) {
        // The frame colour is read from the shared colours at each painting, unlike the bar's own
        // copies.
        p.fillRect(area, ColorRefToQColor(m_bPlainFrameColour ? g_colors.frameBorder : 0xFFFFFF));
        return;
    }
    const QImage& graphics = GetUiGraphics();
    const QRect tile(0, 5, 32, 30);
    if (graphics.isNull() || !graphics.rect().contains(tile)) {
        p.fillRect(area, ColorRefToQColor(m_clrFace));
        return;
    }
    // The tile stretched to the bar's height, repeated along it.
    const QImage cell = graphics.copy(tile).scaled(tile.width(), std::max(area.height(), 1));
    p.drawTiledPixmap(area, QPixmap::fromImage(cell));
}

// These margins leave room for the 5-pixel top and 3-pixel bottom strips that paintEvent draws.
CSkinnedToolBar::CSkinnedToolBar(QWidget* parent) : CToolBarEx(parent) { setContentsMargins(0, 5, 0, 3); }

void CSkinnedToolBar::paintEvent(QPaintEvent* event) {
    // The base class finishes with its own painter before the one below is opened; a widget can
    // have only one active painter.
    CToolBarEx::paintEvent(event);
    if (m_bPlainBackground) return;  // a plain bar has no texture anywhere
    const QImage& graphics = GetUiGraphics();
    const QRect r = rect();
    if (graphics.isNull() || r.isEmpty()) return;
    QPainter p(this);
    const QImage tile = graphics.copy(0, 0, 32, 30);
    // Takes source rows from the tile without running past its 30 rows, then stretches them to the
    // area. For a bar 34 high the side areas are 26 high, but only 25 rows remain from row 5, so
    // those are stretched by one. On a bar of 8 pixels or less the side areas are empty and
    // skipped.
    const auto strip = [&](const QRect& area, int sourceRow) {
        if (area.isEmpty()) return;
        const QImage part = tile.copy(0, std::clamp(sourceRow, 0, 29), 32, std::min(area.height(), 30 - std::clamp(sourceRow, 0, 29)));
        p.drawTiledPixmap(area, QPixmap::fromImage(part.scaled(32, area.height())));
    };
    strip(QRect(0, 0, r.width(), 5), 0);
    strip(QRect(0, 5, 7, r.height() - 8), 5);
    strip(QRect(r.width() - 7, 5, 7, r.height() - 8), 5);
    strip(QRect(0, r.height() - 3, r.width(), 3), 27);
    // The lines come last because the strips would cover them.
    p.setPen(QColor(120, 124, 135));
    p.drawLine(0, 0, r.width() - 1, 0);
    p.drawLine(0, 0, 0, r.height() - 1);
    p.drawLine(r.width() - 1, 0, r.width() - 1, r.height() - 1);
}

CEmbeddedToolBar::CEmbeddedToolBar(QWidget* parent) : CToolBarEx(parent) { setContentsMargins(0, 2, 0, 0); }
