#pragma once
// CImageObjectView: the view of an image project. It is the image view showing the composite of
// image 0; the layer operations of the layers list live here. Commands that would edit the
// composite alone (and so be lost on the next recompose) are disabled, and so is Add to the
// Librarian (it would re-point the project at a flat picture); those that only read it (copy,
// cursors from the selection, properties, printing) work as in the image view.

#include <string>

#include "imagedoc/DibView.h"
#include "ui/DragRecord.h"

class CImageObjectDoc;
class CImageLayer;
class CImageObjectLayersBar;
class CLayeredImage;
class QMimeData;

class CImageObjectView : public CDibView, public CDropTarget {
public:
    CImageObjectView();

    CImageObjectDoc* GetObjectDoc() const;
    CLayeredImage* CurrentImage() const;

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CCmdUI& ui) override;
    bool hasCommandHandler(int id) const override;

    CImageObjectLayersBar* GetLayersListBox() const;
    // Rows are the layers top first; `row` -1 selects the bottom layer and makes it current.
    void FillLayersList(int row);
    // The list's selection became the current layer.
    void SyncCurrentLayer();
    void RefreshImage();
    bool MoveLayer(int from, int to);
    bool DuplicateLayer(int layer, int index);
    // A copy of any project's layer (another window's too) inserted at `index`.
    bool DuplicateLayer(const CImageLayer& layer, int index);
    bool ReplaceLayerPixels(const PackedDib& dib);
    bool AddLayerFromDib(const PackedDib& dib);
    // Any depth; the caller keeps its bitmap.
    bool AddDibAsLayer(const CDIB& dib);
    bool DeleteCurrentLayer(bool ask);
    void ToggleLayerVisible(int layer);
    void OnPaste();
    int CurrentLayerIndex() const { return m_nLayer; }
    // The layers bar of the project window whose list is `list`; null when no project window
    // has that list.
    CImageObjectLayersBar* FindLayersList(const QWidget* list) const;

    // The program's drags: the view answers as an image-object view; a picture file dragged from
    // a file list becomes a layer.
    uint32_t identify(int message) const override;
    bool ReceiveDrop() override;
    // Files dropped from outside the program (on the view or its list): each picture becomes a
    // layer once the drop has ended, a file that does not read is reported; true when the drop
    // held local files.
    static bool AcceptsPictureFiles(const QMimeData* data);
    // Files of another program's drop become layers; true when any did.
    bool AddPictureFiles(const QMimeData* data);

protected:
    // A project opens at the fit, also below 100.
    int LowestFirstZoom() const override { return 0; }
    // The layers list, filled and shown.
    void PrepareFirstDisplay() override;
    // Picture files dropped on the view become layers.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LayerChanged(int row);
    int m_nImage = 0;
    int m_nLayer = -1;
};

// The name of a copy of a layer named `source`: "<source> copy", then "<source> copy 2" up to
// 999, the first no layer of the image bears; the source's name when all are taken.
std::string MakeLayerCopyName(const CLayeredImage& image, const std::string& source);
