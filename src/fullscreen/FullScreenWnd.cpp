/*
 * Shows one picture borderless over the whole primary screen, with zoom, scrolling and three
 * display modes. CFullScreenWnd runs the window, pointer, keys and zoom arithmetic, while
 * CDibFullScreenWnd loads or borrows the picture and paints it. Create must succeed first; after
 * that, repeated OnIdleStep calls drive the opening animation, scrolling by pointer and zooming by
 * held button, until CloseViewer ends it. Zoom and scroll are always reckoned in the full
 * picture's size, even while a reduced decode is on the screen, so the worker thread's full decode
 * can replace it without moving anything. The worker only fills its FullDecode job; the window's
 * own thread takes the result over.
 */
#include "fullscreen/FullScreenWnd.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "settings/AppSettings.h"
#include "platform/DialogGuard.h"
#include "platform/QtConvert.h"
#include "image/ImageFileReaders.h"
#include "ui/AppDialogs.h"
#include "ui/DibImage.h"
#include "ui/DrawUtil.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"

namespace {

// In percent: at 5000 one image pixel covers 50 screen pixels.
constexpr int kMaxZoom = 5000;
// Pixels of a JPEG that the viewer decodes whole before its first paint; larger ones show a
// reduced decode first.
constexpr int64_t kDecodeAtOnce = 4000000;

// On platforms other than xcb MoveTo does nothing, and OnIdleStep then measures each move from the
// last position instead of from the centre.
class DisplayPointerWarp : public PointerWarp {
public:
    QPoint Position() const override { return QCursor::pos(); }
    void MoveTo(const QPoint& screen) override {
        if (CanMove()) QCursor::setPos(screen);
    }
    bool CanMove() const override { return QGuiApplication::platformName() == QLatin1String("xcb"); }
};

// Not owned: whoever sets it keeps it alive until SetPointerWarp(nullptr) brings the display's own
// pointer back.
PointerWarp* g_pPointerWarp = nullptr;

}  // namespace

PointerWarp& GetPointerWarp() {
    static DisplayPointerWarp display;
    return g_pPointerWarp ? *g_pPointerWarp : display;
}

void SetPointerWarp(PointerWarp* warp) { g_pPointerWarp = warp; }

// Interpolates each edge on its own in twelfths: i = 0 gives the source, i = 12 the client. With a
// left edge going from 240 to 0, i = 3 gives 240 - 240 * 3 / 12 = 180.
QRect FullScreenOpeningRect(const QRect& source, const QRect& client, int i) {
    auto edge = [i](int from, int to) { return from + (to - from) * i / 12; };
    // Right and bottom are exclusive edges, as the rectangles of the original layout.
    const int left = edge(source.left(), client.left()), top = edge(source.top(), client.top());
    const int right = edge(source.right() + 1, client.right() + 1), bottom = edge(source.bottom() + 1, client.bottom() + 1);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The step is a twentieth of the current zoom, or a fifth with shift, but at least 1, as 10 / 20
// would otherwise be 0 and the zoom would stick. In and out are not exact opposites: with shift,
// 100 goes up to 120, and 120 goes down by 24 to 96. The result stays within 1 to kMaxZoom.
int FullScreenZoomStep(int zoom, bool in, bool shift) {
    const int step = std::max(1, shift ? zoom / 5 : zoom / 20);
    if (in) return zoom < kMaxZoom ? std::min(kMaxZoom, zoom + step) : zoom;
    return zoom > 1 ? std::max(1, zoom - step) : zoom;
}

// ---------------------------------------------------------------------------------------------

CFullScreenWnd::CFullScreenWnd(const QRect& source)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_rcSource(source) {
    m_nDisplayMode = g_settings.DefaultImageSize;
    // A null rectangle, or one whose four coordinates are all 0, gives nothing to grow from, so
    // the viewer opens without animation.
    m_bAnimate = g_settings.FullScreenAnimation != 0 && !source.isNull() &&
                 !(source.left() == 0 && source.top() == 0 && source.right() == 0 && source.bottom() == 0);
    // Qt no longer clears the window before a paint, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    KeepAliveInNestedLoops(this);
    setMouseTracking(true);
}

CFullScreenWnd::~CFullScreenWnd() = default;

// A path makes the viewer load and own its picture; an empty path means the picture was handed to
// the constructor. Content comes first, so a failure returns before the pointer, parent or
// geometry has been touched.
bool CFullScreenWnd::Create(QWidget* owner, const QString& path) {
    if (!owner) return false;
    if (!path.isEmpty()) {
        m_strPath = path;
        m_bContentSupplied = false;
        m_bLoadFailed = !LoadContent();
    } else {
        m_strPath.clear();
        m_bContentSupplied = true;
        m_bLoadFailed = !SizeContent();
    }
    if (m_bLoadFailed) return false;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    PointerWarp& warp = GetPointerWarp();
    // Has to be read before the pointer goes to the centre; CloseViewer puts it back here.
    m_ptOpeningCursor = warp.Position();
    m_ptCentre = area.topLeft() + QPoint(area.width() / 2, area.height() / 2);
    m_bClosing = false;
    // The flags are passed along because setParent without them would turn the window into a child
    // widget inside the owner.
    setParent(owner, windowFlags());
    setGeometry(area);
    OnBegin();
    warp.MoveTo(m_ptCentre);
    m_bLeftDown = m_bRightDown = false;
    if (!m_bCursorKept) setCursor(Qt::BlankCursor);
    // Taken from the screen area: how far the scaled picture overhangs it, and 0 on an axis where
    // it fits.
    m_szScrollLimits = QSize(std::max(0, m_nImageWidth * m_nZoom / 100 - area.width()),
                             std::max(0, m_nImageHeight * m_nZoom / 100 - area.height()));
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    // Comes after show(), since Qt lets only visible widgets grab the mouse.
    if (!m_bCursorKept) grabMouse();
    return true;
}

void CFullScreenWnd::SetImageSize(int width, int height) {
    m_nImageWidth = width;
    m_nImageHeight = height;
}

// One step of the viewer's clock. While the opening animation runs, a call only advances it;
// scrolling and zooming start afterwards.
void CFullScreenWnd::OnIdleStep() {
    if (m_bClosing) return;
    if (IsAnimating()) {
        ++m_nAnimationStep;
        update();
        return;
    }
    OnTick();
    if (m_bCursorKept) return;
    PointerWarp& warp = GetPointerWarp();
    if (m_nDisplayMode == 0 && !m_bScrollLocked) {
        const QPoint now = warp.Position();
        // The first tick takes the centre as its starting point, so whatever the pointer did
        // during the opening does not scroll the picture.
        if (m_bFirstTick) {
            m_bFirstTick = false;
            m_ptLastCursor = m_ptCentre;
            warp.MoveTo(m_ptCentre);
        } else if (now != m_ptLastCursor) {
            // Only one axis scrolls per tick, the vertical one on a tie. With the last position at
            // the centre (960, 540) and the pointer at (980, 545), x scrolls by 20. If the pointer
            // can be moved, it returns to (960, 540) and the 5 are dropped; if not, the last
            // position becomes (980, 540) and the 5 scroll on the next tick.
            const int dx = now.x() - m_ptLastCursor.x(), dy = now.y() - m_ptLastCursor.y();
            // The hidden pointer works as a relative device: the larger move scrolls, and that
            // axis goes back to the centre where the display lets the pointer be moved.
            const bool recentre = warp.CanMove();
            if (std::abs(dy) < std::abs(dx)) {
                ScrollTo(m_ptScroll.x() + dx, m_ptScroll.y());
                m_ptLastCursor = recentre ? QPoint(m_ptCentre.x(), m_ptLastCursor.y()) : QPoint(now.x(), m_ptLastCursor.y());
            } else {
                ScrollTo(m_ptScroll.x(), m_ptScroll.y() + dy);
                m_ptLastCursor = recentre ? QPoint(m_ptLastCursor.x(), m_ptCentre.y()) : QPoint(m_ptLastCursor.x(), now.y());
            }
            if (recentre) warp.MoveTo(m_ptLastCursor);
        }
    }
    if (m_nDisplayMode == 0) {
        // The press itself made the first step; a button still held repeats it on each tick.
        if (m_bLeftDown) ZoomIn();
        else if (m_bRightDown) ZoomOut();
    }
}

void CFullScreenWnd::ZoomIn() {
    if (m_bZoomLocked || m_nDisplayMode != 0 || m_nZoom >= kMaxZoom) return;
    m_nPreviousZoom = m_nZoom;
    // Shift is asked of the keyboard directly, because a call from OnIdleStep has no event to
    // carry the modifiers.
    m_nZoom = FullScreenZoomStep(m_nZoom, true, QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    ApplyZoom();
}

void CFullScreenWnd::ZoomOut() {
    if (m_bZoomLocked || m_nDisplayMode != 0 || m_nZoom <= 1) return;
    m_nPreviousZoom = m_nZoom;
    m_nZoom = FullScreenZoomStep(m_nZoom, false, QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier);
    ApplyZoom();
}

void CFullScreenWnd::ZoomTo100() {
    if (m_bZoomLocked || m_nDisplayMode != 0) return;
    m_nPreviousZoom = m_nZoom;
    m_nZoom = 100;
    ApplyZoom();
}

// Expects m_nPreviousZoom to hold the zoom before the change. From 100 to 200 on a screen 1000
// wide, with a picture 4000 wide scrolled to 1500: the centre is image column 1500 + 500 = 2000;
// 500 columns are now visible, so the left one is 1750 and the scroll position 3500.
void CFullScreenWnd::ApplyZoom() {
    if (m_nDisplayMode != 0) return;
    const int cw = width(), ch = height();
    int cx = 0, cy = 0;
    const int p = m_nPreviousZoom;
    if (p > 0) {
        const int vw = std::min(m_nImageWidth, cw * 100 / p), vh = std::min(m_nImageHeight, ch * 100 / p);
        cx = m_ptScroll.x() * 100 / p + vw / 2;
        cy = m_ptScroll.y() * 100 / p + vh / 2;
    }
    // Must be renewed before ScrollTo, which clamps to these limits.
    m_szScrollLimits = QSize(std::max(0, m_nImageWidth * m_nZoom / 100 - cw), std::max(0, m_nImageHeight * m_nZoom / 100 - ch));
    if (p > 0) {
        // The image point at the centre of the screen stays there.
        const int vw = std::min(m_nImageWidth, cw * 100 / m_nZoom), vh = std::min(m_nImageHeight, ch * 100 / m_nZoom);
        const int left = std::max(0, cx - vw / 2), top = std::max(0, cy - vh / 2);
        ScrollTo(left * m_nZoom / 100, top * m_nZoom / 100);
        // Marks the old zoom as used; a call without a new one renews the limits but leaves the
        // scroll position.
        m_nPreviousZoom = -1;
    }
    Refresh();
    // Needed even after ScrollTo, which asks for no repaint when the position stays the same.
    update();
}

void CFullScreenWnd::ScrollTo(int x, int y) {
    x = std::clamp(x, 0, m_szScrollLimits.width());
    y = std::clamp(y, 0, m_szScrollLimits.height());
    if (QPoint(x, y) == m_ptScroll) return;
    m_ptScroll = QPoint(x, y);
    update();
}

void CFullScreenWnd::CycleDisplayMode() {
    if (m_bZoomLocked) return;
    // Runs 0, 1, 2 and back to 0. The clamp brings a stored value outside the range in first, so 7
    // counts as 2 and leads to 0.
    m_nDisplayMode = (std::clamp(m_nDisplayMode, 0, 2) + 1) % 3;
    // Pointer moves made in a scaled mode would otherwise count as one large scroll on the return
    // to mode 0.
    m_ptLastCursor = GetPointerWarp().Position();
    Refresh();
    update();
}

// Later calls return at once. Only content the viewer loaded itself is freed. The callback waits
// for the event loop, so the key or mouse handler that led here has returned before the viewer can
// be deleted; if the viewer goes first, Qt drops the timer.
void CFullScreenWnd::CloseViewer() {
    if (m_bClosing) return;
    OnEnd();
    m_bClosing = true;
    if (!m_bContentSupplied) FreeContent();
    if (!m_bCursorKept) {
        if (QWidget::mouseGrabber() == this) releaseMouse();
        GetPointerWarp().MoveTo(m_ptOpeningCursor);
    }
    hide();
    // The owner deletes the viewer once this has returned.
    if (m_fnClosed) QTimer::singleShot(0, this, [this] { m_fnClosed(); });
}

// 1 comes from the page up, back and previous keys, 2 from page down, forward and next.
void CFullScreenWnd::Step(int which) {
    if (m_fnStep) m_fnStep(which);
}

void CFullScreenWnd::keyPressEvent(QKeyEvent* event) {
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // When scrolling is off, the arrow keys are still consumed and not passed on to QWidget.
    const bool scroll = m_nDisplayMode == 0 && !m_bScrollLocked;
    const int by = shift ? 100 : 10;
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter: CloseViewer(); return;
        case Qt::Key_Tab: CycleDisplayMode(); return;
        case Qt::Key_Left: if (scroll) ScrollTo(m_ptScroll.x() - by, m_ptScroll.y()); return;
        case Qt::Key_Right: if (scroll) ScrollTo(m_ptScroll.x() + by, m_ptScroll.y()); return;
        case Qt::Key_Up: if (scroll) ScrollTo(m_ptScroll.x(), m_ptScroll.y() - by); return;
        case Qt::Key_Down: if (scroll) ScrollTo(m_ptScroll.x(), m_ptScroll.y() + by); return;
        case Qt::Key_PageUp:
        case Qt::Key_Back:
        case Qt::Key_MediaPrevious: Step(1); return;
        case Qt::Key_PageDown:
        case Qt::Key_Forward:
        case Qt::Key_MediaNext: Step(2); return;
        case Qt::Key_Stop:
        case Qt::Key_MediaStop: CloseViewer(); return;
        case Qt::Key_Asterisk: if (keypad) ZoomTo100(); return;
        case Qt::Key_Plus: if (keypad) ZoomIn(); return;
        case Qt::Key_Minus: if (keypad) ZoomOut(); return;
        default: QWidget::keyPressEvent(event);
    }
}

// In mode 0 one button zooms, and pressing the second while the first is held closes the viewer.
// In the scaled modes either button closes it.
void CFullScreenWnd::mousePressEvent(QMouseEvent* event) {
    switch (event->button()) {
        case Qt::LeftButton:
            m_bLeftDown = true;
            if (m_nDisplayMode == 0 && !m_bRightDown) ZoomIn();
            else CloseViewer();
            return;
        case Qt::RightButton:
            m_bRightDown = true;
            if (m_nDisplayMode == 0 && !m_bLeftDown) ZoomOut();
            else CloseViewer();
            return;
        case Qt::BackButton: Step(1); return;
        case Qt::ForwardButton: Step(2); return;
        default: QWidget::mousePressEvent(event);
    }
}

void CFullScreenWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_bLeftDown = false;
    if (event->button() == Qt::RightButton) m_bRightDown = false;
    QWidget::mouseReleaseEvent(event);
}

void CFullScreenWnd::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) CloseViewer();
}

bool CFullScreenWnd::event(QEvent* event) {
    // Tab is the viewer's, not a focus move.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

// True means the frame is complete and the caller must paint nothing over it.
bool CFullScreenWnd::PaintAnimation(QPainter& p) {
    if (!IsAnimating()) return false;
    p.fillRect(rect(), ColorRefToQColor(g_settings.FullScreenColor));
    const QRect source(mapFromGlobal(m_rcSource.topLeft()), m_rcSource.size());
    const int k = std::max(0, m_nAnimationStep - 1);
    p.setPen(QPen(Qt::white, 1, Qt::DotLine));
    // Each step draws two neighbouring outlines: step 1 draws i = 0 and 1, step 3 draws 4 and 5.
    // The rectangle shrinks by 1 because drawRect with a one-pixel pen reaches one pixel past its
    // width and height.
    for (int i : {2 * k, 2 * k + 1}) p.drawRect(FullScreenOpeningRect(source, rect(), i).adjusted(0, 0, -1, -1));
    return true;
}

// ---------------------------------------------------------------------------------------------

// The full decode of a picture first shown decoded at a reduced scale. Dropping it stops the
// decode and waits for the thread.
struct CDibFullScreenWnd::FullDecode {
    // Matched against the posted number, so a result that arrives after its job was dropped or
    // replaced is ignored.
    int generation = 0;
    std::atomic<bool> cancel{false};
    std::unique_ptr<CDIB> image;  // the result, handed over once the thread has posted
    QImage picture;
    std::thread thread;
    ~FullDecode() {
        cancel = true;
        // A std::thread destroyed while joinable ends the program. After FinishFullDecode has
        // joined it, this is passed over.
        if (thread.joinable()) thread.join();
    }
};

// The image stays the caller's and is not deleted here. A negative displayMode keeps the mode from
// the settings.
CDibFullScreenWnd::CDibFullScreenWnd(const QRect& source, const CDIB* image, int displayMode)
    : CFullScreenWnd(source), m_pImage(image), m_nRequestedMode(displayMode) {}

// The decode stops before the window goes: its result is posted to this object.
CDibFullScreenWnd::~CDibFullScreenWnd() { m_refine.reset(); }

// Repeats until a picture loads; a file that exists but cannot be decoded leads to the question
// for a location just as a missing one does. Any answer but 1 gives up, with the previous content
// already freed.
bool CDibFullScreenWnd::LoadContent() {
    FreeContent();
    auto image = std::make_unique<CDIB>();
    QString path = m_strPath;
    ImageLoad load;
    for (;;) {
        const std::string file = orv::ToStdString(path);
        if (FileExists(file)) {
            // A JPEG is shown first decoded at a reduced scale, which takes a fraction of the
            // full decode; the full picture follows from a worker thread.
            load = ImageLoad{DefaultImageLoadOptions(), {}};
            load.options.thumbnail = GetFileKind(file) == FILEKIND_JPEG;
            image->LoadFromFile(file, {}, nullptr, load);
            // A picture of a few million pixels decodes quickly enough to be shown whole at once.
            if (load.options.thumbnail && !image->IsEmpty() &&
                int64_t(load.image.nWidth) * load.image.nHeight <= kDecodeAtOnce &&
                (load.image.nWidth > image->GetWidth() || load.image.nHeight > image->GetHeight())) {
                // A 2400 x 1600 JPEG has 3,840,000 pixels and is decoded again whole here; one of
                // 6000 x 4000 keeps its reduced decode.
                load = ImageLoad{DefaultImageLoadOptions(), {}};
                image->LoadFromFile(file, {}, nullptr, load);
            }
            if (!image->IsEmpty()) break;
        }
        if (AskForFileLocation(path) != 1) return false;
    }
    m_strPath = path;
    m_picture = orv::ui::DibToQImage(*image);
    if (m_picture.isNull()) return false;
    // The file's own size exceeds the decoded one only after a reduced decode. The full size is
    // then the one set, so zoom and scroll limits already suit the picture to come.
    const bool reduced = load.image.nWidth > image->GetWidth() || load.image.nHeight > image->GetHeight();
    if (reduced)
        SetImageSize(load.image.nWidth, load.image.nHeight);
    else
        SetImageSize(image->GetWidth(), image->GetHeight());
    m_loaded = std::move(image);
    m_pImage = m_loaded.get();
    if (reduced) StartFullDecode(orv::ToStdString(path));
    return true;
}

// The worker may use the raw job pointer because the job's destructor joins the thread before its
// memory goes.
void CDibFullScreenWnd::StartFullDecode(const std::string& path) {
    m_refine = std::make_unique<FullDecode>();
    FullDecode* job = m_refine.get();
    job->generation = ++m_nDecodes;
    ImageLoad load{DefaultImageLoadOptions(), {}};
    load.options.showProgress = false;
    load.options.cancel = &job->cancel;
    job->thread = std::thread([this, job, load, path]() mutable {
        auto image = std::make_unique<CDIB>();
        image->LoadFromFile(path, {}, nullptr, load);
        if (job->cancel) return;
        // Converted on the worker as well, so the window's thread only has to swap the result in.
        if (!image->IsEmpty()) job->picture = orv::ui::DibToQImage(*image);
        job->image = std::move(image);
        const int generation = job->generation;
        // Queued to the thread this window lives in. It carries the number rather than the job,
        // which may be gone by then.
        QMetaObject::invokeMethod(this, [this, generation] { FinishFullDecode(generation); }, Qt::QueuedConnection);
    });
}

void CDibFullScreenWnd::FinishFullDecode(int generation) {
    if (!m_refine || m_refine->generation != generation) return;
    const std::unique_ptr<FullDecode> job = std::move(m_refine);
    // Waits only for the thread's last moments after posting. From here on the job's fields belong
    // to this thread alone; a picture of another size is refused, as zoom and scroll were reckoned
    // for the size already set.
    job->thread.join();
    // A failed full decode leaves the reduced picture.
    if (!job->image || job->image->IsEmpty() || job->picture.isNull() ||
        job->image->GetWidth() != m_nImageWidth || job->image->GetHeight() != m_nImageHeight)
        return;
    m_loaded = std::move(job->image);
    m_pImage = m_loaded.get();
    m_picture = std::move(job->picture);
    Refresh();
    update();
}

bool CDibFullScreenWnd::SizeContent() {
    if (!m_pImage || m_pImage->IsEmpty()) return false;
    m_picture = orv::ui::DibToQImage(*m_pImage);
    if (m_picture.isNull()) return false;
    SetImageSize(m_pImage->GetWidth(), m_pImage->GetHeight());
    if (m_nRequestedMode >= 0) m_nDisplayMode = m_nRequestedMode;
    return true;
}

void CDibFullScreenWnd::FreeContent() {
    // Goes first: it stops and joins the worker before the rest is cleared.
    m_refine.reset();
    m_loaded.reset();
    m_pImage = nullptr;
    m_picture = QImage();
}

void CDibFullScreenWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor background = ColorRefToQColor(g_settings.FullScreenColor);
    if (PaintAnimation(p)) return;
    p.fillRect(rect(), background);
    if (m_picture.isNull() || m_nImageWidth <= 0 || m_nImageHeight <= 0) return;
    const int cw = width(), ch = height();
    switch (m_nDisplayMode) {
        case 1: {
            QRect target;
            // Compares the height at full screen width with the screen. For 4000 x 3000 on 1920 x
            // 1080 that is 1440, too tall, so the height decides and the target is 1440 x 1080.
            if (int64_t(m_nImageHeight) * cw / m_nImageWidth > ch)
                target = QRect(0, 0, int(int64_t(m_nImageWidth) * ch / m_nImageHeight), ch);
            else
                target = QRect(0, 0, cw, int(int64_t(m_nImageHeight) * cw / m_nImageWidth));
            target.moveCenter(rect().center());
            p.drawImage(target, m_picture);
            return;
        }
        case 2: p.drawImage(rect(), m_picture); return;
        default: break;
    }
    // Normal: only the part on the screen is scaled, pixel by pixel.
    const int64_t dw = int64_t(m_nImageWidth) * m_nZoom / 100, dh = int64_t(m_nImageHeight) * m_nZoom / 100;
    // Margins that centre a picture smaller than the screen: 800 x 600 at 100 percent on 1920 x
    // 1080 gets 560 and 240. They are 0 on an axis where the picture overhangs.
    const int ox = int(std::max<int64_t>(0, (cw - dw) / 2)), oy = int(std::max<int64_t>(0, (ch - dh) / 2));
    const double z = m_nZoom / 100.0;
    QRectF visible(m_ptScroll.x() - ox, m_ptScroll.y() - oy, cw, ch);
    visible &= QRectF(0, 0, double(dw), double(dh));
    if (visible.isEmpty()) return;
    QRect source(int(visible.left() / z) - 1, int(visible.top() / z) - 1, int(visible.width() / z) + 4,
                 int(visible.height() / z) + 2);
    source &= QRect(0, 0, m_nImageWidth, m_nImageHeight);
    // Derived from whole image pixels, so it may begin off the screen: at zoom 300 and scroll 100
    // the source starts at column 32 and the target at 96 - 100 = -4.
    const QRectF target(source.x() * z + ox - m_ptScroll.x(), source.y() * z + oy - m_ptScroll.y(), source.width() * z,
                        source.height() * z);
    if (m_picture.width() == m_nImageWidth && m_picture.height() == m_nImageHeight) {
        p.drawImage(target, m_picture, source);
        return;
    }
    // A reduced picture: the same part of it.
    const double sx = double(m_picture.width()) / m_nImageWidth, sy = double(m_picture.height()) / m_nImageHeight;
    // With 6000 x 4000 decoded as 1500 x 1000, column 2000 is read from 500, while the target
    // stays as for the full picture.
    p.drawImage(target, m_picture, QRectF(source.x() * sx, source.y() * sy, source.width() * sx, source.height() * sy));
}

// On success the viewer is a Qt child of the owner; on failure it is destroyed here and null
// returned. An empty path fails too, since no picture was supplied.
CFullScreenWnd* OpenFileFullScreen(const QString& path, const QRect& source, QWidget* owner) {
    auto viewer = std::make_unique<CDibFullScreenWnd>(source);
    if (!viewer->Create(owner, path)) return nullptr;
    return viewer.release();
}

CFullScreenWnd* OpenDibFullScreen(const CDIB* image, const QRect& source, QWidget* owner, int displayMode) {
    auto viewer = std::make_unique<CDibFullScreenWnd>(source, image, displayMode);
    if (!viewer->Create(owner, QString())) return nullptr;
    return viewer.release();
}
