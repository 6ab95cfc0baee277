#pragma once
// File dialogs: the program's "description|patterns|..." filter lists as Qt's file dialogs take
// them, and the smallest size of Qt's own dialog.

#include <QString>

class QFileDialog;

// A filter text "description|patterns|..." as the file dialogs of Qt take it; patterns match
// names in either case.
QString ToQtFileFilter(const QString& pipeFilter);
// The entry at that position of a Qt filter (entries separated by ";;"), or an empty text.
QString QtFilterEntry(const QString& qtFilter, int index);

// Qt lets its own file dialog (DontUseNativeDialog) be made so small that "Look in" shows only
// its icon and "Files of type" a few letters: the two boxes keep widths that show the folder
// box's own minimum and every file type's name (its patterns may be cut), which gives the dialog
// its smallest size. Call it once the filters are set.
void KeepFileDialogBoxesWhole(QFileDialog* dialog);
