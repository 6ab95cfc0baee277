#include "browse/web/BrowserFullScreenWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <memory>

#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/QtConvert.h"
#include "ui/AppDialogs.h"
#include "util/FileUtils.h"

CBrowserFullScreenWnd::CBrowserFullScreenWnd(const QRect& source) : CFullScreenWnd(source) {
    m_bZoomLocked = m_bScrollLocked = m_bCursorKept = true;
    m_bLeftDown = m_bRightDown = false;
    m_bFirstTick = true;
}

CBrowserFullScreenWnd::~CBrowserFullScreenWnd() { FreeContent(); }

bool CBrowserFullScreenWnd::LoadContent() {
    FreeContent();
    m_pBrowser = new CWebBrowser(this);
    if (!m_pBrowser->Create(QStringLiteral("Browser"), QRect(-100, -100, 90, 90), this, 1001)) {
        FreeContent();
        return false;
    }
    m_pBrowser->hide();
    QString path = m_strPath;
    while (!FileExists(orv::ToStdString(path))) {
        if (AskForFileLocation(path) != 1) {
            FreeContent();
            return false;
        }
    }
    m_strPath = path;
    m_pBrowser->Navigate(path);
    m_pBrowser->m_fnOpenDownload = [this](const QUrl& url) { return OpenLinkInProgram(url, this, [this] { CloseViewer(); }); };
    // Keys typed into the page reach the viewer: Esc, Enter and the paging keys work while the
    // page has the focus too.
    m_pBrowser->m_fnKeyFilter = [this](int key, Qt::KeyboardModifiers modifiers) {
        switch (key) {
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // After the page's event: closing or stepping deletes the control.
                QTimer::singleShot(0, this, [this, key, modifiers] {
                    QKeyEvent press(QEvent::KeyPress, key, modifiers);
                    keyPressEvent(&press);
                });
                return true;
            default: return false;
        }
    };
    SetImageSize(640, 480);
    return true;
}

void CBrowserFullScreenWnd::FreeContent() {
    delete m_pBrowser;
    m_pBrowser = nullptr;
}

void CBrowserFullScreenWnd::OnTick() {
    ++m_nTick;
    // Shown by the first paint after the opening animation; a display that paints nothing
    // (offscreen) shows it here.
    if (m_bFirstPaint && m_pBrowser) {
        m_bFirstPaint = false;
        Refresh();
        m_pBrowser->show();
    }
    // A click into the page takes the focus; the viewer takes it back for its keys.
    if (m_nTick % 10 == 0 && m_pBrowser && !hasFocus() && !m_pBrowser->isAncestorOf(QApplication::focusWidget()))
        setFocus(Qt::OtherFocusReason);
}

void CBrowserFullScreenWnd::Refresh() {
    // The control's border lies outside the screen.
    if (m_pBrowser) m_pBrowser->setGeometry(-2, -2, width() + 4, height() + 4);
}

void CBrowserFullScreenWnd::resizeEvent(QResizeEvent* event) {
    CFullScreenWnd::resizeEvent(event);
    Refresh();
}

void CBrowserFullScreenWnd::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (PaintAnimation(p)) return;
    p.fillRect(rect(), Qt::white);
    if (m_bFirstPaint && m_pBrowser) {
        m_bFirstPaint = false;
        Refresh();
        m_pBrowser->show();
    }
}

CFullScreenWnd* OpenBrowserFullScreen(const QString& path, const QRect& source, QWidget* owner) {
    auto viewer = std::make_unique<CBrowserFullScreenWnd>(source);
    if (!viewer->Create(owner, path)) return nullptr;
    return viewer.release();
}
