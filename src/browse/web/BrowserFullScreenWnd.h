#pragma once
// The full-screen viewer of a local web page: the page in a CWebBrowser over the whole screen,
// with the viewer's keys (Esc and Enter close, Page Up and Down step through the list) and the
// pointer left visible so the page can be used. Zoom, scrolling and display modes do not apply.

#include "fullscreen/FullScreenWnd.h"

class CWebBrowser;

class CBrowserFullScreenWnd : public CFullScreenWnd {
    Q_OBJECT
public:
    explicit CBrowserFullScreenWnd(const QRect& source);
    ~CBrowserFullScreenWnd() override;
    CWebBrowser* Browser() const { return m_pBrowser; }
    int TickCount() const { return m_nTick; }

protected:
    bool LoadContent() override;
    bool SizeContent() override { return true; }
    void FreeContent() override;
    void OnTick() override;
    void OnBegin() override { Refresh(); }
    void OnEnd() override {}
    void Refresh() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CWebBrowser* m_pBrowser = nullptr;
    int m_nTick = 0;
    bool m_bFirstPaint = true;
};

// A viewer of the page at `path` (asked for again while it is missing), or null.
CFullScreenWnd* OpenBrowserFullScreen(const QString& path, const QRect& source, QWidget* owner);
