/*
 * Puts up a single start picture and takes it down again without freeing the widget while it is
 * being shown. ShowSplashWindow creates the window, records it in a guarded pointer and paints it
 * at once. From then on an application-wide event filter turns input or an appearing dialog into a
 * queued CloseWhenSafe. Closing also schedules the deletion, and the guarded pointer empties
 * itself once the window is freed.
 */
#include "notices/SplashWindow.h"

#include "settings/AppGlobals.h"
#include "settings/AppTexts.h"
#include "ui/UiResources.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// QPointer turns null when the widget is destroyed, so this can be tested without being reset by
// hand.
QPointer<CSplashWindow>& Splash() {
    static QPointer<CSplashWindow> splash;
    return splash;
}

}  // namespace

CSplashWindow::CSplashWindow() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
}

CSplashWindow::~CSplashWindow() { qApp->removeEventFilter(this); }

bool CSplashWindow::Create(QWidget* parent, int width, int height) {
    if (parent) setParent(parent, windowFlags());
    m_picture = orv::ui::LoadJpegPicture(QStringLiteral("LOGO"));
    if (m_picture.isNull()) m_picture = DrawSplashPicture(width, height);
    if (m_picture.isNull()) return false;
    m_nWidth = width;
    m_nHeight = height;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->size() : QSize(width, height);
    // On a 1920 x 1080 screen the 529 x 169 splash lands at (695, 455).
    setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
    // Installed last, so a Create that fails leaves no filter behind.
    qApp->installEventFilter(this);
    return true;
}

void CSplashWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r(0, 0, m_nWidth, m_nHeight);
    if (m_picture.isNull())
        p.fillRect(r, QColor(192, 192, 192));
    else
        p.drawImage(r, m_picture);
}

bool CSplashWindow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::Shortcut:
        // Closed once the event has been delivered.
        QTimer::singleShot(0, this, [this] { CloseWhenSafe(); });
        break;
    case QEvent::Show:
        if (qobject_cast<QDialog*>(watched)) QTimer::singleShot(0, this, [this] { CloseWhenSafe(); });
        break;
    default: break;
    }
    // False lets the event go on to its target; the filter only watches.
    return false;
}

void CSplashWindow::ShowNow() {
    // Events handled during show or repaint may destroy the window, so no member may be touched
    // afterwards until this pointer has been tested.
    const QPointer<CSplashWindow> self(this);
    m_bShowing = true;
    show();
    repaint();
    if (!self) return;
    m_bShowing = false;
    if (m_bCloseAsked) close();
}

void CSplashWindow::CloseWhenSafe() {
    if (m_bShowing)
        m_bCloseAsked = true;
    else
        close();
}

QImage DrawSplashPicture(int width, int height) {
    // The null image for an empty size is what makes Create return false.
    if (width <= 0 || height <= 0) return {};
    QImage img(width, height, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(19, 112, 171));
    g.setColorAt(1, QColor(8, 44, 84));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255, 60));
    // Starting at -height lets the slanted lines cover the left edge too. At 529 x 169 the first
    // runs from (-169, 169) to (0, 0), and the last starts at x = 527.
    for (int x = -height; x < width; x += 12) p.drawLine(x, height, x + height, 0);
    p.setPen(Qt::white);
    QFont title(QStringLiteral("Sans Serif"));
    title.setPixelSize(height / 4);
    title.setBold(true);
    p.setFont(title);
    // At height 169 the title sits on the bottom of a box 112 pixels high, and the small line
    // below starts at 116.
    p.drawText(QRect(24, 0, width - 48, height * 2 / 3), Qt::AlignLeft | Qt::AlignBottom, AppText(1));
    QFont small = title;
    small.setBold(false);
    // The floor of 9 pixels takes hold below a height of 108; at 169 the size is 14.
    small.setPixelSize(std::max(9, height / 12));
    p.setFont(small);
    p.drawText(QRect(24, height * 2 / 3 + 4, width - 48, height / 3 - 8), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Mouse pointer editor - version %1").arg(AppText(991)));
    p.end();
    return img;
}

void ShowSplashWindow() {
    if (Splash()) return;
    auto* splash = new CSplashWindow;
    if (!splash->Create(nullptr, 529, 169)) {
        delete splash;
        return;
    }
    // Recorded before ShowNow, so that a CloseSplashWindow call made during the show finds the
    // window.
    Splash() = splash;
    g_bSplashShown = true;
    splash->ShowNow();
    if (!Splash()) g_bSplashShown = false;
}

void CloseSplashWindow() {
    if (Splash()) Splash()->CloseWhenSafe();
}

CSplashWindow* GetSplashWindow() { return Splash(); }
