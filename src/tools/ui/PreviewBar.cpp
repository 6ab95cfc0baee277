/*
 * Shows the current cursor or image in a dock, composed in an off-screen bitmap, with buttons for
 * background brightness, a pointer test and playback. The target is asked for anew on each paint,
 * mouse event or animation step rather than kept, so it may change between calls. Create loads the
 * settings, sizes the bar and starts the timer that advances both the preview and the test
 * pointer. Buttons and menu share the handlers set up in RegisterCommands. A pointer test holds an
 * application-wide cursor and the mouse grab until EndTestCursor gives both back.
 */
#include "tools/ui/PreviewBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <cstdlib>

#include "cursor/CursorObject.h"
#include "image/AlphaBlend.h"
#include "image/Cdib.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/AppCursors.h"
#include "ui/ColorButton.h"
#include "ui/ColorPopup.h"
#include "ui/DibImage.h"
#include "ui/DrawUtil.h"
#include "ui/UiResources.h"

// The macro declares an external function, so it has to be expanded outside any namespace; that is
// why this stands above the unnamed one.
static void InitPreviewBarResources() { Q_INIT_RESOURCE(preview_bar); }

namespace {

constexpr int kBand = 15;  // the buttons' band below a cursor

// The bar's pictures, loaded once on first use; a missing one is simply not drawn.
const QImage& PreviewPicture(int which) {
    // The order must match the enum below, whose values index this table and both arrays.
    static const char* const names[] = {"PREVIEWCARET", "50PERCENTS", "PREVIEWCHANGEBACK", "PREVIEWTESTCURSOR",
                                        "PREVIEWPLAYPAUSE"};
    static QImage pictures[5];
    static bool loaded[5] = {};
    static const bool resources = (InitPreviewBarResources(), true);
    (void)resources;
    if (!loaded[which]) {
        pictures[which] = orv::ui::LoadPngPicture(QString::fromLatin1(names[which]));
        // Set even when loading failed, so a missing picture is not looked for again at each
        // repaint.
        loaded[which] = true;
    }
    return pictures[which];
}
enum { kCaret, kBadge, kBrightnessButton, kTestButton, kPlayButton };

QString PreviewText(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

bool IsAnimatedTarget(const PreviewTarget& t) {
    return t.kind == PreviewTarget::Kind::cursor && t.animated && t.frameCount > 0;
}

}  // namespace

// Chooses full or half size and the centred part of the source to show. One side beyond the
// display halves both, which keeps the proportions. For 300 by 100 on a display of 128, the source
// window is 256 wide from x = 22, and the picture is shown as 128 by 50.
PreviewPlacement PlacePreviewPicture(int width, int height, int display) {
    PreviewPlacement pl;
    pl.half = width > display || height > display;
    const int lw = std::min(width, 2 * display), lh = std::min(height, 2 * display);
    // An odd size loses its last pixel here: 129 is shown as 64, and PaintCursor then reads 64 * 2
    // = 128 source pixels, which stays inside the source.
    pl.shownWidth = pl.half ? lw / 2 : lw;
    pl.shownHeight = pl.half ? lh / 2 : lh;
    const int window = pl.half ? 2 * display : display;
    pl.sourceX = std::max(0, (width - window) / 2);
    pl.sourceY = std::max(0, (height - window) / 2);
    return pl;
}

// Turns a format's image and mask into one picture with alpha for use as a pointer. When there is
// no usable pair the picture stays null, which OnTestCursor takes as failure.
TestCursorFrame MakeTestCursorFrame(const CCursorObject& format) {
    TestCursorFrame frame;
    DeviceBitmap image, mask;
    if (!format.GetMergedPair(image, mask) || image.IsNull() || mask.IsNull()) return frame;
    const int w = image.Width(), h = image.Height();
    QImage picture(w, h, QImage::Format_ARGB32);
    picture.fill(0);
    // Inverse pixels are only marked in the first pass. The outline has to wait until the whole
    // picture is converted, because a neighbour not yet reached would look transparent.
    std::vector<uint8_t> inverse(static_cast<size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const uint32_t color = image.GetRaw(x, y) & 0xFFFFFFu;
            if (format.m_bAlpha) {
                // In an alpha format the mask's low byte is the opacity, and the colour is stored
                // unmultiplied, as Format_ARGB32 expects.
                row[x] = ((mask.GetRaw(x, y) & 0xFFu) << 24) | color;
            } else if (mask.GetRaw(x, y) == 0) {
                // Mask 0 means opaque. A set mask with black colour matches no branch and keeps
                // the transparent 0 from the fill.
                row[x] = 0xFF000000u | color;
            } else if (color != 0) {
                // Inverse: pointers here cannot invert, black with a white outline instead.
                row[x] = 0xFF000000u;
                inverse[static_cast<size_t>(y) * w + x] = 1;
            }
        }
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!inverse[static_cast<size_t>(y) * w + x]) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    auto* px = reinterpret_cast<uint32_t*>(picture.scanLine(ny)) + nx;
                    // Only fully transparent neighbours turn white, so opaque pixels and other
                    // inverse ones keep their colour. White pixels are not in the inverse map, so
                    // the outline stays one pixel wide.
                    if ((*px >> 24) == 0) *px = 0xFFFFFFFFu;
                }
        }
    frame.picture = picture;
    // A hot spot outside the picture moves to its last pixel: 40 in a picture 32 wide becomes 31.
    frame.hotSpot = QPoint(std::min<int>(format.m_iconImage.m_wHotSpotX, w - 1),
                           std::min<int>(format.m_iconImage.m_wHotSpotY, h - 1));
    frame.rate = format.m_iconImage.m_wRate;
    return frame;
}

// ---------------------------------------------------------------- the bar

CPreviewBar::CPreviewBar(Environment env, QWidget* parent) : QWidget(parent), m_env(std::move(env)) {
    // Without tracking, moves would arrive only while a button is held, and the hand cursor over
    // the buttons would not follow the pointer.
    setMouseTracking(true);
    // Qt no longer clears the background, so each paint must cover the whole widget; PaintBuffer
    // starts by filling all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_timer.setTimerType(Qt::PreciseTimer);
    // Frame rates are counted in ticks of this timer: a rate of 5 holds a frame for about 70 ms.
    // Changing the interval changes the speed of every animation.
    m_timer.setInterval(14);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    RegisterCommands();
}

// Otherwise the override cursor would stay on the application after the bar is gone.
CPreviewBar::~CPreviewBar() { EndTestCursor(); }

void CPreviewBar::SaveSetting(const char* key, int value) {
    GetAppProfile().WriteProfileInt(QStringLiteral("specs"), QString::fromLatin1(key), value);
}

void CPreviewBar::Create() {
    CProfileStore& profile = GetAppProfile();
    const QString section = QStringLiteral("specs");
    m_b256 = profile.GetProfileInt(section, QStringLiteral("PreviewWindowIs256x256"), 0) != 0;
    m_bFloatingOnly = profile.GetProfileInt(section, QStringLiteral("PreviewWindowIsFloatingOnly"), 0) != 0;
    m_bShowCaret = profile.GetProfileInt(section, QStringLiteral("PreviewWindowShowCaret"), 1) != 0;
    m_bPlay = profile.GetProfileInt(section, QStringLiteral("PreviewWindowPlay"), 1) != 0;
    m_nDisplaySize = m_b256 ? 256 : 128;
    // The bar is 26 pixels wider and 41 higher than its display. OnDisplay sets the same pairs, so
    // change them together.
    m_sizeDefault = m_b256 ? QSize(282, 297) : QSize(154, 169);
    // -1 stands for no brightness step: the background is then the chosen preview colour.
    m_nBrightness = -1;
    m_nTicks = m_nAnimFrame = 0;
    m_bTestCursor = false;
    ApplySize();
    if (QDockWidget* dock = Dock()) {
        dock->setAllowedAreas(m_bFloatingOnly ? Qt::NoDockWidgetArea : (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea));
        if (m_bFloatingOnly) dock->setFloating(true);
    }
    m_timer.start();
}

// Null when the parent is not a dock; callers check for that and then leave out the docking steps.
QDockWidget* CPreviewBar::Dock() const { return qobject_cast<QDockWidget*>(parentWidget()); }

void CPreviewBar::ApplySize() {
    // Its full height when the window has room; a small main window may cut the bottom off
    // rather than grow to hold every bar.
    setFixedWidth(m_sizeDefault.width());
    setMinimumHeight(std::min(m_sizeDefault.height(), 40));
    setMaximumHeight(m_sizeDefault.height());
    if (QDockWidget* dock = Dock(); dock && dock->isFloating()) dock->adjustSize();
}

void CPreviewBar::FloatAtCorner() {
    QDockWidget* dock = Dock();
    if (!dock) return;
    QWidget* main = dock->parentWidget();
    dock->setFloating(true);
    // The docked height is the column's: floating, the bar takes its own size again.
    dock->adjustSize();
    if (main) {
        const QRect g = main->frameGeometry();
        // QRect's right and bottom are the last pixels inside, hence the + 1. With the main
        // window's edges at 1000 and 800 and a display of 256, the dock goes to (709, 469).
        dock->move(g.right() + 1 - m_nDisplaySize - 35, g.bottom() + 1 - m_nDisplaySize - 75);
    }
}

// Both corners are inclusive: button 0 covers x 12 to 35, button 1 43 to 66, button 2 74 to 97.
// These are the areas that react; PaintCursor places the pictures with its own offsets, so move
// both together.
QRect CPreviewBar::ButtonBox(int button) const {
    const int h = height();
    return QRect(QPoint(12 + 31 * button, h - 28), QPoint(35 + 31 * button, h - 12));
}

// Reads m_ptLastMouse, so a handler must store its point before asking. A box that does not apply
// to the target, such as play for a still cursor, gives -1 like empty space.
int CPreviewBar::WorkingBoxAt(const PreviewTarget& target) const {
    if (ButtonBox(0).contains(m_ptLastMouse)) return 0;
    if (ButtonBox(1).contains(m_ptLastMouse) && target.kind != PreviewTarget::Kind::image) return 1;
    if (ButtonBox(2).contains(m_ptLastMouse) && IsAnimatedTarget(target)) return 2;
    return -1;
}

QImage CPreviewBar::BackBuffer() const {
    if (m_buffer.IsNull()) return {};
    // The image only borrows the bitmap's memory, which PaintBuffer replaces on a resize, so the
    // caller gets a deep copy.
    return QImage(m_buffer.Bits(), m_buffer.Width(), m_buffer.Height(), m_buffer.BytesPerLine(), QImage::Format_RGB32)
        .copy();
}

QColor CPreviewBar::BackgroundColor() const {
    if (m_nBrightness < 0) return ColorRefToQColor(m_env.previewColor ? *m_env.previewColor : 0xFFFFFF);
    // Step 4 gives 4 * 255 / 10 = 102; step 10 gives pure white.
    const int grey = m_nBrightness * 255 / 10;
    return QColor(grey, grey, grey);
}

void CPreviewBar::StepBrightness() {
    // From the preview colour the first press gives step 9, then 10, then 1 and upwards. Step 0,
    // black, is not reached.
    if (m_nBrightness < 0) m_nBrightness = 8;
    if (++m_nBrightness > 10) m_nBrightness = 1;
    update();
}

// ---------------------------------------------------------------- timer

void CPreviewBar::OnTimer() {
    // The test cursor's frames follow their own rates.
    if (m_bTestCursor && m_testCursors.size() > 1) {
        // This part stands before the m_bPlay check, so an animated test pointer runs even while
        // the preview is paused.
        const size_t i = static_cast<size_t>(m_nTestFrame) % m_testCursors.size();
        if (++m_nTestTicks >= m_testFrames[i].rate) {
            m_nTestTicks = 0;
            m_nTestFrame = static_cast<int>((i + 1) % m_testCursors.size());
            // Replaces the cursor on top of the override stack instead of pushing another, so the
            // single restore in EndTestCursor is enough.
            QGuiApplication::changeOverrideCursor(m_testCursors[static_cast<size_t>(m_nTestFrame)]);
        }
    }
    if (!m_env.target || !m_bPlay) return;
    const PreviewTarget target = m_env.target();
    if (!IsAnimatedTarget(target)) return;
    const int last = target.frameCount - 1;
    // The target may have fewer frames than at the last tick, so the remembered index is limited
    // first.
    const int frame = std::min(m_nAnimFrame, last);
    const CCursorObject* f = target.Frame(frame);
    // A missing frame counts as rate 0 and is passed over on this tick.
    if (++m_nTicks < (f ? f->m_iconImage.m_wRate : 0)) return;
    m_nTicks = 0;
    m_nAnimFrame = frame >= last ? 0 : frame + 1;
    UpdatePreview();
}

// ---------------------------------------------------------------- painting

void CPreviewBar::paintEvent(QPaintEvent*) {
    PaintBuffer();
    QPainter p(this);
    if (!m_buffer.IsNull())
        p.drawImage(0, 0,
                    QImage(m_buffer.Bits(), m_buffer.Width(), m_buffer.Height(), m_buffer.BytesPerLine(),
                           QImage::Format_RGB32));
}

void CPreviewBar::PaintBuffer() {
    if (width() <= 0 || height() <= 0) return;
    // The bitmap is kept between paints and made anew only when the bar's size has changed.
    if (m_buffer.Width() != width() || m_buffer.Height() != height())
        m_buffer = DeviceBitmap::Create(width(), height(), DeviceBitmap::kDisplayBits);
    if (m_buffer.IsNull()) return;
    // The canvas wraps the bitmap's own pixels, so what the painter draws and what the blits in
    // PaintCursor write to m_buffer land in the same picture, in call order. The bitmap must not
    // be replaced while the canvas lives.
    QImage canvas(m_buffer.Bits(), m_buffer.Width(), m_buffer.Height(), m_buffer.BytesPerLine(), QImage::Format_RGB32);
    QPainter p(&canvas);
    p.fillRect(rect(), QColor(244, 246, 254));
    p.fillRect(rect().adjusted(4, 4, -4, -4), QColor(150, 180, 210));
    // This fill is one pixel smaller on each side than the one before it, which leaves a one-pixel
    // blue line as the frame.
    p.fillRect(rect().adjusted(5, 5, -5, -5), Qt::white);
    const QRect area = PictureArea();
    p.fillRect(area, BackgroundColor());
    const PreviewTarget target = m_env.target ? m_env.target() : PreviewTarget();
    if (target.kind == PreviewTarget::Kind::cursor && target.frameCount > 0) PaintCursor(p, area, target);
    else if (target.kind == PreviewTarget::Kind::image && target.picture) PaintImage(p, area, *target.picture);
}

void CPreviewBar::PaintCursor(QPainter& p, const QRect& area, const PreviewTarget& target) {
    const bool playing = target.animated && m_bPlay;
    // While playing, the timer picks the frame; when paused, or for a still cursor, the target's
    // current format is shown.
    const CCursorObject* f = playing ? target.Frame(std::min(m_nAnimFrame, target.frameCount - 1)) : target.current;
    // The pair as shown: the format's own bitmaps, or copies with the floating selection composed.
    DeviceBitmap mergedImage, mergedMask;
    const DeviceBitmap* image = f ? &f->m_bmpImage : nullptr;
    const DeviceBitmap* mask = f ? &f->m_bmpMask : nullptr;
    // Composing makes copies, so it is done only while a floating selection is active; if it
    // fails, the format's own bitmaps are drawn.
    if (f && f->m_bSelectionActive && f->HasFloatingSelection() && f->GetMergedPair(mergedImage, mergedMask)) {
        image = &mergedImage;
        mask = &mergedMask;
    }
    if (image && mask && !image->IsNull() && !mask->IsNull()) {
        const int w = image->Width(), h = image->Height();
        const PreviewPlacement pl = PlacePreviewPicture(w, h, m_nDisplaySize);
        // The + 1 rounds an odd remainder up: 7 pixels in a width of 10 start at 2. The height
        // leaves out the button band, so the picture is centred above the buttons.
        const int x = area.left() + (area.width() + 1 - pl.shownWidth) / 2;
        const int y = area.top() + (area.height() - kBand + 1 - pl.shownHeight) / 2;
        const int scale = pl.half ? 2 : 1;
        if (m_bShowCaret) {
            const QImage& caret = PreviewPicture(kCaret);
            if (!caret.isNull()) {
                p.save();
                p.setClipRect(area);
                // A hot spot beyond a smaller frame is on its last pixel, as the file holds it.
                const int hotX = std::min<int>(f->m_iconImage.m_wHotSpotX, w - 1);
                const int hotY = std::min<int>(f->m_iconImage.m_wHotSpotY, h - 1);
                // Puts pixel (32, 32) of the caret picture on the hot spot. It is drawn before the
                // cursor, which therefore covers it.
                p.drawImage(x + hotX / scale - 32, y + hotY / scale - 32, caret);
                p.restore();
            }
        }
        // The source window onto the picture's place by the image core's loops: AND and XOR, or
        // blending through the alpha; nearest pixel at half size.
        const int sw = pl.shownWidth * scale, sh = pl.shownHeight * scale;
        if (f->m_bAlpha) {
            AlphaBlendImageWithMask(m_buffer, x, y, pl.shownWidth, pl.shownHeight, *image, *mask, pl.sourceX,
                                    pl.sourceY, sw, sh);
        } else if (!pl.half) {
            // The order matters: AND clears the background where the mask is 0, then XOR sets the
            // colour there. Where the mask is set the background survives, unchanged under black
            // and inverted under white.
            BitBlt(m_buffer, x, y, pl.shownWidth, pl.shownHeight, *mask, pl.sourceX, pl.sourceY, RasterOp::SrcAnd);
            BitBlt(m_buffer, x, y, pl.shownWidth, pl.shownHeight, *image, pl.sourceX, pl.sourceY, RasterOp::SrcInvert);
        } else {
            StretchBlt(m_buffer, x, y, pl.shownWidth, pl.shownHeight, *mask, pl.sourceX, pl.sourceY, sw, sh,
                       RasterOp::SrcAnd);
            StretchBlt(m_buffer, x, y, pl.shownWidth, pl.shownHeight, *image, pl.sourceX, pl.sourceY, sw, sh,
                       RasterOp::SrcInvert);
        }
        if (pl.half) {
            const QImage& badge = PreviewPicture(kBadge);
            if (!badge.isNull()) p.drawImage(area.left() + 1, area.top() + 1, badge);
        }
    }
    const int by = area.top() + area.height() - 24;
    p.drawImage(area.left() + 4, by, PreviewPicture(kBrightnessButton));
    p.drawImage(area.left() + 32, by, PreviewPicture(kTestButton));
    // The play picture holds two 27 by 20 images side by side: the right one is shown while
    // playing, the left one while paused.
    if (IsAnimatedTarget(target)) p.drawImage(area.left() + 60, by, PreviewPicture(kPlayButton), m_bPlay ? 27 : 0, 0, 27, 20);
}

void CPreviewBar::PaintImage(QPainter& p, const QRect& area, const CDIB& picture) {
    // A DIB stored top-down has a negative height, so the size is taken without its sign.
    const int width = picture.GetWidth(), height = std::abs(picture.GetHeight());
    if (width <= 0 || height <= 0) return;
    const int d = m_nDisplaySize;
    const int w = std::min(width, d), h = std::min(height, d + kBand);
    // A large picture is cropped, not scaled: at 400 wide on a display of 128, columns 136 to 263
    // are shown.
    const int sx = std::max(0, (width - d) / 2), sy = std::max(0, (height - d) / 2);
    // Only the shown middle is converted: a repaint during work on a large picture stays quick.
    const QImage image = orv::ui::DibPartToQImage(picture.m_hDIB, QRect(sx, sy, w, h));
    if (image.isNull()) return;
    const int x = area.left() + (area.width() + 1 - w) / 2, y = area.top() + (area.height() + 1 - h) / 2;
    p.drawImage(x, y, image);
}

// ---------------------------------------------------------------- mouse

void CPreviewBar::mouseMoveEvent(QMouseEvent* event) {
    m_ptLastMouse = event->position().toPoint();
    const PreviewTarget target = m_env.target ? m_env.target() : PreviewTarget();
    setCursor(WorkingBoxAt(target) >= 0 ? GetHandCursor() : QCursor(Qt::ArrowCursor));
}

void CPreviewBar::mousePressEvent(QMouseEvent* event) {
    m_ptLastMouse = event->position().toPoint();
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const PreviewTarget target = m_env.target ? m_env.target() : PreviewTarget();
    switch (WorkingBoxAt(target)) {
    case 0: StepBrightness(); break;
    // Queued, so the command runs from the event loop after this handler has returned. The test it
    // starts lasts until the left button is released.
    case 1: QMetaObject::invokeMethod(this, [this] { onCommand(33399); }, Qt::QueuedConnection); break;
    case 2: QMetaObject::invokeMethod(this, [this] { onCommand(33377); }, Qt::QueuedConnection); break;
    default: QWidget::mousePressEvent(event);
    }
}

void CPreviewBar::mouseDoubleClickEvent(QMouseEvent* event) {
    m_ptLastMouse = event->position().toPoint();
    const PreviewTarget target = m_env.target ? m_env.target() : PreviewTarget();
    const int box = event->button() == Qt::LeftButton ? WorkingBoxAt(target) : -1;
    // Qt sends the second press of a quick pair as a double-click, so it must act like a press or
    // fast clicking would skip steps. The test box falls to the base class, whose default calls
    // mousePressEvent.
    if (box == 0) StepBrightness();
    else if (box == 2) QMetaObject::invokeMethod(this, [this] { onCommand(33377); }, Qt::QueuedConnection);
    else QWidget::mouseDoubleClickEvent(event);
}

void CPreviewBar::mouseReleaseEvent(QMouseEvent* event) {
    // Does nothing when no test is running, so it can be called on every left release.
    if (event->button() == Qt::LeftButton) EndTestCursor();
    QWidget::mouseReleaseEvent(event);
}

void CPreviewBar::contextMenuEvent(QContextMenuEvent* event) {
    if (!m_env.menu) return;
    QMenu* menu = m_env.menu(this);
    if (!menu) return;
    const QPoint global = event->globalPos();
    const QScreen* screen = QGuiApplication::screenAt(global);
    // With no screen found the width is 0, and a click at x = 0 or beyond opens the menu to its
    // left.
    const int screenWidth = screen ? screen->geometry().width() : 0;
    const QPoint at = global.x() < screenWidth / 2 ? global : QPoint(global.x() - menu->sizeHint().width(), global.y());
    menu->exec(at);
    delete menu;
}

bool CPreviewBar::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        m_ptLastMouse = help->pos();
        const PreviewTarget target = m_env.target ? m_env.target() : PreviewTarget();
        // Indexed by box number, so the order follows the buttons and not the ids.
        static const uint32_t texts[] = {56101, 56100, 56102};
        const int box = WorkingBoxAt(target);
        if (box >= 0) QToolTip::showText(help->globalPos(), PreviewText(texts[box]).left(80), this, ButtonBox(box));
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// ---------------------------------------------------------------- commands

void CPreviewBar::RegisterCommands() {
    addCommand(33363, [this] { OnFloatingOnly(); });
    addUpdate(33363, [this](CCmdUI& ui) { ui.SetCheck(m_bFloatingOnly ? 1 : 0); });
    addCommand(33376, [this] { OnShowCaret(); });
    addUpdate(33376, [this](CCmdUI& ui) { ui.SetCheck(m_bShowCaret ? 1 : 0); });
    addCommand(33377, [this] { OnPlayAnimation(); });
    addUpdate(33377, [this](CCmdUI& ui) { ui.SetCheck(m_bPlay ? 1 : 0); });
    addCommand(33361, [this] { OnDisplay(128); });
    addUpdate(33361, [this](CCmdUI& ui) { ui.SetCheck(m_nDisplaySize == 128 ? 1 : 0); });
    addCommand(33362, [this] { OnDisplay(256); });
    addUpdate(33362, [this](CCmdUI& ui) { ui.SetCheck(m_nDisplaySize == 256 ? 1 : 0); });
    addCommand(33321, [this] { OnResetBackgroundColor(); });
    // Reset is offered only while a brightness step hides the preview colour.
    addUpdate(33321, [this](CCmdUI& ui) { ui.Enable(m_nBrightness != -1); });
    addCommand(33320, [this] { OnSpecifyBackgroundColor(); });
    addUpdate(33320, [](CCmdUI& ui) { ui.Enable(true); });
    addCommand(33399, [this] { OnTestCursor(); });
    addUpdate(33399, [](CCmdUI& ui) { ui.Enable(true); });
}

void CPreviewBar::OnFloatingOnly() {
    m_bFloatingOnly = !m_bFloatingOnly;
    SaveSetting("PreviewWindowIsFloatingOnly", m_bFloatingOnly ? 1 : 0);
    if (QDockWidget* dock = Dock()) {
        if (m_bFloatingOnly) {
            dock->setAllowedAreas(Qt::NoDockWidgetArea);
            if (!dock->isFloating()) FloatAtCorner();
        } else {
            // Switching the option off only permits docking again; the bar stays where it floats.
            dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
        }
    }
    update();
}

void CPreviewBar::OnShowCaret() {
    m_bShowCaret = !m_bShowCaret;
    update();
    SaveSetting("PreviewWindowShowCaret", m_bShowCaret ? 1 : 0);
}

void CPreviewBar::OnPlayAnimation() {
    m_bPlay = !m_bPlay;
    update();
    SaveSetting("PreviewWindowPlay", m_bPlay ? 1 : 0);
}

void CPreviewBar::OnDisplay(int size) {
    if (m_nDisplaySize == size) return;
    m_b256 = size == 256;
    m_sizeDefault = m_b256 ? QSize(282, 297) : QSize(154, 169);
    m_nDisplaySize = size;
    SaveSetting("PreviewWindowIs256x256", m_b256 ? 1 : 0);
    // The new display size must be set by now: ApplySize reads m_sizeDefault, and FloatAtCorner
    // computes its position from m_nDisplaySize.
    ApplySize();
    QDockWidget* dock = Dock();
    if (m_b256 && dock && !dock->isFloating()) {
        // The 256 display is only offered floating.
        m_bFloatingOnly = true;
        SaveSetting("PreviewWindowIsFloatingOnly", 1);
        dock->setAllowedAreas(Qt::NoDockWidgetArea);
        FloatAtCorner();
    }
    update();
}

void CPreviewBar::OnResetBackgroundColor() {
    m_nBrightness = -1;
    update();
}

void CPreviewBar::OnSpecifyBackgroundColor() {
    if (!m_env.previewColor) return;
    uint32_t chosen = *m_env.previewColor;
    // A cancelled picker leaves both the colour and the brightness step as they were.
    if (!RunColorPicker(*m_env.previewColor, &chosen, window())) return;
    *m_env.previewColor = chosen;
    // A brightness step would take precedence in BackgroundColor and hide the colour just chosen.
    m_nBrightness = -1;
    update();
}

void CPreviewBar::OnTestCursor() {
    // Ends a running test first, so that there is never more than one override cursor to restore.
    EndTestCursor();
    const PreviewTarget target = m_env.target ? m_env.target() : PreviewTarget();
    if (target.kind != PreviewTarget::Kind::cursor || target.frameCount <= 0) return;
    std::vector<const CCursorObject*> formats;
    if (target.animated)
        for (int i = 0; i < target.frameCount; ++i) formats.push_back(target.Frame(i));
    else formats.push_back(target.current);
    m_testFrames.clear();
    m_testCursors.clear();
    for (const CCursorObject* f : formats) {
        TestCursorFrame frame = f ? MakeTestCursorFrame(*f) : TestCursorFrame();
        // One frame that cannot be converted cancels the whole test; nothing has been changed on
        // the application yet.
        if (frame.picture.isNull()) {
            m_testFrames.clear();
            m_testCursors.clear();
            return;
        }
        m_testCursors.emplace_back(QPixmap::fromImage(frame.picture), frame.hotSpot.x(), frame.hotSpot.y());
        m_testFrames.push_back(std::move(frame));
    }
    m_nTestFrame = m_nTestTicks = 0;
    QGuiApplication::setOverrideCursor(m_testCursors.front());
    m_bTestCursor = true;
    // With the grab, the release that ends the test reaches this bar even when the pointer is over
    // another window.
    grabMouse();
}

void CPreviewBar::EndTestCursor() {
    if (!m_bTestCursor) return;
    // Cleared first and checked on entry, so the cursor and the grab are given back once per test,
    // however many callers ask.
    m_bTestCursor = false;
    QGuiApplication::restoreOverrideCursor();
    releaseMouse();
    m_testCursors.clear();
}

CPreviewBar* CreatePreviewBar(QDockWidget* dock, CPreviewBar::Environment env) {
    auto* bar = new CPreviewBar(std::move(env), dock);
    dock->setWidget(bar);
    // Runs after the dock holds the bar, because it sets the dock's allowed areas and may float
    // it.
    bar->Create();
    return bar;
}
