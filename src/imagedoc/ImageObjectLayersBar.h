#pragma once
// The layers bar of an image project's window: a list of the layers of the shown image, top
// layer first, each row drawn by DrawLayerRow. A click in the eye box shows or hides the layer;
// a row dragged onto another moves the layer there (Ctrl: a copy); Delete asks and deletes it.

#include <QWidget>

#include "app/VantrelMDI.h"

class CImageObjectView;
class CLayeredImage;
class QListView;
class CLayerListModel;

class CImageObjectLayersBar : public QWidget {
public:
    explicit CImageObjectLayersBar(QWidget* parent = nullptr);
    QListView* List() const { return m_pList; }
    void SetView(CImageObjectView* view) { m_pView = view; }
    // Rows anew from the image; `row` selected when it is one.
    void Fill(CLayeredImage* image, int row);
    int CurrentRow() const;
    int RowCount() const;
    // Where a point of the list's viewport lies: the row, and whether it is on the eye box.
    int RowAt(QPoint viewportPoint, bool* onEyeBox = nullptr) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListView* m_pList;
    CLayerListModel* m_pModel;
    CImageObjectView* m_pView = nullptr;
    bool m_bFilling = false;
    int m_nDragRow = -1;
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
