#pragma once
// The owner-drawn rows of the format and frame dialogs: a format row (thumbnail and short name,
// 74 x 72) and a frame row ("Frame %d" and "%d Jiffies", 61 x 72), painted by the cursor
// painting code from the formats the dialog was given.

#include <QFont>
#include <QListWidget>

#include <vector>

class CCursorObject;

namespace editor {

// Arial 7 points at 96 pixels per inch, the dialogs' list font.
QFont DialogListFont();

// Fills a dialog's list with one row per format (the row's data is its index in `formats`)
// and paints them as format rows.
void SetFormatRows(QListWidget* list, const std::vector<CCursorObject*>& formats);
// The same for frames; `numbers` are the frames' indexes in the cursor (shown from 1).
void SetFrameRows(QListWidget* list, const std::vector<CCursorObject*>& frames, const std::vector<int>& numbers);

}  // namespace editor
