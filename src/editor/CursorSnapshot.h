#pragma once
// Cursor snapshots: every taken format of a static cursor (or every frame of an animated one)
// side by side at actual size on a background, with captions under the pictures and a title
// line. The layout is a pure function; pictures are drawn into device bitmaps by the formats'
// own drawing, texts by QPainter. The renderers are public: other windows make snapshots too,
// measuring only (size out) or drawing into a bitmap they own (sheets of several cursors).

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

#include "cursor/CursorObject.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"

class CDialCursorSnapshotBase;

// Text colour meaning "the default colours".
constexpr COLORREF kSnapshotDefaultTextColor = 0xFFFFFFFF;

// Backgrounds: 0 checkerboard, 1 Macintosh pinstripes, 2 white, 3 black, 4 transparent (alpha),
// 5 a picture file (mode 0 tiled, 1 stretched, 2 centred).
enum SnapshotBackground : int {
    kSnapshotChecker = 0,
    kSnapshotMacintosh = 1,
    kSnapshotWhite = 2,
    kSnapshotBlack = 3,
    kSnapshotTransparent = 4,
    kSnapshotPicture = 5,
};

// Whether a static format of that depth (32 for alpha formats) is taken.
bool SnapshotTakesDepth(int depth, bool include32, bool include24, bool include8, bool include4);
// Whether a static cursor's snapshot with this choice of depths shows any of its formats; when it
// shows none the renderer gives nothing and the user is told with SayNoSnapshotFormatMatches.
bool SnapshotShowsAnyFormat(const CursorObjectList& formats, bool include32, bool include24, bool include8,
                            bool include4);
// How many of the formats the static snapshot shows.
size_t SnapshotFormatCount(const CursorObjectList& formats, bool include32, bool include24, bool include8, bool include4);
// Tells that no image format of the chosen cursors is among the depths ticked for the snapshot.
void SayNoSnapshotFormatMatches();

struct SnapshotCell {
    int item = 0;    // index of the format or frame
    int x = 0;       // left edge of the cell
    int width = 0;   // cell width
    QPoint picture;  // top-left of the picture, at 1:1
};

struct SnapshotLayout {
    int width = 0, height = 0;
    int tallest = 0;
    int titleBand = 0;  // the band above the pictures
    std::vector<SnapshotCell> cells;
};

// The layout of the taken pictures (item index and size, in drawing order). `compactTitle`: the
// 20-pixel title band of measuring and target modes instead of 40. `captionWidths`, by picture:
// the widest line of its caption, which its cell is made wide enough for. Empty (0 x 0, no
// cells) when nothing is taken.
SnapshotLayout LayoutCursorSnapshot(const std::vector<std::pair<int, QSize>>& pictures, bool titleOn, bool captionsOn,
                                    bool compactTitle, int topOffset, const std::vector<int>& captionWidths = {});
// The caption rectangle of a cell and the title rectangle.
QRect SnapshotCaptionRect(const SnapshotLayout& layout, const SnapshotCell& cell, int topOffset);
QRect SnapshotTitleRect(const SnapshotLayout& layout, int topOffset);

// The renderers. `sizeOut` given: only the size is computed and null returned; `target` given:
// the snapshot is drawn into it below `topOffset` (the caller painted the background) and null
// returned; otherwise a new 24-bit packed bitmap, or a 32-bit one with alpha for the transparent
// background. Null when no format is taken.
PackedDib CreateStaticCursorSnapshot(const CursorObjectList& formats, const QString& title, int order, bool include32,
                                     bool include24, bool include8, bool include4, bool titleOn, bool captionsOn,
                                     int background, QSize* sizeOut = nullptr, DeviceBitmap* target = nullptr,
                                     int topOffset = 0, COLORREF textColor = kSnapshotDefaultTextColor,
                                     const QString& backgroundFile = {}, int backgroundMode = 0);
PackedDib CreateAnimatedCursorSnapshot(const CursorObjectList& frames, const QString& title, bool titleOn,
                                       bool captionsOn, int background, QSize* sizeOut = nullptr,
                                       DeviceBitmap* target = nullptr, int topOffset = 0,
                                       COLORREF textColor = kSnapshotDefaultTextColor,
                                       const QString& backgroundFile = {}, int backgroundMode = 0);
PackedDib CreateStaticCursorSnapshotAlpha(const CursorObjectList& formats, const QString& title, int order,
                                          bool include32, bool include24, bool include8, bool include4, bool titleOn,
                                          bool captionsOn);
PackedDib CreateAnimatedCursorSnapshotAlpha(const CursorObjectList& frames, const QString& title, bool titleOn,
                                            bool captionsOn);

// Fills a sheet: the tile of a background 0..3 repeated from the top-left corner, or the picture
// file (mode 0 tiled, 1 stretched, 2 centred) for 5; white when the picture or tiles are missing.
void FillSnapshotBackground(DeviceBitmap& bitmap, int background, const QString& file, int mode);

// Why the picture file of a Custom Image background cannot be drawn (the system's words, or that
// it holds no picture this program reads); empty when it can.
std::string SnapshotBackgroundProblem(const QString& file);
// Tells the user that the Custom Image background chosen in the dialog cannot be drawn and the
// snapshot is made on white; nothing when it can or another background is chosen. Every snapshot
// says it here, whichever window made it.
void SaySnapshotBackgroundUnread(const CDialCursorSnapshotBase& dialog);

// The snapshot background folder the "..." button opens first: the stored one, else the user's
// pictures folder.
QString SnapshotBackgroundFolder();
