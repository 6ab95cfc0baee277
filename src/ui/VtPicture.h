#pragma once
// A picture of a dialog, from the "IMAGE|" markup of a static: a PNG (with alpha) or JPEG
// resource, optionally several frames side by side that an animation timer steps through.

#include "ui/VtWnd.h"

#include <QBasicTimer>
#include <QImage>
#include <QString>

class CVtPicture : public CVtWnd {
    Q_OBJECT
public:
    // A frame count of 0 or less becomes 1.
    CVtPicture(const QString& name, int frames, int period, bool stretch, QObject* parent = nullptr);
    ~CVtPicture() override;
    CtrlKind GetKind() const override { return CtrlKind::Picture; }

    // Loads the picture, sizes the control to one frame and starts the animation timer.
    void LoadPicture();
    // Shows frame n (limited to the last frame); nothing for a one-frame picture.
    void SetFrame(int n);
    // Prepares the background of an alpha picture when needed and repaints.
    void DrawFrame();
    bool IsAnimated() const { return m_timer.isActive(); }

    QString m_strName;
    int m_nFrames = 1;
    int m_nPeriod = 0;
    bool m_bStretch = false;
    QImage m_bitmap;  // a JPEG picture, opaque
    QImage m_hDib;    // a PNG picture, 32 bits with alpha
    int m_nFrame = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrameWidth = 0;
    bool m_bPainted = false;
    bool m_bAlpha = false;
    QImage m_bmpBack;  // what lies behind an alpha picture

protected:
    bool WindowProc(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    QBasicTimer m_timer;
};
