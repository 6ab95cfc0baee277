#include "ui/ToolBarEx.h"

#include "ui/DibImage.h"
#include "ui/DrawUtil.h"
#include "ui/UiResources.h"
#include "util/Colors.h"

#include <QAction>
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

bool IsPaletteScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->depth() <= 8;
}

QImage Faded(const QImage& strip) {
    PackedDib dib = orv::ui::QImageToDib(strip, true);
    if (!dib || !TintDib32WithButtonFace(std::span<uint8_t>(dib.Data(), dib.Size()), false, g_colors.face))
        return {};
    return orv::ui::DibToQImage(dib);
}

}  // namespace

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
    if (index < 0 || columns == 0 || index >= columns * rows) return {};
    return strip.copy((index % columns) * kToolbarCellWidth, (index / columns) * kToolbarCellHeight,
                      kToolbarCellWidth, kToolbarCellHeight);
}

QIcon CommandImageIcon(uint32_t command) {
    const int index = GetCommandImageIndex(command);
    const QImage image = GetToolbarImage(index, false);
    if (image.isNull()) return {};
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(image), QIcon::Normal);
    const QImage faded = GetToolbarImage(index, true);
    if (!faded.isNull()) icon.addPixmap(QPixmap::fromImage(faded), QIcon::Disabled);
    return icon;
}

void SetToolbarColors(const ToolbarColors& colors) { g_colors = colors; }
const ToolbarColors& GetToolbarColors() { return g_colors; }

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

QAction* CToolBarEx::AddCommand(QAction* action) {
    if (!action) return nullptr;
    if (action->icon().isNull()) {
        const QIcon icon = CommandImageIcon(action->property("commandId").toUInt());
        if (!icon.isNull()) action->setIcon(icon);
    }
    addAction(action);
    return action;
}

void CToolBarEx::paintEvent(QPaintEvent*) {
    QPainter p(this);
    EraseBackground(p, rect());
}

void CToolBarEx::EraseBackground(QPainter& p, const QRect& area) {
    if (m_bPlainBackground) {
        p.fillRect(area, ColorRefToQColor(m_bPlainFrameColour ? g_colors.frameBorder : 0xFFFFFF));
        return;
    }
    if (GetUiGraphics().isNull()) LoadUiGraphics();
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

CSkinnedToolBar::CSkinnedToolBar(QWidget* parent) : CToolBarEx(parent) { setContentsMargins(0, 5, 0, 3); }

CEmbeddedToolBar::CEmbeddedToolBar(QWidget* parent) : CToolBarEx(parent) { setContentsMargins(0, 2, 0, 0); }
