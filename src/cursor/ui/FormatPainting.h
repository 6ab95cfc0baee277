#pragma once
// Painting of editable formats onto pictures of the interface (the QImage a view, a list or a
// printer draws from): the format at its own size or stretched, its 32-bit rendering copied with
// its alpha, and the owner-drawn rows of the image-format list and of the animation frame list.
//
// Formats without alpha are drawn with their mask (AND) and then their image (XOR), so that
// transparent pixels leave the target and inverse pixels invert it; alpha formats are blended
// through their alpha. Painting changes blue, green and red only: the target keeps its fourth
// byte (an RGB32 target stays opaque), except DrawAlphaBlended, which copies all four bytes.
// Targets of another format than RGB32 or ARGB32 are converted to ARGB32 first.
//
// Each function takes the format as its first argument after the target and carries the name of
// the member it stands for: cursorpaint::Draw(dc, format, x, y) for format.Draw(dc, x, y).

#include <QFont>
#include <QImage>
#include <QString>

class CCursorObject;

namespace cursorpaint {

void Draw(QImage& dc, const CCursorObject& format, int x, int y);
void DrawStretched(QImage& dc, const CCursorObject& format, int x, int y, int width, int height);
void DrawAlphaBlended(QImage& dc, const CCursorObject& format, int x, int y);

// One row of the image-format list: focus state 1 (the list has the focus), 0 (it has not) or 2
// (the list is disabled); `names` when the list shows names under the thumbnails; box b and row
// width w and height h (48, and 54 in the program's lists).
void DrawFormatListItem(QImage& dc, const CCursorObject& format, int x, int y, bool selected, int focusState,
                        bool names, int box, int width, int height);

// One row of the frame list: s the larger side of the frame (0 in the frame dialogs), text 1
// "Frame %d" and text 2 "%d Jiffies". Nothing is painted when the selection picture is missing.
void DrawFrameListItem(QImage& dc, const CCursorObject& format, int x, int y, bool selected, bool focused, int size,
                       const QString& text1, const QString& text2, const QFont& font);

// Row and thumbnail sizes of the frame list for a frame whose larger side is `size`.
struct FrameRowLayout {
    int rowWidth;
    int rowHeight;
    int thumbnail;
    int pictureColumn;  // of the focused background in the selection picture
};
FrameRowLayout GetFrameRowLayout(int size);

}  // namespace cursorpaint

// Registers the pictures this library compiles in (once; every user of them calls it).
void InitCursorUiResources();
