#pragma once
// The layers bar of an image project's window: a list of the layers of the shown image, top
// layer first, each row drawn by DrawLayerRow. A click in the eye box shows or hides the layer;
// a row dragged between two others moves the layer there (Ctrl: a copy), dragged into another
// project's list it is copied there; Delete asks and deletes it. Picture files dropped on the
// list become layers.

#include <QListView>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "app/VantrelMDI.h"
#include "ui/DragRecord.h"

class CImageObjectView;
class CImageObjectLayersBar;
class CImageLayer;
class CLayeredImage;
class CLayerListModel;
class CDragOutlineWnd;

// The list of the bar. Drags find it by its identify answer; a picture file dragged from the
// program's file lists onto it becomes a layer of its view.
class CImageObjectLayersList : public QListView, public CDropTarget {
public:
    explicit CImageObjectLayersList(CImageObjectLayersBar* bar);
    CImageObjectLayersBar* Bar() const { return m_pBar; }
    uint32_t identify(int message) const override;
    bool ReceiveDrop() override;
    // The insertion mark above row `row` (the row count: below the last row); -1 shows none.
    void SetMarkRow(int row);
    int MarkRow() const { return m_nMarkRow; }
    // Where a drop at a viewport point inserts: above the row 20 pixels below the point, or
    // after the last row.
    int InsertRowAt(QPoint viewportPoint) const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CImageObjectLayersBar* m_pBar;
    int m_nMarkRow = -1;
};

class CImageObjectLayersBar : public QWidget {
public:
    explicit CImageObjectLayersBar(QWidget* parent = nullptr);
    ~CImageObjectLayersBar() override;
    CImageObjectLayersList* List() const { return m_pList; }
    CImageObjectView* View() const { return m_pView; }
    void SetView(CImageObjectView* view) { m_pView = view; }
    // Rows anew from the image; `row` selected when it is one.
    void Fill(CLayeredImage* image, int row);
    int CurrentRow() const;
    int RowCount() const;
    // Where a point of the list's viewport lies: the row, and whether it is on the visibility
    // box or the state box (either shows and hides the layer).
    int RowAt(QPoint viewportPoint, bool* onEyeBox = nullptr) const;
    // The layer a row shows; null for none.
    CImageLayer* LayerOfRow(int row) const;
    bool IsDragging() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool OnMousePress(QMouseEvent* mouse);
    bool OnMouseMove(QMouseEvent* mouse);
    bool OnMouseRelease(QMouseEvent* mouse);
    void BeginDrag(const QPoint& global);
    // Finds the list and row under the pointer and shows the mark and the cursor for them.
    void TrackDrag(const QPoint& global, bool ctrl);
    void EndDrag(const QPoint& global, bool ctrl);
    void OnDragTimer();

    CImageObjectLayersList* m_pList;
    CLayerListModel* m_pModel;
    CImageObjectView* m_pView = nullptr;
    bool m_bFilling = false;
    // The dragged row's layer (the record holds the row): a drop checks that the row still
    // shows it.
    const CImageLayer* m_pDragLayer = nullptr;
    QTimer m_dragTimer;
    std::unique_ptr<CDragOutlineWnd> m_pOutline;
};

class CImageObjectFrame : public CImageDocMDI {
public:
    CImageObjectFrame() = default;
    void OnCreateFrame() override;
    CImageObjectLayersBar* LayersBar() const { return m_pBar; }
    // Puts the bar on the left or the right of the view.
    void PlaceBar(bool left);

private:
    CImageObjectLayersBar* m_pBar = nullptr;
    class QHBoxLayout* m_pRow = nullptr;
};
