// CCursorObject: construction, format state, selection and floating selection, undo and preview
// backups, and painting into display-format bitmaps. Conversions and renderings of packed
// bitmaps are in CursorObjectImages.cpp.

#include "cursor/CursorObject.h"

#include <algorithm>
#include <new>

#include "cursor/CursorModelSettings.h"
#include "image/AlphaBlend.h"
#include "image/DisplayPixels.h"
#include "image/FixedPalettes.h"
#include "image/MaskConversions.h"
#include "util/Texts.h"

ORV_IMPLEMENT_SERIAL(CCursorObject, CObject, 2)

namespace {

constexpr uint32_t kRawWhite = 0x00FFFFFF;

// A 1-bit mask value that means white (transparent).
constexpr uint32_t kMonoWhite = 1;

}  // namespace

// The other constructors delegate here, so a format starts with the standard palette and keeps it
// until an image brings its own or a 256-colour format gets the spectrum palette.
CCursorObject::CCursorObject() { CreateStandardPalette(m_palette); }

CCursorObject::CCursorObject(int bitCount, int width, int height, int ignored, bool alpha) : CCursorObject() {
    m_bAlpha = alpha;
    if (bitCount != 0) SetFormat(bitCount, width, height, ignored, alpha);
}

CCursorObject::CCursorObject(const CIconImage& image) : CCursorObject() {
    // The resource form is kept as well as unpacked, because the hot spot and rate live only
    // there. Passing false gives an image with an unusual colour count the depth 0.
    m_iconImage.CopyFrom(image);
    TakeIconImage(m_iconImage, false);
    InitFormatState();
}

CCursorObject::~CCursorObject() = default;

// ---------------------------------------------------------------------------------------------
// Format and state

bool CCursorObject::SetFormat(int bitCount, int width, int height, int, bool alpha) {
    m_bAlpha = alpha;
    m_nBitCount = bitCount;
    m_b8Bit = bitCount == 8;
    m_nWidth = width;
    m_nHeight = height;
    switch (bitCount) {
        case 1:
            m_nColors = 2;
            break;
        case 4:
            m_nColors = 16;
            break;
        case 8:
            m_nColors = 256;
            break;
        case 32:
            // 32 bits forces alpha even when the caller passed false. TakeIconImage relies on the
            // same pairing in reverse: 0 colours with alpha means 32 bits, without alpha 24.
            m_bAlpha = true;
            m_nColors = 0;
            break;
        default:
            m_nColors = 0;
            break;
    }
    // Must follow the size and depth assignments, since the names and m_sizeFormat are built from
    // them. It also drops a floating selection cut from the former bitmaps.
    InitFormatState();
    return CreateEmptyBitmaps();
}

void CCursorObject::InitFormatState() {
    // Four times -1 is the mark for "no selection" that HasSelection tests.
    m_rcSelection = Rect(-1, -1, -1, -1);
    m_bSelectionActive = false;
    m_pFloatImage.reset();
    m_pFloatMask.reset();
    m_bBehindImage = false;
    // GetResourceSize calculates from this copy, so a change of width or height has to come
    // through here.
    m_sizeFormat = CSize{m_nWidth, m_nHeight};
    RebuildNames();
}

void CCursorObject::RebuildNames() {
    const std::string size = std::to_string(m_nWidth) + "x" + std::to_string(m_nHeight) + " - ";
    m_strName = size + GetColorDepthName(GetNameDepth());
    m_strShortName = size + GetColorDepthShortName(GetNameDepth());
}

bool CCursorObject::CreateEmptyBitmaps() {
    if (m_nBitCount == 8) CreateSpectrumPalette(m_palette);
    m_bmpImage = DeviceBitmap::Create(m_nWidth, m_nHeight, DeviceBitmap::kDisplayBits);
    if (m_bAlpha) {
        // Alpha formats hold their mask in a display-depth bitmap, the others in a 1-bit one. Code
        // that makes or fills a mask has to choose by m_bAlpha or IsMonochrome.
        m_bmpMask = DeviceBitmap::Create(m_nWidth, m_nHeight, DeviceBitmap::kDisplayBits);
        m_bmpImage.FillRaw(m_bmpImage.Bounds(), kRawWhite);
    } else {
        m_bmpMask = DeviceBitmap::Create(m_nWidth, m_nHeight, 1);
        m_bmpMask.FillRaw(m_bmpMask.Bounds(), kMonoWhite);
    }
    return !m_bmpImage.IsNull() && !m_bmpMask.IsNull();
}

// Derives the depth from the image's colour count, then takes over its palette and unpacks its
// pixels. It leaves the selection and the names alone, so callers run InitFormatState afterwards.
void CCursorObject::TakeIconImage(const CIconImage& image, bool keepDepthOnOddCount) {
    m_nWidth = image.m_nWidth;
    m_nHeight = image.m_nHeight;
    m_nColors = image.m_nColors;
    m_bAlpha = image.m_bAlpha;
    switch (m_nColors) {
        case 0:
            m_nBitCount = m_bAlpha ? 32 : 24;
            break;
        case 2:
            m_nBitCount = 1;
            break;
        case 16:
            m_nBitCount = 4;
            break;
        case 256:
            m_nBitCount = 8;
            break;
        default:
            // A count such as 8 matches no depth. When reading from a file or memory the depth the
            // format already had stays; when constructing from an image it becomes 0.
            if (!keepDepthOnOddCount) m_nBitCount = 0;
            break;
    }
    m_b8Bit = m_nBitCount == 8;
    Palette palette = image.CreatePalette();
    // Attached before unpacking because ToBitmaps is given the palette. An image without one
    // leaves the current palette in place.
    if (!palette.IsNull()) m_palette.Attach(std::move(palette));
    DeviceBitmap picture, mask;
    if (image.ToBitmaps(picture, mask, m_palette.HasObject() ? &m_palette.Get() : nullptr)) {
        m_bmpImage = std::move(picture);
        m_bmpMask = std::move(mask);
    } else {
        // A picture that can't be unpacked shows as a transparent format of its size.
        const bool eightBit = m_nBitCount == 8;
        // CreateEmptyBitmaps puts the spectrum palette into a 256-colour format, so the image's
        // own palette is copied out first and put back afterwards.
        Palette kept = m_palette.Get();
        CreateEmptyBitmaps();
        if (eightBit && !kept.IsNull()) m_palette.Attach(std::move(kept));
    }
}

// Chooses the colour table handed to the written image. A 256-colour format passes its palette
// whatever its length; 1-bit and 4-bit formats pass theirs only with exactly 2 or 16 entries. For
// example, a 4-bit format holding 256 entries gets null, as do 24 and 32 bits.
const Palette* CCursorObject::WrittenPalette() const {
    if (!m_palette.HasObject()) return nullptr;
    if (m_b8Bit) return &m_palette.Get();
    const bool ownTable = (m_nBitCount == 1 || m_nBitCount == 4) && m_palette.Get().GetEntryCount() == 1 << m_nBitCount;
    return ownTable ? &m_palette.Get() : nullptr;
}

// Rebuilds the resource form from the bitmaps, without the floating selection, which
// RenderIconImage merges in. On failure the bitmaps and palette stay as they were, but m_iconImage
// has already been given the new format.
bool CCursorObject::UpdateIconImage() {
    m_iconImage.SetFormat(m_nWidth, m_nHeight, m_nColors, m_bAlpha);
    if (!m_iconImage.HasBlock() || !m_iconImage.FromBitmaps(m_bmpImage, m_bmpMask, WrittenPalette())) return false;
    TakeWrittenTable();
    return true;
}

// The table in the written image can differ from the one passed in. When it does, the palette and
// both bitmaps are taken back from the written image, so that the editor shows the colours that
// were stored. 256-colour formats are left out.
void CCursorObject::TakeWrittenTable() {
    const Palette* own = m_b8Bit ? nullptr : WrittenPalette();
    if (!own) return;
    Palette written = m_iconImage.CreatePalette();
    // Equal counts also keep the comparison below within both tables, since std::equal takes only
    // the start of the second.
    if (written.GetEntryCount() != own->GetEntryCount()) return;
    const auto sameColour = [](const PALETTEENTRY& a, const PALETTEENTRY& b) {
        return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
    };
    if (std::equal(written.entries.begin(), written.entries.end(), own->entries.begin(), sameColour)) return;
    DeviceBitmap picture, mask;
    // Unpacked into locals before anything is replaced, so that a failure leaves palette and
    // pixels still matching each other.
    if (!m_iconImage.ToBitmaps(picture, mask)) return;
    m_palette.Attach(std::move(written));
    m_bmpImage = std::move(picture);
    m_bmpMask = std::move(mask);
}

// Makes a separate resource form from merged copies, so the format, its selection and its own
// resource form stay unchanged. Null means that a copy, the block or the conversion failed.
std::unique_ptr<CIconImage> CCursorObject::RenderIconImage() const {
    DeviceBitmap image, mask;
    if (!GetMergedPair(image, mask)) return nullptr;
    auto copy = std::make_unique<CIconImage>();
    // The bitmaps don't carry the hot spot, rate or other images, so these are taken from the
    // format's resource form.
    copy->m_wHotSpotX = m_iconImage.m_wHotSpotX;
    copy->m_wHotSpotY = m_iconImage.m_wHotSpotY;
    copy->m_wRate = m_iconImage.m_wRate;
    copy->m_pOtherImages = m_iconImage.m_pOtherImages;
    copy->SetFormat(m_nWidth, m_nHeight, m_nColors, m_bAlpha);
    if (!copy->HasBlock() || !copy->FromBitmaps(image, mask, WrittenPalette()))
        return nullptr;
    return copy;
}

bool CCursorObject::ReadFromMemory(const uint8_t* data, size_t size, uint64_t byteCount, uint16_t bitCountWord) {
    // A failed read returns before the format's size, palette and bitmaps are replaced.
    if (!m_iconImage.ReadFromMemory(data, size, byteCount, bitCountWord)) return false;
    TakeIconImage(m_iconImage, true);
    InitFormatState();
    return true;
}

bool CCursorObject::ReadFromFile(CFile& file, uint64_t byteCount, uint16_t bitCountWord) {
    if (!m_iconImage.ReadFromFile(file, byteCount, bitCountWord)) return false;
    TakeIconImage(m_iconImage, true);
    InitFormatState();
    return true;
}

bool CCursorObject::HasSelection() const {
    // One side different from -1 is enough, so a rectangle that merely touches -1 on some sides
    // still counts as a selection.
    return m_rcSelection.left != -1 || m_rcSelection.top != -1 || m_rcSelection.right != -1 ||
           m_rcSelection.bottom != -1;
}

// Both bitmaps must exist and hold pixels, and the rectangle must be set, because it alone says
// where they belong.
bool CCursorObject::HasFloatingSelection() const {
    return m_pFloatImage && m_pFloatMask && !m_pFloatImage->IsNull() && !m_pFloatMask->IsNull() && HasSelection();
}

uint64_t CCursorObject::GetResourceSize() const {
    // Negative sides count as 0, and 64-bit arithmetic keeps large sizes from overflowing an int.
    const uint64_t w = static_cast<uint64_t>(std::max(0, m_sizeFormat.cx));
    const uint64_t h = static_cast<uint64_t>(std::max(0, m_sizeFormat.cy));
    switch (m_nBitCount) {
        case 32:
            // Counted without a separate mask: 32 by 32 gives 4096 + 40 = 4136 bytes.
            return w * h * 4 + 40;
        case 1:
        case 4:
        case 8:
        case 24: {
            const uint64_t d = static_cast<uint64_t>(m_nBitCount);
            const uint64_t table = m_nBitCount <= 8 ? 4 * (uint64_t{1} << d) : 0;
            // Header, colour table, picture rows and 1-bit mask rows, each row rounded up to 4
            // bytes. 32 by 32 at 4 bits gives 40 + 64 + 32 * 16 + 32 * 4 = 744; a mask row 33
            // pixels wide takes 8 bytes.
            return 40 + table + h * ((w * d + 31) / 32 * 4) + h * ((w + 31) / 32 * 4);
        }
        default:
            return 40;
    }
}

// ---------------------------------------------------------------------------------------------
// Selection and floating selection

void CCursorObject::MakeTransparent(DeviceBitmap& image, DeviceBitmap& mask, int l, int t, int r, int b) const {
    const Rect rect = InclusiveToRect(Rect(l, t, r, b));
    if (m_bAlpha) {
        // The two kinds of format mark transparency with opposite mask values: 0 with alpha, white
        // without.
        mask.FillRaw(rect, 0);
        image.FillRaw(rect, 0);
    } else {
        mask.FillRaw(rect, mask.IsMonochrome() ? kMonoWhite : kRawWhite);
        // Black matters here: DrawPair XORs the image onto the target, and only 0 leaves the
        // target as it is under a white mask.
        image.FillRaw(rect, 0);
    }
}

void CCursorObject::FloatSelection(int l, int t, int r, int b, std::unique_ptr<DeviceBitmap>& floatImage,
                                   std::unique_ptr<DeviceBitmap>& floatMask, bool keep) {
    // Lifts the inclusive rectangle into new bitmaps and clears the place it came from, unless
    // `keep` is set or Ctrl or Alt is held. Columns 2 to 5 make a width of 4. An output that
    // already holds pixels stops it, so an existing floating selection is not overwritten. Setting
    // the selection rectangle and active flag is left to the caller.
    if ((floatImage && !floatImage->IsNull()) || (floatMask && !floatMask->IsNull())) return;
    const int w = r - l + 1, h = b - t + 1;
    if (w <= 0 || h <= 0) return;
    DeviceBitmap image = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    DeviceBitmap mask = DeviceBitmap::Create(w, h, m_bAlpha ? DeviceBitmap::kDisplayBits : 1);
    if (image.IsNull() || mask.IsNull()) return;
    // Parts of the rectangle outside the format come out transparent.
    MakeTransparent(image, mask, 0, 0, w - 1, h - 1);
    BitBlt(image, 0, 0, w, h, m_bmpImage, l, t);
    BitBlt(mask, 0, 0, w, h, m_bmpMask, l, t);
    // The outputs are filled only once both bitmaps exist, and the source is cleared only after
    // the copy, so a failed allocation loses no pixels.
    floatImage = std::make_unique<DeviceBitmap>(std::move(image));
    floatMask = std::make_unique<DeviceBitmap>(std::move(mask));
    if (!keep && !orv::CursorCtrlOrAltDown())
        MakeTransparent(m_bmpImage, m_bmpMask, l, t, r, b);
}

void CCursorObject::ComposeFloating(int l, int t, int r, int b, DeviceBitmap& targetImage, DeviceBitmap& targetMask,
                                    const DeviceBitmap* floatImage, const DeviceBitmap* floatMask, bool preserve,
                                    ColorCode key, bool erase, bool behind) const {
    // Lays the floating pair onto the target pair. Alpha formats are handled entirely by the
    // compositing call, which gets `erase` but not the key; the other formats use the key and
    // ignore `erase`. For those, `behind` wins over `preserve`.
    if (!floatImage || !floatMask || floatImage->IsNull() || floatMask->IsNull()) return;
    const int w = r - l + 1, h = b - t + 1;
    if (w <= 0 || h <= 0) return;
    if (m_bAlpha) {
        CompositeImageMaskOnDC(targetImage, targetMask, l, t, w, h, *floatImage, *floatMask, preserve, erase, behind);
        return;
    }

    // Pixels are compared with the key as colour codes. A palette-index key of a 256-colour
    // format stands for its palette entry's colour.
    const int keyClass = ClassifyPseudoColor(key);
    bool keyIsEntry = false;
    COLORREF keyEntry = 0;
    // The top byte 0x01 marks a palette index, so 0x01000005 means entry 5. An index beyond the
    // palette leaves keyIsEntry false, and the key is then compared as it stands.
    if (m_b8Bit && keyClass == 0 && (key >> 24) == 0x01) {
        const uint32_t index = key & 0xFFFFFF;
        const Palette& p = m_palette.Get();
        if (index < p.entries.size()) {
            const PALETTEENTRY& e = p.entries[index];
            keyEntry = orv::MakeColorRef(e.peRed, e.peGreen, e.peBlue);
            keyIsEntry = true;
        }
    }
    auto isKey = [&](ColorCode pixel) {
        const int pixelClass = ClassifyPseudoColor(pixel);
        // As soon as either side has a nonzero class, only the classes are compared, so an
        // ordinary pixel can't match a pseudo-colour key whatever its number.
        if (pixelClass != 0 || keyClass != 0) return pixelClass == keyClass;
        if (keyIsEntry) return pixel == keyEntry;
        return pixel == key;
    };
    // A floating bitmap smaller than the rectangle is read only within its own size, and a larger
    // one is cut to the rectangle.
    const int fw = std::min(w, floatImage->Width()), fh = std::min(h, floatImage->Height());

    if (behind) {
        DeviceBitmap image = DeviceBitmap::Create(targetImage.Width(), targetImage.Height(), DeviceBitmap::kDisplayBits);
        DeviceBitmap mask = DeviceBitmap::Create(targetImage.Width(), targetImage.Height(), 1);
        if (image.IsNull() || mask.IsNull()) return;
        // Starts from a fully transparent pair and writes the floating pixels first, then the
        // target's over them. With a transparent key, a blue target pixel therefore stays blue,
        // and a floating red one shows only where the target was transparent.
        mask.FillRaw(mask.Bounds(), kMonoWhite);
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                const ColorCode c = GetPixelPair(*floatImage, *floatMask, x, y);
                if (!isKey(c)) SetPixelPair(image, mask, c, l + x, t + y);
            }
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) {
                const ColorCode c = GetPixelPair(targetImage, targetMask, x, y);
                if (!isKey(c)) SetPixelPair(image, mask, c, x, y);
            }
        targetImage = std::move(image);
        if (targetMask.IsMonochrome()) {
            targetMask = std::move(mask);
        } else {
            // The composed mask is 1-bit; copying it into the existing bitmap lets a mask of
            // another depth keep that depth.
            BitBlt(targetMask, 0, 0, targetMask.Width(), targetMask.Height(), mask, 0, 0);
        }
        return;
    }
    // Floating pixels that match the key are skipped, so the target shows through them. Without
    // `preserve` the block copy below replaces the whole area, transparent pixels included.
    if (preserve) {
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                const ColorCode c = GetPixelPair(*floatImage, *floatMask, x, y);
                if (!isKey(c)) SetPixelPair(targetImage, targetMask, c, l + x, t + y);
            }
        return;
    }
    BitBlt(targetImage, l, t, w, h, *floatImage, 0, 0);
    BitBlt(targetMask, l, t, w, h, *floatMask, 0, 0);
}

// Merges the floating selection into the format for good and ends the selection. A rectangle that
// was only marked, with nothing lifted, is just cleared. No undo step is pushed here, so a caller
// that wants one has to push it before the call.
void CCursorObject::DropFloatingSelection() {
    if (!m_bSelectionActive) return;
    m_bSelectionActive = false;
    if (m_pFloatImage && m_pFloatMask) {
        ComposeFloating(m_rcSelection.left, m_rcSelection.top, m_rcSelection.right, m_rcSelection.bottom, m_bmpImage,
                        m_bmpMask, m_pFloatImage.get(), m_pFloatMask.get(), CursorModelSettings().TransparentCopy != 0,
                        orv::CursorBackgroundColor(), false, m_bBehindImage);
        m_pFloatImage.reset();
        m_pFloatMask.reset();
        m_bBehindImage = false;
    }
    m_rcSelection = Rect(-1, -1, -1, -1);
}

// Clears the format's own pixels under the rectangle; the floating bitmaps and the rectangle
// itself stay, and the argument is ignored.
void CCursorObject::EraseSelection(int) {
    MakeTransparent(m_bmpImage, m_bmpMask, m_rcSelection.left, m_rcSelection.top, m_rcSelection.right,
                    m_rcSelection.bottom);
}

bool CCursorObject::GetMergedPair(DeviceBitmap& image, DeviceBitmap& mask) const {
    image = CopyBitmap(m_bmpImage);
    mask = CopyBitmap(m_bmpMask);
    if (image.IsNull() || mask.IsNull()) return false;
    // Uses the same setting, key and order as DropFloatingSelection, so a rendering matches what
    // dropping would give at that moment. The two calls must be kept alike.
    if (m_bSelectionActive && HasFloatingSelection())
        ComposeFloating(m_rcSelection.left, m_rcSelection.top, m_rcSelection.right, m_rcSelection.bottom, image, mask,
                        m_pFloatImage.get(), m_pFloatMask.get(), CursorModelSettings().TransparentCopy != 0,
                        orv::CursorBackgroundColor(), false, m_bBehindImage);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Undo history and preview backups

void CCursorObject::PushUndo(bool keep) { m_undo.Push(Snapshot(), keep); }

CUndoSnapshot CCursorObject::Snapshot() const {
    CUndoSnapshot s;
    // Copies that can't be made leave empty bitmaps in the snapshot, as restoring then shows.
    try {
        s.image = CopyBitmap(m_bmpImage);
        s.mask = CopyBitmap(m_bmpMask);
        // The floating mask is saved only along with a floating image, which is also how
        // PushUndoIfChanged compares them.
        if (m_pFloatImage && !m_pFloatImage->IsNull()) {
            s.floatImage = CopyBitmap(*m_pFloatImage);
            if (m_pFloatMask) s.floatMask = CopyBitmap(*m_pFloatMask);
        }
        s.palette = m_palette.Get();
    } catch (const std::bad_alloc&) {
    }
    // Set outside the try block, so a snapshot cut short by lack of memory still carries the
    // rectangle.
    s.selection = m_rcSelection;
    return s;
}

// Takes a snapshot made before an edit and pushes it only if the edit changed the pixels, floating
// selection, rectangle or palette, so an edit without effect adds no undo step. Missing floating
// bitmaps count as empty ones, as Snapshot leaves them.
bool CCursorObject::PushUndoIfChanged(CUndoSnapshot before) {
    const DeviceBitmap none;
    const bool floating = m_pFloatImage && !m_pFloatImage->IsNull();
    const bool same = before.image == m_bmpImage && before.mask == m_bmpMask &&
                      before.floatImage == (floating ? *m_pFloatImage : none) &&
                      before.floatMask == (floating && m_pFloatMask ? *m_pFloatMask : none) &&
                      before.selection == m_rcSelection && before.palette == m_palette.Get();
    if (same) return false;
    m_undo.Push(std::move(before), false);
    return true;
}

void CCursorObject::RestoreSnapshot(const CUndoSnapshot& slot) {
    // Copies are put back, so the slot stays usable for further undo and redo. Width, height and
    // depth are not restored.
    m_bmpImage = CopyBitmap(slot.image);
    m_bmpMask = CopyBitmap(slot.mask);
    m_pFloatImage.reset();
    m_pFloatMask.reset();
    // A snapshot with only one of the two floating bitmaps comes back without a floating
    // selection.
    if (!slot.floatImage.IsNull() && !slot.floatMask.IsNull()) {
        m_pFloatImage = std::make_unique<DeviceBitmap>(CopyBitmap(slot.floatImage));
        m_pFloatMask = std::make_unique<DeviceBitmap>(CopyBitmap(slot.floatMask));
    }
    m_palette.Attach(slot.palette);
    m_rcSelection = slot.selection;
    // The snapshot holds no active flag; it follows from the rectangle, which therefore has to be
    // restored first.
    m_bSelectionActive = HasSelection();
}

void CCursorObject::Undo() {
    if (!m_undo.CanUndo()) return;
    // At the top of the history the present state is in no slot yet. It is pushed before stepping
    // back, so that Redo can return to it.
    if (m_undo.m_nUndoCurrent == m_undo.m_nUndoTop) PushUndo(true);
    --m_undo.m_nUndoCurrent;
    if (const CUndoSnapshot* slot = m_undo.Slot(m_undo.m_nUndoCurrent)) RestoreSnapshot(*slot);
}

void CCursorObject::Redo() {
    if (!m_undo.CanRedo()) return;
    // The index moves before the slot is read, as in Undo, so it names the state being shown.
    ++m_undo.m_nUndoCurrent;
    if (const CUndoSnapshot* slot = m_undo.Slot(m_undo.m_nUndoCurrent)) RestoreSnapshot(*slot);
}

// Backs up pixels only. A preview that also changes the palette or the selection rectangle can't
// be fully taken back by RestorePreviewState.
void CCursorObject::SavePreviewState() {
    m_pPreviewImage = std::make_unique<DeviceBitmap>(CopyBitmap(m_bmpImage));
    m_pPreviewMask = std::make_unique<DeviceBitmap>(CopyBitmap(m_bmpMask));
    // Dropped first, so that a floating pair from an earlier preview can't be restored into this
    // one.
    m_pPreviewFloatImage.reset();
    m_pPreviewFloatMask.reset();
    if (m_pFloatImage && m_pFloatMask) {
        m_pPreviewFloatImage = std::make_unique<DeviceBitmap>(CopyBitmap(*m_pFloatImage));
        m_pPreviewFloatMask = std::make_unique<DeviceBitmap>(CopyBitmap(*m_pFloatMask));
    }
}

// Puts the saved pixels back, and does nothing without a saved state. With `free` false the
// backups stay, so each new preview setting can start again from the original pixels instead of
// the previous result.
void CCursorObject::RestorePreviewState(bool free) {
    if (!m_pPreviewImage || !m_pPreviewMask) return;
    m_bmpImage = CopyBitmap(*m_pPreviewImage);
    m_bmpMask = CopyBitmap(*m_pPreviewMask);
    // Floating pixels return only if a floating selection existed at saving and still does; one
    // dropped or lifted in between is left as it is.
    if (m_pFloatImage && m_pFloatMask && m_pPreviewFloatImage && m_pPreviewFloatMask) {
        *m_pFloatImage = CopyBitmap(*m_pPreviewFloatImage);
        *m_pFloatMask = CopyBitmap(*m_pPreviewFloatMask);
    }
    if (free) {
        m_pPreviewImage.reset();
        m_pPreviewMask.reset();
        m_pPreviewFloatImage.reset();
        m_pPreviewFloatMask.reset();
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

void CCursorObject::DrawPair(DeviceBitmap& target, int x, int y, int width, int height, const DeviceBitmap& image,
                             const DeviceBitmap& mask) const {
    if (target.IsNull() || image.IsNull() || mask.IsNull() || width <= 0 || height <= 0) return;
    const int sw = image.Width(), sh = image.Height();
    if (m_bAlpha) {
        AlphaBlendImageWithMask(target, x, y, width, height, image, mask, 0, 0, sw, sh);
        return;
    }
    if (width == sw && height == sh) {
        // The mask has to go first: a white mask pixel keeps the target, a black one clears it to
        // 0 so that the XOR then writes the image pixel. In the other order the AND would blank
        // opaque pixels just drawn. A white mask pixel over a non-black image pixel XORs its
        // colour into the target.
        BitBlt(target, x, y, width, height, mask, 0, 0, RasterOp::SrcAnd);
        BitBlt(target, x, y, width, height, image, 0, 0, RasterOp::SrcInvert);
        return;
    }
    StretchBlt(target, x, y, width, height, mask, 0, 0, sw, sh, RasterOp::SrcAnd);
    StretchBlt(target, x, y, width, height, image, 0, 0, sw, sh, RasterOp::SrcInvert);
}

// Paints the format's own bitmaps only; a floating selection has to be drawn separately or merged
// with GetMergedPair.
void CCursorObject::Draw(DeviceBitmap& target, int x, int y) const {
    DrawPair(target, x, y, m_bmpImage.Width(), m_bmpImage.Height(), m_bmpImage, m_bmpMask);
}

void CCursorObject::DrawStretched(DeviceBitmap& target, int x, int y, int width, int height) const {
    DrawPair(target, x, y, width, height, m_bmpImage, m_bmpMask);
}

// Combines picture and mask into a temporary 32-bit bitmap at every depth, where Draw uses AND and
// XOR for formats without alpha. If that bitmap can't be made or filled, the target stays
// untouched.
void CCursorObject::DrawAlphaBlended(DeviceBitmap& target, int x, int y) const {
    if (m_bmpImage.IsNull() || m_bmpMask.IsNull()) return;
    const int w = m_bmpImage.Width(), h = m_bmpImage.Height();
    PackedDib dib = CreateDib(w, h, 32);
    if (!dib) return;
    const bool ok = m_bAlpha ? ImageAndAlphaToDib32(m_bmpImage, m_bmpMask, dib, true)
                             : ImageAndMaskToDib32(m_bmpImage, m_bmpMask, dib);
    if (ok) CopyDib32ToDC(target, x, y, w, h, dib, 0, 0, w, h);
}

PackedDib CCursorObject::DrawForPrint(COLORREF background) const {
    DeviceBitmap canvas = DeviceBitmap::Create(m_nWidth, m_nHeight, DeviceBitmap::kDisplayBits);
    if (canvas.IsNull()) return nullptr;
    // Filled before drawing, so transparent pixels come out in the given background; the top byte
    // of the colour is dropped because only its three channels count.
    canvas.FillRaw(canvas.Bounds(), orv::ColorrefToPixel(background & 0xFFFFFF));
    Draw(canvas, 0, 0);
    // Only 256-colour formats pass their palette to the conversion; the caller gets null when the
    // canvas could not be made.
    return DdbToDib(canvas, m_b8Bit && m_palette.HasObject() ? &m_palette.Get() : nullptr);
}
