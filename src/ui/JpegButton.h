#pragma once
// A button that shows a JPEG picture of the program's resources, centred and scaled to the
// screen's resolution, with up to nine clickable zones: a click in a zone sends the zone's
// command to the owner, and the pointer is the hand over a zone.

#include "image/Cdib.h"
#include "ui/VtWnd.h"

#include <QRect>

class CJpegButton : public CVtWnd {
    Q_OBJECT
public:
    static constexpr int kMaxHotZones = 9;

    using CVtWnd::CVtWnd;

    // Appends a zone, in client coordinates with right and bottom outside it; ignored once nine
    // zones exist.
    void AddHotZone(int left, int top, int right, int bottom, unsigned commandId);
    // The index of the first zone holding the client point, else -1.
    int HitTest(int x, int y) const;

    CDIB m_dib;
    int m_nHotZones = 0;
    QRect m_rcHotZones[kMaxHotZones + 1];
    unsigned m_nHotZoneCommands[kMaxHotZones + 1] = {};

protected:
    // The window text names the JPEG resource; the picture is loaded from it.
    void PreSubclassWindow() override;
    bool WindowProc(QEvent* event) override;

private:
    void DrawItem();
    void SetPointerAt(const QPoint& client);
};
