#pragma once
// Framed picture boxes on owner-drawn buttons: a picture fitted into the box or shown at an
// integer zoom (CDibButton), reporting the picture pixel under the mouse and clicks on it
// (CClickDibButton), or letting the user drag a selection over it (CSelectDibButton); and a
// packed bitmap shown at its own size (CSimpleDibButton). Positions reported to the owner are
// picture pixels; (64000, 64000) means "not over the picture".

#include "image/Cdib.h"
#include "ui/VtWnd.h"

#include <QImage>
#include <QPoint>
#include <QRect>

namespace orv::ui {
// Where a picture of that size is drawn fitted into the destination, aspect kept and centred.
QRect FitRect(const QSize& picture, const QRect& destination);
}  // namespace orv::ui

class CDibButton : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    bool m_bZoom = false;
    CDIB m_dib;

protected:
    // The picture as painted (converted at each paint: the owner may change m_dib at any time).
    QImage Picture() const;
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;
    // The white box with its frame; false when there is nothing more to draw.
    bool DrawBox(QPainter& p, bool stopWhenDisabled);
};

class CClickDibButton : public CDibButton {
    Q_OBJECT
public:
    using CDibButton::CDibButton;
    QRect m_rcImage;  // where the picture was last drawn

    // The picture pixel under a client point (inside m_rcImage).
    QPoint ImagePoint(QPoint client) const;

signals:
    void dibMouseMove(int x, int y);
    void dibClick(int x, int y);

protected:
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;
};

class CSelectDibButton : public CClickDibButton {
    Q_OBJECT
public:
    using CClickDibButton::CClickDibButton;
    QRect m_rcSelection{-1, -1, 0, 0};  // picture pixels; left -1 = none
    int m_nDrawnWidth = 0;
    int m_nDrawnHeight = 0;
    int m_nDragState = 0;  // 0 idle, 1 pressed on the picture, 2 dragging
    QPoint m_ptStartImage, m_ptCurImage;
    QPoint m_ptStart, m_ptCur;

signals:
    void dibSelStart(int x, int y);
    void dibSelPoint(int x, int y);

protected:
    bool WindowProc(QEvent* event) override;
};

class CSimpleDibButton : public CVtWnd {
    Q_OBJECT
public:
    using CVtWnd::CVtWnd;
    const PackedDib* m_hDib = nullptr;  // not owned

protected:
    bool WindowProc(QEvent* event) override;
};
