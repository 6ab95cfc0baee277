#pragma once
// The arithmetic of the image windows, free of widgets: the zoom table and the first zoom, the
// three display mappings between the window and the image, the save dialog's filter rows and
// the whole-image undo ring.

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <memory>

#include "cursor/UndoHistory.h"
#include "image/Cdib.h"

namespace imagedoc {

inline constexpr std::array<int, 17> kZoomTable{25, 33, 50, 66, 100, 200, 300, 400, 500,
                                                600, 700, 800, 900, 1000, 1200, 1400, 1600};

// The zoom a view opens at: the fit of the image in the client (never below `lowest`), lowered to
// the table (its first entry when below it); 1600 above the table.
int InitialZoom(QSize image, QSize client, int lowest = 100);
// The next (in) or previous table value; the same zoom at either end. A zoom outside the table
// counts as 100.
int StepZoom(int zoom, bool in);
bool CanStepZoom(int zoom, bool in);

// The image kept in its aspect inside the client, centred.
QRect BestFitRect(QSize image, QSize client);

// The pixels from one corner pixel to the other, both kept, whichever way the mouse went.
QRect PixelSpan(QPoint a, QPoint b);

enum DisplayMode { kNormalDisplay = 0, kBestFitDisplay = 1, kMaximizedDisplay = 2 };

// Where the image lies in the client for a mode, zoom and scroll position.
struct ViewGeometry {
    int mode = kNormalDisplay;
    int zoom = 100;
    QSize image;
    QSize client;
    QPoint scroll;

    QSize DisplayedSize() const;  // normal mode: the zoomed size
    // The zoom the picture is drawn at: the zoom in normal mode, else the fitted width's.
    int ShownZoom() const;
    // The image's rectangle in client coordinates (normal mode: centred while it fits, moved by
    // the scroll position otherwise).
    QRect ImageRect() const;
    // The image pixel under a client point, clamped to the image; `inside` tells whether the point
    // lay on the image.
    QPoint ClientToImage(QPoint client, bool* inside = nullptr) const;
    // An inclusive image rectangle in client coordinates.
    QRect ImageToClient(const QRect& imageRect) const;
};

// The size of a picture turned by `angle` degrees, its corners inside (as CDIB::Rotate makes it).
QSize RotatedSize(QSize size, double angle);

// The save dialog's type list: every kind with a writer, the alpha names (55165) for a picture
// with alpha, else the plain ones (55166). Rows and kinds are the same in both.
QString SaveFilterList(bool alpha);
int SaveFilterKindOfRow(int row);  // 1-based row; 0 when no row
int SaveFilterRowOfKind(int kind);  // a kind not offered: row 1
// The kind a path is written in: its extension's, else the dialog's last choice, else BMP.
int SaveKindOfPath(const QString& path, int defaultKind);

// The undo history of an image view: 32 slots of whole copies, `current` steps to undo, `top` one
// past the last step to redo; recording the 32nd step drops the oldest. The copies count against
// the program's undo budget, which may take the oldest ones back.
class DibUndoRing : public CUndoBudgetMember {
public:
    static constexpr int kSlots = 32;
    ~DibUndoRing() override;
    void Push(const CDIB& image, bool keepCurrent);
    void Clear();
    bool CanUndo() const { return m_nCurrent > 0; }
    bool CanRedo() const { return m_nCurrent < m_nTop; }
    // The image to show after one step back or forward; null when there is none.
    const CDIB* Undo(const CDIB& shown);
    const CDIB* Redo();
    int Current() const { return m_nCurrent; }
    int Top() const { return m_nTop; }
    // The step whose image the file holds, so that a step back to it is no change; the steps
    // dropped or cut off take it with them.
    void MarkSaved() { m_nSaved = m_nCurrent; }
    void ForgetSaved() { m_nSaved = -1; }
    bool AtSaved() const { return m_nSaved == m_nCurrent; }

    uint64_t OldestDroppableSerial(bool pusher) const override;
    void DropOldestCopy() override;

private:
    struct Copy {
        CDIB image;
        uint64_t serial = 0;
        size_t bytes = 0;
    };
    void FreeSlot(int index);
    void DropOldest();

    std::array<std::unique_ptr<Copy>, kSlots> m_slots;
    int m_nCurrent = 0;
    int m_nTop = 0;
    int m_nSaved = -1;
};

}  // namespace imagedoc
