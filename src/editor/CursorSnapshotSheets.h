#pragma once
// Snapshots of several cursors (the quick thumbnail sheet and the detailed sheet of one row per
// cursor) and the shared entry points every window that lists cursors calls: the File Browser,
// the search results, cursor libraries and the librarian. A window prepares its cursors (images,
// name, animated flag); these functions ask the dialogs, keep the settings, render through the
// single-cursor renderers of CursorSnapshot.h and open the picture as a new image document.

#include <QPoint>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cursor/CursorObject.h"
#include "image/PackedDib.h"

class QWidget;
class CDialCursorSnapshotBase;
class CDialStaticCursorSnapshot;

// One cursor of a list snapshot: its images (formats of a static cursor, frames of an animated
// one), its name and whether it is animated.
struct SnapshotCursor {
    QString name;
    bool animated = false;
    CursorObjectList formats;
};
using SnapshotCursorList = std::vector<SnapshotCursor>;

// Which list snapshot dialog 1416 chose.
enum CursorSnapshotKind : int { kQuickSnapshot = 0, kDetailedSnapshot = 1 };

// The quick sheet's picture size for an index of its "Display Size" list (0: 256 .. 8: 16).
int QuickSnapshotImageSize(int sizeIndex);

// The quick sheet's geometry, all in pixels.
struct QuickSnapshotLayout {
    int width = 0, height = 0;
    int imageSize = 0;              // side of each picture square
    int cellWidth = 0, cellHeight = 0;
    int nameBand = 0, titleBand = 0;
    int columns = 0, rows = 0;
    int x0 = 0, y0 = 0;             // first cell of the full rows
    int count = 0;
};
// Width is clamped to 100..8192 and there is always at least one column.
QuickSnapshotLayout LayoutQuickCursorSnapshot(int width, int sizeIndex, bool names, bool mainTitle, int count);
// Top-left of cell k; the last row, when not full, is centred.
QPoint QuickSnapshotCellOrigin(const QuickSnapshotLayout& layout, int k);

// Background and text colour of a sheet.
struct SnapshotLook {
    bool customColor = false;
    uint32_t textColor = 0;
    // Quick sheet: 0 checkerboard, 1 Macintosh, 2 white, 3 black, 4 picture. Detailed sheet: 0..5
    // as the single snapshot, 4 giving a 32-bit sheet with alpha.
    int background = 0;
    QString pictureFile;
    int pictureMode = 0;
};

struct QuickSnapshotOptions {
    int width = 640;
    int sizeIndex = 5;
    bool names = true;
    bool mainTitle = true;
    SnapshotLook look;
};

struct DetailedSnapshotOptions {
    int order = 0;
    bool include32 = true, include24 = false, include8 = true, include4 = false;
    bool names = true;  // each cursor's name over its row
    bool mainTitle = true;
    bool captions = true;
    SnapshotLook look;
};

// A sheet larger than a picture may be (kMaxDibSide a side, kMaxDibBytes in all): its size and
// how many of the cursors, from the first, one sheet can show.
struct SnapshotTooLarge {
    bool tooLarge = false;
    int width = 0, height = 0;
    int fitting = 0;
};
bool SnapshotSheetFits(int width, int height);
// The snapshot of one animated cursor lays its frames side by side: when so many would make it
// larger than a picture may be, the user is told so (true) and none is made.
bool SayAnimatedSnapshotTooLarge(const CursorObjectList& frames, bool titleOn, bool captionsOn, int background);
// The same for a static cursor's formats, laid side by side as the dialog's choices take them.
bool SayStaticSnapshotTooLarge(const CursorObjectList& formats, const CDialStaticCursorSnapshot& dialog);

// The sheets; null when nothing can be drawn (no cursor, or no row shows a format) and when the
// sheet would be too large, which `tooLarge` then tells.
PackedDib RenderQuickCursorSnapshot(const SnapshotCursorList& cursors, const QuickSnapshotOptions& options,
                                    const QString& title, SnapshotTooLarge* tooLarge = nullptr);
PackedDib RenderDetailedCursorSnapshot(const SnapshotCursorList& cursors, const DetailedSnapshotOptions& options,
                                       const QString& title, SnapshotTooLarge* tooLarge = nullptr);

// Opens the picture as a new unsaved image document titled "<title> Snapshot"; a null picture
// (no memory for it) is said, not passed over.
void OpenCursorSnapshotDocument(PackedDib dib, const QString& title);

// The settings of the single snapshot dialogs (1415, 1513): read before, written on OK.
void LoadCursorSnapshotSettings(CDialCursorSnapshotBase& dialog);
void StoreCursorSnapshotSettings(const CDialCursorSnapshotBase& dialog);
void LoadCursorSnapshotFormats(CDialStaticCursorSnapshot& dialog);
void StoreCursorSnapshotFormats(const CDialStaticCursorSnapshot& dialog);

// Dialog 1416: the list kind, -1 when cancelled. The choice is stored on OK only.
int AskCursorSnapshotKind(QWidget* parent = nullptr);

// The single-cursor snapshot: dialog 1415 with the title proposed, the static or animated
// renderer, the result opened. Settings are written on OK only. A static cursor none of whose
// formats is among the depths ticked says so (SayNoSnapshotFormatMatches). False when cancelled or
// when nothing opened.
bool MakeCursorSnapshot(const CursorObjectList& images, const QString& title, bool animated,
                        QWidget* parent = nullptr);

// A list snapshot of the kind: the quick (1418) or detailed (1417) dialog with `title` proposed as
// the main title; on OK `title` takes the confirmed text and the sheet opens. A detailed sheet in
// which no cursor shows a format says so as the single snapshot does. False when cancelled or
// nothing opened.
bool MakeCursorListSnapshot(int kind, const SnapshotCursorList& cursors, QString& title, QWidget* parent = nullptr);

// A cursor file read for a snapshot: -1 the single snapshot (every image with hot spots), or a list
// kind (a detailed sheet keeps an animated cursor's frames in playing order). Static when the file
// is a .cur. Nothing when the file yields no image.
std::optional<SnapshotCursor> LoadSnapshotCursor(const std::string& path, int kind);

// Create Cursor Snapshot over selected files (the File Browser, the search results, the
// librarian's folders): keeps the cursor files (55942 when none); one file makes the single
// snapshot (55943 when it yields nothing); several ask the kind, read each file under the
// progress (unreadable ones left out), then `proposeTitle(kind, title)` may replace the remembered
// title before the sheet dialog; `title` keeps the confirmed text.
void RunFileCursorSnapshot(const std::vector<std::string>& paths, QString& title,
                           const std::function<void(int kind, QString& title)>& proposeTitle = {},
                           QWidget* parent = nullptr);

class CIconGroup;

// A cursor of a cursor list (library windows, the librarian's library pane): one image object per
// image of the group, ordered by depth and size; animated as the group says (a static cursor's
// images may carry a display rate too).
SnapshotCursor SnapshotCursorFromGroup(const CIconGroup& group);

// Create Cursor Snapshot over selected cursors of a list: none does nothing; one makes the
// single snapshot; several ask the kind, prepare each under the progress (cursors without images
// left out), let `proposeTitle(kind, title)` set the main title, and make the list snapshot.
void RunGroupCursorSnapshot(const std::vector<const CIconGroup*>& groups, QString& title,
                            const std::function<void(int kind, QString& title)>& proposeTitle = {},
                            QWidget* parent = nullptr);
