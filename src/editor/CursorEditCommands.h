#pragma once
// What the cursor view's clipboard, format, frame and Scale commands remember for the run (shared
// by every cursor view, not stored), and their arithmetic.

#include <QSize>
#include <QString>

#include <array>

#include "platform/core/Rect.h"
#include "ui/PictureImport.h"

class QMimeData;
class PackedDib;
struct Palette;

// Commands of this file's handlers that the shared command table does not name.
enum EditCommand : int {
    kCmdCopy = 32833,
    kCmdCut = 32836,
    kCmdPaste = 33065,
    kCmdCopyAlphaAsMask = 33364,
    kCmdPasteMaskAsAlpha = 33365,
    kCmdAddSeveralFormats = 33344,
    kCmdSelectAllFrames = 33404,
    kCmdInverseFrameOrder = 33402,
    kCmdSetTitleAuthor = 33383,
    kCmdScale = 32946,
};

class CCursorDoc;

namespace editor {

// New Image Format: size index (0 32, 1 16, 2 48, 3 64, 4 96, 5 128, 6 custom), depth index
// (0 32, 1 24, 2 8, 3 4, 4 1 bits), the custom size, Square and "Creation based on the image".
struct NewFormatValues {
    int size = 1;
    int depth = 1;
    int customWidth = 32;
    int customHeight = 32;
    int square = 1;
    int basedOnImage = 1;
};
extern NewFormatValues g_newFormat;

// Add New Frames: count, position (0 after the current frame, 1 before), duplicate, duration.
struct AddFramesValues {
    int frames = 1;
    int position = 0;
    int duplicate = 1;
    int jiffies = 10;
};
extern AddFramesValues g_addFrames;

// Paste: the mode (0..3) and the palette choice of 256-colour formats (0 recalculate, 1 keep,
// 2 take the pasted image's).
extern int g_nPasteMode;
extern int g_nPastePaletteChoice;
// The palette choice of a paste into a static cursor's 256-colour format once the question is
// not asked any more.
int UnaskedPastePaletteChoice();
// Copy's formats for toolbar editors: a format's image and mask (packed DIBs).
inline const QString kCfToolbarButtonFace = QStringLiteral("application/x-vantrel-toolbar-button-face");
inline const QString kCfToolbarButtonMask = QStringLiteral("application/x-vantrel-toolbar-button-mask");
// Scale's keep-aspect-ratio flag.
extern bool g_bScaleKeepAspect;

// Side of the New Image Format dialog's size index (0 for custom and unknown indexes).
int NewFormatSide(int sizeIndex);
// Side of the standard format table's size index (32, 16, 48, 64, 72, 96; 0 for custom).
int StandardFormatSide(int sizeIndex);
// Bits of a depth index (any other index: 4).
int DepthOfIndex(int depthIndex);

// Where Add New Frames inserts: after (position 0) or before the anchor; -1 appends.
int AddFramesInsertIndex(int anchor, int position, int frameCount);
// A frame's rate one jiffy up, up to the most the frame dialogs take (9999); above it unchanged.
int IncreasedRate(int rate);

// Scale: the offset into the scaled picture of the part that keeps the old size around the
// centre (negative when the scaled picture is smaller).
int CentredOffset(int newSize, int oldSize);
// Scale of a floating selection: the rectangle of the new size around the old one's centre.
Rect ScaledFloatingRect(const Rect& old, int width, int height);

// The index of the format of that size and depth; -1 when the cursor has none.
int IndexOfFormat(const CCursorDoc& doc, int width, int height, int bits);
// Add Several Image Formats: every flagged row of the standard from-image table that the static
// cursor lacks, resampled from the format at `source` with the resize filter; returns how many
// were added.
int AddStandardFormats(CCursorDoc& doc, int source, const std::array<int, 16>& flags, bool dither);

// The picture a paste takes from clipboard data: the program's 32-bit block (with its palette
// block when there is one), else any image Qt reads from it. False when there is none.
struct ClipboardPicture {
    bool dib32 = false;    // from the program's own block
    bool indexed = false;  // a 256-colour picture
    bool hasPalette = false;
    orv::ui::PictureRefusal refusal;  // a picture offered but not taken, and why
};
bool ReadClipboardPicture(const QMimeData* data, PackedDib& dib, Palette& palette, ClipboardPicture& info);
// Only a picture of another program (the mask paste): the image Qt reads, not the 32-bit block.
// When one is offered but not taken, `refusal` says why.
PackedDib ReadClipboardImage(const QMimeData* data, orv::ui::PictureRefusal& refusal);
// Whether Paste can offer anything (the 32-bit block, an image, or the program's other format).
bool ClipboardOffersPaste(const QMimeData* data);

}  // namespace editor
