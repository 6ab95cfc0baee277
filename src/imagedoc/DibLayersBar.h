#pragma once
// The layers bar of an image window: a list of the document's layers, frames or icon images, a
// row of 72 pixels each drawn by DrawListItem with the name below, on the left or the right of
// the view. CDibLayersFrame is the image frame that carries it.

#include <functional>

#include <QListWidget>
#include <QWidget>

#include "app/VantrelMDI.h"

class CDibView;
class CPsdLayer;

class CDibLayersBar : public QWidget {
public:
    explicit CDibLayersBar(QWidget* parent = nullptr);
    QListWidget* List() const { return m_pList; }
    void SetView(CDibView* view) { m_pView = view; }
    // Rows in order; each carries its layer (owned by the document).
    void SetRows(const std::vector<CPsdLayer*>& layers, int selected);
    void RedrawCurrentRow();
    int RowCount() const { return m_pList->count(); }

private:
    QListWidget* m_pList;
    CDibView* m_pView = nullptr;
    bool m_bFilling = false;
};

// Sets a frame's view in a row beside a side bar (the layers lists): the bar is made by `makeBar`
// with the row as its parent; the row's layout is given back for `PlaceSideBar`.
class QHBoxLayout;
QHBoxLayout* PutViewBesideBar(CVantrelMDI& frame, CView& view, const std::function<QWidget*(QWidget* row)>& makeBar);
// The bar left or right of the view.
void PlaceSideBar(QHBoxLayout* row, QWidget* bar, bool left);

class CDibLayersFrame : public CDibDocMDI {
public:
    CDibLayersFrame() = default;
    void OnCreateFrame() override;
    CDibLayersBar* LayersBar() const { return m_pBar; }
    // Puts the bar on the left or the right of the view.
    void PlaceBar(bool left);

private:
    CDibLayersBar* m_pBar = nullptr;
    class QHBoxLayout* m_pRow = nullptr;
};
