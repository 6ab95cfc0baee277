#pragma once
// CCursorObject: one editable image of a cursor project, an image format of a static cursor or a
// frame of an animated cursor. It holds the picture as a pair of device bitmaps that drawing code
// paints into, a palette for 256-colour formats, the selection and the floating selection, the
// undo history and the preview backups, and the same picture in resource form (CIconImage),
// which carries the hot spot and the frame rate and is what the file writers store.
//
// Pixel conventions of the pair. Formats without alpha: the image is a display-format bitmap and
// the mask a monochrome bitmap; a transparent pixel is image black with mask white, an inverse
// pixel image white with mask white, any other pixel its colour with mask black. Alpha formats
// (32 bits): the mask is a display-format grey bitmap holding the alpha (blue, green and red all
// equal to it), black fully transparent, white opaque; the colour is straight.
//
// The selection rectangle has inclusive edges (its width is right - left + 1); all -1 means no
// selection. A floating pair has the selection's size and the format's conventions.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cursor/IconImage.h"
#include "cursor/UndoHistory.h"
#include "image/Cdib.h"
#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"

class CFile;

struct CSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const CSize&) const = default;
};

// Paste modes of the Paste dialog.
enum PasteMode : int {
    PASTE_EDITOR_1TO1 = 0,     // at scale 1:1 in the editor area
    PASTE_EDITOR_FIT = 1,      // resized to fit the editor area
    PASTE_SELECTION_1TO1 = 2,  // at scale 1:1 in the selection area
    PASTE_SELECTION_FIT = 3,   // resized to fit the selection area
};

// Palette modes of a 256-colour format receiving a pasted image.
enum PastePaletteMode : int {
    PASTE_PALETTE_RECALCULATE = 0,  // one new palette for the format and the pasted image
    PASTE_PALETTE_KEEP = 1,         // the pasted pixels are reduced onto the current palette
    PASTE_PALETTE_TAKE = 2,         // the palette of the pasted image
};

// Palette modes of ConvertDibToBitmaps for 8-bit formats.
enum ConvertPaletteMode : int {
    CONVERT_PALETTE_GIVEN = 0,    // the given palette when there is one, else an optimal one
    CONVERT_PALETTE_OPTIMAL = 1,  // always an optimal palette
    CONVERT_PALETTE_NONE = 2,     // colours not reduced
};

// Key colour value meaning "no key".
constexpr COLORREF kNoKey = 0xFF000000;

class CCursorObject : public CObject {
    ORV_DECLARE_SERIAL(CCursorObject)

public:
    // Default: 32 x 32 without alpha, no depth yet (SetFormat gives it).
    CCursorObject();
    // A blank format (when bitCount is not 0). The fourth value is not used.
    CCursorObject(int bitCount, int width, int height, int ignored, bool alpha);
    // A format from an image in resource form; the picture, palette, size and depth are taken
    // from it.
    explicit CCursorObject(const CIconImage& image);
    ~CCursorObject() override;
    CCursorObject(const CCursorObject&) = delete;
    CCursorObject& operator=(const CCursorObject&) = delete;

    // ---- format and state
    bool SetFormat(int bitCount, int width, int height, int ignored, bool alpha);
    // No selection, no floating pair, not behind, format size recorded, names rebuilt.
    void InitFormatState();
    // A fully transparent pair of the format's size (an 8-bit format also gets the spectrum
    // palette). False when the bitmaps can't be made.
    virtual bool CreateEmptyBitmaps();
    // Rebuilds m_iconImage from the pair. Called before every save and export of the resource
    // form. False when the resource form could not be made (the pair does not fit the format or
    // memory ran out): a writer must not store the image then.
    bool UpdateIconImage();
    // A new resource form of the format as the editor would show it, the floating selection
    // composed in, with the format's hot spot and rate; the format is not changed. Null when it
    // can't be made.
    std::unique_ptr<CIconImage> RenderIconImage() const;
    // The palette the format's colours are written on: an 8-bit format's own, and the table a
    // 1- or 4-bit image was read with (what the editor shows it in). Null for the fixed tables.
    const Palette* WrittenPalette() const;
    // 1-, 4- and 8-bit formats: every opaque pixel of the pair and of the floating pair becomes the
    // colour the writer stores for it (the nearest entry of the table it writes with), so that
    // an edit that brought other colours shows what a save will hold. Transparent and inverse
    // pixels keep their black and white. Nothing for other depths.
    void KeepToWrittenTable();
    // Reads one image of a .cur or .ico file and takes pair, palette, size, colour count, alpha
    // and depth from it (a colour count other than 0, 2, 16 and 256 leaves the depth). False when
    // the image does not read.
    bool ReadFromMemory(const uint8_t* data, size_t size, uint64_t byteCount, uint16_t bitCountWord);
    bool ReadFromFile(CFile& file, uint64_t byteCount, uint16_t bitCountWord);

    bool HasSelection() const;
    bool HasFloatingSelection() const;
    CSize GetFormatSize() const { return m_sizeFormat; }
    // The memory-use figure shown in the status bar and the properties.
    uint64_t GetResourceSize() const;
    // Depth shown in names: 32 for alpha formats.
    int GetNameDepth() const { return m_bAlpha ? 32 : m_nBitCount; }

    // ---- selection and floating selection
    // Copies the inclusive rectangle into new floating bitmaps (nothing when either already holds
    // one) and, unless `keep` or Ctrl or Alt is held, makes the rectangle transparent.
    void FloatSelection(int l, int t, int r, int b, std::unique_ptr<DeviceBitmap>& floatImage,
                        std::unique_ptr<DeviceBitmap>& floatMask, bool keep);
    // Puts a floating pair onto a target pair at the inclusive rectangle.
    void ComposeFloating(int l, int t, int r, int b, DeviceBitmap& targetImage, DeviceBitmap& targetMask,
                         const DeviceBitmap* floatImage, const DeviceBitmap* floatMask, bool preserve, ColorCode key,
                         bool erase, bool behind) const;
    // Commits the floating pair (Preserve Transparency and the colour bar's background colour)
    // and ends the selection; nothing when the selection is not active.
    void DropFloatingSelection();
    // The selection rectangle of the pair becomes transparent.
    void EraseSelection(int ignored = 0);

    // ---- images in and out (the caller keeps what it passes)
    bool ConvertDibToBitmaps(const PackedDib& source, DeviceBitmap& image, DeviceBitmap& mask, int width, int height,
                             bool fit, int paletteMode, bool useKey, int keyTolerance, COLORREF key,
                             const Palette* palette, bool dither);
    // The picture resampled to the format (the resize filter while ResizeFilterActive).
    bool SetFromDib(const PackedDib& source, bool dither);
    bool SetFromFilmstripCell(const PackedDib& source, int columns, int rows, int cell, bool dither);
    // Another format's rendering with its floating selection merged; the hot spot is scaled.
    bool CopyFromFormat(const CCursorObject& other, bool dither);
    // The source becomes a new floating selection. A rectangle (inclusive edges) becomes the
    // selection and forces paste mode 3. `sourcePalette`: the colours of the picture the source
    // was fitted from (FitPictureForPaste), which an 8-bit picture offers as its own.
    bool PasteDib(int pasteMode, const PackedDib& source, int paletteMode, const Rect* rect = nullptr,
                  const Palette* sourcePalette = nullptr);
    // The inclusive rectangle of the format that a paste of a picture of that size fills.
    Rect PasteArea(int pasteMode, int sourceWidth, int sourceHeight, const Rect* rect = nullptr) const;
    // The same for a 32-bit source; the palette block (256 entries) serves palette mode 2.
    bool PasteAlphaDib(int pasteMode, const PackedDib& source, int paletteMode, const Palette* paletteBlock = nullptr);

    // The rendering as a 32-bit picture with alpha: with `whole` (or no active selection) the
    // format with its floating selection merged, else the floating pair, else the selected part.
    void GetDibWithAlpha(CDIB& out, bool whole) const;
    // The rendering on a background colour at the format's depth (32-bit formats: as above).
    void GetDibOnBackground(CDIB& out, COLORREF background) const;
    // The toolbar-button face and mask of a format or selection of at most 32 x 32 pixels.
    void GetClipboardDibs(CDIB& face, CDIB& mask) const;
    // 32-bit formats: the alpha as an opaque grey picture (of the floating pair when there is
    // one); null otherwise.
    PackedDib GetAlphaAsMaskDib() const;
    // 32-bit formats: the picture's grey levels, resampled to the format, become its alpha.
    void SetAlphaFromMaskDib(const PackedDib& source);
    bool SetAlphaFromDib(const PackedDib& source, DeviceBitmap& target) const;
    // 256-colour formats: new palette entries; the picture is reduced onto them. False when
    // nothing changed (another depth, no entries, the same colours) or the reduction failed.
    bool SetPalette(const PALETTEENTRY* entries, int count = 256);

    // ---- undo and preview backups
    void PushUndo(bool keep = false);
    // For an edit that may change nothing: the state before it, pushed only when it differs
    // from the state after, so that a no-op leaves no step and keeps what could be redone.
    CUndoSnapshot Snapshot() const;
    bool PushUndoIfChanged(CUndoSnapshot before);
    void Undo();
    void Redo();
    void ClearUndoHistory() { m_undo.Clear(); }
    bool CanUndo() const { return m_undo.CanUndo(); }
    bool CanRedo() const { return m_undo.CanRedo(); }
    // The snapshot of the step Undo (Redo) would take; null when there is none.
    const CUndoSnapshot* NextHistoryStep(bool redo) const { return m_undo.NextStep(redo); }
    void SavePreviewState();
    void RestorePreviewState(bool free);
    bool HasPreviewState() const { return m_pPreviewImage && m_pPreviewMask; }

    // ---- painting into a display-format bitmap (the picture of a device context)
    // AND/XOR drawing, or blending through the alpha; the floating selection is not shown.
    void Draw(DeviceBitmap& target, int x, int y) const;
    void DrawStretched(DeviceBitmap& target, int x, int y, int width, int height) const;
    // The 32-bit rendering, all four bytes, copied unblended.
    void DrawAlphaBlended(DeviceBitmap& target, int x, int y) const;
    // A new packed bitmap of the format painted on the colour; the caller owns it.
    PackedDib DrawForPrint(COLORREF background) const;
    // Copies of the pair with the floating pair composed in as DropFloatingSelection would; the
    // pair itself when there is no active floating selection. False when copies can't be made.
    bool GetMergedPair(DeviceBitmap& image, DeviceBitmap& mask) const;
    // Draws a pair of this format's kind: stretched when the size differs from the pair's.
    void DrawPair(DeviceBitmap& target, int x, int y, int width, int height, const DeviceBitmap& image,
                  const DeviceBitmap& mask) const;

    // ---- fields
    int m_nColors = 0;
    int m_nBitCount = 0;
    DeviceBitmap m_bmpImage;
    DeviceBitmap m_bmpMask;
    int m_nWidth = 32;
    int m_nHeight = 32;
    CSize m_sizeFormat{32, 32};
    bool m_bAlpha = false;
    Rect m_rcSelection{-1, -1, -1, -1};
    std::unique_ptr<DeviceBitmap> m_pFloatImage;
    std::unique_ptr<DeviceBitmap> m_pFloatMask;
    bool m_bSelectionActive = false;
    bool m_bBehindImage = false;
    CPalette m_palette;
    bool m_b8Bit = false;
    CUndoHistory m_undo;
    CIconImage m_iconImage;
    std::string m_strName;
    std::string m_strShortName;
    std::unique_ptr<DeviceBitmap> m_pPreviewImage;
    std::unique_ptr<DeviceBitmap> m_pPreviewMask;
    std::unique_ptr<DeviceBitmap> m_pPreviewFloatImage;
    std::unique_ptr<DeviceBitmap> m_pPreviewFloatMask;

private:
    void TakeIconImage(const CIconImage& image, bool keepDepthOnOddCount);
    // After a write: a 1- or 4-bit table of the format's own that the writer had to give black or
    // white (for transparent or inverse pixels) is taken back with the pixels that moved off the
    // entry it replaced, so that the window shows what was written.
    void TakeWrittenTable();
    void RebuildNames();
    void ApplyResizeFilter(int sourceWidth, int sourceHeight);
    // Fills the inclusive rectangle of a pair with the transparent pseudo-colour.
    void MakeTransparent(DeviceBitmap& image, DeviceBitmap& mask, int l, int t, int r, int b) const;
    // The pair a rendering starts from (see GetDibWithAlpha), cropped to the selection when
    // only a part is selected. False when nothing can be made.
    bool RenderSource(bool whole, DeviceBitmap& image, DeviceBitmap& mask) const;
    // Reduces an image bitmap of this format onto a palette; pixels under white mask pixels keep
    // their pseudo-colour values.
    bool RecolorOntoPalette(DeviceBitmap& image, const DeviceBitmap& mask, const Palette& palette, bool dither) const;
    // The opaque pixels of an image bitmap take their colours from a reduced copy of it (any
    // depth the expansion to 24 bits takes); false when the copy is missing or of another size.
    static bool TakeOpaqueColours(DeviceBitmap& image, const DeviceBitmap& mask, const PackedDib& reduced);
    void RestoreSnapshot(const CUndoSnapshot& slot);
    bool PasteImpl(int pasteMode, const PackedDib& source, int paletteMode, const Palette* takePalette,
                   const Rect* rect);
};

// The formats of a cursor document or the frames of an animated cursor, owned.
using CursorObjectList = std::vector<std::unique_ptr<CCursorObject>>;

// A picture brought to the size of a fitting paste's area (PasteArea) as the paste brings it, so
// that the long part of pasting a large picture can run beside the window; the paste then takes
// it as it is. Null when it can't be made or the work was asked to stop (orv::ReadStopped).
PackedDib FitPictureForPaste(const PackedDib& source, int width, int height);

// Strength of the resize filter when a format of width x height is made from a picture of
// sourceWidth x sourceHeight: 100 for a reduction to a fifth or less in either direction, 75 to a
// third or less, else 50 (integer divisions).
int ResizeFilterStrength(int width, int height, int sourceWidth, int sourceHeight);

// The selection rectangle with inclusive edges as a right- and bottom-exclusive rectangle.
inline Rect InclusiveToRect(const Rect& r) { return Rect(r.left, r.top, r.right + 1, r.bottom + 1); }
