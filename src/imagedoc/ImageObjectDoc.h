#pragma once
// CImageObjectDoc: the document of an image project (.vio). It holds the images of one image
// object; image 0 is shown, and its composite is kept as the image document's picture, so that
// the image view's display, Copy, printing and the writers of the other formats work on it. Save
// writes the project; Save As in another format exports the composite and leaves the project's
// name and modified state alone.

#include <QString>

#include "imagedoc/DibDoc.h"
#include "imagedoc/core/ImageObject.h"

class CImageObjectDoc : public CDibDoc {
public:
    CImageObjectDoc() = default;

    void DeleteContents() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    bool DoSave(const QString& path, bool replace = true) override;
    bool DoFileSave() override;

    bool onCommand(int id) override;
    void OnFileSave();
    void OnFileSaveAs();

    CLayeredImage* GetImage(int image) const;
    CImageLayer* GetLayer(int image, int layer) const;
    int GetLayerCount(int image) const;
    bool AddImage(int image, const PackedDib& dib);
    bool AddLayer(int image, int layer, const PackedDib* dib, int width, int height);
    bool DeleteLayer(int image, int layer);
    // Reads a file into the document; false (document unchanged) when it does not read.
    bool ReadImageObjectFile(const QString& path);
    // A copy of image 0's composite as shown (`image` -1 or 0); empty when there is none.
    CDIB GetFlattenedImage(int image) const;
    // Image 0's composite becomes the shown picture again (after a recompose).
    void SyncComposite();

    ImageObjectFile m_file;

protected:
    bool CanWritePath(const QString& path) const override;

private:
    bool SaveImageObjectFile(const QString& path);
};
