#pragma once
// The mouse cursors of the drawing tools: cursor resources 5208-5220 with the tools' hot spots,
// and the system's sizing cursor the selection tool asks for over a selection.

#include <QCursor>

// The cursor of an id CDrawTool::GetCursor answers; the arrow for an unknown id.
QCursor GetDrawToolCursor(int cursorId);

// Makes the tools' compiled-in resources (cursors, menu 1027) visible to the resource lookup.
void InitToolsUiResources();
