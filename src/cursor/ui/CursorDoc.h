#pragma once
// CCursorDoc: the document of one cursor project, a static cursor held as an ordered list of
// image formats or an animated cursor held as an ordered list of frames, each an editable format
// (CCursorObject). It is filled from the new-project request, from a source image or from a
// container's cursor; it reads and writes .cur and .ani files (an .ico file opens as a static
// cursor); while linked to a container, saving writes the cursor back into it instead of a file.
//
// Files are written whole through a temporary file beside the target that replaces it only when
// complete, so a failed save leaves the old file as it was.

#include <QString>

#include <functional>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cursor/CursorObject.h"
#include "cursor/IconGroup.h"
#include "cursor/ui/CursorContainer.h"
#include "platform/Document.h"

class CArchive;

// Command ids the document handles.
constexpr int ID_FILE_SAVE_TOOLBAR = 32901;

// Views of a cursor document that keep floating selections of their own commit them when the
// document asks (before every save).
class CCursorDocViewLink {
public:
    virtual ~CCursorDocViewLink() = default;
    virtual void DropAllFloatingSelections() = 0;
};

class CCursorDoc : public CDocument, public CursorImageSource {
public:
    // Takes the container hand-over: a linked hand-over links the document to the item.
    // `animated` is the kind of template that creates the document.
    explicit CCursorDoc(bool animated = false);
    ~CCursorDoc() override;

    // ---- document
    void Serialize(CArchive& ar) override;
    void SetPathName(const QString& path, bool addToMRU = true) override;
    void DeleteContents() override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    bool SaveModified() override;
    bool DoSave(const QString& path, bool replace = true) override;
    bool DoFileSave() override;
    bool onCommand(int id) override;
    bool hasCommandHandler(int id) const override;

    void OnFileSave();
    void OnFileSaveAs();
    void ClearPathName();
    QString GetSourceTitle() const;
    // A linked cursor's title follows the name its container gives the item now.
    void FollowContainerName();
    bool IsLinked() const { return m_pContainerWnd != nullptr; }

    // ---- formats
    // Lets the views commit their floating selections and commits any left: what a write stores.
    void CommitFloatingSelections();
    CCursorObject* GetImage(int index) const;
    int GetImageCount() const { return static_cast<int>(m_arrImages.size()); }
    bool AddFormat(int width, int height, int bitCount, bool indexed, int sourceIndex, bool dither);
    // Bit depth descending, then width descending, then height descending; equal formats keep
    // their order.
    void SortFormats();
    int FindFormatIndex(int sizeIndex, int depthIndex) const;
    bool FindMissingFormatIndexes(int& sizeIndex, int& depthIndex) const;
    bool FindMissingFormat(int& width, int& depth) const;
    int FindBestSourceFormat(int sizeIndex, int depthIndex) const;

    // ---- forwarders to the format at an index (nothing for an index out of range)
    void ComposeFloating(int l, int t, int r, int b, DeviceBitmap& targetImage, DeviceBitmap& targetMask,
                         const DeviceBitmap* floatImage, const DeviceBitmap* floatMask, bool preserve, ColorCode key,
                         bool erase, bool behind, int index) const;
    void FloatSelection(int l, int t, int r, int b, bool keep, int index);
    void GetImageDib(CDIB& out, COLORREF background, int index, bool withAlpha, bool floatingOnly) const;
    void GetClipboardDibs(CDIB& face, CDIB& mask, int index) const;
    void PasteDib(int pasteMode, const PackedDib& source, int paletteMode, const Rect* rect, int index);
    void PasteAlphaDib(int pasteMode, const PackedDib& source, int paletteMode, const Palette* paletteBlock, int index);
    void SetAlphaFromMaskDib(const PackedDib& source, int index);
    PackedDib GetAlphaAsMaskDib(int index) const;
    void EraseSelection(int index);
    void SetImagePalette(const PALETTEENTRY* entries, int index);
    void PushUndo(int index);
    void Undo(int index);
    void Redo(int index);
    // The content the file holds, noted when the document is read or written, so that an undo
    // back to it leaves the document unmodified. Unknown until then.
    void NoteSavedContent();
    bool SavedContentKnown() const { return m_bSavedContentKnown; }
    bool HoldsSavedContent() const;

    // ---- copy writers (they leave the path name and the modified flag alone)
    bool SaveCopyAs(const QString& path);
    bool SaveToTempFile(QString& path);
    // The copy for the preview's cursor test: format `index` alone as a one-image cursor file,
    // or every format for -1, each rendered with its floating selection.
    bool SaveFormatCopyAs(const QString& path, int index);

    // ---- CursorImageSource (the icon group's view of the document)
    int GetFormatCount() const override { return GetImageCount(); }
    const CIconImage* GetFormatIconImage(int index) const override;
    std::string GetCursorTitle() const override;
    bool IsAnimatedCursor() const override { return m_bAnimated; }

    // ---- fields
    bool m_bLoadError = false;
    bool m_bOpenStopped = false;  // the user stopped the reading of the file
    uint64_t m_nLoadRefusedBytes = 0;  // a read refused for its size: the image bytes it asked for
    CursorObjectList m_arrImages;
    bool m_bInLibrarian = false;
    QString m_strLibrarianFolder;
    QString m_strName;
    QString m_strItemName;
    int m_nItem = 0;
    CCursorContainer* m_pContainerWnd = nullptr;
    QString m_strLoadPath;
    QString m_strStorePath;
    bool m_bAnimated = false;
    // The frame of the animation the window shows, as its view tells it (0 without one): a save
    // under a static cursor's name keeps that frame.
    std::function<int()> m_shownFrame;
    size_t ShownFrame() const {
        const int shown = m_shownFrame ? m_shownFrame() : 0;
        return shown > 0 ? static_cast<size_t>(shown) : 0;
    }
    int m_nAniWidth = 0;
    int m_nAniHeight = 0;
    int m_nAniHotSpotX = 0;
    int m_nAniHotSpotY = 0;
    int m_nDefaultRate = 10;
    QString m_strAuthor;
    QString m_strCursorTitle;
    bool m_bPreviewCopy = false;
    int m_nPreviewFormat = -1;

protected:
    void ReportSaveLoadFailure(const QString& path, bool saving) override;

private:
    static bool IsAniPath(const QString& path);
    // Whether a save to `path` writes an animated cursor: the name's extension decides, except
    // that the document's own file keeps the kind it holds (an animated cursor named .cur).
    bool StoresAnimated(const QString& path) const;
    void LoadCursorFile(const std::vector<uint8_t>& bytes, bool animated);
    void StoreCursorFile(CArchive& ar, bool animated);
    // The resource form of each format as the writers store it: the formats' own images (brought
    // up to date), or for a preview copy renderings with the floating selection composed.
    bool CollectImages(std::vector<std::unique_ptr<CIconImage>>& rendered, std::vector<const CIconImage*>& images);
    bool WriteCopy(const QString& path);
    // Empties every format's undo history, once a write has succeeded.
    void DropUndoSnapshots();
    // A digest of everything a save writes: formats, pixels, tables, hot spots, rates, texts.
    uint64_t ContentFingerprint() const;
    bool m_bSavedContentKnown = false;
    uint64_t m_nSavedContent = 0;
    // Asks to create a missing folder; false when the user declines or it can't be made.
    bool EnsureFolder(const QString& path);
    // Inverse pixels a format's colour table has no room for: the user is asked before anything
    // is written; Yes puts them on the colour they will be written in, keeping each recoloured
    // picture as it was in `before`. False for No.
    using PicturesBefore = std::vector<std::pair<CCursorObject*, DeviceBitmap>>;
    bool ConfirmInverseOnTables(PicturesBefore& before);
    // An animation saved under a static cursor's name keeps one image of each size and depth:
    // the user is asked first when it would leave images out. False for No.
    bool ConfirmStaticFromAnimation(const QString& path);
    // The formats of the static cursor last written from the animation; the document takes them
    // once the write has succeeded, so that the window shows what the file holds.
    CursorObjectList m_staticFromAnimation;
    // A save that failed leaves the window as it was: the recoloured pictures come back.
    void RestorePictures(PicturesBefore& before);
    void FillFromContainer(CCursorContainer* container, int item, QString* name);
};

// "Overwrite this Cursor file?" with the file's size and date: IDYES, IDNO, or a stop. The
// question a COverwriteTarget asks before a cursor is written over a file.
int AskOverwriteCursorFile(const QString& path);

// The document the two cursor templates create (static or animated).
CDocument* CreateCursorDocument(bool animated);

// The format whose width is nearest the size (a higher depth wins a tie, then the first); 0 for
// one format, -1 for none.
int FindNearestSizeFormat(const CursorObjectList& formats, int size);
