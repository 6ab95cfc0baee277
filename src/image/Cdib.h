#pragma once
// CDIB: the image object of the whole program. It owns one packed bitmap and a palette made from
// its colour table, and carries three values animated GIF frames need (frame delay, transparent
// index, a table of RGB triples).
//
// Palette rule: whenever an operation puts a new bitmap with a colour table into the object, the
// palette is rebuilt from that table; a new bitmap without a table leaves the palette as it was
// (Clear always drops it).
//
// The image operations that replace the picture through the bitmap toolkit are thin wrappers:
// each does nothing on an empty object or a depth it does not accept, leaves the image as it was
// when the toolkit function fails, and otherwise takes the result with Attach. Drawing goes into
// a device bitmap (the core's drawing surface); stretches take the nearest source pixel, and
// palettes are accepted for the callers' sake and change nothing (screens are true colour).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "platform/core/Object.h"
#include "platform/core/Rect.h"
#include "util/Colors.h"

class CArchive;
class CPsdLayers;
struct ImageLoad;

class CDIB : public CObject {
    ORV_DECLARE_SERIAL(CDIB)

public:
    CDIB() = default;
    ~CDIB() override = default;
    CDIB(const CDIB& other);
    CDIB& operator=(const CDIB& other);

    // Clear, then a byte copy of the block (nothing for null) and the palette rule. The other
    // fields stay.
    void CopyFromHandle(const PackedDib& dib);
    // Frees the current block and takes the given one (null empties the object), then the
    // palette rule. Frame delay, transparent index and RGB table stay.
    void Attach(PackedDib dib);
    // Frees the block, drops the palette and the RGB table. Colour bits, frame delay and
    // transparent index stay.
    void Clear();

    bool IsEmpty() const { return m_hDIB.IsNull(); }

    // Queries; 0 for an empty object (or a block too short for its header).
    int GetWidth() const;
    int GetHeight() const;
    int GetBitCount() const;
    int GetNumColors() const;
    // biSizeImage, or row size x height when that is 0.
    uint32_t GetImageSize() const;
    // A new palette object made from the colour table (empty when there is none).
    CPalette GetPaletteObject() const;

    CDIB& SetFrameDelay(int milliseconds) {
        m_nFrameDelay = milliseconds;
        return *this;
    }
    CDIB& SetTransparentIndex(int index) {
        m_nTransparentIndex = index;
        return *this;
    }

    // 8-bit images only: sets m_nColorBits to `bits` (also when it then fails); when the image has
    // at least 1 << bits table colours, replaces the RGB table by the first 1 << bits entries of
    // the colour table as red, green, blue triples and returns true.
    bool BuildRgbTable(int bits);
    // 8-bit images only: whether any pixel (row padding excluded) has the index.
    bool UsesColorIndex(int index) const;

    // Replaces the image by the image of a file, read by the reader registered for the file's kind
    // (from `kindName` when not empty, else from the path). The object is empty afterwards when
    // the file is missing or could not be read. Without a load of its own the call takes the
    // interface thread's options (DefaultImageLoadOptions); `load.image` receives the size and
    // depth of the file's image (all 0 when nothing was loaded).
    void LoadFromFile(const std::string& path, const std::string& kindName = {}, CPsdLayers* layers = nullptr);
    void LoadFromFile(const std::string& path, const std::string& kindName, CPsdLayers* layers, ImageLoad& load);

    // Stored form (thumbnail cache files): u32 0 for an empty object; else u32 1, u32 n and the
    // first n bytes of the block, n = 40 + table bytes + row size x height. Loading refuses a block
    // whose n does not match its own header or exceeds the size cap (CArchiveException badIndex).
    void Serialize(CArchive& ar) override;

    // --- Pixels and device bitmaps (CdibOperations.cpp) ---

    // The pixel (x, y from the top-left) as 0x00BBGGRR; its alpha (255 below 32 bits) goes to
    // *alpha when given. 0 (alpha untouched) outside the image or for an empty object.
    COLORREF GetPixel(int x, int y, int* alpha = nullptr) const;
    // A device bitmap of the image (null for an empty object).
    DeviceBitmap CreateDDBObject(const Palette* palette = nullptr) const;

    // --- Crop, canvas, filter, resampling (CdibOperations.cpp) ---

    // Any depth: each coordinate clamped into the image, the pairs put in order, then the
    // inclusive rectangle is cut out (y from the top). False, the image unchanged, when it fails.
    bool Crop(int left, int top, int right, int bottom);
    // 32 bits: a transparent canvas grown by the margins with the image at (left, top).
    void ExpandCanvas(int left, int top, int right, int bottom);
    // Filter preset 1..12 applied in place to the whole image.
    void ApplyFilter(int preset);
    // 32 bits: a square canvas with the image centred.
    void MakeSquare();
    // 32 bits: brought down (proportions kept) until its longer side is at most `maxSide`, then
    // made square as MakeSquare does: a picture far larger than its use is never padded to a
    // square of its own side. False, the picture unchanged, when it cannot be done (not 32 bits,
    // no memory).
    bool MakeSquareWithin(int maxSide);
    // 32 bits: a canvas of width x height filled with `fill`, the image placed at (left, top) and
    // limited to (right - left) x (bottom - top) pixels.
    void ResizeCanvas(int width, int height, int left, int top, int right, int bottom, uint32_t fill);
    // Both 32 bits and of one size: alpha scaled by the mask's grey.
    void MultiplyAlphaByMask(const CDIB& mask);
    // 24 or 32 bits: resampled to width x height. Resample is the same operation.
    // `showProgress`: large work shows the status-bar progress (ResampleDib).
    void Resize(int width, int height, bool showProgress = false);
    void Resample(int width, int height);

    // --- Depth changes (CdibOperations.cpp) ---

    // Any depth the conversion reads: to 32 bits, optionally taking the key colour out softly;
    // unchanged when it fails. `showProgress`: a large picture shows the status-bar progress.
    void ConvertTo32(bool useKey, COLORREF key, bool showProgress = false);
    // 1, 4, 8, 24 or 32 bits: to 24 bits over the background (kNoBackgroundColor: alpha dropped);
    // unchanged when it fails. `showProgress` as for ConvertTo32.
    void ConvertTo24(COLORREF background, bool showProgress = false);
    // 8 bits with a transparent index: to 32 bits with that index transparent.
    void ApplyTransparentIndex();
    // Not already 8 bits: to 8 bits on the image's own optimal palette, dithered. Pictures of
    // other depths than 24 bits go to 24 bits over white first. `showProgress` as for ConvertTo32.
    void ConvertToIndexed8(bool showProgress = false);
    // Not already 8 bits: the same on the given colours (a swatch list's colours; at most 256
    // used).
    void ApplyPalette8(std::span<const RGBQUAD> colors, bool showProgress = false);

    // --- Drawing into a device bitmap (CdibDrawing.cpp) ---

    // PaintDib with the object's picture.
    int Paint(DeviceBitmap& dc, const Rect& dst, const Rect& src, const Palette* palette) const;
    // The source rectangle drawn at (x, y) into a rectangle of the whole picture's size.
    int DrawAt(DeviceBitmap& dc, const Rect& src, int x, int y, const Palette* palette) const;
    // The whole picture fitted into the box; the fitted rectangle goes to *fitted when given.
    // With `reduced` a true-colour copy of the fitted size is made first and drawn 1:1.
    void DrawFitted(DeviceBitmap& dc, const Rect& box, bool reduced, Rect* fitted = nullptr) const;
    // The same for the source rectangle of the picture; a reduced copy keeps the picture's size.
    void DrawSourceFitted(DeviceBitmap& dc, const Rect& box, const Rect& src, bool reduced,
                          Rect* fitted = nullptr) const;
    // The whole picture fitted into the box, never reduced (printing).
    void DrawFittedPlain(DeviceBitmap& dc, const Rect& box) const;
    // Cell `index` of a picture made of `cells` cells side by side (width / cells pixels each),
    // fitted into the box. Nothing for 0 cells; an index of cells or more draws the last cell.
    void DrawStripCell(DeviceBitmap& dc, const Rect& box, int cells, int index) const;

    // --- Rotation and trimming, 32 bits only (CdibDrawing.cpp) ---

    // Rotates by `angle` degrees (clockwise on screen) about the picture's centre with cubic
    // B-spline weights in 8.8 fixed point; the edge pixels are kept. In place the picture keeps
    // its size and shows the centre of the rotated one; otherwise it becomes the whole rotated
    // picture. False (picture unchanged) for other depths, an empty object or when memory runs out.
    // `showProgress`: a large picture shows the status-bar progress of its rows.
    bool Rotate(double angle, bool inPlace, bool showProgress = false);
    // Turns the picture clockwise by `quarters` quarter turns (any whole number; negative turns
    // counter-clockwise), moving every pixel as it is: nothing is resampled or lost. False
    // (picture unchanged) for other depths, an empty object or when memory runs out.
    bool RotateQuarterTurns(int quarters);
    // Crops to the box of the pixels with non-zero alpha grown by the margins (kept inside the
    // picture). Nothing for other depths or a wholly transparent picture.
    void TrimTransparentBorders(int left, int top, int right, int bottom);

    // The image, owned by the object; null when empty.
    PackedDib m_hDIB;
    // Palette made from the image's colour table.
    CPalette m_palDIB;
    // Display time of a frame in milliseconds.
    int m_nFrameDelay = 0;
    // Transparent colour index of an 8-bit image, -1 for none.
    int m_nTransparentIndex = -1;
    // Bits of the RGB triple table (its entry count is 1 << m_nColorBits).
    int m_nColorBits = 0;
    // (1 << m_nColorBits) entries of red, green, blue; null when there is none.
    std::unique_ptr<uint8_t[]> m_pRgbTable;

private:
    void ApplyPaletteRule();
    void CopyFrom(const CDIB& other);
};
